// Random numbers.
//
// Two kinds. The process-wide stream serves everyday choices by one rule: each draw is 15 random
// bits (0..32767, like the C library's rand() & 0x7fff) and u = bits / 32767, so both ends of 0..1
// can come up; a pick among n takes min(floor(n * u), n - 1), a chance p holds when u < p, and a
// range a..b is a + (b - a) * u. The stream is one linear congruential generator behind a lock, so
// it may be drawn from any thread, and RandInit makes a run repeatable.
//
// FRandomStream is a small seeded generator for scenery that every machine must draw alike: the
// same seed gives the same values on every platform and build.
#pragma once

#include "engine/core/Containers.h"

namespace FMath {
// Seeds the process-wide stream (the app seeds it from the clock at start-up).
void RandInit(int32 Seed);
// The next 15 random bits, 0..32767.
int32 Rand();
// u = Rand() / 32767, in [0, 1] with both ends possible.
float RandUnit();
// An index among N candidates (0 when N <= 1).
int32 RandPick(int32 N);
// True with probability P.
bool RandChance(float P);
// A value from A to B (either order), both ends possible.
float RandBetween(float A, float B);
// The same rule under the names engine code is used to: FRand is u, RandRange(Min, Max) picks
// among Max - Min + 1 integers, FRandRange is RandBetween.
inline float FRand() { return RandUnit(); }
inline int32 RandRange(int32 Min, int32 Max) { return Max <= Min ? Min : Min + RandPick(Max - Min + 1); }
inline float FRandRange(float Min, float Max) { return RandBetween(Min, Max); }
}  // namespace FMath

class FRandomStream {
public:
    FRandomStream() = default;
    explicit FRandomStream(int32 InSeed) { Initialize(InSeed); }

    void Initialize(int32 InSeed) {
        InitialSeed = InSeed;
        Seed = static_cast<uint32>(InSeed);
    }
    // Back to the initial seed: the same values again.
    void Reset() { Seed = static_cast<uint32>(InitialSeed); }
    int32 GetInitialSeed() const { return InitialSeed; }
    int32 GetCurrentSeed() const { return static_cast<int32>(Seed); }

    // [0, 1): the next state's top 23 bits as the mantissa of a float in [1, 2), minus 1.
    float GetFraction();
    float FRand() { return GetFraction(); }
    uint32 GetUnsignedInt();
    // [Min, Max) for floats.
    float FRandRange(float Min, float Max) { return Min + (Max - Min) * GetFraction(); }
    // 0..A-1 (0 when A <= 0).
    int32 RandHelper(int32 A);
    // Min..Max, both ends included.
    int32 RandRange(int32 Min, int32 Max) { return Min + RandHelper(Max - Min + 1); }

private:
    void Mutate() { Seed = Seed * 196314165u + 907633515u; }

    int32 InitialSeed = 0;
    uint32 Seed = 0;
};
