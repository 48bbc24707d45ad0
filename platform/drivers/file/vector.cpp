// The SVG and PDF pictures: the record of draw calls as lines, filled
// cells and texts, written out by hand; both formats need only a handful of
// their operators for it.
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdio>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/drivers/file/encode.h"

namespace {

// The letter cells: 8 units apart, the font 10 units high, its baseline at
// the cells' bottom.
constexpr int CellWidth = 8;
constexpr int CellHeight = 8;
constexpr int FontSize = 10;
// Courier's letters, as a monospace font's, are 0.6 of its size apart; the
// space between them brings them to the cells' 8 units.
constexpr int CourierAdvance = 6;

// Whatever the locale says of numbers.
std::string Number(long long v) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
  return std::string(digits, end);
}

// A value with at most `decimals` decimals, without trailing zeros.
std::string Decimal(double v, int decimals) {
  char digits[48];
  auto end = std::to_chars(digits, digits + sizeof digits, v, std::chars_format::fixed, decimals).ptr;
  if (decimals > 0) {
    while (end[-1] == '0') --end;
    if (end[-1] == '.') --end;
  }
  std::string text(digits, end);
  return text == "-0" ? std::string("0") : text;
}

// The centre of pixel v, (v + 0.5) zoom, written exactly.
std::string Centre(int v, int zoom) {
  const long long twice = (2LL * v + 1) * zoom;
  const long long whole = (twice < 0 ? -twice : twice) / 2;
  return (twice < 0 ? "-" : "") + Number(whole) + (twice % 2 != 0 ? ".5" : "");
}

bool IsPoint(const DrawCall& c) { return c.kind == DrawCall::LineCall && c.x1 == c.x2 && c.y1 == c.y2; }

// A call that fills its one pixel's cell: a line of one point, or a circle
// of radius 0 (a stroke around it would be no line at all).
bool IsCell(const DrawCall& c) {
  return (IsPoint(c) && c.to >= 1.0) || (c.kind == DrawCall::CircleCall && c.radius == 0);
}

bool IsCircle(const DrawCall& c) { return c.kind == DrawCall::CircleCall && c.radius > 0; }

// A circle in PDF, which has no circle operator: four cubic Beziers, one a
// quadrant, whose control points lie 0.5523 radii along the tangents (the
// usual choice, off the true circle by less than 0.03 % of the radius).
std::string PdfCircle(const DrawCall& c, int zoom) {
  const double x = (c.x1 + 0.5) * zoom, y = (c.y1 + 0.5) * zoom, r = static_cast<double>(c.radius) * zoom,
               k = 0.5522847498 * r;
  const auto at = [](double px, double py) { return Decimal(px, 3) + " " + Decimal(py, 3) + " "; };
  return at(x + r, y) + "m\n" + at(x + r, y + k) + at(x + k, y + r) + at(x, y + r) + "c\n" + at(x - k, y + r) +
         at(x - r, y + k) + at(x - r, y) + "c\n" + at(x - r, y - k) + at(x - k, y - r) + at(x, y - r) + "c\n" +
         at(x + k, y - r) + at(x + r, y - k) + at(x + r, y) + "c\nh\n";
}

// A line part's end, at `f` of the way along its line, as a pixel centre.
std::string PartEnd(const DrawCall& c, double f, int zoom) {
  if (f <= 0.0) return Centre(c.x1, zoom) + " " + Centre(c.y1, zoom);
  if (f >= 1.0) return Centre(c.x2, zoom) + " " + Centre(c.y2, zoom);
  const auto along = [f, zoom](int a, int b) { return Decimal((a + f * (b - a) + 0.5) * zoom, 3); };
  return along(c.x1, c.x2) + " " + along(c.y1, c.y2);
}

const std::vector<DrawCall>& CallsOf(const Drawing& picture) {
  static const std::vector<DrawCall> none;
  return picture.calls ? *picture.calls : none;
}

// The lines of the record, each once: the views draw many edges twice,
// which adds nothing to the pixels but would darken the soft edges of a
// smoothed line and double every edge for whoever edits the file. The one
// drawn first is kept, in its style.
std::vector<DrawCall> Lines(const std::vector<DrawCall>& calls) {
  std::vector<DrawCall> lines;
  std::set<std::array<std::string, 2>> seen;
  for (const DrawCall& c : calls) {
    if (c.kind != DrawCall::LineCall || IsPoint(c) || c.from >= c.to) continue;
    std::array<std::string, 2> key{PartEnd(c, c.from, 1), PartEnd(c, c.to, 1)};
    if (key[1] < key[0]) std::swap(key[0], key[1]);
    if (seen.insert(key).second) lines.push_back(c);
  }
  return lines;
}

// Lines of one style, in the order they were drawn.
struct Stroke {
  LinePattern pattern;
  LineWeight weight;
  std::vector<DrawCall> lines;
};

// The lines by style, each style where its first line stands: a picture of
// solid thin lines alone is one stroke.
std::vector<Stroke> Strokes(const std::vector<DrawCall>& calls) {
  std::vector<Stroke> strokes;
  for (const DrawCall& c : Lines(calls)) {
    Stroke* into = nullptr;
    for (Stroke& s : strokes)
      if (s.pattern == c.pattern && s.weight == c.weight) into = &s;
    if (!into) into = &strokes.emplace_back(Stroke{c.pattern, c.weight, {}});
    into->lines.push_back(c);
  }
  return strokes;
}

std::string Width(LineWeight weight, int zoom) { return Number((weight == LineWeight::Wide ? 2 : 1) * zoom); }

// The dash array of a pattern, on and off in units; empty for solid lines.
std::string Dashes(LinePattern pattern, int zoom) {
  switch (pattern) {
    case LinePattern::Dashed: return Number(6 * zoom) + " " + Number(3 * zoom);
    case LinePattern::Dotted: return Number(2 * zoom) + " " + Number(2 * zoom);
    case LinePattern::Solid: break;
  }
  return "";
}

// A text's characters as the font draws them: outside printable ASCII, an
// empty cell.
std::string Printable(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c < 0x20 || c > 0x7e) c = ' ';
  return out;
}

// The code points of UTF-8 text; a byte that does not belong to a well-formed
// sequence stands for U+FFFD.
std::vector<char32_t> CodePoints(std::string_view text) {
  std::vector<char32_t> points;
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    const int length = b < 0x80                ? 1
                       : b >= 0xc2 && b < 0xe0 ? 2
                       : b >= 0xe0 && b < 0xf0 ? 3
                       : b >= 0xf0 && b < 0xf5 ? 4
                                               : 0;
    char32_t point = length == 1 ? b : length == 2 ? b & 0x1f : length == 3 ? b & 0x0f : b & 0x07;
    bool good = length > 0 && i + static_cast<size_t>(length) <= text.size();
    for (int k = 1; good && k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
      good = (next & 0xc0) == 0x80;
      point = (point << 6) | (next & 0x3f);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not characters.
    good = good && !(length == 3 && point < 0x800) && !(length == 4 && (point < 0x10000 || point > 0x10ffff)) &&
           !(point >= 0xd800 && point <= 0xdfff);
    points.push_back(good ? point : U'\ufffd');
    i += good ? static_cast<size_t>(length) : 1;
  }
  return points;
}

// Words as XML character data: markup characters escaped, everything
// outside ASCII as a character reference, so the file is ASCII whatever
// the words; control characters, which XML 1.0 does not allow, as spaces.
std::string XmlText(std::string_view text) {
  std::string out;
  for (const char32_t c : CodePoints(text)) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c < 0x20 || c == 0x7f) out += ' ';
    else if (c < 0x80) out += static_cast<char>(c);
    else {
      char ref[16];
      std::snprintf(ref, sizeof ref, "&#x%X;", static_cast<unsigned>(c));
      out += ref;
    }
  }
  return out;
}

// A PDF string: ASCII as a literal string, its delimiters escaped; else
// UTF-16BE with its byte order mark, in hexadecimal, as the document's
// Info wants text beyond PDFDocEncoding.
std::string PdfString(std::string_view text) {
  const std::vector<char32_t> points = CodePoints(text);
  bool ascii = true;
  for (const char32_t c : points) ascii = ascii && c >= 0x20 && c < 0x7f;
  if (ascii) {
    std::string out = "(";
    for (const char32_t c : points) {
      if (c == '(' || c == ')' || c == '\\') out += '\\';
      out += static_cast<char>(c);
    }
    return out + ")";
  }
  std::string out = "<FEFF";
  const auto unit = [&out](unsigned u) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04X", u);
    out += hex;
  };
  for (const char32_t c : points) {
    if (c < 0x10000) {
      unit(static_cast<unsigned>(c));
    } else {
      unit(0xd800 + ((static_cast<unsigned>(c) - 0x10000) >> 10));
      unit(0xdc00 + ((static_cast<unsigned>(c) - 0x10000) & 0x3ff));
    }
  }
  return out + ">";
}

// The picture's size in the file's own units: its pixels times the zoom.
struct Size {
  long long width, height;
};

Size SizeOf(const Drawing& picture, const ScreenRequest& request) {
  return Size{static_cast<long long>(picture.pixels->width) * request.zoom,
              static_cast<long long>(picture.pixels->height) * request.zoom};
}

}  // namespace

std::string EncodeSvg(const Drawing& picture, const ScreenRequest& request) {
  const int zoom = request.zoom;
  const Size size = SizeOf(picture, request);
  const std::string w = Number(size.width), h = Number(size.height);
  const char* ground = request.invert ? "#fff" : "#000";
  const char* ink = request.invert ? "#000" : "#fff";
  // On paper the size is in millimetres, and the view box makes each unit
  // its share of them.
  std::string width = w, height = h;
  if (request.unitsPerMillimetre > 0) {
    width = Decimal(static_cast<double>(size.width) / request.unitsPerMillimetre, 3) + "mm";
    height = Decimal(static_cast<double>(size.height) / request.unitsPerMillimetre, 3) + "mm";
  }
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  // The root element clips what lies outside its view box, as the edge of
  // the screen clips the pixels.
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + width + "\" height=\"" + height + "\" viewBox=\"0 0 " +
         w + " " + h + "\">\n";
  if (!picture.name.empty()) out += "<title>" + XmlText(picture.name) + "</title>\n";
  if (!picture.description.empty()) out += "<desc>" + XmlText(picture.description) + "</desc>\n";
  if (!request.transparent) out += "<rect width=\"" + w + "\" height=\"" + h + "\" fill=\"" + ground + "\"/>\n";
  const std::vector<DrawCall>& calls = CallsOf(picture);
  for (const Stroke& stroke : Strokes(calls)) {
    const std::string pattern = Dashes(stroke.pattern, zoom);
    if (pattern.empty()) {
      // Square caps, so that a line covers its end pixels as the raster does.
      std::string lines;
      for (const DrawCall& c : stroke.lines)
        lines += "M" + PartEnd(c, c.from, zoom) + "L" + PartEnd(c, c.to, zoom) + "\n";
      out += std::string("<path fill=\"none\" stroke=\"") + ink + "\" stroke-width=\"" + Width(stroke.weight, zoom) +
             "\" stroke-linecap=\"square\" d=\"\n" + lines + "\"/>\n";
      continue;
    }
    // A pattern starts afresh with each element, as it does at each part's
    // first pixel; square caps would lengthen every dash by a unit.
    out += std::string("<g fill=\"none\" stroke=\"") + ink + "\" stroke-width=\"" + Width(stroke.weight, zoom) +
           "\" stroke-dasharray=\"" + pattern + "\" stroke-linecap=\"butt\">\n";
    for (const DrawCall& c : stroke.lines)
      out += "<path d=\"M" + PartEnd(c, c.from, zoom) + "L" + PartEnd(c, c.to, zoom) + "\"/>\n";
    out += "</g>\n";
  }
  // Around the centre of the centre pixel, through the centres of the
  // pixels the raster sets.
  for (const DrawCall& c : calls)
    if (IsCircle(c))
      out += "<circle cx=\"" + Centre(c.x1, zoom) + "\" cy=\"" + Centre(c.y1, zoom) + "\" r=\"" +
             Number(static_cast<long long>(c.radius) * zoom) + "\" fill=\"none\" stroke=\"" + ink +
             "\" stroke-width=\"" + Width(c.weight, zoom) + "\"/>\n";
  // A line of one point is its pixel's cell.
  std::string cells;
  const std::string side = Number(zoom);
  for (const DrawCall& c : calls)
    if (IsCell(c))
      cells += "M" + Number(static_cast<long long>(c.x1) * zoom) + " " + Number(static_cast<long long>(c.y1) * zoom) +
               "h" + side + "v" + side + "h-" + side + "z\n";
  if (!cells.empty()) out += std::string("<path fill=\"") + ink + "\" d=\"\n" + cells + "\"/>\n";
  // Each text as text, each letter at its cell's left edge, so that the
  // letters stand in their cells in any font; the spaces kept. A renderer
  // that takes only the first x (librsvg) sets the letters a monospace
  // font's 0.6 em apart: the letter spacing makes that the cells' 8 units,
  // and does nothing where each letter has its own x.
  for (const DrawCall& c : calls) {
    if (c.kind != DrawCall::TextCall || c.text.empty()) continue;
    std::string xs;
    for (size_t i = 0; i < c.text.size(); ++i)
      xs += (i ? " " : "") + Number((static_cast<long long>(c.x1) + CellWidth * static_cast<long long>(i)) * zoom);
    out += "<text x=\"" + xs + "\" y=\"" + Number((static_cast<long long>(c.y1) + CellHeight) * zoom) + "\" fill=\"" +
           ink + "\" font-family=\"monospace\" font-size=\"" + Number(FontSize * zoom) + "\" letter-spacing=\"" +
           Number((CellWidth - CourierAdvance) * zoom) + "\" xml:space=\"preserve\">" +
           XmlText(Printable(c.text)) + "</text>\n";
  }
  out += "</svg>\n";
  return out;
}

std::string EncodePdf(const Drawing& picture, const ScreenRequest& request) {
  const int zoom = request.zoom;
  const Size size = SizeOf(picture, request);
  const std::string w = Number(size.width), h = Number(size.height);
  const char* ground = request.invert ? "1" : "0";
  const char* ink = request.invert ? "0" : "1";
  // The page in points: one a unit, or on paper the unit's share of a
  // millimetre.
  const double points = request.unitsPerMillimetre > 0 ? 72.0 / 25.4 / request.unitsPerMillimetre : 1.0;
  const std::string pageWidth = Decimal(static_cast<double>(size.width) * points, 3);
  const std::string pageHeight = Decimal(static_cast<double>(size.height) * points, 3);
  // Pixel coordinates from here on: y downwards, one unit a pixel times the
  // zoom. The page's own box clips the rest.
  std::string content = Decimal(points, 6) + " 0 0 " + Decimal(-points, 6) + " 0 " + pageHeight + " cm\n";
  if (!request.transparent) content += std::string(ground) + " g 0 0 " + w + " " + h + " re f\n";
  const std::vector<DrawCall>& calls = CallsOf(picture);
  for (const Stroke& stroke : Strokes(calls)) {
    std::string lines;
    for (const DrawCall& c : stroke.lines) lines += PartEnd(c, c.from, zoom) + " m " + PartEnd(c, c.to, zoom) + " l\n";
    const std::string pattern = Dashes(stroke.pattern, zoom);
    // Each subpath starts the dash pattern afresh.
    const std::string style = pattern.empty() ? std::string(" 2 J") : " [" + pattern + "] 0 d 0 J";
    content += std::string(ink) + " G " + Width(stroke.weight, zoom) + " w" + style + "\n" + lines + "S\n";
    if (!pattern.empty()) content += "[] 0 d\n";
  }
  for (const DrawCall& c : calls)
    if (IsCircle(c)) content += std::string(ink) + " G " + Width(c.weight, zoom) + " w\n" + PdfCircle(c, zoom) + "S\n";
  std::string cells;
  const std::string side = Number(zoom);
  for (const DrawCall& c : calls)
    if (IsCell(c))
      cells += Number(static_cast<long long>(c.x1) * zoom) + " " + Number(static_cast<long long>(c.y1) * zoom) + " " +
               side + " " + side + " re\n";
  if (!cells.empty()) content += std::string(ink) + " g\n" + cells + "f\n";
  // The texts in Courier, each letter at its cell's left edge: the space
  // between letters (Tc) brings Courier's advance to the cells' width. The
  // text matrix turns the letters upright again in the downward y.
  std::string texts;
  for (const DrawCall& c : calls) {
    if (c.kind != DrawCall::TextCall || c.text.empty()) continue;
    texts += "1 0 0 -1 " + Number(static_cast<long long>(c.x1) * zoom) + " " +
             Number((static_cast<long long>(c.y1) + CellHeight) * zoom) + " Tm " + PdfString(Printable(c.text)) +
             " Tj\n";
  }
  if (!texts.empty())
    content += std::string(ink) + " g\nBT\n/F1 " + Number(FontSize * zoom) + " Tf " +
               Number((CellWidth - CourierAdvance) * zoom) + " Tc\n" + texts + "ET\n";

  std::string info;
  if (!picture.name.empty()) info += "/Title " + PdfString(picture.name);
  if (!picture.description.empty())
    info += std::string(info.empty() ? "" : " ") + "/Subject " + PdfString(picture.description);
  // A page on paper is printed at its size, not fitted to the sheet.
  const bool paper = request.unitsPerMillimetre > 0;
  std::vector<std::string> objects = {
      paper ? "<< /Type /Catalog /Pages 2 0 R /ViewerPreferences << /PrintScaling /None >> >>"
            : "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + pageWidth + " " + pageHeight +
          "] /Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding /WinAnsiEncoding >>",
  };
  if (!info.empty()) objects.push_back("<< " + info + " >>");
  // PrintScaling came with PDF 1.6.
  std::string out = paper ? "%PDF-1.6\n" : "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = out.size();
  out += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t offset : offsets) {
    const std::string digits = std::to_string(offset);
    out += std::string(10 - digits.size(), '0') + digits + " 00000 n \n";
  }
  out += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R" +
         (info.empty() ? "" : " /Info " + std::to_string(objects.size()) + " 0 R") + " >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return out;
}
