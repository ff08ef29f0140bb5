// The core ticker: callbacks that the main loop runs on the game thread.
//
// AddTicker(Callback, Delay) runs Callback(DeltaTime) once Delay seconds of ticker time have
// passed, then again every Delay seconds (every Tick when Delay is 0) for as long as it returns
// true. DeltaTime is the time since the callback last ran (or since it was added). Add and
// Remove may be called from any thread and from inside a callback; a callback added during a
// Tick first runs on the next Tick, and one removed during a Tick does not run again.
#pragma once

#include <functional>

#include "engine/core/Containers.h"

using FTickerDelegate = std::function<bool(float DeltaTime)>;

class FTSTicker {
public:
    struct FDelegateHandle {
        uint64 Id = 0;
        bool IsValid() const { return Id != 0; }
        void Reset() { Id = 0; }
        bool operator==(const FDelegateHandle& O) const { return Id == O.Id; }
    };

    // The ticker that the main loop ticks.
    static FTSTicker& GetCoreTicker();

    FDelegateHandle AddTicker(FTickerDelegate Callback, float Delay = 0.f);
    static void RemoveTicker(FDelegateHandle Handle);
    void Tick(float DeltaTime);
    int32 Num() const;

    FTSTicker();
    ~FTSTicker();
    FTSTicker(const FTSTicker&) = delete;
    FTSTicker& operator=(const FTSTicker&) = delete;

    struct FState;

private:
    FState* State;
};
