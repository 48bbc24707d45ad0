/*
 * Keeps the bundled solids in one constant table, filled at build time by the include, and lists
 * them, finds them by name and reads them from it. Pointers and spans handed out point into that
 * table, so they stay valid for the whole run.
 */
#include <algorithm>
#include <string>

#include "solids/solids.h"

namespace {

constexpr ShelfSolid Solids[] = {
#include "solids/shelf_data.inc"
};

}  // namespace

std::span<const ShelfSolid> ShelfSolids() { return Solids; }

const ShelfSolid* FindShelfSolid(std::string_view name) {
  for (const ShelfSolid& bundled : Solids)
    if (bundled.name == name) return &bundled;
  return nullptr;
}

std::string ShelfListing() {
  size_t width = 0;
  for (const ShelfSolid& bundled : Solids) width = std::max(width, bundled.name.size());
  std::string listing;
  for (const ShelfSolid& bundled : Solids) {
    // With a longest name of 17 letters, "cube" is followed by 17 + 2 - 4 = 15 blanks.
    listing.append(bundled.name).append(width + 2 - bundled.name.size(), ' ');
    listing.append(bundled.description).append("\n");
  }
  return listing;
}

bool ReadShelfSolid(const ShelfSolid& bundled, const ReadOptions& options, Polyhedron& solid, SolidFault& fault) {
  MemorySource source(bundled.off);
  return ReadSolid(SolidFormat::Off, source, options, solid, fault);
}
