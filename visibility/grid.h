// A uniform grid of boxes in a plane, for finding the few boxes that a
// query box may meet among many. Used inside visibility/ only.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

// A box from (x0, y0) to (x1, y1); a box with x0 > x1 is empty and meets
// nothing.
struct Box {
  double x0, y0, x1, y1;
};

// The boxes by the cells of a grid over them all: cell c holds
// items[start[c] .. start[c + 1]), the numbers of the boxes that reach into
// it, in increasing order.
struct Grid {
  double x0 = 0, y0 = 0, cellWidth = 1, cellHeight = 1;
  int columns = 0, rows = 0;
  std::vector<uint32_t> start;
  std::vector<uint32_t> items;
};

// About as many cells as boxes, in the shape of the boxes' bounds.
Grid BuildGrid(std::span<const Box> boxes);

// Appends to `found` every box number that shares a cell with `query`, each
// once, in no particular order. `seen` has one entry for each box, all below
// `mark` before the first query; each query takes a new, larger mark.
void QueryGrid(const Grid& grid, const Box& query, std::vector<uint32_t>& seen, uint32_t mark,
               std::vector<uint32_t>& found);
