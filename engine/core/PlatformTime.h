// The monotonic clock of the process.
#pragma once

#include "engine/core/Containers.h"

class FPlatformTime {
public:
    // Seconds since an arbitrary start (at least 1, so 0 can mean "never"), never going back.
    static double Seconds();
};
