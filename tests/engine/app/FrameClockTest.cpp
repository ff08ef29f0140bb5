/*
 * Drives a frame clock with a fake time source and a fake sleep, so that frame lengths and waits
 * come out as known numbers without real waiting. The tests move the captured Now forward to stand
 * for work; BeginFrame then returns the length of the step and LimitFrame sleeps out what is left
 * of the frame's budget. Fixed-step and manual clocks must leave the sleep or the time source
 * alone.
 */
#include <gtest/gtest.h>

#include "engine/app/FrameClock.h"

TEST(FrameClock, FixedStepIgnoresElapsedTimeAndNeverWaits) {
    double Now = 100.0;
    int32 Sleeps = 0;
    FFrameClock Clock(EClockMode::FixedStep, 1.0 / 50.0, [&] { return Now; }, [&](double) { ++Sleeps; });
    for (double Elapsed : {0.0, 3.0, 0.0001}) {
        Now += Elapsed;
        EXPECT_DOUBLE_EQ(Clock.BeginFrame(), 0.02);
        Clock.LimitFrame(60.f);
    }
    EXPECT_EQ(Sleeps, 0);
}

TEST(FrameClock, CommandLineChoosesTheMode) {
    struct FCase {
        const char* CommandLine;
        EClockMode Mode;
        double Delta;
    };
    const FCase Cases[] = {
        {"Lobby?listen -nullrhi", EClockMode::RealTime, 1.0 / 30.0},
        {"Lobby -benchmark -fps=50", EClockMode::FixedStep, 0.02},
        {"Lobby -benchmark", EClockMode::FixedStep, 1.0 / 30.0},
        {"Lobby -benchmark -fps=0", EClockMode::FixedStep, 1.0 / 30.0},
        {"Lobby -fps=50", EClockMode::RealTime, 1.0 / 30.0},
    };
    for (const FCase& C : Cases) {
        const FFrameClock Clock = FFrameClock::FromCommandLine(C.CommandLine);
        EXPECT_EQ(Clock.GetMode(), C.Mode) << C.CommandLine;
        // The step is compared for fixed-step rows only, so the Delta in the RealTime rows has no
        // effect.
        if (C.Mode == EClockMode::FixedStep) {
            EXPECT_DOUBLE_EQ(Clock.GetFixedDelta(), C.Delta) << C.CommandLine;
        }
    }
}

TEST(FrameClock, RealTimeMeasuresFramesAndSleepsOutTheCap) {
    double Now = 10.0;
    TArray<double> Slept;
    // The fake sleep has to move Now as a real one would. Without that, the second BeginFrame
    // would measure only the 0.004 s of work and not 0.004 + 0.016 = 0.02.
    FFrameClock Clock(EClockMode::RealTime, 0, [&] { return Now; }, [&](double S) {
        Slept.Add(S);
        Now += S;
    });
    EXPECT_EQ(Clock.BeginFrame(), 0.0);  // the first frame has nothing to measure
    Now += 0.004;                        // the frame's work
    Clock.LimitFrame(50.f);              // 20 ms per frame: 16 ms left
    ASSERT_EQ(Slept.Num(), 1);
    EXPECT_NEAR(Slept[0], 0.016, 1e-9);
    EXPECT_NEAR(Clock.BeginFrame(), 0.02, 1e-9);
    Now += 0.05;                         // a slow frame waits for nothing
    Clock.LimitFrame(50.f);
    Clock.LimitFrame(0.f);               // no cap
    EXPECT_EQ(Slept.Num(), 1);
    EXPECT_NEAR(Clock.BeginFrame(), 0.05, 1e-9);
}

TEST(FrameClock, ManualClockNeverReadsTime) {
    int32 Reads = 0;
    FFrameClock Clock(EClockMode::Manual, 0, [&] {
        ++Reads;
        return 0.0;
    });
    EXPECT_EQ(Clock.BeginFrame(), 0.0);
    Clock.LimitFrame(30.f);
    EXPECT_EQ(Reads, 0);
}
