/*
 * Turns argv into a checked CommandLine, or into one error message, and builds the texts of --help
 * and --version. ParseCommandLine loops over getopt_long and hands each option to TakeOption,
 * which checks that value by itself; once the arguments are used up, CheckTogether settles the
 * view, and CheckOutput and CheckFileSize test the remaining combinations. Given travels beside
 * the CommandLine, because a default there looks the same as the same value typed. The later
 * checks also fill in what the options imply: the view, the format, the size at a scale.
 * getopt_long keeps its position in globals, so two readings must not overlap.
 */
#include "app/command_line.h"

#include <getopt.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string_view>
#include <vector>

#include "draw/draw.h"
#include "platform/display/picture_size.h"
#include "platform/graph/graph.h"
#include "platform/console/console.h"
#include "platform/numbers/numbers.h"
#include "platform/terminal/quote.h"
#include "platform/terminal/terminal.h"
#include "projection/projection.h"
#include "solids/solids.h"

namespace {

// The values getopt_long returns for options without a short form.
enum LongOnly : int {
  // Starts above the range of a character, so that a value below 256 is a short option's letter;
  // OptionName relies on this.
  ViewOption = 256,
  CentreOption,
  FormatOption,
  SizeOption,
  InvertOption,
  DisplayOption,
  ExploreOption,
  ZoomOption,
  ScaleOption,
  TransparentOption,
  HiddenOption,
  SolidOption,
  ListSolidsOption,
  UpOption,
  ObliqueOption,
  ConstructionOption,
};

// The order shows in messages: LongMatches lists names as they stand here, and OptionName takes
// the first entry with a value, so --center is reported as --centre. The last entry ends the table
// for getopt_long; loops over the array meet it too and must test its null name.
const struct option LongOptions[] = {
    {"view", required_argument, nullptr, ViewOption},
    {"oblique", required_argument, nullptr, ObliqueOption},
    {"construction", no_argument, nullptr, ConstructionOption},
    {"centre", required_argument, nullptr, CentreOption},
    {"center", required_argument, nullptr, CentreOption},
    {"output", required_argument, nullptr, 'o'},
    {"format", required_argument, nullptr, FormatOption},
    {"size", required_argument, nullptr, SizeOption},
    {"invert", no_argument, nullptr, InvertOption},
    {"display", required_argument, nullptr, DisplayOption},
    {"explore", no_argument, nullptr, ExploreOption},
    {"zoom", required_argument, nullptr, ZoomOption},
    {"scale", required_argument, nullptr, ScaleOption},
    {"transparent", no_argument, nullptr, TransparentOption},
    {"hidden", required_argument, nullptr, HiddenOption},
    {"solid", required_argument, nullptr, SolidOption},
    {"list-solids", no_argument, nullptr, ListSolidsOption},
    {"up", required_argument, nullptr, UpOption},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

// The messages in TakeOption spell out 8 and 1000 themselves, while --help takes them from here,
// so a new limit needs both places changed.
constexpr int LargestZoom = 8;
constexpr int LargestScaleNumber = 1000;

// Which options were given, whatever their values.
struct Given {
  // The line alone cannot tell --zoom 1 from no --zoom, since 1 is the default. With these flags
  // CheckOutput refuses --zoom 1 without a file too.
  bool view = false, size = false, zoom = false;
};

// The views that --view names, by name and by number; the dimetric is 5 on
// the command line and DimetricKind inside.
const struct {
  const char* name;
  uint8_t view;
} Views[] = {{"isometric", 1}, {"cavalier", 2}, {"cabinet", 3}, {"central", 4}, {"dimetric", DimetricKind}};

// The steepest angle and the longest ratio of an oblique's depth.
constexpr Real HalfTurn = 180.0;
// The ratio may equal its limit, while the angle may not reach HalfTurn either way. The messages
// in TakeOption repeat both numbers.
constexpr Real LongestRatio = 4.0;
const char* const Formats[] = {"png", "svg", "pdf"};
// In the order of HiddenMode.
const char* const HiddenModes[] = {"show", "dashed", "hide"};

// The displays of the table that --display takes, in its order, as
// `words` says each: by its name, or by its words for --help.
std::vector<std::string> NamedDisplays(const char* DisplayDriver::*words) {
  // A driver without helpWords is passed over here and in IsDisplayName alike, so the names
  // offered are the names accepted.
  std::vector<std::string> all;
  for (const DisplayDriver* d : KnownDisplays())
    if (d->helpWords) all.push_back(d->*words);
  return all;
}

// "a, b or c".
std::string Listed(const std::vector<std::string>& items) {
  // The separator goes in front of an item: none before the first, " or " before the last. Three
  // items give "a, b or c", two "a or b", one stands alone, and no items give an empty string.
  std::string list;
  for (size_t i = 0; i < items.size(); ++i) list += (i == 0 ? "" : i + 1 == items.size() ? " or " : ", ") + items[i];
  return list;
}

bool IsDisplayName(std::string_view text) {
  // Accepted without a look at the drivers, so TakeOption puts "window" in front of their names by
  // hand when it lists the choices.
  if (text == "window") return true;
  for (const DisplayDriver* d : KnownDisplays())
    if (d->helpWords && text == d->name) return true;
  return false;
}

// "161x161 to 8192x8192": the sizes --size takes.
std::string SizeRange() {
  const std::string smallest = std::to_string(SmallestPictureSide), largest = std::to_string(LargestPictureSide);
  return smallest + "x" + smallest + " to " + largest + "x" + largest;
}

// How the option with getopt value `value` is written in a message: as
// typed, short or long.
std::string OptionName(int value, bool typedLong) {
  // The value 'o' belongs to both -o and --output; typedLong decides which is shown, and a long
  // one is looked up in the table.
  if (value < 256 && !typedLong) return std::string("-") + static_cast<char>(value);
  for (const struct option& o : LongOptions)
    if (o.name && o.val == value) return std::string("--") + o.name;
  return "?";
}

// What the user typed, in quotes, with whatever a terminal would act on
// escaped.
std::string Quoted(std::string_view text) { return "'" + SafeText(text) + "'"; }

// The long options that `typed` (--name or --name=value) could stand for, by
// their values, so that --center and --centre count once.
std::vector<std::string> LongMatches(std::string_view typed) {
  // substr throws for a text shorter than two characters, so `typed` must begin with its two
  // dashes. Whatever follows the first '=' is cut off; without one, the whole name stays.
  std::string_view name = typed.substr(2);
  name = name.substr(0, name.find('='));
  std::vector<std::string> matches;
  std::vector<int> values;
  for (const struct option& o : LongOptions) {
    if (!o.name || !std::string_view(o.name).starts_with(name)) continue;
    // For --c the table gives --construction and --centre; the value of --center is in `values`
    // already, so two names are left and not three.
    bool seen = false;
    for (int v : values) seen = seen || v == o.val;
    if (seen) continue;
    values.push_back(o.val);
    matches.push_back(std::string("--") + o.name);
  }
  return matches;
}

std::string UnknownOption(const char* typed, int optopt) {
  // GNU getopt_long sets optopt to the option's value when --name=value went to an option that
  // takes none, and to the letter for an unknown short option. It is 0 when a long name matched
  // nothing or more than one option.
  if (optopt != 0) {
    // A known option that was given what it cannot take.
    if (std::string_view(typed).starts_with("--"))
      return "option " + Quoted(OptionName(optopt, true)) + " takes no value";
    return "unrecognized option " + Quoted(std::string("-") + static_cast<char>(optopt));
  }
  // getopt_long does not say which of the two happened to a long name, so the table is searched
  // again here.
  const std::vector<std::string> matches = LongMatches(typed);
  if (matches.size() > 1) {
    std::string names;
    for (const std::string& m : matches) names += (names.empty() ? "" : ", ") + m;
    return "option " + Quoted(typed) + " is ambiguous (" + names + ")";
  }
  return "unrecognized option " + Quoted(typed);
}

bool ParseView(std::string_view text, uint8_t& view) {
  // The place in the array is the number typed: "5" equals '1' + 4 and picks the fifth entry. A
  // new view therefore goes at the end, and one digit serves for nine at most.
  for (size_t i = 0; i < std::size(Views); ++i)
    if (text == Views[i].name || text == std::string(1, static_cast<char>('1' + i))) {
      view = Views[i].view;
      return true;
    }
  return false;
}

// Blanks are spaces and tabs; a text of nothing else becomes empty. The result points into the
// caller's characters and copies nothing.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Three numbers of the dialogue's grammar, apart by commas.
bool ParseCentre(std::string_view text, CentrePoint& centre) {
  // Numbers are stored as they are read, so a failure at the third leaves X and Y changed.
  // TakeOption passes a local, which keeps a refused centre out of the line.
  Real* const parts[] = {&centre.X, &centre.Y, &centre.Z};
  for (int i = 0; i < 3; ++i) {
    const size_t comma = text.find(',');
    // A comma must follow the first two parts and must not follow the third: "1,2" fails at i = 1,
    // where none is found, and "1,2,3,4" at i = 2, where one is.
    if ((comma == std::string_view::npos) != (i == 2)) return false;
    if (!ParseReal(Trimmed(text.substr(0, comma)), *parts[i])) return false;
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
  }
  return true;
}

// Two numbers of the dialogue's grammar, apart by a comma.
bool ParseSlant(std::string_view text, ObliqueSlant& slant) {
  // Cuts at the first comma. In "45,1,2" the second part is "1,2", which is no number, so the
  // whole is refused.
  const size_t comma = text.find(',');
  if (comma == std::string_view::npos) return false;
  return ParseReal(Trimmed(text.substr(0, comma)), slant.Angle) &&
         ParseReal(Trimmed(text.substr(comma + 1)), slant.Ratio);
}

// Whether a part of `text` between commas, blanks aside, is longer than the
// dialogue reads a token: there it would be an input error, so it is no
// centre here either.
bool HasTooLongNumber(std::string_view text) {
  // The <= lets the part after a last comma be looked at, even an empty one. For "1,2", start 0
  // finds the comma at 1; start 2 finds none, so min puts the end at 3; start 4 ends the loop.
  for (size_t start = 0; start <= text.size();) {
    const size_t comma = std::min(text.find(',', start), text.size());
    if (Trimmed(text.substr(start, comma - start)).size() > MaxTokenLength) return true;
    start = comma + 1;
  }
  return false;
}

// Compares whole texts, case included; the callers here pass the text through Lower first.
bool OneOf(std::string_view text, const auto& names) {
  for (const char* name : names)
    if (text == name) return true;
  return false;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  // Changes ASCII letters alone, whatever the locale; other bytes, such as those of UTF-8, pass
  // unchanged.
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The format that FILE's extension names, or empty.
std::string FormatOfName(std::string_view file) {
  // Looks behind the last slash first, so that the dot in "a.b/c" is not taken for the start of an
  // extension.
  const size_t slash = file.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? file : file.substr(slash + 1);
  const size_t dot = name.rfind('.');
  // A name whose only dot comes first, such as ".png", counts as having no extension, just like
  // "png".
  if (dot == std::string_view::npos || dot == 0) return "";
  const std::string extension = Lower(name.substr(dot + 1));
  return OneOf(extension, Formats) ? extension : "";
}

// "1:N" or "N:1", N from 1 to LargestScaleNumber.
bool ParseScale(std::string_view text, PaperScale& scale) {
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos) return false;
  int paper = 0, solid = 0;
  if (!ParseDigits(text.substr(0, colon), 4, paper) || !ParseDigits(text.substr(colon + 1), 4, solid)) return false;
  if (paper < 1 || solid < 1 || paper > LargestScaleNumber || solid > LargestScaleNumber) return false;
  // One side has to be 1: 1:1 passes, 2:3 does not. `scale` is written after the last check, so a
  // refused text leaves it as it was.
  if (paper != 1 && solid != 1) return false;
  scale = PaperScale{paper, solid};
  return true;
}

// One option and its value into `line`; false with `error` when the value
// is wrong.
bool TakeOption(int option, const char* value, CommandLine& line, std::string& error) {
  // optarg is null for an option without a value, and a string_view must not be built from a null
  // pointer.
  const std::string_view v = value ? value : "";
  switch (option) {
    case ViewOption:
      if (ParseView(v, line.view)) return true;
      error = "invalid view " + Quoted(v) + ": isometric, cavalier, cabinet, central, dimetric";
      return false;
    case ObliqueOption: {
      ObliqueSlant slant{0.0, 0.0};
      const char* why = nullptr;
      // Form, angle and ratio are tested in this order, so "0,5" is refused for its angle. The
      // ranges are written as the negation of what is allowed, which refuses a NaN as well, since
      // it compares false with everything. -0 equals 0.0 and is refused with it.
      if (!ParseSlant(v, slant))
        why = "two numbers ANGLE,RATIO are needed";
      else if (!(slant.Angle > -HalfTurn && slant.Angle < HalfTurn) || slant.Angle == 0.0)
        why = "the angle is between -180 and 180, not 0";
      else if (!(slant.Ratio > 0.0 && slant.Ratio <= LongestRatio))
        why = "the ratio is above 0 and at most 4";
      if (why) {
        error = "invalid oblique " + Quoted(v) + ": " + why;
        return false;
      }
      line.haveOblique = true;
      line.oblique = slant;
      return true;
    }
    case ConstructionOption: line.construction = true; return true;
    case CentreOption: {
      CentrePoint centre{0.0, 0.0, 0.0};
      // Comes before the grammar, so that a number too long is refused as such even when its form
      // is right: 253 zeros and "150" make 256 characters, one over the limit.
      if (HasTooLongNumber(v)) {
        error = "invalid centre " + Quoted(v) + ": each number at most " + std::to_string(MaxTokenLength) +
                " characters, as the dialogue reads them";
        return false;
      }
      if (!ParseCentre(v, centre)) {
        error = "invalid centre " + Quoted(v) + ": three numbers X,Y,Z are needed";
        return false;
      }
      line.haveCentre = true;
      line.centre = centre;
      line.centreText = v;
      return true;
    }
    case 'o':
      // getopt_long takes an empty argument as a value. An empty `output` means that the picture
      // is shown, so without this test the option would be lost without a word.
      if (v.empty()) {
        error = "option '--output' needs a file name";
        return false;
      }
      line.output = v;
      return true;
    case FormatOption:
      if (OneOf(Lower(v), Formats)) {
        // Kept in lower case, because CheckFileSize compares it with "png"; FormatOfName gives
        // lower case as well.
        line.format = Lower(v);
        return true;
      }
      error = "invalid format " + Quoted(v) + ": png, svg or pdf";
      return false;
    case SizeOption: {
      // Cuts at the first x of either case. "640" has none, and "640x480x2" leaves "480x2" for the
      // height, which is not a number; both get the message about the form. The range has a
      // message of its own.
      const size_t x = v.find_first_of("xX");
      int w = 0, h = 0;
      if (x == std::string_view::npos || !ParseDigits(v.substr(0, x), 5, w) || !ParseDigits(v.substr(x + 1), 5, h)) {
        error = "invalid size " + Quoted(v) + ": WxH, such as 640x480";
        return false;
      }
      if (w < SmallestPictureSide || h < SmallestPictureSide || w > LargestPictureSide || h > LargestPictureSide) {
        error = "invalid size " + Quoted(v) + ": from " + SizeRange();
        return false;
      }
      line.width = w;
      line.height = h;
      return true;
    }
    case ZoomOption:
      // The number goes straight into the line, which is to be ignored after a refusal. "02" is
      // refused along with 0 and 9.
      if (!ParseDigits(v, 1, line.zoom) || line.zoom < 1 || line.zoom > LargestZoom) {
        error = "invalid zoom " + Quoted(v) + ": a whole number from 1 to 8";
        return false;
      }
      return true;
    case ScaleOption:
      if (!ParseScale(v, line.scale)) {
        error = "invalid scale " + Quoted(v) + ": 1:N or N:1, N a whole number from 1 to 1000";
        return false;
      }
      return true;
    case TransparentOption: line.transparent = true; return true;
    case InvertOption: line.invert = true; return true;
    case ExploreOption: line.explore = true; return true;
    case DisplayOption: {
      if (IsDisplayName(v)) {
        line.display = v;
        return true;
      }
      std::vector<std::string> names = {"window"};
      for (const std::string& name : NamedDisplays(&DisplayDriver::name)) names.push_back(name);
      error = "invalid display " + Quoted(v) + ": " + Listed(names);
      return false;
    }
    case HiddenOption:
      // The index of the name is cast to HiddenMode, so the bound 3 has to follow the number of
      // names.
      for (uint8_t i = 0; i < 3; ++i)
        if (v == HiddenModes[i]) {
          line.hidden = static_cast<HiddenMode>(i);
          return true;
        }
      error = "invalid mode of hidden edges " + Quoted(v) + ": show, dashed or hide";
      return false;
    case SolidOption:
      // A value that NamesAFile accepts is stored without a search among the bundled solids;
      // another name must be found there now.
      if (!NamesAFile(v) && !FindShelfSolid(v)) {
        error = "no solid named " + Quoted(v) + " (try --list-solids)";
        return false;
      }
      line.solid = v;
      return true;
    case UpOption:
      if (v == "y" || v == "z") {
        // Assigned both ways, so that --up z --up y ends with y.
        line.zUp = v == "z";
        return true;
      }
      error = "invalid up axis " + Quoted(v) + ": y or z";
      return false;
    default: break;
  }
  return false;
}

bool CheckOutput(const Given& given, CommandLine& line, std::string& error);

// The view that --view or --oblique named, as an option names it.
std::string NamedView(const Given& given, const CommandLine& line) {
  // Callers make sure that one of the two options was given, so without --view it was --oblique.
  // The name comes from the table: --view 5 is reported as --view dimetric.
  if (!given.view) return "--oblique";
  const char* name = "?";
  for (const auto& v : Views)
    if (v.view == line.view) name = v.name;
  return std::string("--view ") + name;
}

// What the options say together.
bool CheckTogether(const Given& given, CommandLine& line, std::string& error) {
  // The block's shape is known now, so a centre such as 0,0,0 is refused at once, ahead of a
  // conflict with --view. For another solid the test has to wait.
  if (line.haveCentre && BuiltInBlock(line)) {
    const std::string refusal = CentreRefusal(line.centre.X, line.centre.Y, line.centre.Z);
    if (!refusal.empty()) {
      error = "invalid centre " + Quoted(line.centreText) + ": " + refusal;
      return false;
    }
  }
  if (line.haveOblique) {
    // line.view holds a view but not the option that put it there, so given.view tells whether
    // both were typed.
    if (given.view) {
      error = "--oblique and --view cannot go together: both name the view";
      return false;
    }
    // Set before the tests below, which see a view other than 4 and refuse --construction beside
    // it, and --centre too unless exploring.
    line.view = ObliqueKind;
  }
  const bool named = given.view || line.haveOblique;
  if (line.haveCentre) {
    // Exploring, the centre waits for key 4 beside any view.
    if (!(line.explore && named)) {
      // Reached without --explore, or with it when no view was named. So --explore --centre 1,2,3
      // starts with view 4, while --explore --view 2 --centre 1,2,3 keeps 2.
      if (named && line.view != 4) {
        error = "--centre goes with the central view only, not " + NamedView(given, line);
        return false;
      }
      line.view = 4;
    }
  }
  // Follows the centre's step, which may have set view 4. Alone, --construction passes with view
  // 0, as the menu may still lead to the central view.
  if (line.construction && named && line.view != 4) {
    error = "--construction goes with the central view, not " + NamedView(given, line);
    return false;
  }
  // Last, because CheckOutput asks whether the view is settled.
  return CheckOutput(given, line, error);
}

// A file's size: zoomed, or at a scale on paper.
bool CheckFileSize(const Given& given, CommandLine& line, std::string& error) {
  // ParseScale lets no zero through, so a positive `solid` means that --scale was given.
  const bool scaled = line.scale.solid > 0;
  if (scaled && given.zoom) {
    error = "--zoom and --scale cannot go together: a picture at a scale has its size on paper";
    return false;
  }
  if (scaled && line.format == "png") {
    error = "--scale goes with SVG and PDF only: a PNG's pixels have no size on paper";
    return false;
  }
  if (scaled && given.size) {
    error = "--scale and --size cannot go together: the scale sets the picture's size";
    return false;
  }
  // A solid that is read has its size only once it is read.
  if (scaled && BuiltInBlock(line) && !FitScaledPicture(line, error)) return false;
  // At a scale the zoom is 1, so this tests the fitted size again. 3000x480 at zoom 3 comes to
  // 9000x1440 and is refused for its width; 1024x1024 at zoom 8 reaches 8192, the limit itself,
  // and passes. The line keeps the size before zooming.
  const long long zoomedWidth = static_cast<long long>(line.width) * line.zoom;
  const long long zoomedHeight = static_cast<long long>(line.height) * line.zoom;
  if (zoomedWidth > LargestPictureSide || zoomedHeight > LargestPictureSide) {
    char words[128];
    std::snprintf(words, sizeof words, "--zoom %d makes the %dx%d picture %lldx%lld, past %dx%d", line.zoom,
                  line.width, line.height, zoomedWidth, zoomedHeight, LargestPictureSide, LargestPictureSide);
    error = words;
    return false;
  }
  return true;
}

bool CheckOutput(const Given& given, CommandLine& line, std::string& error) {
  // Without a file, the first of these that was given is named in the refusal. --size and --invert
  // are not among them, since they also act on a display.
  if (line.output.empty()) {
    const char* fileOnly = !line.format.empty()  ? "--format"
                           : given.zoom           ? "--zoom"
                           : line.scale.solid > 0 ? "--scale"
                           : line.transparent     ? "--transparent"
                                                  : nullptr;
    if (fileOnly) {
      error = std::string(fileOnly) + " goes with --output only";
      return false;
    }
    return true;
  }
  if (!line.display.empty()) {
    error = "--output and --display cannot go together: a picture written to a file is not shown";
    return false;
  }
  if (line.explore) {
    error = "--explore and --output cannot go together: a picture written to a file takes no keys";
    return false;
  }
  // A name of standard output is written as "-" is (/dev/stdout, /dev/fd/1).
  const bool standardOutput = line.output == "-" || DescriptorNamed(line.output) == 1;
  // View 0 means that the menu asks, and its text would go into the same stream as the picture.
  // This stands before the format's test, so "-o -" alone is refused for the missing view first.
  if (standardOutput && line.view == 0) {
    error = "-o " + SafeText(line.output) + " needs --view: without it the dialogue writes to standard output too";
    return false;
  }
  if (standardOutput && line.view == 4 && !line.haveCentre) {
    error = "-o " + SafeText(line.output) +
            " needs --centre with the central view: without it the centre question writes to standard output too";
    return false;
  }
  // A format given by --format wins over the name. /dev/stdout has no dot and so needs --format
  // just as "-" does, though with another message.
  if (line.format.empty()) line.format = line.output == "-" ? "" : FormatOfName(line.output);
  if (line.format.empty()) {
    error = line.output == "-" ? std::string("-o - needs --format: png, svg or pdf")
                               : "cannot tell the format of " + Quoted(line.output) +
                                     " from its name: use .png, .svg or .pdf, or --format";
    return false;
  }
  return CheckFileSize(given, line, error);
}

}  // namespace

bool FitScaledPicture(CommandLine& line, std::string& error) {
  // Without a scale the size stays as it is, so the call is allowed for a line of either kind.
  if (line.scale.solid <= 0) return true;
  long long w, h;
  ScaledPictureSize(line.scale, w, h);
  // Compared as long long, before the casts below could cut a size too large for int.
  if (w > LargestPictureSide || h > LargestPictureSide) {
    // At 13:1 the block needs 8444 units a side, or 8444 / 4 = 2111 mm; the message gives both and
    // then 12:1, the largest scale that fits. A `solid` of 0 here means that none does.
    const PaperScale largest = LargestScaleWithin(LargestPictureSide);
    char words[256];
    std::snprintf(words, sizeof words,
                  "--scale %d:%d needs a picture of %lldx%lld mm (%lldx%lld units of 0.25 mm), past %dx%d units: ",
                  line.scale.paper, line.scale.solid, w / UnitsPerMillimetre, h / UnitsPerMillimetre, w, h,
                  LargestPictureSide, LargestPictureSide);
    error = words + (largest.solid > 0 ? "the largest scale that fits is " + ScaleText(largest)
                                       : std::string("no scale fits"));
    return false;
  }
  line.width = static_cast<int>(w);
  line.height = static_cast<int>(h);
  return true;
}

bool BuiltInBlock(const CommandLine& line) { return (line.solid.empty() || line.solid == "block") && !line.zUp; }

bool ParseCommandLine(int argc, char** argv, CommandLine& line, std::string& error) {
  // Starts from the defaults, so that nothing of an earlier reading stays in a line used again.
  line = CommandLine{};
  error.clear();
  Given given;
  // Keeps getopt_long from printing messages of its own; the wording is left to `error`.
  opterr = 0;
  optind = 0;  // a fresh start, also for a second reading in the same process
  for (;;) {
    // The colon in front makes a missing value come back as ':' and not as '?'. GNU getopt_long
    // also moves operands behind the options, unless POSIXLY_CORRECT is set, so argv may be
    // reordered.
    const int option = getopt_long(argc, argv, ":o:hV", LongOptions, nullptr);
    if (option == -1) break;
    // Returns before CheckTogether, so options that clash do not keep the help from being shown. A
    // wrong value earlier on the line does: --view 6 -h fails at --view.
    if (option == 'h' || option == 'V' || option == ListSolidsOption) {
      (option == 'h' ? line.help : option == 'V' ? line.version : line.listSolids) = true;
      return true;
    }
    if (option == '?') {
      error = UnknownOption(argv[optind - 1], optopt);
      return false;
    }
    if (option == ':') {
      error = "option " + Quoted(OptionName(optopt, std::string_view(argv[optind - 1]).starts_with("--"))) +
              " needs a value";
      return false;
    }
    given.view = given.view || option == ViewOption;
    given.size = given.size || option == SizeOption;
    given.zoom = given.zoom || option == ZoomOption;
    // The first wrong value ends the reading. A later repeat does not mend it: --view 6 --view 1
    // fails, though the last value is right.
    if (!TakeOption(option, optarg, line, error)) return false;
  }
  // Once the options are done, optind stands at the first operand. The program takes none, so that
  // one is named in the refusal.
  if (optind < argc) {
    error = "unexpected operand " + Quoted(argv[optind]);
    return false;
  }
  return CheckTogether(given, line, error);
}

std::string VersionText() { return std::string("projections ") + PROJECTIONS_VERSION + "\n"; }

namespace {

// The widest line of --help: a terminal of 80 columns shows it whole and
// leaves its last column free, where some terminals would wrap the line
// end onto a line of its own. And where an option's words start.
constexpr size_t HelpWidth = 79;
// Leaves room for an option of 19 characters and two blanks.
constexpr size_t HelpIndent = 21;

// An option's words in --help, filled into lines of at most HelpWidth
// behind `option` and then the indent.
std::string HelpParagraph(std::string_view option, std::string_view words) {
  // "  --view VIEW" has 13 characters and is filled up to 21; "  --oblique ANGLE,RATIO" has 23 and
  // grows to 25, so its words start four columns further right, on the first line alone.
  std::string text(option);
  // An option too wide for the column keeps two blanks after it.
  text.resize(std::max(text.size() + 2, HelpIndent), ' ');
  size_t lineStart = 0;
  bool first = true;
  while (!words.empty()) {
    const size_t space = words.find(' ');
    const std::string_view word = words.substr(0, space);
    words = space == std::string_view::npos ? std::string_view() : words.substr(space + 1);
    // Counts the blank and the word before adding them: at 70 characters a word of 8 makes 79 and
    // stays, while one of 9 moves to the next line. Words are not broken, so one wider than the
    // room left on a fresh line would stick out.
    if (!first && text.size() - lineStart + 1 + word.size() > HelpWidth) {
      text += "\n" + std::string(HelpIndent, ' ');
      // The new line begins right after the newline, an indent's length back from the end.
      lineStart = text.size() - HelpIndent;
    } else if (!first) {
      text += ' ';
    }
    text += word;
    first = false;
  }
  return text + "\n";
}

}  // namespace

std::string UsageText() {
  const std::string defaultSize = std::to_string(DefaultScreenWidth) + "x" + std::to_string(DefaultScreenHeight);
  std::string text =
      "Usage: projections [OPTION]...\n"
      "Draw a solid, an L-shaped block unless --solid names another, in its\n"
      "three principal views and one pictorial view of your choice. With no\n"
      "options a menu asks which view to draw.\n"
      "\n";
  // The words are one run with single blanks between them; HelpParagraph breaks the lines, so the
  // breaks in the source do not show.
  text += HelpParagraph("  --view VIEW", "isometric, cavalier, cabinet, central or dimetric (or 1 to 5): no "
                                         "menu; central without --centre asks only for the centre");
  text += HelpParagraph("  --oblique ANGLE,RATIO", "the oblique view: depth at ANGLE degrees from the horizontal "
                                                   "(-180 < ANGLE < 180, not 0), drawn RATIO times its length "
                                                   "(0 < RATIO <= 4); 45,1 is the cavalier view and 45,0.5 the "
                                                   "cabinet view; no menu");
  text += HelpParagraph("  --centre X,Y,Z", "the centre of the central projection; implies --view central "
                                            "(--center is the same option)");
  text += HelpParagraph("  --construction", "the central view with its construction: the principal point, the "
                                            "horizon and the edges along z carried on, dotted, to the point");
  text += HelpParagraph("  -o, --output FILE", "write the picture to FILE instead of showing it; its format is "
                                               "FILE's extension (.png, .svg, .pdf, in any case); - is standard "
                                               "output, allowed only with --view or --oblique (and with "
                                               "--centre for the central view)");
  text += HelpParagraph("  --format FORMAT", "png, svg or pdf; overrides the extension; -o - needs it");
  text += HelpParagraph("  --size WxH", "the picture's size in pixels, " + SizeRange() + " (default " + defaultSize +
                                            "); on a display: the window's size (fitted down to the screen) and "
                                            "the terminal picture's upper bound");
  text += HelpParagraph("  --invert", "dark lines on a light ground, for paper (files, the window and sixel; "
                                      "braille and ASCII draw the lines as characters either way)");
  text += HelpParagraph("  --zoom N", "a file N times larger, 1 to " + std::to_string(LargestZoom) +
                                          ": a PNG's pixels N x N each, an SVG's or PDF's coordinates and lines "
                                          "times N");
  text += HelpParagraph("  --scale 1:N", "an SVG or PDF at a scale on paper (also N:1; N from 1 to " +
                                             std::to_string(LargestScaleNumber) +
                                             "): the three principal views at true size, a unit of the solid 1/N "
                                             "mm (or N mm), the picture's size in mm (not with --size or --zoom)");
  text += HelpParagraph("  --transparent", "a file without its ground: only the lines");
  text += HelpParagraph("  --display NAME", "where to show the picture: window (the best window there is), " +
                                                Listed(NamedDisplays(&DisplayDriver::helpWords)) +
                                                " (default: a window where a window system is reachable, else "
                                                "the terminal)");
  text += HelpParagraph("  --explore", "keys change the picture instead of ending it (see below); --centre may "
                                       "then stand beside any view, for key 4");
  text += HelpParagraph("  --hidden MODE", "the edges that the solid hides from each view's eye: show (default: "
                                           "drawn like the others), dashed, or hide");
  text += HelpParagraph("  --solid FILE|NAME", "draw another solid: an OFF, OBJ or STL file (by its extension), or a "
                                               "solid that comes with the program by its name (a word without '/' "
                                               "or '.'; block is the default)");
  text += HelpParagraph("  --list-solids", "list the solids that come with the program and exit");
  text += HelpParagraph("  --up AXIS", "which axis of the solid's file points up: y (the default) or z, as most CAD "
                                       "files have it");
  text += HelpParagraph("  -h, --help", "show this help and exit");
  text += HelpParagraph("  -V, --version", "show the version and exit");
  // From here on the lines are broken by hand and HelpWidth is not applied. A change has to keep
  // them within the 80 columns that the test of the usage text allows.
  text +=
      "\n"
      "Keys while exploring: 1, 2, 3, 4, 5 the view (4 central, from the current\n"
      "centre or 150,150,120; 5 dimetric); 6 the oblique of --oblique again; c the\n"
      "construction of the central view on or off; h the hidden edges: show,\n"
      "dashed, hide, show again; Left, Right the centre's X by -10, +10; Down, Up\n"
      "its Y; Page Down, Page Up its Z (a move shows the central view; a centre\n"
      "that cannot be drawn from is not taken); q or Escape ends.\n"
      "\n"
      "A figure for a worksheet: the isometric view, dark lines on white, the\n"
      "principal views at true size (a unit of the block is a millimetre):\n"
      "  projections --view isometric --invert --scale 1:1 -o block.pdf\n"
      "\n"
      "Exit status: 0 when the picture was shown or written; 1 when it could not\n"
      "be (the solid could not be read, no display could start, a file could not\n"
      "be written, memory was short); 2 for a command line that cannot be run;\n"
      "106 for an answer of the wrong form in the dialogue, or the end of its\n"
      "input; 255 after Ctrl-C.\n"
      "\n"
      "Report bugs to: <" PROJECTIONS_BUG_URL ">\n";
  return text;
}
