// The real game for benchmarks: a headless listen host as a server runs it ("Lobby?listen
// -nullrhi -JIHostOnly", the game's own game instance, game mode and arena) and headless clients
// that join it over loopback UDP, each a real engine loop on the manual clock at 60 Hz. One
// FBenchGame holds the host, some clients, or both, in this process; stepping runs every machine
// it holds once, host first. The process command line stays the host's for the whole run (the game
// reads its switches at run time); a client's own start-up sees its join address.
//
// Clients are played by the benchmark: the host stands their penguins on the lobby's team pads
// (PutClientsOnPads), so the lobby counts them in; DriveClients walks and swings them through their
// own player controllers, as players do, so the host sees their requests over the wire.
#pragma once

#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>

#include "engine/app/EngineLoop.h"
#include "engine/core/App.h"
#include "engine/core/CommandLine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/net/NetBackend.h"
#include "engine/world/Engine.h"
#include "engine/world/World.h"
#include "game/arena/JIGameState.h"
#include "game/arena/JIWorld.h"
#include "game/characters/JIPenguin.h"
#include "game/client/JIGameInstance.h"
#include "game/client/JIPlayerController.h"
#include "game/match/JIGameMode.h"
#include "game/module/JollyIcebound.h"
#include "tests/engine/net/NetTestBed.h"

// CPU time of the calling thread: a frame's own work, whatever else the machine runs.
inline double ThreadCpuSeconds() {
    timespec T{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &T);
    return static_cast<double>(T.tv_sec) + static_cast<double>(T.tv_nsec) * 1e-9;
}
inline double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Waits until the next tick of a fixed rate of wall time; a late frame does not bring a burst.
class FFramePacer {
public:
    explicit FFramePacer(double InSeconds = 1.0 / 60.0) : Seconds(InSeconds) {}
    void Wait() {
        using Clock = std::chrono::steady_clock;
        const auto Period =
            std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(Seconds));
        if (NextTick == Clock::time_point()) NextTick = Clock::now();
        NextTick += Period;
        if (NextTick < Clock::now()) NextTick = Clock::now();
        std::this_thread::sleep_until(NextTick);
    }

private:
    double Seconds;
    std::chrono::steady_clock::time_point NextTick;
};

class FBenchGame {
public:
    static constexpr double StepSeconds = 1.0 / 60.0;

    // With bHost, starts the host with HostSwitches added to its command line ("-JIMap=3"). The
    // user folders are scratch folders, so no rankings or settings of the person running it change.
    FBenchGame(bool bHost, const FString& HostSwitches = FString()) {
        FLog::SetLevel(ELogVerbosity::Warning);
        Scratch = std::filesystem::temp_directory_path() / ("icebound_bench_" + std::to_string(getpid()));
        std::filesystem::create_directories(Scratch);
        ProcessCommandLine = FString("-nullrhi -userdir=") + Scratch.c_str();
        if (!bHost) {
            FCommandLine::Set(ProcessCommandLine);
            return;
        }
        ProcessCommandLine = "Lobby?listen?Port=0 -JIHostOnly " + ProcessCommandLine + " " + HostSwitches;
        Host = Start(ProcessCommandLine);
        if (UNetDriver* Driver = Host ? DriverOf(*Host) : nullptr) Port = Driver->GetListenPort();
    }
    ~FBenchGame() {
        for (int32 I = Clients.Num() - 1; I >= 0; --I) Shut(Clients[I].get());
        Shut(Host.get());
        std::error_code Ignored;
        std::filesystem::remove_all(Scratch, Ignored);
    }
    FBenchGame(const FBenchGame&) = delete;
    FBenchGame& operator=(const FBenchGame&) = delete;

    // --- The host ---
    bool IsHostUp() const { return Host && Port != 0; }
    uint16 GetPort() const { return Port; }
    UWorld* HostWorld() const { return Host->GetWorld(); }
    UNetDriver* HostDriver() const { return DriverOf(*Host); }
    AJIGameMode* Mode() const { return Cast<AJIGameMode>(HostWorld()->GetAuthGameMode()); }
    AJIGameState* State() const { return HostWorld()->GetGameState<AJIGameState>(); }
    bool IsPlaying() const { return State() && State()->Phase == EJIPhase::Playing; }

    // The host's penguins of the joined players (not its bots).
    TArray<AJIPenguin*> ClientPenguins() const {
        TArray<AJIPenguin*> Out;
        for (AJIPenguin* P : TActorRange<AJIPenguin>(HostWorld()))
            if (!P->bIsBot) Out.Add(P);
        return Out;
    }
    // Stands the clients' penguins on the lobby's team and hat pads, alternating red and blue.
    void PutClientsOnPads() {
        const AJIWorld* Arena = State() ? State()->World : nullptr;
        if (!Arena) return;
        TArray<FIntPoint> Pads[2];
        for (const auto& Pair : Arena->TileKinds) {
            if (Arena->ZoneOf(Pair.Key) != 0) continue;
            if (Pair.Value == EJITileKind::RedPad || Pair.Value == EJITileKind::RedHatPad)
                Pads[0].Add(Pair.Key);
            if (Pair.Value == EJITileKind::BluePad || Pair.Value == EJITileKind::BlueHatPad)
                Pads[1].Add(Pair.Key);
        }
        int32 Used[2] = {0, 0};
        int32 Side = 0;
        for (AJIPenguin* P : ClientPenguins()) {
            if (Used[Side] < Pads[Side].Num()) P->Teleport(Pads[Side][Used[Side]++], EJIDir::Up);
            Side ^= 1;
        }
    }
    int32 PenguinsInMatch() const {
        int32 N = 0;
        for (AJIPenguin* P : TActorRange<AJIPenguin>(HostWorld())) N += P->bInMatch ? 1 : 0;
        return N;
    }

    // --- The clients ---
    // Starts N clients named P0.. that join the host at Port (this process's host by default).
    bool AddClients(int32 N, uint16 HostPort = 0) {
        for (int32 I = 0; I < N; ++I) {
            const int32 Index = Clients.Num();
            auto C = Start(FString::Printf("127.0.0.1:%u?Name=P%d -nullrhi -userdir=%s/c%d",
                                           HostPort ? HostPort : Port, Index, Scratch.c_str(), Index));
            if (!C) return false;
            Clients.Add(std::move(C));
        }
        return true;
    }
    int32 NumClients() const { return Clients.Num(); }
    FEngineLoop& GetClient(int32 I) const { return *Clients[I]; }
    int32 JoinedClients() const {
        int32 N = 0;
        for (const auto& C : Clients) {
            UWorld* W = C->GetWorld();
            N += W && W->GetNetMode() == NM_Client && W->GetFirstPlayerController() ? 1 : 0;
        }
        return N;
    }
    // Every client holds a random direction for 0.2 to 0.6 s, lets go, and swings about once a
    // second, through its own player controller.
    void DriveClients() {
        Drives.SetNum(Clients.Num());
        for (int32 I = 0; I < Clients.Num(); ++I) {
            UWorld* W = Clients[I]->GetWorld();
            auto* PC = W ? Cast<AJIPlayerController>(W->GetFirstPlayerController()) : nullptr;
            if (!PC) continue;
            FDrive& D = Drives[I];
            const double T = W->GetTimeSeconds();
            if (T >= D.NextTurnAt) {
                if (D.bHeld) PC->PushHeldDir(D.Dir, IE_Released);
                D.bHeld = !D.bHeld;
                if (D.bHeld) {
                    D.Dir = static_cast<EJIDir>(FMath::RandRange(0, 3));
                    PC->PushHeldDir(D.Dir, IE_Pressed);
                }
                D.NextTurnAt = T + (D.bHeld ? FMath::FRandRange(0.2f, 0.6f) : 0.05);
            }
            if (T >= D.NextSwingAt) {
                PC->Hit();
                D.NextSwingAt = T + FMath::FRandRange(0.8f, 1.2f);
            }
        }
    }

    // --- Frames ---
    // One frame of every machine held here, host first; returns the host's frame in CPU seconds
    // (its wall time is kept in LastHostWallSeconds).
    double Step() {
        double HostSeconds = 0.0;
        if (Host) {
            const double Wall = WallSeconds();
            const double Cpu = ThreadCpuSeconds();
            StepOne(*Host);
            HostSeconds = ThreadCpuSeconds() - Cpu;
            LastHostWallSeconds = WallSeconds() - Wall;
        }
        for (auto& C : Clients) StepOne(*C);
        ResetEngineExitRequest();
        return HostSeconds;
    }
    double LastHostWallSeconds = 0.0;
    // Steps until Done holds (checked after each frame); false after MaxSeconds of game time.
    // With bRealTime the frames are paced at 60 Hz of wall time (another process plays the peers).
    bool StepUntil(const std::function<bool()>& Done, double MaxSeconds, bool bRealTime = false) {
        for (double T = 0; T < MaxSeconds; T += StepSeconds) {
            Step();
            if (bRealTime) Pacer.Wait();
            if (Done()) return true;
        }
        return false;
    }
    // Waits until the next 60 Hz tick of wall time.
    void Pace() { Pacer.Wait(); }

    static UNetDriver* DriverOf(const FEngineLoop& Loop) {
        auto* Net = static_cast<FNetBackend*>(Loop.GetNetBackend());
        return Net && Net->GetSession() ? Net->GetSession()->GetDriver() : nullptr;
    }

private:
    struct FDrive {
        double NextTurnAt = 0.0;
        double NextSwingAt = 0.0;
        EJIDir Dir = EJIDir::Down;
        bool bHeld = false;
    };
    struct FEngineScope {
        UEngine* Saved;
        explicit FEngineScope(UEngine* E) : Saved(GEngine) { GEngine = E; }
        ~FEngineScope() { GEngine = Saved; }
    };

    std::unique_ptr<FEngineLoop> Start(const FString& CommandLine) {
        FEngineScope Scope(nullptr);
        FCommandLine::Set(CommandLine);
        auto Loop = std::make_unique<FEngineLoop>();
        FEngineLoopParams Params;
        Params.Project.ProjectName = JollyIcebound::GetModuleName();
        Params.Project.GameInstanceClass = UJIGameInstance::StaticClass();
        Params.Project.GameModeClass = AJIGameMode::StaticClass();
        Params.Project.GameDefaultMap = "Lobby";
        Params.ClockMode = EClockMode::Manual;
        Params.MakeNet = MakeLoopbackNetBackend;
        const bool bUp = Loop->Init(std::move(Params));
        FCommandLine::Set(ProcessCommandLine);
        if (!bUp) return nullptr;
        return Loop;
    }
    void StepOne(FEngineLoop& Loop) {
        FEngineScope Scope(Loop.GetEngine());
        Loop.Step(StepSeconds);
    }
    void Shut(FEngineLoop* Loop) {
        if (!Loop) return;
        FEngineScope Scope(Loop->GetEngine());
        Loop->Exit();
    }

    std::filesystem::path Scratch;
    FString ProcessCommandLine;
    std::unique_ptr<FEngineLoop> Host;
    TArray<std::unique_ptr<FEngineLoop>> Clients;
    TArray<FDrive> Drives;
    FFramePacer Pacer;
    uint16 Port = 0;
};
