// Sized deallocation for programs that run on jemalloc.
//
// jemalloc's sized operator delete trusts the size it is given to find the block's size class and
// never checks it. Qt WebEngine 6.4 deletes one of its own objects through a pointer to another
// type when a web page is torn down, so the size it passes is wrong: jemalloc then files the block
// under the wrong size class, hands the same memory out twice, and a few pages later the process
// fails at random (a crash on quit or just after a page closes). glibc's allocator ignores the
// size, which is why the fault shows only on ours.
//
// These definitions, in the executable, come before the allocator's in symbol lookup for every
// library, including the page engine loaded at run time. They drop the size and let the allocator
// look the block up itself: a small cost per delete, and the block always goes back where it came
// from.
#include <cstddef>
#include <new>

// The unsized forms stay the allocator's own: these hand over to them (GCC asks for both).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsized-deallocation"
#endif

void operator delete(void* pointer, std::size_t) noexcept {
    ::operator delete(pointer);
}

void operator delete[](void* pointer, std::size_t) noexcept {
    ::operator delete[](pointer);
}

void operator delete(void* pointer, std::size_t, std::align_val_t alignment) noexcept {
    ::operator delete(pointer, alignment);
}

void operator delete[](void* pointer, std::size_t, std::align_val_t alignment) noexcept {
    ::operator delete[](pointer, alignment);
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
