// Counts the heap allocations a benchmark makes while CountingAllocations is on. Include it in
// exactly one file of a benchmark program: it replaces the program's operator new.
// The counting operator new takes its memory from malloc and the operator delete here gives it
// back with free, so the two always match.
#pragma once

#include <cstdlib>
#include <new>

inline bool CountingAllocations = false;
inline long long Allocations = 0;

// GCC takes free() of memory from a replaced operator new for a mismatch; the pair here is
// consistent by construction.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    if (CountingAllocations) ++Allocations;
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
#pragma GCC diagnostic pop
