// The program's heap: one fixed region that the program manages itself.
//
// Sizes are counted in bytes as the matrix module counts them (4 per row
// reference, 6 per element), and every query answers in those bytes. Each
// counted byte is backed by eight bytes of storage, so that a block of any
// counted size starts on a boundary fit for a pointer or a double and is
// large enough to hold them.
//
// Blocks are taken first-fit from the lowest address and released blocks are
// merged with free neighbours, so fragmentation is real: a heap with enough
// free bytes in total may still lack a block of the size asked for.
#pragma once

#include <cstdint>

// The size of the heap the program starts with, in counted bytes: the
// program's peak need is under 900.
inline constexpr int32_t DefaultHeapSize = 16384;

// Replaces the heap by an empty one of `size` counted bytes (1 to 65536).
// Every block of the previous heap is forgotten. Tests use small heaps.
void HeapReset(int32_t size);

// Total of free bytes, and the size of the largest free block.
int32_t HeapFreeTotal();
int32_t HeapLargestFree();

// Allocates a block of `n` bytes (n >= 1) and returns its storage, or nullptr
// when no free block is that large, or when the refusal below says no.
void* HeapGet(uint16_t n);

// Releases a block obtained from HeapGet, with the same `n`. Releasing
// anything else aborts: it is a programmer's error.
void HeapRelease(void* block, uint16_t n);

// A check that every HeapGet of a block (n >= 1) asks first: when it says
// yes, that call fails as though the heap were full. The way faults are
// injected from outside (the tests' HeapFailAt); none by default, and
// HeapReset removes it.
using HeapRefusal = bool (*)();
void SetHeapRefusal(HeapRefusal refuse);

// Number of successful HeapGet calls since the last HeapReset.
uint32_t HeapAllocations();
