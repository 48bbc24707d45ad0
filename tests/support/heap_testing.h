// Faults injected into the program's heap, through its refusal
// (SetHeapRefusal, platform/heap/heap.h).
#pragma once

#include <cstdint>

// The `nth` call of HeapGet from now on (1 for the next) fails as though
// the heap were full. 0 turns it off, and so does HeapReset.
void HeapFailAt(uint32_t nth);
