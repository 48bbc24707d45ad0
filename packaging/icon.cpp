// The program's icon, made at build time from its own drawing: the block's
// isometric view alone, as IsometricView draws it, light lines on the dark
// ground of the program's pictures, on a square with rounded corners.
//
//   projections_icon SVG TABLE
//
// writes SVG, the scalable icon that the desktop shows, and TABLE, a C++
// fragment with the same icon as pixels at 16, 32 and 48 (IconImage,
// platform/display/display.h) for a window's _NET_WM_ICON. Both come from
// one description: the square, and the 18 edges as strokes of one width
// with round ends, in a square of 48 units. The pixels are each
// pixel's share of the square (its opacity) and of the strokes (its grey),
// measured on 8 x 8 points inside it, as a renderer of the SVG would
// smooth its edges.
//
// The strokes are 3 units wide, a whole pixel at 16 pixels, so that no
// edge of the block fades out in the smallest icon, and the block fills
// the square but for 4 units at its widest, so that the notch of the L
// still shows at 16.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "matrix/matrix.h"
#include "model/model.h"
#include "platform/graph/graph.h"
#include "projection/projection.h"

namespace {

constexpr double Side = 48;       // the icon's square, in units
constexpr double Margin = 4;      // from the square's edge to the block's drawing
constexpr double Corner = 7;      // the square's corners' radius
constexpr double StrokeWidth = 3;
constexpr int DrawnSide = 4096;   // the screen the view is drawn on, in pixels
constexpr int Sizes[] = {16, 32, 48};
constexpr int Samples = 8;        // points measured along each side of a pixel

struct Segment {
  double x1, y1, x2, y2;
};

// The view's line calls, as the graphics layer hands them to a display.
std::vector<DrawCall> drawn;

class Recorder final : public DisplayScreen {
 public:
  void Show(const Drawing& picture) override { drawn = *picture.calls; }
  WaitResult Wait() override { return EndResult(WaitEnd::Done); }
};

bool Never() { return false; }

std::unique_ptr<DisplayScreen> StartRecorder(const ScreenRequest&, Framebuffer& fb, StartFailure&) {
  fb.Resize(DrawnSide, DrawnSide);
  return std::make_unique<Recorder>();
}

const DisplayDriver RecorderDriver = {
    .name = "icon", .helpWords = nullptr, .window = false, .Present = Never, .Start = StartRecorder};

// The 18 edges of the isometric view, fitted into the icon's square with
// their common centre at its centre.
bool IsometricEdges(std::vector<Segment>& edges) {
  int16_t driver = AddDisplayDriver(RecorderDriver), mode = 0;
  SetScreenRequest(ScreenRequest{DrawnSide, DrawnSide, false, "", ""});
  InitGraph(driver, mode, "");
  if (GraphResult() != grOk) return false;
  PointSet model = nullptr;
  AllocMatrix(model, VertexCount, 4);
  if (!model) return false;
  BuildModel(model);
  IsometricView(model);
  FreeMatrix(model, VertexCount, 4);
  WaitResult result;
  if (!GraphWait(result)) return false;
  CloseGraph();
  double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
  for (const DrawCall& call : drawn) {
    if (call.kind != DrawCall::LineCall) continue;
    edges.push_back(Segment{double(call.x1), double(call.y1), double(call.x2), double(call.y2)});
    minX = std::min({minX, edges.back().x1, edges.back().x2});
    maxX = std::max({maxX, edges.back().x1, edges.back().x2});
    minY = std::min({minY, edges.back().y1, edges.back().y2});
    maxY = std::max({maxY, edges.back().y1, edges.back().y2});
  }
  if (edges.size() != EdgeCount || maxX <= minX || maxY <= minY) return false;
  const double scale = (Side - 2 * Margin) / std::max(maxX - minX, maxY - minY);
  const double dx = (Side - (maxX - minX) * scale) / 2 - minX * scale;
  const double dy = (Side - (maxY - minY) * scale) / 2 - minY * scale;
  for (Segment& e : edges) e = Segment{e.x1 * scale + dx, e.y1 * scale + dy, e.x2 * scale + dx, e.y2 * scale + dy};
  return true;
}

std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", v);
  std::string s = text;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

std::string Svg(const std::vector<Segment>& edges) {
  const std::string side = Number(Side);
  std::string path;
  for (const Segment& e : edges)
    path += "M" + Number(e.x1) + " " + Number(e.y1) + "L" + Number(e.x2) + " " + Number(e.y2);
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + side + "\" height=\"" + side + "\" viewBox=\"0 0 " +
         side + " " + side + "\">\n"
         "<title>projections</title>\n"
         "<rect width=\"" + side + "\" height=\"" + side + "\" rx=\"" + Number(Corner) + "\" fill=\"#000000\"/>\n"
         "<path d=\"" + path + "\" fill=\"none\" stroke=\"#ffffff\" stroke-width=\"" + Number(StrokeWidth) +
         "\" stroke-linecap=\"round\" stroke-linejoin=\"round\"/>\n"
         "</svg>\n";
}

bool InSquare(double x, double y) {
  // The nearest point of the square less its corners' radius.
  const double cx = std::clamp(x, Corner, Side - Corner), cy = std::clamp(y, Corner, Side - Corner);
  return x >= 0 && y >= 0 && x <= Side && y <= Side && std::hypot(x - cx, y - cy) <= Corner;
}

bool OnStroke(const std::vector<Segment>& edges, double x, double y) {
  for (const Segment& e : edges) {
    const double ex = e.x2 - e.x1, ey = e.y2 - e.y1, length2 = ex * ex + ey * ey;
    const double t = length2 > 0 ? std::clamp(((x - e.x1) * ex + (y - e.y1) * ey) / length2, 0.0, 1.0) : 0.0;
    if (std::hypot(x - (e.x1 + t * ex), y - (e.y1 + t * ey)) <= StrokeWidth / 2) return true;
  }
  return false;
}

// Two bytes a pixel: grey, opacity.
std::vector<int> Pixels(const std::vector<Segment>& edges, int size) {
  std::vector<int> out;
  const double unit = Side / size;
  for (int py = 0; py < size; ++py)
    for (int px = 0; px < size; ++px) {
      int square = 0, stroke = 0;
      for (int sy = 0; sy < Samples; ++sy)
        for (int sx = 0; sx < Samples; ++sx) {
          const double x = (px + (sx + 0.5) / Samples) * unit, y = (py + (sy + 0.5) / Samples) * unit;
          if (!InSquare(x, y)) continue;
          ++square;
          stroke += OnStroke(edges, x, y);
        }
      const int all = Samples * Samples;
      out.push_back((stroke * 255 + all / 2) / all);
      out.push_back((square * 255 + all / 2) / all);
    }
  return out;
}

std::string Table(const std::vector<Segment>& edges) {
  std::ostringstream out;
  out << "// The program's icon at 16, 32 and 48 pixels, made when the program was\n"
         "// built (packaging/icon.cpp) from the block's isometric view: IconImage\n"
         "// (platform/display/display.h), two bytes a pixel, grey and opacity.\n";
  std::string list;
  for (int size : Sizes) {
    const std::string name = "ProgramIcon" + std::to_string(size);
    out << "constexpr uint8_t " << name << "[] = {";
    const std::vector<int> pixels = Pixels(edges, size);
    for (size_t i = 0; i < pixels.size(); ++i) out << (i % 24 == 0 ? "\n    " : " ") << pixels[i] << ",";
    out << "\n};\n";
    list += (list.empty() ? "" : ", ") + std::string("{") + std::to_string(size) + ", " + name + "}";
  }
  out << "constexpr IconImage ProgramIcons[] = {" << list << "};\n";
  return out.str();
}

// Written beside its place and renamed into it: a build that stops half-way
// leaves no half a file for the next to take as made.
bool WriteWhole(const std::string& path, const std::string& text) {
  const std::string part = path + ".part";
  {
    std::ofstream out(part, std::ios::binary);
    out << text;
    if (!out.flush()) return false;
  }
  return std::rename(part.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: projections_icon SVG TABLE\n");
    return 2;
  }
  std::vector<Segment> edges;
  if (!IsometricEdges(edges)) {
    std::fprintf(stderr, "projections_icon: the isometric view did not draw its %d edges\n", EdgeCount);
    return 1;
  }
  if (!WriteWhole(argv[1], Svg(edges)) || !WriteWhole(argv[2], Table(edges))) {
    std::fprintf(stderr, "projections_icon: cannot write %s and %s\n", argv[1], argv[2]);
    return 1;
  }
  return 0;
}
