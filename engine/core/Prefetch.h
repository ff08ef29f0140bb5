// Cache line look-ahead for per-frame walks: a frame comes 16 ms after the last and finds its data
// cold, so what it will read soon is loaded at once instead of one line after another.
#pragma once

#include <cstdint>

// Starts loading every cache line of the bytes [From, To). It only loads: nothing is read, no
// address faults, and skipping it changes nothing but time.
inline void PrefetchRange(const void* From, const void* To) {
    const auto Begin = reinterpret_cast<uintptr_t>(From);
    const auto End = reinterpret_cast<uintptr_t>(To);
    if (End <= Begin) return;
    for (uintptr_t At = Begin; At < End; At += 64) {
        __builtin_prefetch(reinterpret_cast<const void*>(At));
        // The compiler takes a loop of prefetches alone for one without effect and drops it.
        asm volatile("" : : "r"(At));
    }
    __builtin_prefetch(reinterpret_cast<const void*>(End - 1));
}
inline void PrefetchBytes(const void* From, uintptr_t Size) {
    PrefetchRange(From, static_cast<const char*>(From) + Size);
}
