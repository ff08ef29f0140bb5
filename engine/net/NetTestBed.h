// A host and several clients in one process, talking over real loopback UDP, stepped together on a
// manual clock, so a test can say "after 0.3 s the client sees the move".
//
//     FNetTestBed Bed({.GameModeClass = AMyGameMode::StaticClass()});
//     FNetTestBed::FMachine& Bob = Bed.AddClient("?Name=Bob");
//     ASSERT_TRUE(Bed.StepUntil([&] { return Bob.IsInGame(); }));
//     Bed.StepSeconds(0.3);
//
// Each machine has its own engine (travel requests, failure events), game instance and world. A
// step runs every machine's frame in turn, host first: travel, world tick, net receive, net send,
// end of frame; while a machine steps, GEngine points at its engine. The host listens on a free
// port of 127.0.0.1, so parallel tests never collide.
#pragma once

#include <functional>
#include <memory>

#include "engine/core/URL.h"
#include "engine/net/NetSession.h"
#include "engine/world/Engine.h"
#include "engine/world/GameInstance.h"
#include "engine/world/GameModeBase.h"
#include "engine/world/World.h"

struct FNetTestBedOptions {
    FString Map = "TestMap";
    UClass* GameModeClass = nullptr;      // AGameModeBase when null
    UClass* GameInstanceClass = nullptr;  // UGameInstance when null
    // The map a client returns to after a failure, opened standalone without a game mode.
    FString DefaultMap = "Entry";
    // The host's own player logs in first, as on a listen server started by a player.
    bool bHostHasLocalPlayer = false;
    double StepSeconds = 1.0 / 60.0;
};

class FNetTestBed {
public:
    class FMachine {
    public:
        UWorld* GetWorld() const { return World.get(); }
        UEngine* GetEngine() const { return Engine.get(); }
        UGameInstance* GetGameInstance() const { return GameInstance.get(); }
        FNetSession& GetNet() const { return *Net; }
        UNetDriver* GetDriver() const { return Net->GetDriver(); }
        // A client in a client world with a driver (after its welcome).
        bool IsInGame() const;
        // Its own player controller (the local player), or null.
        APlayerController* GetPlayerController() const;
        template <class T>
        TArray<T*> GetActors() const {
            return World ? World->GetActorsOfClass<T>() : TArray<T*>();
        }
        template <class T>
        T* GetActor() const {
            TArray<T*> All = GetActors<T>();
            return All.IsEmpty() ? nullptr : All[0];
        }
        // The copy of Actor (from another machine) on this machine, found by network id.
        template <class T>
        T* Find(const T* Actor) const {
            if (!Actor || !Actor->NetId || !GetDriver()) return nullptr;
            return Cast<T>(GetDriver()->FindActorByNetId(Actor->NetId));
        }
        // Failures raised on this machine's engine, in order.
        TArray<ENetworkFailure::Type> NetworkFailures;
        TArray<ETravelFailure::Type> TravelFailures;
        TArray<FString> FailureTexts;

    private:
        friend class FNetTestBed;
        std::unique_ptr<UEngine> Engine;
        std::unique_ptr<FNetSession> Net;
        std::unique_ptr<UGameInstance> GameInstance;
        std::unique_ptr<UWorld> World;
    };

    explicit FNetTestBed(const FNetTestBedOptions& InOptions = FNetTestBedOptions());
    ~FNetTestBed();
    FNetTestBed(const FNetTestBed&) = delete;
    FNetTestBed& operator=(const FNetTestBed&) = delete;

    FMachine& Host() { return *Machines[0]; }
    // A new machine that starts joining the host with these URL options ("?Name=Bob?Seat");
    // NetworkVersion 0 means the project's.
    FMachine& AddClient(const FString& Options = FString(), uint32 NetworkVersion = 0);
    // A client that joins an arbitrary address (a relay's port, a dead port).
    FMachine& AddClientTo(const FString& Address, uint32 NetworkVersion = 0);
    FMachine& Client(int32 Index) { return *Machines[Index + 1]; }
    int32 NumClients() const { return Machines.Num() - 1; }
    uint16 GetPort() const { return Port; }
    double GetStepSeconds() const { return Options.StepSeconds; }

    // One frame of every machine.
    void Step(int32 Frames = 1);
    void StepSeconds(double Seconds);
    // Steps until Done holds (checked after each frame); false when MaxSeconds of clock pass first.
    bool StepUntil(const std::function<bool()>& Done, double MaxSeconds = 5.0);
    // Every client in game and seen by the host as an open connection.
    bool StepUntilAllJoined(double MaxSeconds = 5.0);

    // Ends a machine's world and connection at once, as a process exit would (the peers are told).
    void ShutdownMachine(FMachine& Machine);

private:
    FMachine& NewMachine();
    void StepMachine(FMachine& M);
    void OpenWorld(FMachine& M, const FURL& URL, ENetMode Mode);
    void CloseWorld(FMachine& M);

    FNetTestBedOptions Options;
    TArray<std::unique_ptr<FMachine>> Machines;
    uint16 Port = 0;
};
