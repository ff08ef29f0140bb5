// The monotonic clock of the process.
#pragma once

#include "engine/core/Containers.h"

class FPlatformTime {
public:
    // Seconds since an arbitrary start (at least 1, so 0 can mean "never"), never going back.
    static double Seconds();

    // A manual clock for tests and stepped runs: while it is set, Seconds() returns its value,
    // which only SetManualSeconds and AdvanceManualSeconds move.
    static void SetManualSeconds(double Seconds);
    static void AdvanceManualSeconds(double Delta);
    static void ClearManualSeconds();
    static bool IsManual();
};
