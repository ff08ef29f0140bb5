/*
 * Produces random numbers from two kinds of generator: one process-wide state advanced under a
 * lock, with the float, pick and chance helpers drawing through Rand, and a per-object seed that
 * FRandomStream steps without locking before it derives a value.
 */
#include "engine/core/Random.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <mutex>

namespace {
std::mutex& StreamLock() {
    static std::mutex* Lock = new std::mutex;  // lives until exit
    return *Lock;
}
uint32 GStreamState = 1;
}  // namespace

void FMath::RandInit(int32 Seed) {
    std::lock_guard Guard(StreamLock());
    GStreamState = static_cast<uint32>(Seed);
}

int32 FMath::Rand() {
    std::lock_guard Guard(StreamLock());
    // Unsigned arithmetic wraps modulo 2^32. From state 1 the next state is 2745024, and its
    // shifted bits give 41.
    GStreamState = GStreamState * 214013u + 2531011u;
    return static_cast<int32>((GStreamState >> 16) & 0x7fffu);
}

float FMath::RandUnit() { return static_cast<float>(Rand()) / 32767.f; }

int32 FMath::RandPick(int32 N) {
    if (N <= 1) return 0;
    const int32 Index = static_cast<int32>(std::floor(static_cast<double>(N) * RandUnit()));
    // RandUnit can return exactly 1, so N = 4 may floor to 4, which is clamped to 3.
    return std::min(Index, N - 1);
}

bool FMath::RandChance(float P) { return RandUnit() < P; }

float FMath::RandBetween(float A, float B) { return A + (B - A) * RandUnit(); }

float FRandomStream::GetFraction() {
    Mutate();
    const uint32 Bits = 0x3F800000u | (Seed >> 9);
    return std::bit_cast<float>(Bits) - 1.f;
}

uint32 FRandomStream::GetUnsignedInt() {
    Mutate();
    return Seed;
}

int32 FRandomStream::RandHelper(int32 A) {
    if (A <= 0) return 0;
    const int32 Index = static_cast<int32>(std::trunc(GetFraction() * static_cast<float>(A)));
    return std::min(Index, A - 1);
}
