/*
 * Checks the grid against a direct comparison of every box with every query, on repeatable
 * pseudo-random boxes, then on a few edge cases. Each box that meets a query must be listed, none
 * twice, and no empty box at all.
 */
#include "visibility/grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

bool Meets(const Box& a, const Box& b) { return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1; }

// Boxes of many sizes from a fixed sequence, some empty, some points.
std::vector<Box> Boxes(int n) {
  std::vector<Box> boxes;
  unsigned state = 12345;
  const auto next = [&] {
    state = state * 1103515245u + 12345u;
    return static_cast<double>((state >> 8) % 10000) / 100.0;
  };
  for (int i = 0; i < n; ++i) {
    const double x = next(), y = next(), w = i % 7 == 0 ? 0 : next() / (i % 3 ? 10 : 2), h = next() / 10;
    // Box 0 is empty, so the run with n = 1 builds a grid that holds no items.
    boxes.push_back(i % 11 == 0 ? Box{x, y, x - 1, y} : Box{x, y, x + w, y + h});
  }
  return boxes;
}

TEST(GridTest, FindsEveryBoxThatMeetsTheQueryOnce) {
  for (const int n : {1, 10, 500}) {
    const std::vector<Box> boxes = Boxes(n);
    const Grid grid = BuildGrid(boxes);
    std::vector<uint32_t> seen(boxes.size(), 0), found;
    // Incremented before each use, so the first mark is 1, above the zeros in `seen`.
    uint32_t mark = 0;
    for (const Box& query : Boxes(60)) {
      found.clear();
      QueryGrid(grid, query, seen, ++mark, found);
      std::sort(found.begin(), found.end());
      EXPECT_EQ(found.end(), std::adjacent_find(found.begin(), found.end()));
      for (size_t i = 0; i < boxes.size(); ++i) {
        const bool empty = boxes[i].x0 > boxes[i].x1 || query.x0 > query.x1;
        const bool listed = std::binary_search(found.begin(), found.end(), static_cast<uint32_t>(i));
        // Checked in one direction only, since a box may share a cell with the query without
        // meeting it.
        if (!empty && Meets(boxes[i], query)) {
          EXPECT_TRUE(listed) << "box " << i << " of " << n;
        }
        if (boxes[i].x0 > boxes[i].x1) {
          EXPECT_FALSE(listed) << "empty box " << i;
        }
      }
    }
  }
}

TEST(GridTest, QueriesOutsideAndBoxesOfNoExtent) {
  // All boxes on one line, and a query beyond the grid's bounds: the cells
  // at the border answer for it.
  const std::vector<Box> boxes = {{0, 5, 1, 5}, {2, 5, 3, 5}, {9, 5, 10, 5}};
  const Grid grid = BuildGrid(boxes);
  std::vector<uint32_t> seen(3, 0), found;
  // Three cells of width 10/3 span x from 0 to 10: 9.5 falls in cell 2, and 20 would fall in cell
  // 6 but is clamped to 2, where box 2 lies.
  QueryGrid(grid, {9.5, 4, 20, 6}, seen, 1, found);
  EXPECT_NE(found.end(), std::find(found.begin(), found.end(), 2u));
  found.clear();
  QueryGrid(grid, {1, 0, 0, 10}, seen, 2, found);
  EXPECT_TRUE(found.empty()) << "an empty query";
  found.clear();
  QueryGrid(BuildGrid({}), {0, 0, 1, 1}, seen, 3, found);
  EXPECT_TRUE(found.empty());
}

}  // namespace
