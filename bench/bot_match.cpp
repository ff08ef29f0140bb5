// Simulated bot matches on the host's game mode, stepped at a fixed 60 frames a second on the
// manual clock: ten bots (hard unless told) walk the lobby, vote, count down and play one map to the end,
// again and again. Prints per map the CPU seconds of one match (whole cycle and the playing phase alone)
// beside the playing frames of the same length with the bots' decisions left out, and the time of
// one bot decision (median and p99 of the BotThink calls that decide), beside the old brain's
// decisions on the freeze-tag maps. Closes with a digest of each run's play and its tactic counts:
// the stream is seeded alike on every run, so a change that keeps every decision keeps those lines.
//
//   bench_bot_match [matches per map, default 2] [one map index, default all five] [bot level, default 2]
//
// To time each decision the bench calls BotThink itself, right after the frame's tick (the tick's
// own calls find the bot not due); the bots thus decide on the same clock, after the penguins'
// moves of that frame instead of before them.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>

#include "engine/core/CommandLine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/world/World.h"
#include "game/arena/JICatalogs.h"
#include "game/arena/JIGameState.h"
#include "game/characters/JIPenguin.h"
#include "game/match/JIGameMode.h"
#include "tests/engine/core/TempDir.h"

namespace {
constexpr double Step = 1.0 / 60.0;
constexpr int32 MaxFramesPerMatch = 60 * 60 * 12;  // a match that never ends is reported, not waited for

double CpuSeconds() {
    timespec T{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &T);
    return static_cast<double>(T.tv_sec) + static_cast<double>(T.tv_nsec) * 1e-9;
}

struct FRun {
    int32 Matches = 0;
    int32 Frames = 0;
    int32 PlayFrames = 0;
    double Cpu = 0.0;
    double PlayCpu = 0.0;
    TArray<double> Decisions;      // seconds
    TArray<double> PlayDecisions;  // those of the playing phase
    bool bStuck = false;
    // FNV-1a over every penguin's state after each frame: two builds that decide alike print the same.
    uint64 Digest = 14695981039346656037ull;
    FString Tactics;

    template <typename V>
    void Fold(V Value) {
        unsigned char Bytes[sizeof(V)];
        std::memcpy(Bytes, &Value, sizeof(V));
        for (const unsigned char B : Bytes) Digest = (Digest ^ B) * 1099511628211ull;
    }
};

double Percentile(TArray<double> V, double P) {
    if (V.IsEmpty()) return 0.0;
    std::sort(V.begin(), V.end());
    const size_t At = std::min(V.size() - 1, static_cast<size_t>(P * static_cast<double>(V.size())));
    return V[At];
}

// A fresh host world with its game mode and match record.
struct FHost {
    UWorld* World = nullptr;
    AJIGameMode* GM = nullptr;
    AJIGameState* GS = nullptr;

    FHost() {
        World = NewObject<UWorld>();
        GM = World->SpawnActor<AJIGameMode>();
        World->SetAuthGameMode(GM);
        GS = GM->GetJIGameState();
        World->BeginPlay();
    }
    ~FHost() { World->CleanupWorld(EEndPlayReason::Quit); }

    // One frame; the bots' decisions are made (and timed into the run when given) after the tick.
    void Frame(FRun* Out) {
        const TArray<TWeakObjectPtr<AJIPenguin>> Bots = GM->BotTeams.GetKeys();
        TArray<float> Due;
        for (const TWeakObjectPtr<AJIPenguin>& Weak : Bots) {
            AJIPenguin* B = Weak.Get();
            Due.Add(B ? B->BotThinkAt : 0.f);
            if (B) B->BotThinkAt = std::numeric_limits<float>::max();
        }
        World->Tick(Step);
        const float Now = GM->Now();
        for (int32 I = 0; I < Bots.Num(); ++I) {
            AJIPenguin* B = Bots[I].Get();
            if (!B) continue;
            B->BotThinkAt = Due[I];
            const bool bDecides = Now >= Due[I];
            const auto Start = std::chrono::steady_clock::now();
            GM->BotThink(B);
            const auto End = std::chrono::steady_clock::now();
            if (!bDecides || !Out) continue;
            const double Seconds = std::chrono::duration<double>(End - Start).count();
            Out->Decisions.Add(Seconds);
            if (GS->Phase == EJIPhase::Playing) Out->PlayDecisions.Add(Seconds);
        }
        if (!Out) return;
        for (const AJIPenguin* P : World->GetActorsOfClass<AJIPenguin>()) {
            Out->Fold(P->Tile);
            Out->Fold(P->Move.Facing);
            Out->Fold(P->bKeyHeld);
            Out->Fold(P->bFrozen);
            Out->Fold(P->MoveEndAt);
            Out->Fold(P->NextHitAt);
        }
        Out->Fold(GM->Bombs.Num());
    }
};

// Plays Matches whole matches of ten bots at the level on the map; BrainSwitch as the game mode holds it.
// The host's switches: no rendering, the map forced, rankings (read only) in a folder of our own.
void SetCommandLine(int32 Map, const FString& UserDir) {
    FCommandLine::Set(FString::Printf("-nullrhi -JIMap=%d -userdir=\"%s\"", Map, *UserDir));
}

FRun PlayMatches(int32 Map, int32 Matches, int32 Level, int8 BrainSwitch, const FString& UserDir) {
    SetCommandLine(Map, UserDir);
    FHost Host;
    Host.GM->BrainSwitch = BrainSwitch;
    Host.GM->SetBots(10, Level, nullptr);
    FRun Run;
    EJIPhase Last = Host.GS->Phase;
    int32 FramesThisMatch = 0;
    const double Start = CpuSeconds();
    while (Run.Matches < Matches) {
        const bool bPlaying = Host.GS->Phase == EJIPhase::Playing;
        const double Before = bPlaying ? CpuSeconds() : 0.0;
        Host.Frame(&Run);
        if (bPlaying) {
            Run.PlayCpu += CpuSeconds() - Before;
            ++Run.PlayFrames;
        }
        ++Run.Frames;
        ++FramesThisMatch;
        const EJIPhase Now = Host.GS->Phase;
        if (Now == EJIPhase::Results && Last != EJIPhase::Results) {
            ++Run.Matches;
            FramesThisMatch = 0;
        }
        Last = Now;
        if (FramesThisMatch > MaxFramesPerMatch) {
            Run.bStuck = true;
            break;
        }
    }
    Run.Cpu = CpuSeconds() - Start;
    Run.Tactics = Host.GM->TacticStatsLine();
    return Run;
}

// The cost of Frames playing frames of the map with the same ten penguins standing idle: the bots
// are taken off the roster once play starts, so nothing decides.
double PlayWithoutDecisions(int32 Map, int32 Level, int32 Frames, const FString& UserDir) {
    SetCommandLine(Map, UserDir);
    FHost Host;
    Host.GM->SetBots(10, Level, nullptr);
    for (int32 I = 0; I < MaxFramesPerMatch && Host.GS->Phase != EJIPhase::Playing; ++I) Host.Frame(nullptr);
    for (const TWeakObjectPtr<AJIPenguin>& Weak : Host.GM->BotTeams.GetKeys())
        if (AJIPenguin* B = Weak.Get()) B->bKeyHeld = false;
    Host.GM->BotTeams.Empty();
    Host.GS->PhaseEnd = Host.GM->Now() + static_cast<float>(Frames * Step) + 10.f;
    const double Start = CpuSeconds();
    for (int32 I = 0; I < Frames; ++I) Host.World->Tick(Step);
    return CpuSeconds() - Start;
}
}  // namespace

int main(int argc, char** argv) {
    const int32 Matches = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2;
    const int32 OnlyMap = argc > 2 ? std::atoi(argv[2]) : -1;
    const int32 Level = argc > 3 ? std::clamp(std::atoi(argv[3]), 0, 2) : 2;
    FLog::SetLevel(ELogVerbosity::Warning);
    FTempDir UserDir;
    FMath::RandInit(1);
    static const char* const LevelNames[3] = {"easy", "normal", "hard"};
    std::printf("%d matches per map of 10 %s bots, fixed 60 fps step\n\n", Matches, LevelNames[Level]);
    std::printf("%-14s %8s %12s %10s %12s %9s   %-28s   %-28s   %-19s\n", "", "frames", "CPU s/match",
                "play s", "ref play s", "play/ref", "decisions: all (med p99 us)", "in play (med p99 us)",
                "old brain in play");
    const TArray<FString>& Names = GetMapNames();
    TArray<FString> Digests;
    for (int32 Map = 0; Map < 5; ++Map) {
        if (OnlyMap >= 0 && Map != OnlyMap) continue;
        const FRun Run = PlayMatches(Map, Matches, Level, -1, UserDir.Path);
        const int32 Done = std::max(1, Run.Matches);
        const double PlayPerMatch = Run.PlayCpu / Done;
        const double RefPlay = PlayWithoutDecisions(Map, Level, Run.PlayFrames / Done, UserDir.Path);
        std::printf("%-14s %8d %12.3f %10.3f %12.3f %9.2f   %7d %8.2f %9.2f   %7d %8.2f %9.2f", *Names[Map],
                    Run.Frames / Done, Run.Cpu / Done, PlayPerMatch, RefPlay,
                    RefPlay > 0 ? PlayPerMatch / RefPlay : 0.0, Run.Decisions.Num(),
                    Percentile(Run.Decisions, 0.5) * 1e6, Percentile(Run.Decisions, 0.99) * 1e6,
                    Run.PlayDecisions.Num(), Percentile(Run.PlayDecisions, 0.5) * 1e6,
                    Percentile(Run.PlayDecisions, 0.99) * 1e6);
        Digests.Add(FString::Printf("%-14s %016llx%s", *Names[Map],
                                    static_cast<unsigned long long>(Run.Digest), *Run.Tactics));
        if (Map <= 2) {
            const FRun Old = PlayMatches(Map, Matches, Level, 1, UserDir.Path);
            std::printf("   %8.2f %9.2f", Percentile(Old.PlayDecisions, 0.5) * 1e6,
                        Percentile(Old.PlayDecisions, 0.99) * 1e6);
            Digests.Add(FString::Printf("%-14s old brain %016llx%s", *Names[Map],
                                        static_cast<unsigned long long>(Old.Digest), *Old.Tactics));
        }
        std::printf("%s\n", Run.bStuck ? "   (a match did not end)" : "");
    }
    std::printf(
        "\nCPU s/match: lobby walk and votes, countdown, play and results of one match; play s: its playing\n"
        "phase; ref play s: as many playing frames with the same penguins standing and nobody deciding;\n"
        "decisions: BotThink calls that decided (count, median and p99 in microseconds); old brain: the\n"
        "old freeze-tag brain on the same map. Goals: 0.3 s of CPU per match; 3 us median and 30 us p99\n"
        "per decision.\n");
    std::printf("\nplay digests and tactic counts:\n");
    for (const FString& Line : Digests) std::printf("%s\n", *Line);
    return 0;
}
