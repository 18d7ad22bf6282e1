#pragma once
// Counts each thread's allocations and frees, for the tests and benchmarks
// that show a thread (the audio thread) asks nothing of the heap. Included by
// exactly one source file of a program: it replaces the program's operator
// new and delete, every form a sanitizer would otherwise serve itself, which
// then go on to malloc and free.
#include <cstdlib>
#include <new>

namespace heap_calls {
inline thread_local long count = 0;

inline void* Allocate(std::size_t size) noexcept
{
    ++count;
    return std::malloc(size == 0 ? 1 : size);
}

inline void Free(void* p) noexcept
{
    if (p)
        ++count;
    std::free(p);
}
} // namespace heap_calls

// Allocations and frees made so far by the calling thread.
inline long HeapCalls() { return heap_calls::count; }

void* operator new(std::size_t size)
{
    if (void* p = heap_calls::Allocate(size))
        return p;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return heap_calls::Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return heap_calls::Allocate(size); }
void operator delete(void* p) noexcept { heap_calls::Free(p); }
void operator delete[](void* p) noexcept { heap_calls::Free(p); }
void operator delete(void* p, std::size_t) noexcept { heap_calls::Free(p); }
void operator delete[](void* p, std::size_t) noexcept { heap_calls::Free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { heap_calls::Free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { heap_calls::Free(p); }
