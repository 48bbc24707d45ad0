/*
 * Loads PNG, PGM, XML and the words of a PDF into plain structures that a test can compare. The
 * two image readers both fill a Raster with one grey and one alpha value for each pixel. The PDF
 * reader runs pdftotext, has ReadXml parse the page it writes, and collects the word elements from
 * the tree. The readers return false on failure, and an output argument may then be partly filled,
 * so callers check the result first.
 */
#include "tests/support/picture_readers.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <png.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool ReadPng(const std::string& path, Raster& r) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGBA;
  std::vector<png_byte> rgba(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) return false;
  r.width = static_cast<int>(image.width);
  r.height = static_cast<int>(image.height);
  r.grey.clear();
  r.alpha.clear();
  for (size_t i = 0; i < rgba.size(); i += 4) {
    // Grey is the plain mean of the three colours, rounded down: 10, 20 and 40 give 70 / 3 = 23.
    // Alpha is kept apart and not blended in.
    r.grey.push_back((rgba[i] + rgba[i + 1] + rgba[i + 2]) / 3);
    r.alpha.push_back(rgba[i + 3]);
  }
  return true;
}

bool ReadPgm(const std::string& path, Raster& r) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxValue = 0;
  in >> magic >> r.width >> r.height >> maxValue;
  // Exactly one whitespace byte parts the header from the pixels. Skipping more would swallow
  // pixels whose value happens to be that of a space or a newline.
  in.get();
  if (magic != "P5" || maxValue != 255 || !in) return false;
  std::vector<char> bytes(static_cast<size_t>(r.width) * static_cast<size_t>(r.height));
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!in) return false;
  r.grey.assign(bytes.begin(), bytes.end());
  // Where char is signed, byte 0xFF arrives as -1; the mask turns it back into 255.
  for (int& g : r.grey) g &= 0xff;
  r.alpha.assign(r.grey.size(), 255);
  return true;
}

std::string XmlElement::Attribute(const std::string& key) const {
  for (const auto& [k, v] : attributes)
    if (k == key) return v;
  return "";
}

// The pointers lead into this element's own tree, so they hold only while the tree lives and is
// not changed. A match is added before the matches below it, which gives document order.
std::vector<const XmlElement*> XmlElement::All(const std::string& wanted) const {
  std::vector<const XmlElement*> found;
  for (const XmlElement& child : children) {
    if (child.name == wanted) found.push_back(&child);
    for (const XmlElement* below : child.All(wanted)) found.push_back(below);
  }
  return found;
}

namespace {

std::string Qualified(const xmlNs* ns, const xmlChar* name) {
  const std::string local = reinterpret_cast<const char*>(name);
  return ns && ns->prefix ? reinterpret_cast<const char*>(ns->prefix) + (":" + local) : local;
}

void Take(const xmlNode* node, XmlElement& into) {
  into.name = Qualified(node->ns, node->name);
  for (const xmlAttr* a = node->properties; a; a = a->next) {
    // libxml2 allocates the joined value, so it is freed here once copied; an attribute without
    // content gives null, kept as an empty string.
    xmlChar* value = xmlNodeListGetString(node->doc, a->children, 1);
    into.attributes.emplace_back(Qualified(a->ns, a->name), value ? reinterpret_cast<const char*>(value) : "");
    xmlFree(value);
  }
  for (const xmlNode* child = node->children; child; child = child->next) {
    if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) {
      into.text += reinterpret_cast<const char*>(child->content);
    } else if (child->type == XML_ELEMENT_NODE) {
      // The child is built in place. The recursion adds only to the child's own list, so the
      // reference to it stays valid.
      into.children.emplace_back();
      Take(child, into.children.back());
    }
  }
}

}  // namespace

bool ReadXml(const std::string& path, XmlElement& root) {
  xmlDoc* doc = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (!doc) return false;
  root = XmlElement{};
  const xmlNode* top = xmlDocGetRootElement(doc);
  if (top) Take(top, root);
  xmlFreeDoc(doc);
  return top != nullptr;
}

bool ReadPdfWords(const std::string& path, std::vector<PdfWord>& words, std::string& said) {
  const std::string out = path + ".words.html", errors = path + ".words.err";
  const int status =
      std::system((std::string(PDFTOTEXT) + " -bbox '" + path + "' '" + out + "' 2>'" + errors + "'").c_str());
  said = Read(errors);
  // A page without words is no failure, though pdftotext says so.
  if (said == "no word list\n") said.clear();
  // Any other message counts as a failure, even with exit status 0.
  if (status != 0 || !said.empty()) return false;
  XmlElement root;
  if (!ReadXml(out, root)) {
    said = "the words of pdftotext -bbox are not XML";
    return false;
  }
  words.clear();
  for (const XmlElement* w : root.All("word")) {
    words.push_back(PdfWord{w->text, std::atof(w->Attribute("xMin").c_str()), std::atof(w->Attribute("yMin").c_str()),
                            std::atof(w->Attribute("xMax").c_str()), std::atof(w->Attribute("yMax").c_str())});
  }
  return true;
}
