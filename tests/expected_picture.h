// The whole picture on a 640 x 480 screen for a choice and a centre, every
// Line and OutTextXY call in order, with the screen positions worked out
// from the closed formulas of each view rather than by the program's own
// steps.
#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "platform/display/display.h"

namespace expected_picture {

struct P {
  double u, v;
};

inline constexpr int Edges[18][2] = {{1, 2}, {2, 3},  {3, 4},  {4, 1},  {5, 6},  {6, 7},  {7, 8},   {8, 5},   {1, 5},
                          {2, 6}, {3, 11}, {4, 12}, {9, 7}, {10, 8}, {9, 10}, {9, 11}, {11, 12}, {10, 12}};
inline constexpr double Solid[12][3] = {{0, 0, 0},   {0, 0, 60},   {80, 0, 60},  {80, 0, 0},  {0, 80, 0},   {0, 80, 60},
                             {20, 80, 60}, {20, 80, 0}, {20, 40, 60}, {20, 40, 0}, {80, 40, 60}, {80, 40, 0}};

inline int16_t Round(double v) { return static_cast<int16_t>(std::round(v)); }

inline DrawCall L(int x1, int y1, int x2, int y2) {
  return DrawCall{DrawCall::LineCall, int16_t(x1), int16_t(y1), int16_t(x2), int16_t(y2), {}};
}
inline DrawCall T(int x, int y, std::string text) { return DrawCall{DrawCall::TextCall, int16_t(x), int16_t(y), 0, 0, text}; }

// A view given by its screen positions: 18 wide lines in edge order.
inline void AddEdges(std::vector<DrawCall>& calls, const std::vector<std::pair<int16_t, int16_t>>& at) {
  for (const auto& e : Edges) {
    calls.push_back(L(at[e[0] - 1].first, at[e[0] - 1].second, at[e[1] - 1].first, at[e[1] - 1].second));
    calls.back().weight = LineWeight::Wide;
  }
}

// The mirrored plane points (u, -v) fitted into the bottom-right quadrant.
inline std::vector<std::pair<int16_t, int16_t>> FitPictorial(const std::vector<P>& plane) {
  double minU = plane[0].u, maxU = minU, minV = -plane[0].v, maxV = minV;
  for (const P& p : plane) {
    minU = std::min(minU, p.u), maxU = std::max(maxU, p.u);
    minV = std::min(minV, -p.v), maxV = std::max(maxV, -p.v);
  }
  const double s = std::min(259.0 / (maxU - minU), 179.0 / (maxV - minV));
  std::vector<std::pair<int16_t, int16_t>> at;
  for (const P& p : plane) at.emplace_back(Round((p.u - minU) * s + 349), Round((-p.v - minV) * s + 269));
  return at;
}

// Choice 6 is the dimetric view, 7 the oblique of `angle` (degrees) and
// `ratio`.
inline std::vector<DrawCall> ExpectedPicture(int choice, double cx, double cy, double cz, double angle = 0,
                                             double ratio = 0) {
  std::vector<DrawCall> calls;
  const double s = 179.0 / 80.0;
  std::vector<std::pair<int16_t, int16_t>> xy, zy, xz;
  for (const auto& v : Solid) {
    const double x = v[0], y = v[1], z = v[2];
    xy.emplace_back(Round((80 - x) * s + 30), Round((80 - y) * s + 30));
    zy.emplace_back(Round(z * s + 349), Round((80 - y) * s + 30));
    xz.emplace_back(Round((80 - x) * s + 30), Round(z * s + 269));
  }
  AddEdges(calls, xy);
  AddEdges(calls, zy);
  AddEdges(calls, xz);
  std::vector<P> plane;
  for (const auto& v : Solid) {
    const double x = v[0], y = v[1], z = v[2];
    const double d = z * std::cos(std::numbers::pi / 4);
    const double degree = std::numbers::pi / 180;
    switch (choice) {
      case 1: plane.push_back({(x + z) / std::sqrt(2.0), (x + 2 * y - z) / std::sqrt(6.0)}); break;
      case 2: plane.push_back({x + d, y + d}); break;
      case 3: plane.push_back({x + d / 2, y + d / 2}); break;
      case 4: plane.push_back({(x * cz + z * cx) / (cz + z), (y * cz + z * cy) / (cz + z)}); break;
      case 6:
        plane.push_back({x * std::cos(7 * degree) + z / 2 * std::cos(42 * degree),
                         x * std::sin(7 * degree) + y - z / 2 * std::sin(42 * degree)});
        break;
      case 7: plane.push_back({x + ratio * z * std::cos(angle * degree), y + ratio * z * std::sin(angle * degree)}); break;
    }
  }
  AddEdges(calls, FitPictorial(plane));
  const std::vector<DrawCall> frame = {
      L(0, 239, 639, 239), L(619, 234, 639, 239), L(619, 244, 639, 239), T(632, 251, "Z"),
      L(0, 239, 20, 234),  L(0, 239, 20, 244),    T(7, 251, "X"),        L(319, 0, 319, 479),
      L(314, 20, 319, 0),  L(324, 20, 319, 0),    T(331, 7, "Y"),        L(314, 459, 319, 479),
      L(324, 459, 319, 479), T(331, 472, "Z")};
  calls.insert(calls.end(), frame.begin(), frame.end());
  return calls;
}

// The caption of a choice, with `centreText` after "CENTRAL (" for 4.
inline std::vector<DrawCall> Caption(int choice, const std::string& centreText) {
  switch (choice) {
    case 1: return {T(539, 472, "IZOMETRICAL")};
    case 2: return {T(569, 472, "KAVALE")};
    case 3: return {T(569, 472, "KABINE")};
    case 4: return {T(439, 472, "CENTRAL ("), T(511, 472, centreText)};
    case 6: return {T(539, 472, "DIMETRIC")};
    case 7: return {T(569, 472, "OBLIQUE")};
    default: return {};
  }
}

// Where the construction of a central picture stands in its calls: after
// the principal views and the pictorial view, before the frame.
inline constexpr size_t ConstructionAt = 4 * 18;

inline DrawCall Dotted(int x1, int y1, int x2, int y2) {
  DrawCall c = L(x1, y1, x2, y2);
  c.pattern = LinePattern::Dotted;
  return c;
}
inline DrawCall PrincipalPoint(int x, int y) {
  DrawCall c{DrawCall::CircleCall, int16_t(x), int16_t(y), 0, 0, {}};
  c.radius = 3;
  return c;
}

// The construction from the two centres worked by hand in
// projection/pictorial_test.cpp: from (30, 50, 100) the principal point
// falls inside the quadrant, at (416, 336); from (150, 150, 120) above it,
// and the lines along z end on its top row.
inline std::vector<DrawCall> ConstructionFrom30_50_100() {
  return {L(320, 336, 639, 336),         Dotted(374, 406, 416, 336), Dotted(486, 406, 416, 336),
          Dotted(374, 294, 416, 336),    Dotted(402, 294, 416, 336), Dotted(402, 350, 416, 336),
          Dotted(486, 350, 416, 336),    PrincipalPoint(416, 336)};
}
// From (30, 50, 110) the z = 60 corners move to ((110 x + 1800) / 170,
// (110 y + 3000) / 170), still inside 0..80: the scale and the principal
// point stay, and the corners land at (10.59, 17.65) -> (373, 409),
// (62.35, 17.65) -> (489, 409), (10.59, 69.41) -> (373, 293),
// (23.53, 69.41) -> (402, 293), (23.53, 43.53) -> (402, 351) and
// (62.35, 43.53) -> (489, 351).
inline std::vector<DrawCall> ConstructionFrom30_50_110() {
  return {L(320, 336, 639, 336),         Dotted(373, 409, 416, 336), Dotted(489, 409, 416, 336),
          Dotted(373, 293, 416, 336),    Dotted(402, 293, 416, 336), Dotted(402, 351, 416, 336),
          Dotted(489, 351, 416, 336),    PrincipalPoint(416, 336)};
}
inline std::vector<DrawCall> ConstructionFrom150_150_120() {
  return {Dotted(436, 361, 557, 240), Dotted(528, 361, 585, 240), Dotted(436, 269, 498, 240),
          Dotted(459, 269, 513, 240), Dotted(459, 315, 548, 240), Dotted(528, 315, 576, 240)};
}

}  // namespace expected_picture
