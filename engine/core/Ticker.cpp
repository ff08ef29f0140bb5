/*
 * Keeps timed callbacks and runs the due ones on each Tick. Tick advances the clock and collects
 * due entries under the lock, then calls them with the lock released, because a callback that adds
 * or removes a ticker takes that same lock. Shared pointers keep an entry alive while it runs,
 * even if it is removed meanwhile. A registry of states lets a removal find the owner; its lock is
 * taken before a state's lock.
 */
#include "engine/core/Ticker.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace {
// Starts at 1 because 0 marks an invalid handle. One counter serves every ticker, so an id is not
// repeated across the registry.
std::atomic<uint64> GNextTickerId{1};
}

struct FTSTicker::FState {
    struct FEntry {
        uint64 Id;
        FTickerDelegate Callback;
        double Delay;
        double FireAt;
        double LastRunAt;
    };
    mutable std::mutex Lock;
    TArray<std::shared_ptr<FEntry>> Entries;
    TSet<uint64> Removed;  // ids removed while a Tick is running their callbacks
    double Now = 0.0;
};

namespace {
// Every ticker is listed so that the static RemoveTicker finds the one that owns a handle.
std::mutex& RegistryLock() {
    static std::mutex* Lock = new std::mutex;  // lives until exit
    return *Lock;
}
TArray<FTSTicker::FState*>& Registry() {
    static TArray<FTSTicker::FState*>* All = new TArray<FTSTicker::FState*>;  // lives until exit
    return *All;
}
}  // namespace

FTSTicker::FTSTicker() : State(new FState) {
    std::lock_guard Guard(RegistryLock());
    Registry().Add(State);
}

FTSTicker::~FTSTicker() {
    {
        // Unlisting comes before the delete: RemoveTicker holds this lock while it uses a state,
        // so it cannot reach a freed one.
        std::lock_guard Guard(RegistryLock());
        Registry().Remove(State);
    }
    delete State;
}

FTSTicker& FTSTicker::GetCoreTicker() {
    static FTSTicker* Core = new FTSTicker;  // lives until exit
    return *Core;
}

FTSTicker::FDelegateHandle FTSTicker::AddTicker(FTickerDelegate Callback, float Delay) {
    const uint64 Id = GNextTickerId++;
    std::lock_guard Guard(State->Lock);
    const double D = Delay > 0.f ? Delay : 0.0;
    State->Entries.Add(std::make_shared<FState::FEntry>(FState::FEntry{Id, std::move(Callback), D,
                                                                        State->Now + D, State->Now}));
    return FDelegateHandle{Id};
}

void FTSTicker::RemoveTicker(FDelegateHandle Handle) {
    if (!Handle.IsValid()) return;
    std::lock_guard RegistryGuard(RegistryLock());
    for (FState* S : Registry()) {
        std::lock_guard Guard(S->Lock);
        const int32 Count = S->Entries.RemoveAll([&](const auto& E) { return E->Id == Handle.Id; });
        if (Count > 0) {
            S->Removed.Add(Handle.Id);
            return;
        }
    }
}

void FTSTicker::Tick(float DeltaTime) {
    TArray<std::shared_ptr<FState::FEntry>> Due;
    {
        std::lock_guard Guard(State->Lock);
        State->Now += DeltaTime > 0.f ? DeltaTime : 0.f;
        State->Removed.Empty();
        for (const auto& E : State->Entries)
            if (E->FireAt <= State->Now) Due.Add(E);
    }
    for (const auto& E : Due) {
        double Elapsed;
        {
            std::lock_guard Guard(State->Lock);
            // An earlier callback in this pass, or another thread, may have removed the entry
            // after it was collected.
            if (State->Removed.Contains(E->Id)) continue;
            Elapsed = State->Now - E->LastRunAt;
        }
        const bool bKeep = E->Callback(static_cast<float>(Elapsed));
        std::lock_guard Guard(State->Lock);
        if (State->Removed.Contains(E->Id)) continue;
        if (!bKeep) {
            State->Entries.RemoveAll([&](const auto& Other) { return Other->Id == E->Id; });
            continue;
        }
        E->LastRunAt = State->Now;
        // Counted from the current time, not the missed deadline: with Delay 0.5 and ticks of
        // 0.375, the callback runs at 0.75 and is next due at 1.25.
        E->FireAt = State->Now + E->Delay;
    }
}

int32 FTSTicker::Num() const {
    std::lock_guard Guard(State->Lock);
    return State->Entries.Num();
}
