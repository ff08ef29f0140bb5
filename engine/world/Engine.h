// The engine object (GEngine): the current world's context, travel requests, and the network and
// travel failure events. The program's main loop (engine/app) owns it and carries out travel; the
// net layer (engine/net) reports failures and serves the pending join through the hooks below.
#pragma once

#include <functional>

#include "engine/world/NetTypes.h"
#include "engine/world/Object.h"

class UFont;
class UWorld;

namespace ENetworkFailure {
enum Type {
    NetDriverAlreadyExists,
    NetDriverCreateFailure,
    NetDriverListenFailure,
    ConnectionLost,
    ConnectionTimeout,
    FailureReceived,
    OutdatedClient,
    OutdatedServer,
    PendingConnectionFailure,
    NetGuidMismatch,
    NetChecksumMismatch
};
const char* ToString(Type T);
}  // namespace ENetworkFailure

namespace ETravelFailure {
enum Type {
    NoLevel,
    LoadMapFailure,
    InvalidURL,
    PackageMissing,
    PackageVersion,
    NoDownload,
    TravelFailure,
    CheatCommands,
    PendingNetGameCreateFailure,
    CloudSaveFailure,
    ServerTravelFailure,
    ClientTravelFailure
};
const char* ToString(Type T);
}  // namespace ETravelFailure

enum ETravelType { TRAVEL_Absolute, TRAVEL_Partial, TRAVEL_Relative };

// A list of handlers bound to objects: a handler whose object is gone is skipped and dropped.
template <class... Args>
class TObjectEvent {
public:
    using FHandle = int32;
    template <class T>
    FHandle AddUObject(T* Object, void (T::*Method)(Args...)) {
        TWeakObjectPtr<T> Weak(Object);
        return AddBound(Object, [Weak, Method](Args... A) {
            if (T* O = Weak.Get()) (O->*Method)(A...);
        });
    }
    FHandle AddLambda(std::function<void(Args...)> Fn) { return AddBound(nullptr, std::move(Fn)); }
    void Remove(FHandle Handle) {
        Entries.RemoveAll([Handle](const FEntry& E) { return E.Handle == Handle; });
    }
    void RemoveAll(const UObject* Object) {
        Entries.RemoveAll([Object](const FEntry& E) { return E.Object.Get() == Object && Object; });
    }
    void Broadcast(Args... A) {
        Entries.RemoveAll([](const FEntry& E) { return E.Object.IsStale(); });
        for (const FEntry& E : TArray<FEntry>(Entries)) E.Fn(A...);
    }
    int32 Num() const { return Entries.Num(); }

private:
    struct FEntry {
        FHandle Handle;
        TWeakObjectPtr<UObject> Object;
        std::function<void(Args...)> Fn;
    };
    FHandle AddBound(UObject* Object, std::function<void(Args...)> Fn) {
        Entries.Add(FEntry{NextHandle, TWeakObjectPtr<UObject>(Object), std::move(Fn)});
        return NextHandle++;
    }
    TArray<FEntry> Entries;
    FHandle NextHandle = 1;
};

// What the engine knows about the world it runs: the world, a travel request and the pending join.
struct FWorldContext {
    UWorld* World = nullptr;
    // A travel the main loop carries out at its next travel step ("127.0.0.1:7777", "Lobby?listen").
    FString TravelURL;
    ETravelType TravelType = TRAVEL_Absolute;
    // True while a join to a server is under way and has not reached its map (engine/net sets it).
    bool bPendingNetGame = false;
};

class UEngine : public UObject {
    DECLARE_CLASS(UEngine, UObject)
public:
    UEngine() = default;

    FWorldContext& GetWorldContext() { return Context; }
    FWorldContext* GetWorldContextFromWorld(const UWorld* World);
    ENetMode GetNetMode(const UWorld* World) const;

    // Asks the main loop to take this world's client to URL at the next frame's travel step.
    void SetClientTravel(UWorld* InWorld, const FString& URL, ETravelType InTravelType);
    // Drops the pending join, if any.
    void CancelPending(UWorld* InWorld, void* NewPendingNetGame = nullptr);

    using FOnNetworkFailure = TObjectEvent<UWorld*, UNetDriver*, ENetworkFailure::Type, const FString&>;
    using FOnTravelFailure = TObjectEvent<UWorld*, ETravelFailure::Type, const FString&>;
    FOnNetworkFailure& OnNetworkFailure() { return NetworkFailureEvent; }
    FOnTravelFailure& OnTravelFailure() { return TravelFailureEvent; }
    // Raises the event; then, on a client, a later frame takes it back to the default map.
    void BroadcastNetworkFailure(UWorld* World, UNetDriver* NetDriver, ENetworkFailure::Type FailureType,
                                 const FString& ErrorString = FString());
    void BroadcastTravelFailure(UWorld* InWorld, ETravelFailure::Type FailureType,
                                const FString& ErrorString = FString());

    // The map a failed client returns to (the project's default map).
    FString DefaultMapURL;
    // The net layer's pending-join cancel (set by engine/net).
    std::function<void(UWorld*)> CancelPendingHook;

    // Fonts the HUD falls back on (engine/render creates them).
    UFont* GetSmallFont() const { return SmallFont; }
    UFont* GetMediumFont() const { return MediumFont; }
    UFont* GetLargeFont() const { return LargeFont; }
    UFont* SmallFont = nullptr;
    UFont* MediumFont = nullptr;
    UFont* LargeFont = nullptr;

private:
    FWorldContext Context;
    FOnNetworkFailure NetworkFailureEvent;
    FOnTravelFailure TravelFailureEvent;
};

// The program's engine; null until the main loop creates it (tests may make their own).
extern UEngine* GEngine;
