/*
 * Sorts boxes into the cells of a uniform grid, so that a query looks only at boxes in the cells
 * it covers. Building and querying turn coordinates into cells by the same clamped computation, so
 * a box and a query that meet share at least one cell. The answers are candidates: a listed box
 * need not meet the query.
 */
#include "visibility/grid.h"

#include <algorithm>
#include <cmath>

namespace {

// The most cells along one side: enough for millions of boxes.
constexpr int MostCells = 4096;

// The negated comparisons make a box with a NaN coordinate empty too; a point or a line is not
// empty.
bool Empty(const Box& b) { return !(b.x0 <= b.x1) || !(b.y0 <= b.y1); }

// The cell range [first, last] that a coordinate range covers, clamped to
// the grid.
void CellRange(double lo, double hi, double origin, double size, int count, int& first, int& last) {
  const double a = std::floor((lo - origin) / size), b = std::floor((hi - origin) / size);
  // Clamping comes before the cast because a double beyond int's range has no defined conversion.
  // It also puts the upper bound, which falls at about `count`, into the last cell.
  first = static_cast<int>(std::clamp(a, 0.0, static_cast<double>(count - 1)));
  last = static_cast<int>(std::clamp(b, 0.0, static_cast<double>(count - 1)));
}

}  // namespace

Grid BuildGrid(std::span<const Box> boxes) {
  Grid grid;
  Box bounds{INFINITY, INFINITY, -INFINITY, -INFINITY};
  size_t count = 0;
  for (const Box& b : boxes) {
    if (Empty(b)) continue;
    ++count;
    bounds = {std::min(bounds.x0, b.x0), std::min(bounds.y0, b.y0), std::max(bounds.x1, b.x1),
              std::max(bounds.y1, b.y1)};
  }
  grid.columns = grid.rows = 1;
  if (count > 0) {
    const double width = bounds.x1 - bounds.x0, height = bounds.y1 - bounds.y0;
    const double cells = static_cast<double>(count);
    if (width > 0 && height > 0) {
      // Square cells, one for each box by area: 100 boxes over 40 by 10 give a side of 2, so 20
      // columns and 5 rows.
      const double side = std::sqrt(width * height / cells);
      grid.columns = static_cast<int>(std::clamp(std::ceil(width / side), 1.0, double{MostCells}));
      grid.rows = static_cast<int>(std::clamp(std::ceil(height / side), 1.0, double{MostCells}));
    } else if (width > 0) {
      grid.columns = static_cast<int>(std::clamp(cells, 1.0, double{MostCells}));
    } else if (height > 0) {
      grid.rows = static_cast<int>(std::clamp(cells, 1.0, double{MostCells}));
    }
    grid.x0 = bounds.x0, grid.y0 = bounds.y0;
    grid.cellWidth = width > 0 ? width / grid.columns : 1;
    grid.cellHeight = height > 0 ? height / grid.rows : 1;
  }
  const size_t cellCount = static_cast<size_t>(grid.columns) * static_cast<size_t>(grid.rows);
  // Count, then place: each cell's boxes in one run of one array.
  grid.start.assign(cellCount + 1, 0);
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<uint32_t> next;
    if (pass == 1) {
      // Running sums turn counts into offsets: counts 2, 0, 3 become starts 0, 2, 2, 5.
      for (size_t c = 0; c < cellCount; ++c) grid.start[c + 1] += grid.start[c];
      grid.items.resize(grid.start[cellCount]);
      // Placing advances this copy, so that `start` keeps the bounds of the runs.
      next.assign(grid.start.begin(), grid.start.end() - 1);
    }
    for (size_t i = 0; i < boxes.size(); ++i) {
      const Box& b = boxes[i];
      if (Empty(b)) continue;
      int c0, c1, r0, r1;
      CellRange(b.x0, b.x1, grid.x0, grid.cellWidth, grid.columns, c0, c1);
      CellRange(b.y0, b.y1, grid.y0, grid.cellHeight, grid.rows, r0, r1);
      for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
          const size_t cell = static_cast<size_t>(r) * static_cast<size_t>(grid.columns) + static_cast<size_t>(c);
          if (pass == 0)
            ++grid.start[cell + 1];
          else
            grid.items[next[cell]++] = static_cast<uint32_t>(i);
        }
    }
  }
  return grid;
}

void QueryGrid(const Grid& grid, const Box& query, std::vector<uint32_t>& seen, uint32_t mark,
               std::vector<uint32_t>& found) {
  if (Empty(query) || grid.items.empty()) return;
  int c0, c1, r0, r1;
  CellRange(query.x0, query.x1, grid.x0, grid.cellWidth, grid.columns, c0, c1);
  CellRange(query.y0, query.y1, grid.y0, grid.cellHeight, grid.rows, r0, r1);
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) {
      const size_t cell = static_cast<size_t>(r) * static_cast<size_t>(grid.columns) + static_cast<size_t>(c);
      for (uint32_t k = grid.start[cell]; k < grid.start[cell + 1]; ++k) {
        const uint32_t item = grid.items[k];
        // A box that spans several cells stands in several runs; the mark lists it once without
        // clearing `seen` between queries.
        if (seen[item] == mark) continue;
        seen[item] = mark;
        found.push_back(item);
      }
    }
}
