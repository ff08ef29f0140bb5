// The frame clock of the main loop, in one of three modes:
// - RealTime: a frame's delta is the time since the previous frame; the frame limit sleeps so that
//   at most "t.MaxFPS" frames run per second (0 or less: no cap).
// - FixedStep ("-benchmark -fps=N", default 30): every delta is 1/N and no frame waits, so simulated
//   matches and benchmarks run as fast as the CPU allows and repeat exactly.
// - Manual: tests give every delta themselves (FEngineLoop::Step); the clock never reads time.
#pragma once

#include <functional>

#include "engine/core/String.h"

enum class EClockMode : uint8 { RealTime, FixedStep, Manual };

class FFrameClock {
public:
    using FNow = std::function<double()>;
    using FSleep = std::function<void(double Seconds)>;

    // Time source and sleep default to the platform clock; tests pass their own.
    explicit FFrameClock(EClockMode InMode = EClockMode::RealTime, double InFixedDelta = 1.0 / 30.0,
                         FNow InNow = nullptr, FSleep InSleep = nullptr);

    // Reads "-benchmark" and "-fps=N" of the command line.
    static FFrameClock FromCommandLine(const char* CommandLine);

    EClockMode GetMode() const { return Mode; }
    double GetFixedDelta() const { return FixedDelta; }
    // Marks the start of a frame and returns its delta (0 for the first RealTime frame).
    double BeginFrame();
    // Waits out the rest of the frame under the cap (RealTime only). MaxFPS <= 0 means no cap.
    void LimitFrame(float MaxFPS);

private:
    EClockMode Mode;
    double FixedDelta;
    FNow Now;
    FSleep Sleep;
    double FrameStart = -1.0;
};
