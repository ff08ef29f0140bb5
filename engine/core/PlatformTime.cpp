#include "engine/core/PlatformTime.h"

#include <chrono>

double FPlatformTime::Seconds() {
    using Clock = std::chrono::steady_clock;
    static const Clock::time_point Start = Clock::now();
    return std::chrono::duration<double>(Clock::now() - Start).count() + 1.0;
}
