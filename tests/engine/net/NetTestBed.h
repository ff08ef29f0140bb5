// A host and several clients in one process, each a real engine loop (FEngineLoop with the net
// back end, no renderer, manual clock), talking over real loopback UDP and stepped together, so a
// test can say "after 0.3 s the client sees the move".
//
//     FNetTestBedOptions O;
//     O.Project.GameModeClass = AMyGameMode::StaticClass();
//     FNetTestBed Bed(O);
//     FNetTestBed::FMachine& Bob = Bed.AddClient("?Name=Bob");
//     ASSERT_TRUE(Bed.StepUntilAllJoined());
//     Bed.StepSeconds(0.3);
//
// A step runs one frame of every machine, host first, each with the engine loop's own frame order;
// while a machine starts or steps, GEngine is its engine. Clients start in the project's default
// map and travel to the host. The host listens on a free port of 127.0.0.1, so parallel tests
// never collide. The machines share the process: its command line, its class registry and its
// core ticker (which therefore ticks once per machine and frame).
#pragma once

#include <functional>
#include <memory>

#include "engine/app/EngineLoop.h"
#include "engine/core/App.h"
#include "engine/core/CommandLine.h"
#include "engine/net/NetBackend.h"
#include "engine/world/Engine.h"
#include "engine/world/GameInstance.h"
#include "engine/world/PlayerController.h"
#include "engine/world/World.h"

// A machine's transport on a free port of the loopback address.
inline std::unique_ptr<INetBackend> MakeLoopbackNetBackend() {
    FNetListenSettings Listen;
    Listen.Port = 0;
    Listen.BindAddress = "127.0.0.1";
    return std::make_unique<FNetBackend>(Listen);
}

struct FNetTestBedOptions {
    FProjectConfig Project = [] {
        FProjectConfig P;
        P.ProjectName = "NetTestBed";
        P.GameDefaultMap = "Entry";
        return P;
    }();
    FString Map = "TestMap";
    // Extra URL options of the host's map ("?JIBots=2" ...).
    FString HostOptions;
    // The host's own player logs in, as on a listen server started by a player; else the host is
    // a dedicated server without a local player.
    bool bHostHasLocalPlayer = false;
    double StepSeconds = 1.0 / 60.0;
};

class FNetTestBed {
public:
    class FMachine {
    public:
        FEngineLoop& GetLoop() const { return *Loop; }
        UWorld* GetWorld() const { return Loop->GetWorld(); }
        UEngine* GetEngine() const { return Loop->GetEngine(); }
        UGameInstance* GetGameInstance() const { return Loop->GetGameInstance(); }
        FNetBackend* GetNet() const { return static_cast<FNetBackend*>(Loop->GetNetBackend()); }
        UNetDriver* GetDriver() const {
            return GetNet() && GetNet()->GetSession() ? GetNet()->GetSession()->GetDriver() : nullptr;
        }
        bool IsRunning() const { return bRunning; }
        // A client in a client world whose connection to the host is open.
        bool IsInGame() const {
            UWorld* W = bRunning ? GetWorld() : nullptr;
            return W && W->GetNetMode() == NM_Client && GetDriver() && GetDriver()->GetServerConnection() &&
                   GetDriver()->GetServerConnection()->IsOpen();
        }
        bool IsJoining() const { return bRunning && GetNet() && GetNet()->IsJoining(); }
        APlayerController* GetPlayerController() const {
            UWorld* W = bRunning ? GetWorld() : nullptr;
            return W ? W->GetFirstPlayerController() : nullptr;
        }
        template <class T>
        TArray<T*> GetActors() const {
            UWorld* W = bRunning ? GetWorld() : nullptr;
            return W ? W->GetActorsOfClass<T>() : TArray<T*>();
        }
        // This machine's copy of an actor of another machine, found by network id.
        template <class T>
        T* Find(const T* Actor) const {
            if (!Actor || !Actor->NetId || !GetDriver()) return nullptr;
            return Cast<T>(GetDriver()->FindActorByNetId(Actor->NetId));
        }
        // Failures raised on this machine's engine, in order, with their texts.
        TArray<ENetworkFailure::Type> NetworkFailures;
        TArray<ETravelFailure::Type> TravelFailures;
        TArray<FString> FailureTexts;

    private:
        friend class FNetTestBed;
        std::unique_ptr<FEngineLoop> Loop;
        bool bRunning = false;
    };

    explicit FNetTestBed(const FNetTestBedOptions& InOptions = FNetTestBedOptions()) : Options(InOptions) {
        FString Cmd = Options.Map + "?listen?Port=0" + Options.HostOptions + " -nullrhi";
        if (!Options.bHostHasLocalPlayer) Cmd += " -server";
        FMachine& H = Start(Cmd);
        if (UNetDriver* D = H.GetDriver()) Port = D->GetListenPort();
    }

    ~FNetTestBed() {
        for (int32 I = Machines.Num() - 1; I >= 0; --I) ShutdownMachine(*Machines[I]);
    }
    FNetTestBed(const FNetTestBed&) = delete;
    FNetTestBed& operator=(const FNetTestBed&) = delete;

    FMachine& Host() { return *Machines[0]; }
    FMachine& Client(int32 Index) { return *Machines[Index + 1]; }
    int32 NumClients() const { return Machines.Num() - 1; }
    uint16 GetPort() const { return Port; }

    // A new machine in the default map that travels to the host with these URL options
    // ("?Name=Bob?Seat"); NetworkVersion 0 means the project's.
    FMachine& AddClient(const FString& UrlOptions = FString(), uint32 NetworkVersion = 0) {
        return AddClientTo(FString::Printf("127.0.0.1:%u%s", Port, *UrlOptions), NetworkVersion);
    }
    // A client that travels to any address (a relay's local port, a port nobody serves).
    FMachine& AddClientTo(const FString& Address, uint32 NetworkVersion = 0) {
        FMachine& M = Start(" -nullrhi");
        if (M.GetNet()) M.GetNet()->NetworkVersion = NetworkVersion;
        M.GetEngine()->SetClientTravel(M.GetWorld(), Address, TRAVEL_Absolute);
        return M;
    }

    void Step(int32 Frames = 1) {
        for (int32 F = 0; F < Frames; ++F)
            for (auto& M : Machines) {
                if (!M->bRunning) continue;
                FEngineScope Scope(M->GetEngine());
                M->Loop->Step(Options.StepSeconds);
            }
        ResetEngineExitRequest();
    }
    void StepSeconds(double Seconds) {
        const int32 Frames = static_cast<int32>(Seconds / Options.StepSeconds + 0.5);
        Step(Frames < 1 ? 1 : Frames);
    }
    // Steps until Done holds (checked after each frame); false when MaxSeconds of clock pass first.
    bool StepUntil(const std::function<bool()>& Done, double MaxSeconds = 5.0) {
        for (double T = 0; T < MaxSeconds; T += Options.StepSeconds) {
            Step();
            if (Done()) return true;
        }
        return false;
    }
    // Every running client in game with its player controller, and the host holding as many
    // connections.
    bool StepUntilAllJoined(double MaxSeconds = 5.0) {
        return StepUntil(
            [this] {
                int32 Running = 0;
                for (int32 I = 0; I < NumClients(); ++I) {
                    if (!Client(I).IsRunning()) continue;
                    ++Running;
                    if (!Client(I).IsInGame() || !Client(I).GetPlayerController()) return false;
                }
                return Host().GetDriver() && Host().GetDriver()->GetClientConnections().Num() >= Running;
            },
            MaxSeconds);
    }

    // Ends a machine at once, as a process exit would (its peers are told).
    void ShutdownMachine(FMachine& M) {
        if (!M.bRunning) return;
        FEngineScope Scope(M.GetEngine());
        M.Loop->Exit();
        M.bRunning = false;
    }

private:
    // GEngine is the machine's engine for the scope's life.
    struct FEngineScope {
        UEngine* Saved;
        explicit FEngineScope(UEngine* E) : Saved(GEngine) { GEngine = E; }
        ~FEngineScope() { GEngine = Saved; }
    };

    FMachine& Start(const FString& CommandLine) {
        const FString SavedCmd = FCommandLine::Get();
        UEngine* SavedEngine = GEngine;
        FCommandLine::Set(CommandLine);
        auto M = std::make_unique<FMachine>();
        M->Loop = std::make_unique<FEngineLoop>();
        FEngineLoopParams Params;
        Params.Project = Options.Project;
        Params.ClockMode = EClockMode::Manual;
        Params.MakeNet = MakeLoopbackNetBackend;
        FMachine* Raw = M.get();
        M->bRunning = M->Loop->Init(std::move(Params));
        if (UEngine* E = M->GetEngine()) {
            E->OnNetworkFailure().AddLambda(
                [Raw](UWorld*, UNetDriver*, ENetworkFailure::Type T, const FString& Text) {
                    Raw->NetworkFailures.Add(T);
                    Raw->FailureTexts.Add(Text);
                });
            E->OnTravelFailure().AddLambda([Raw](UWorld*, ETravelFailure::Type T, const FString& Text) {
                Raw->TravelFailures.Add(T);
                Raw->FailureTexts.Add(Text);
            });
        }
        FCommandLine::Set(SavedCmd);
        GEngine = SavedEngine;
        Machines.Add(std::move(M));
        return *Machines.Last();
    }

    FNetTestBedOptions Options;
    TArray<std::unique_ptr<FMachine>> Machines;
    uint16 Port = 0;
};
