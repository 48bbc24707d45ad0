/*
 * Draws the block's edges whole, or classifies them for an eye and draws the pieces, with one edge
 * order shared by all the lists.
 */
#include "projection/seen_edges.h"

#include <array>
#include <vector>

#include "faces/faces.h"

void DrawSeenEdges(const ScreenPoints& sp, const PicturePoints& at, const Real* w, HiddenMode mode, const Eye& eye) {
  if (mode == HiddenMode::Show) {
    // Neither `at`, `w` nor `eye` is read on this path.
    DrawEdges(sp);
    return;
  }
  const std::vector<VertexPair> edges = BlockEdges();
  const EdgePieces pieces = ClassifyEdges(PrepareHidingFaces(BlockPolyhedron()), edges, eye);
  std::array<PictureEdge, EdgeCount> picture{};
  for (size_t k = 0; k < picture.size(); ++k) {
    const uint32_t from = edges[k].from, to = edges[k].to;
    // A null `w` gives both ends 1.0, the divisor of a projection without perspective.
    picture[k] = PictureEdge{at[from].x, at[from].y, at[to].x, at[to].y, w ? w[from] : 1.0, w ? w[to] : 1.0};
  }
  DrawEdges(sp, CoverHiddenByVisible(picture, pieces), picture, mode);
}
