/*
 * Carves blocks out of one storage array by keeping two lists of extents, free and used, in the
 * single static heap. HeapGet moves an extent from free to used and HeapRelease moves it back,
 * merging it with free neighbours. Entry points other than HeapReset first make a default heap if
 * none exists. Offsets and sizes are in counted bytes, and turn into addresses only when
 * multiplied by CellBytes.
 */
#include "platform/heap/heap.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int32_t MaxHeapSize = 65536;
constexpr int CellBytes = 8;

struct Extent {
  int32_t offset;
  int32_t size;
};

struct Heap {
  int32_t size = 0;
  std::unique_ptr<unsigned char[]> storage;
  std::vector<Extent> free;  // sorted by offset, never adjacent
  std::vector<Extent> used;  // unsorted; checked on release
  HeapRefusal refuse = nullptr;
  uint32_t allocations = 0;
};

Heap heap;

void EnsureHeap() {
  if (!heap.storage) HeapReset(DefaultHeapSize);
}

[[noreturn]] void HeapMisuse(const char* what) {
  std::fprintf(stderr, "heap: %s\n", what);
  std::abort();
}

}  // namespace

void HeapReset(int32_t size) {
  if (size < 1 || size > MaxHeapSize) HeapMisuse("size out of range");
  heap.size = size;
  // Left uninitialised, as make_unique_for_overwrite would, which not every
  // standard library has yet.
  heap.storage.reset(new unsigned char[static_cast<size_t>(size) * CellBytes]);
  heap.free.assign(1, Extent{0, size});
  heap.used.clear();
  heap.refuse = nullptr;
  heap.allocations = 0;
}

int32_t HeapFreeTotal() {
  EnsureHeap();
  int32_t total = 0;
  for (const Extent& e : heap.free) total += e.size;
  return total;
}

int32_t HeapLargestFree() {
  EnsureHeap();
  int32_t largest = 0;
  for (const Extent& e : heap.free)
    if (e.size > largest) largest = e.size;
  return largest;
}

void* HeapGet(uint16_t n) {
  EnsureHeap();
  if (n == 0) HeapMisuse("empty block requested");
  if (heap.refuse && heap.refuse()) return nullptr;
  for (size_t k = 0; k < heap.free.size(); ++k) {
    Extent& e = heap.free[k];
    if (e.size < n) continue;
    // Copied before the extent shrinks, since the block starts at the old offset and the erase
    // below would leave `e` dangling.
    Extent block{e.offset, n};
    e.offset += n;
    e.size -= n;
    if (e.size == 0) heap.free.erase(heap.free.begin() + static_cast<ptrdiff_t>(k));
    heap.used.push_back(block);
    ++heap.allocations;
    return heap.storage.get() + static_cast<size_t>(block.offset) * CellBytes;
  }
  return nullptr;
}

void HeapRelease(void* block, uint16_t n) {
  EnsureHeap();
  const auto p = reinterpret_cast<uintptr_t>(block);
  const auto base = reinterpret_cast<uintptr_t>(heap.storage.get());
  // Compared as integers because ordering unrelated pointers is not defined. The remainder rejects
  // an address inside a cell.
  if (p < base || p >= base + static_cast<uintptr_t>(heap.size) * CellBytes || (p - base) % CellBytes != 0)
    HeapMisuse("release of a foreign block");
  const auto offset = static_cast<int32_t>((p - base) / CellBytes);
  size_t u = 0;
  while (u < heap.used.size() && heap.used[u].offset != offset) ++u;
  if (u == heap.used.size()) HeapMisuse("release of a block that is not allocated");
  if (heap.used[u].size != n) HeapMisuse("release with another size than allocated");
  // The last entry fills the gap, which is fine because the order of `used` carries no meaning.
  heap.used[u] = heap.used.back();
  heap.used.pop_back();

  size_t k = 0;
  while (k < heap.free.size() && heap.free[k].offset < offset) ++k;
  heap.free.insert(heap.free.begin() + static_cast<ptrdiff_t>(k), Extent{offset, n});
  // The following neighbour is merged first, so that index k still names the released extent in
  // the second test. With {0,30} and {60,30} free, releasing 30 at offset 30 gives {30,60} and
  // then {0,90}.
  if (k + 1 < heap.free.size() && heap.free[k].offset + heap.free[k].size == heap.free[k + 1].offset) {
    heap.free[k].size += heap.free[k + 1].size;
    heap.free.erase(heap.free.begin() + static_cast<ptrdiff_t>(k + 1));
  }
  if (k > 0 && heap.free[k - 1].offset + heap.free[k - 1].size == heap.free[k].offset) {
    heap.free[k - 1].size += heap.free[k].size;
    heap.free.erase(heap.free.begin() + static_cast<ptrdiff_t>(k));
  }
}

void SetHeapRefusal(HeapRefusal refuse) {
  // Must come before the assignment: a heap made later, on first use, would clear the refusal
  // through HeapReset.
  EnsureHeap();
  heap.refuse = refuse;
}

uint32_t HeapAllocations() {
  EnsureHeap();
  return heap.allocations;
}
