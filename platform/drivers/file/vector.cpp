// The SVG and PDF pictures: the record of draw calls as lines and filled
// cells, written out by hand; both formats need only a handful of their
// operators for it.
#include <array>
#include <charconv>
#include <cstddef>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/drivers/file/encode.h"

namespace {

// A horizontal run of `length` filled pixels from (x, y): part of a glyph
// row, or a line of one point.
struct Cell {
  int x, y, length;
};

// Whatever the locale says of numbers.
std::string Number(long long v) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
  return std::string(digits, end);
}

// The centre of pixel v, v + 0.5, written exactly.
std::string Centre(int v) {
  const long long twice = 2LL * v + 1;
  return (twice < 0 ? "-" : "") + Number((twice < 0 ? -twice : twice) / 2) + ".5";
}

std::string Centres(int x, int y) { return Centre(x) + " " + Centre(y); }

bool IsPoint(const DrawCall& c) { return c.kind == DrawCall::LineCall && c.x1 == c.x2 && c.y1 == c.y2; }

std::vector<Cell> Cells(const std::vector<DrawCall>& calls) {
  std::vector<Cell> cells;
  for (const DrawCall& c : calls) {
    if (IsPoint(c) && c.to >= 1.0) cells.push_back(Cell{c.x1, c.y1, 1});
    // A circle of radius 0 is its centre pixel; a stroke around it would
    // be no line at all.
    if (c.kind == DrawCall::CircleCall && c.radius == 0) cells.push_back(Cell{c.x1, c.y1, 1});
    if (c.kind != DrawCall::TextCall) continue;
    for (size_t i = 0; i < c.text.size(); ++i) {
      const uint8_t* rows = GlyphRows(static_cast<unsigned char>(c.text[i]));
      const int left = c.x1 + 8 * static_cast<int>(i);
      for (int row = 0; row < 8; ++row) {
        for (int col = 0; col < 8;) {
          if (!(rows[row] & (0x80 >> col))) {
            ++col;
            continue;
          }
          int end = col;
          while (end < 8 && (rows[row] & (0x80 >> end))) ++end;
          cells.push_back(Cell{left + col, c.y1 + row, end - col});
          col = end;
        }
      }
    }
  }
  return cells;
}

const std::vector<DrawCall>& CallsOf(const Drawing& picture) {
  static const std::vector<DrawCall> none;
  return picture.calls ? *picture.calls : none;
}

// A coordinate to three decimals at most, without trailing zeros.
std::string Decimal(double v) {
  char digits[32];
  auto end = std::to_chars(digits, digits + sizeof digits, v, std::chars_format::fixed, 3).ptr;
  while (end[-1] == '0') --end;
  if (end[-1] == '.') --end;
  std::string text(digits, end);
  return text == "-0" ? std::string("0") : text;
}

// A line part's end, at `f` of the way along its line, as a pixel centre.
std::string PartEnd(const DrawCall& c, double f) {
  if (f <= 0.0) return Centres(c.x1, c.y1);
  if (f >= 1.0) return Centres(c.x2, c.y2);
  const auto along = [f](int a, int b) { return Decimal(a + f * (b - a) + 0.5); };
  return along(c.x1, c.x2) + " " + along(c.y1, c.y2);
}

// The circles to stroke, in the order they were drawn.
std::vector<DrawCall> Circles(const std::vector<DrawCall>& calls) {
  std::vector<DrawCall> circles;
  for (const DrawCall& c : calls)
    if (c.kind == DrawCall::CircleCall && c.radius > 0) circles.push_back(c);
  return circles;
}

// A circle in PDF, which has no circle operator: four cubic Beziers, one a
// quadrant, whose control points lie 0.5523 radii along the tangents (the
// usual choice, off the true circle by less than 0.03 % of the radius).
std::string PdfCircle(const DrawCall& c) {
  const double x = c.x1 + 0.5, y = c.y1 + 0.5, r = c.radius, k = 0.5522847498 * r;
  const auto at = [](double px, double py) { return Decimal(px) + " " + Decimal(py) + " "; };
  return at(x + r, y) + "m\n" + at(x + r, y + k) + at(x + k, y + r) + at(x, y + r) + "c\n" + at(x - k, y + r) +
         at(x - r, y + k) + at(x - r, y) + "c\n" + at(x - r, y - k) + at(x - k, y - r) + at(x, y - r) + "c\n" +
         at(x + k, y - r) + at(x + r, y - k) + at(x + r, y) + "c\nh\n";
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
    std::array<std::string, 2> key{PartEnd(c, c.from), PartEnd(c, c.to)};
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

const char* Width(LineWeight weight) { return weight == LineWeight::Wide ? "2" : "1"; }

// The dash array of a pattern, on and off in units; empty for solid lines.
const char* Dashes(LinePattern pattern) {
  switch (pattern) {
    case LinePattern::Dashed: return "6 3";
    case LinePattern::Dotted: return "2 2";
    case LinePattern::Solid: break;
  }
  return "";
}

}  // namespace

std::string EncodeSvg(const Drawing& picture, bool invert) {
  const std::string w = Number(picture.pixels->width), h = Number(picture.pixels->height);
  const char* ground = invert ? "#fff" : "#000";
  const char* ink = invert ? "#000" : "#fff";
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  // The root element clips what lies outside its view box, as the edge of
  // the screen clips the pixels.
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w +
         " " + h + "\">\n";
  out += "<rect width=\"" + w + "\" height=\"" + h + "\" fill=\"" + ground + "\"/>\n";
  const std::vector<DrawCall>& calls = CallsOf(picture);
  for (const Stroke& stroke : Strokes(calls)) {
    const std::string pattern = Dashes(stroke.pattern);
    if (pattern.empty()) {
      // Square caps, so that a line covers its end pixels as the raster does.
      std::string lines;
      for (const DrawCall& c : stroke.lines) lines += "M" + PartEnd(c, c.from) + "L" + PartEnd(c, c.to) + "\n";
      out += std::string("<path fill=\"none\" stroke=\"") + ink + "\" stroke-width=\"" + Width(stroke.weight) +
             "\" stroke-linecap=\"square\" d=\"\n" + lines + "\"/>\n";
      continue;
    }
    // A pattern starts afresh with each element, as it does at each part's
    // first pixel; square caps would lengthen every dash by a unit.
    out += std::string("<g fill=\"none\" stroke=\"") + ink + "\" stroke-width=\"" + Width(stroke.weight) +
           "\" stroke-dasharray=\"" + pattern + "\" stroke-linecap=\"butt\">\n";
    for (const DrawCall& c : stroke.lines) out += "<path d=\"M" + PartEnd(c, c.from) + "L" + PartEnd(c, c.to) + "\"/>\n";
    out += "</g>\n";
  }
  // Around the centre of the centre pixel, through the centres of the
  // pixels the raster sets.
  for (const DrawCall& c : Circles(calls))
    out += "<circle cx=\"" + Centre(c.x1) + "\" cy=\"" + Centre(c.y1) + "\" r=\"" + Number(c.radius) +
           "\" fill=\"none\" stroke=\"" + ink + "\" stroke-width=\"" + Width(c.weight) + "\"/>\n";
  std::string cells;
  for (const Cell& c : Cells(calls))
    cells += "M" + Number(c.x) + " " + Number(c.y) + "h" + Number(c.length) + "v1h-" + Number(c.length) + "z\n";
  if (!cells.empty()) out += std::string("<path fill=\"") + ink + "\" d=\"\n" + cells + "\"/>\n";
  out += "</svg>\n";
  return out;
}

std::string EncodePdf(const Drawing& picture, bool invert) {
  const std::string w = Number(picture.pixels->width), h = Number(picture.pixels->height);
  const char* ground = invert ? "1" : "0";
  const char* ink = invert ? "0" : "1";
  // Pixel coordinates from here on: one point a pixel, y downwards. The
  // page's own box clips the rest.
  std::string content = "1 0 0 -1 0 " + h + " cm\n";
  content += std::string(ground) + " g 0 0 " + w + " " + h + " re f\n";
  const std::vector<DrawCall>& calls = CallsOf(picture);
  for (const Stroke& stroke : Strokes(calls)) {
    std::string lines;
    for (const DrawCall& c : stroke.lines) lines += PartEnd(c, c.from) + " m " + PartEnd(c, c.to) + " l\n";
    const std::string pattern = Dashes(stroke.pattern);
    // Each subpath starts the dash pattern afresh.
    const std::string style = pattern.empty() ? std::string(" 2 J") : " [" + pattern + "] 0 d 0 J";
    content += std::string(ink) + " G " + Width(stroke.weight) + " w" + style + "\n" + lines + "S\n";
    if (!pattern.empty()) content += "[] 0 d\n";
  }
  for (const DrawCall& c : Circles(calls))
    content += std::string(ink) + " G " + Width(c.weight) + " w\n" + PdfCircle(c) + "S\n";
  std::string cells;
  for (const Cell& c : Cells(calls)) cells += Number(c.x) + " " + Number(c.y) + " " + Number(c.length) + " 1 re\n";
  if (!cells.empty()) content += std::string(ink) + " g\n" + cells + "f\n";

  const std::string objects[] = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + w + " " + h + "] /Resources << >> /Contents 4 0 R >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
  };
  std::string out = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < std::size(objects); ++i) {
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = out.size();
  out += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t offset : offsets) {
    const std::string digits = std::to_string(offset);
    out += std::string(10 - digits.size(), '0') + digits + " 00000 n \n";
  }
  out += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return out;
}
