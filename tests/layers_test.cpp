// The program's folders call one another down one table of layers: every
// include of every file of the program, and every link of every library of
// this build, is held against the table below, and anything else fails.
//
// The files are the program's own, in its folders; the unit tests beside
// them (NAME_test.cpp, NAME_fixture.h) are not part of it. A library links
// just what the files it compiles include (its headers included), from
// other folders: a folder that this build leaves out, or one of headers
// alone, has nothing to link.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path Root = PROJECTIONS_SOURCE_DIR;
const fs::path TargetsFile = PROJECTIONS_TARGETS_FILE;

// Solids, their faces and their visibility: the geometry folders, which
// may call each other too.
const std::vector<std::string> Geometry = {"faces", "visibility", "solids"};

// What each folder may call. "*" stands for any one folder name; "any" for
// every folder of the program.
struct Layer {
  std::string folder;
  std::vector<std::string> mayCall;
};

std::vector<std::string> With(std::vector<std::string> folders, const std::vector<std::string>& more) {
  folders.insert(folders.end(), more.begin(), more.end());
  return folders;
}

const std::vector<Layer> Layers = {
    {"app", {"any"}},
    {"projection", With({"draw", "fit", "matrix", "model"}, Geometry)},
    {"draw", With({"model", "fit", "platform/graph"}, Geometry)},
    {"fit", {"matrix", "model", "platform/graph"}},
    {"model", {"matrix"}},
    {"matrix", {"platform/heap"}},
    {"faces", With({"matrix", "model", "platform/heap", "platform/numbers"}, Geometry)},
    {"visibility", With({"matrix", "model", "platform/heap", "platform/numbers"}, Geometry)},
    {"solids", With({"matrix", "model", "platform/heap", "platform/numbers"}, Geometry)},
    {"platform/readkey", {"platform/graph", "platform/terminal"}},
    {"platform/graph", {"platform/display", "platform/terminal", "platform/drivers/*"}},
    {"platform/drivers/*", {"platform/display", "platform/terminal", "platform/numbers"}},
    {"platform/display", {"platform/terminal", "platform/numbers"}},
    {"platform/console", {"platform/terminal", "platform/numbers"}},
    {"platform/terminal", {}},
    {"platform/numbers", {}},
    {"platform/heap", {}},
};

// The top folders that hold no part of the program.
const std::set<std::string> NotProgram = {"tests", "bench", "fuzz", "tools", "docs", "web", "packaging", "node_modules"};

bool Matches(const std::string& pattern, const std::string& folder) {
  if (!pattern.ends_with("/*")) return pattern == folder;
  const std::string parent = pattern.substr(0, pattern.size() - 1);
  return folder.starts_with(parent) && folder.find('/', parent.size()) == std::string::npos &&
         folder.size() > parent.size();
}

const Layer* LayerOf(const std::string& folder) {
  for (const Layer& layer : Layers)
    if (Matches(layer.folder, folder)) return &layer;
  return nullptr;
}

bool MayCall(const std::string& from, const std::string& to) {
  if (from == to) return true;
  const Layer* layer = LayerOf(from);
  if (!layer) return false;
  for (const std::string& callee : layer->mayCall)
    if (callee == "any" || Matches(callee, to)) return true;
  return false;
}

bool IsSource(const fs::path& p) { return p.extension() == ".h" || p.extension() == ".cpp" || p.extension() == ".c"; }

bool IsTestFile(const fs::path& p) {
  const std::string name = p.filename().string();
  return name.ends_with("_test.cpp") || name.ends_with("_fixture.h");
}

std::string Relative(const fs::path& p) { return fs::relative(p, Root).generic_string(); }

std::string FolderOf(const std::string& file) {
  const size_t slash = file.rfind('/');
  return slash == std::string::npos ? "" : file.substr(0, slash);
}

// The program's folders that hold its files, by their paths from the top.
std::set<std::string> ProgramFolders() {
  std::set<std::string> folders;
  for (auto it = fs::recursive_directory_iterator(Root); it != fs::recursive_directory_iterator(); ++it) {
    const std::string name = it->path().filename().string();
    if (it->is_directory() && it.depth() == 0 &&
        (NotProgram.contains(name) || name.starts_with(".") || name.starts_with("build"))) {
      it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file() && IsSource(it->path()) && !IsTestFile(it->path()) && it.depth() > 0)
      folders.insert(FolderOf(Relative(it->path())));
  }
  return folders;
}

struct Include {
  int line;
  std::string file;  // as written, from the top of the tree
};

// The file that a line #include "FILE" names, or empty.
std::string Included(std::string_view line) {
  auto skipBlanks = [&] {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  };
  skipBlanks();
  if (!line.starts_with('#')) return "";
  line.remove_prefix(1);
  skipBlanks();
  if (!line.starts_with("include")) return "";
  line.remove_prefix(7);
  skipBlanks();
  if (!line.starts_with('"')) return "";
  line.remove_prefix(1);
  const size_t end = line.find('"');
  return end == std::string_view::npos ? "" : std::string(line.substr(0, end));
}

std::vector<Include> IncludesOf(const fs::path& path) {
  std::vector<Include> includes;
  std::ifstream in(path);
  std::string text;
  for (int line = 1; std::getline(in, text); ++line)
    if (const std::string file = Included(text); !file.empty()) includes.push_back({line, file});
  return includes;
}

// One library or the program, as CMake made it.
struct Target {
  std::string name;
  std::string folder;
  std::vector<std::string> sources;  // from the top of the tree
  std::vector<std::string> links;
};

std::vector<std::string> Split(const std::string& text, char by) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  for (std::string part; std::getline(in, part, by);)
    if (!part.empty()) parts.push_back(part);
  return parts;
}

std::vector<Target> Targets() {
  std::vector<Target> targets;
  std::ifstream in(TargetsFile);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> fields;
    std::stringstream fieldsIn(line);
    for (std::string field; std::getline(fieldsIn, field, '\t');) fields.push_back(field);
    fields.resize(4);
    Target t{fields[0], Relative(fields[1]), {}, Split(fields[3], ';')};
    for (const std::string& source : Split(fields[2], ';'))
      t.sources.push_back(Relative(fs::path(source).is_absolute() ? fs::path(source) : fs::path(fields[1]) / source));
    targets.push_back(t);
  }
  return targets;
}

TEST(Layers, EveryIncludeOfTheProgramFollowsTheTable) {
  const std::set<std::string> folders = ProgramFolders();
  ASSERT_TRUE(folders.contains("app")) << "no program under " << Root;
  for (const std::string& folder : folders) {
    EXPECT_NE(nullptr, LayerOf(folder)) << folder << " is in no row of the table of layers";
    for (const auto& entry : fs::directory_iterator(Root / folder)) {
      if (!entry.is_regular_file() || !IsSource(entry.path()) || IsTestFile(entry.path())) continue;
      const std::string file = Relative(entry.path());
      for (const Include& include : IncludesOf(entry.path())) {
        const std::string to = FolderOf(include.file);
        if (!folders.contains(to)) {
          ADD_FAILURE() << file << ":" << include.line << " includes " << include.file
                        << ", which is in no folder of the program";
          continue;
        }
        EXPECT_TRUE(MayCall(folder, to)) << file << ":" << include.line << " includes " << include.file << ": "
                                         << folder << " may not call " << to;
      }
    }
  }
}

TEST(Layers, EveryLibraryLinksJustWhatItsIncludesUse) {
  const std::vector<Target> targets = Targets();
  ASSERT_FALSE(targets.empty()) << "no targets in " << TargetsFile;
  std::map<std::string, std::string> folderOf;  // of each target of the program
  std::map<std::string, const Target*> byName;
  std::map<std::string, std::set<std::string>> librariesIn;
  for (const Target& t : targets) {
    folderOf[t.name] = t.folder;
    byName[t.name] = &t;
    if (t.name != "projections") librariesIn[t.folder].insert(t.name);
  }
  for (const Target& t : targets) {
    SCOPED_TRACE(t.name + " in " + t.folder);
    // What its files include from other folders: its sources, and the
    // headers of its own folder that they include, and theirs.
    std::set<std::string> included, seen;
    std::vector<std::string> files = t.sources;
    while (!files.empty()) {
      const std::string file = files.back();
      files.pop_back();
      if (!seen.insert(file).second) continue;
      for (const Include& include : IncludesOf(Root / file)) {
        const std::string to = FolderOf(include.file);
        if (to == t.folder)
          files.push_back(include.file);
        else
          included.insert(to);
      }
    }
    // A library of its own folder (the program's, app) brings what it
    // links along with the headers that need it.
    std::set<std::string> linked;
    for (const std::string& link : t.links)
      if (folderOf.contains(link) && folderOf[link] == t.folder && link != t.name)
        for (const std::string& theirs : byName[link]->links)
          if (folderOf.contains(theirs)) linked.insert(folderOf[theirs]);
    for (const std::string& link : t.links) {
      if (!folderOf.contains(link) || folderOf[link] == t.folder) continue;
      const std::string to = folderOf[link];
      linked.insert(to);
      EXPECT_TRUE(MayCall(t.folder, to)) << t.name << " links " << link << ": " << t.folder << " may not call " << to;
      EXPECT_TRUE(included.contains(to)) << t.name << " links " << link << ", which none of its includes uses";
    }
    for (const std::string& to : included)
      if (librariesIn.contains(to) && !linked.contains(to))
        ADD_FAILURE() << t.name << " includes from " << to << " and links none of its libraries";
  }
}

}  // namespace
