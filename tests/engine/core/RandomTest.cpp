/*
 * Checks two generators: the global FMath one, reseeded through RandInit, and FRandomStream, whose
 * objects each carry their own seed. They differ at the top of the unit range: FMath::RandUnit can
 * return 1, while a stream's fraction stays below it. Exact values are compared, so a change of
 * formula or draw order shows up.
 */
#include <gtest/gtest.h>

#include "engine/core/Random.h"

TEST(FMathRand, FifteenBitsWithBothEndsOfTheUnitRange) {
    FMath::RandInit(1);
    // The stream is the classic 15-bit generator: seed 1 starts 41, 18467, 6334.
    EXPECT_EQ(FMath::Rand(), 41);
    EXPECT_EQ(FMath::Rand(), 18467);
    EXPECT_EQ(FMath::Rand(), 6334);

    bool bSawZero = false, bSawOne = false;
    int32 PickCounts[3] = {};
    // Each end of the range is one value in 32768, so about a million rounds should meet it some
    // 32 times. The seed is fixed, so the outcome is the same on each run.
    for (int32 I = 0; I < 1 << 20; ++I) {
        const int32 Bits = FMath::Rand();
        ASSERT_GE(Bits, 0);
        ASSERT_LE(Bits, 32767);
        const float U = FMath::RandUnit();
        bSawZero |= U == 0.f;
        bSawOne |= U == 1.f;
        const int32 Pick = FMath::RandPick(3);
        ASSERT_GE(Pick, 0);
        // Since the unit value can be exactly 1, a plain multiplication by 3 would now and then
        // give 3, an index past the end.
        ASSERT_LE(Pick, 2);
        ++PickCounts[Pick];
    }
    EXPECT_TRUE(bSawZero);
    EXPECT_TRUE(bSawOne);
    for (int32 Count : PickCounts) EXPECT_NEAR(Count, (1 << 20) / 3, 3000);
    // With nothing to pick from the answer is still 0, so a caller with an empty list has to check
    // that itself.
    EXPECT_EQ(FMath::RandPick(0), 0);
    EXPECT_EQ(FMath::RandPick(1), 0);
    EXPECT_FALSE(FMath::RandChance(0.f)) << "u below 0 never holds";
    for (int32 I = 0; I < 1000; ++I) {
        const float V = FMath::RandBetween(4.f, 8.f);
        ASSERT_GE(V, 4.f);
        ASSERT_LE(V, 8.f);
    }

    FMath::RandInit(77);
    const int32 A = FMath::Rand(), B = FMath::Rand();
    FMath::RandInit(77);
    EXPECT_EQ(FMath::Rand(), A);
    EXPECT_EQ(FMath::Rand(), B);
}

TEST(FRandomStream, SameSeedSameValuesEverywhere) {
    // Values fixed by the generator's formula, so every machine and build draws the same scenery.
    FRandomStream Stream(1234);
    EXPECT_FLOAT_EQ(Stream.GetFraction(), 0.6149393320083618f);
    EXPECT_FLOAT_EQ(Stream.GetFraction(), 0.16732549667358398f);
    EXPECT_FLOAT_EQ(Stream.GetFraction(), 0.06409585475921631f);
    // Goes back to the initial seed, so the first value returns; FRand and GetFraction draw the
    // same one.
    Stream.Reset();
    EXPECT_FLOAT_EQ(Stream.FRand(), 0.6149393320083618f);

    FRandomStream Negative(-5);
    FRandomStream Again(-5);
    for (int32 I = 0; I < 1000; ++I) {
        const float F = Negative.GetFraction();
        ASSERT_GE(F, 0.f);
        ASSERT_LT(F, 1.f);
        ASSERT_EQ(F, Again.GetFraction());
        const int32 R = Negative.RandRange(-2, 2);
        ASSERT_GE(R, -2);
        ASSERT_LE(R, 2);
        // The result is not needed, but the draw is: both streams must make the same calls to stay
        // in step for the comparison above.
        Again.RandRange(-2, 2);
    }
    EXPECT_EQ(Negative.RandHelper(0), 0);
}
