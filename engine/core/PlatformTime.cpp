/*
 * Gives out seconds from a steady clock, or from a manual value while GManual is set.
 */
#include "engine/core/PlatformTime.h"

#include <atomic>
#include <chrono>

namespace {
std::atomic<bool> GManual{false};
std::atomic<double> GManualSeconds{1.0};
}  // namespace

double FPlatformTime::Seconds() {
    if (GManual.load()) return GManualSeconds.load();
    using Clock = std::chrono::steady_clock;
    static const Clock::time_point Start = Clock::now();
    return std::chrono::duration<double>(Clock::now() - Start).count() + 1.0;
}

void FPlatformTime::SetManualSeconds(double Seconds) {
    // The value goes in before the flag, so a reader that sees the flag never gets the older
    // value.
    GManualSeconds.store(Seconds);
    GManual.store(true);
}

void FPlatformTime::AdvanceManualSeconds(double Delta) {
    double Old = GManualSeconds.load();
    // A failed exchange reloads Old, so advances from several threads all add up.
    while (!GManualSeconds.compare_exchange_weak(Old, Old + Delta)) {
    }
    GManual.store(true);
}

void FPlatformTime::ClearManualSeconds() { GManual.store(false); }

bool FPlatformTime::IsManual() { return GManual.load(); }
