/*
 * Turns elapsed time, a fixed step or nothing at all into frame deltas, and holds real-time frames
 * to a cap. BeginFrame stores the start time in FrameStart and LimitFrame measures its wait from
 * that mark, so within a frame BeginFrame comes first.
 */
#include "engine/app/FrameClock.h"

#include <chrono>
#include <thread>

#include "engine/core/Parse.h"
#include "engine/core/PlatformTime.h"

FFrameClock::FFrameClock(EClockMode InMode, double InFixedDelta, FNow InNow, FSleep InSleep)
    : Mode(InMode), FixedDelta(InFixedDelta > 0 ? InFixedDelta : 1.0 / 30.0), Now(std::move(InNow)),
      Sleep(std::move(InSleep)) {
    if (!Now) Now = [] { return FPlatformTime::Seconds(); };
    if (!Sleep) Sleep = [](double S) { std::this_thread::sleep_for(std::chrono::duration<double>(S)); };
}

FFrameClock FFrameClock::FromCommandLine(const char* CommandLine) {
    if (!FParse::Param(CommandLine, "benchmark")) return FFrameClock(EClockMode::RealTime);
    float FPS = 30.f;
    FParse::Value(CommandLine, "fps=", FPS);
    return FFrameClock(EClockMode::FixedStep, FPS > 0 ? 1.0 / FPS : 1.0 / 30.0);
}

double FFrameClock::BeginFrame() {
    if (Mode == EClockMode::FixedStep) return FixedDelta;
    if (Mode == EClockMode::Manual) return 0.0;
    const double T = Now();
    const double Delta = FrameStart < 0 ? 0.0 : T - FrameStart;
    FrameStart = T;
    // A time source that steps backwards gives 0 here, so the world is never ticked with a
    // negative delta.
    return Delta > 0 ? Delta : 0.0;
}

void FFrameClock::LimitFrame(float MaxFPS) {
    if (Mode != EClockMode::RealTime || MaxFPS <= 0.f || FrameStart < 0) return;
    // With MaxFPS 50, a frame begun at 10.000 s is due to end at 10.020 s; if Now gives 10.012, it
    // sleeps 0.008 s.
    const double Wait = FrameStart + 1.0 / MaxFPS - Now();
    if (Wait > 0) Sleep(Wait);
}
