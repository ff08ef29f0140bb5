/*
 * Drives tickers by hand with fixed time steps, so no real time passes. A callback stays
 * registered while it returns true, and may add or remove tickers, itself included, in the middle
 * of a tick.
 */
#include <gtest/gtest.h>

#include "engine/core/Ticker.h"

TEST(FTSTicker, RunsAfterItsDelayUntilItAsksToStop) {
    FTSTicker Ticker;
    TArray<float> Deltas;
    int32 Left = 3;
    Ticker.AddTicker(
        [&](float Delta) {
            Deltas.Add(Delta);
            return --Left > 0;
        },
        0.1f);
    // Four steps of 0.025 make one delay of 0.1, so 20 steps would allow five runs; the callback
    // returns false on its third.
    for (int32 I = 0; I < 20; ++I) Ticker.Tick(0.025f);  // 0.5 s in all
    ASSERT_EQ(Deltas.Num(), 3) << "stops after returning false";
    // The callback gets the time since its last run, not the 0.025 of a single tick.
    for (float D : Deltas) EXPECT_NEAR(D, 0.1f, 1e-4f);
    EXPECT_EQ(Ticker.Num(), 0);

    int32 EveryTick = 0;
    Ticker.AddTicker([&](float) { return ++EveryTick < 100; });
    Ticker.Tick(0.f);
    Ticker.Tick(0.f);
    EXPECT_EQ(EveryTick, 2) << "no delay runs on every tick";
}

TEST(FTSTicker, RemovalAndAdditionDuringTick) {
    FTSTicker Ticker;
    int32 FirstRuns = 0, SecondRuns = 0, AddedRuns = 0;
    // Declared before the first callback, which captures it by reference and sees the handle that
    // is assigned further down.
    FTSTicker::FDelegateHandle Second;
    Ticker.AddTicker([&](float) {
        ++FirstRuns;
        FTSTicker::RemoveTicker(Second);  // removed before its turn in the same tick
        Ticker.AddTicker([&](float) { return ++AddedRuns, true; });
        return true;
    });
    Second = Ticker.AddTicker([&](float) { return ++SecondRuns, true; });
    Ticker.Tick(0.1f);
    EXPECT_EQ(FirstRuns, 1);
    EXPECT_EQ(SecondRuns, 0);
    EXPECT_EQ(AddedRuns, 0) << "a ticker added during a tick waits for the next one";
    Ticker.Tick(0.1f);
    // The second tick adds one more ticker, but just the one from the first tick has run.
    EXPECT_EQ(AddedRuns, 1);

    FTSTicker::FDelegateHandle Self;
    int32 SelfRuns = 0;
    // Self is filled in once AddTicker returns, in time for the first run during Tick.
    Self = Ticker.AddTicker([&](float) {
        ++SelfRuns;
        FTSTicker::RemoveTicker(Self);
        return true;  // removal wins over the wish to keep ticking
    });
    Ticker.Tick(0.1f);
    Ticker.Tick(0.1f);
    EXPECT_EQ(SelfRuns, 1);
    FTSTicker::RemoveTicker(FTSTicker::FDelegateHandle{});  // an empty handle is harmless
}
