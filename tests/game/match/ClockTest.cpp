// The host's world clock on a host that runs for long: it starts again from 0 while nobody plays,
// and a host whose clock has run 30 days plays exactly like a fresh one.
#include <cmath>

#include "engine/core/App.h"
#include "engine/core/CommandLine.h"
#include "engine/core/Random.h"
#include "tests/engine/net/NetTestBed.h"
#include "tests/game/match/MatchFixture.h"

namespace {
constexpr double ThirtyDays = 30.0 * 24 * 3600;

class Clock : public FMatchFixture {};

// One headless host world with the game mode, its command line in force while it lives.
struct FSimHost {
    explicit FSimHost(const FString& CommandLine) : Saved(FCommandLine::Get()) {
        FCommandLine::Set(CommandLine);
        World = NewObject<UWorld>();
        World->SetNetMode(NM_DedicatedServer);
        GM = World->SpawnActor<AJIGameMode>();
        World->SetAuthGameMode(GM);
        World->BeginPlay();
    }
    ~FSimHost() {
        World->CleanupWorld(EEndPlayReason::Quit);
        FCommandLine::Set(Saved);
    }
    FString Saved;
    UWorld* World = nullptr;
    AJIGameMode* GM = nullptr;
};

// What a simulated bot match does when, in world seconds since the host began: every change of
// phase, every bomb and pickup with the time it is due, and every move a penguin starts.
struct FTimeline {
    TArray<FString> Events;
    FString Stats;
    int32 Frames = 0;
};

FTimeline RunSimulatedMatch(const FString& CommandLine) {
    FMath::RandInit(1234);
    FSimHost Host(CommandLine);
    FTimeline Out;
    const uint64 Sink = FLog::AddSink([&](const char* Category, ELogVerbosity, const FString& Text) {
        if (FString(Category) == "LogJIGame" && Text.StartsWith(" ")) Out.Stats = Text;
    });
    AJIGameState* GS = Host.GM->GetJIGameState();
    EJIPhase Phase = GS->Phase;
    const double Start = Host.World->GetUptimeSeconds();
    TMap<FString, int32> Seqs;
    TSet<int32> Seen;  // bomb ids, pickup ids offset by a million
    while (!IsEngineExitRequested() && Out.Frames < 60 * 900) {
        Host.World->Tick(1.0 / 60.0);
        Host.World->EndFrame();
        ++Out.Frames;
        const double At = Host.World->GetUptimeSeconds() - Start;
        if (GS->Phase != Phase) {
            Phase = GS->Phase;
            Out.Events.Add(FString::Printf("%.4f phase %d clock %.4f", At, static_cast<int>(Phase),
                                           Host.World->GetTimeSeconds()));
        }
        for (const FJIBombState& B : GS->LiveBombs)
            if (!Seen.Contains(B.Id)) {
                Seen.Add(B.Id);
                Out.Events.Add(FString::Printf("%.4f bomb %d at %d,%d goes off at %.4f", At, B.Id, B.Tile.X,
                                               B.Tile.Y, B.ExplodeAt));
            }
        for (const FJIPickup& Item : GS->Pickups)
            if (!Seen.Contains(1000000 + Item.Id)) {
                Seen.Add(1000000 + Item.Id);
                Out.Events.Add(FString::Printf("%.4f pickup %d lands at %.4f", At, Item.Id, Item.LandAt));
            }
        for (const AJIPenguin* P : Host.World->GetActorsOfClass<AJIPenguin>()) {
            int32& Seq = Seqs.FindOrAdd(P->DisplayName);
            if (Seq == P->Move.Seq) continue;
            Seq = P->Move.Seq;
            Out.Events.Add(FString::Printf("%.4f %s move %d from %d,%d", At, *P->DisplayName,
                                           static_cast<int>(P->Move.Kind), P->Move.From.X, P->Move.From.Y));
        }
    }
    FLog::RemoveSink(Sink);
    ResetEngineExitRequest();
    return Out;
}
}  // namespace

TEST_F(Clock, StartsAgainOnlyWhileNobodyPlaysInTheLobby) {
    GS->BotTarget = 2;
    GM->SyncBots();
    const TArray<TWeakObjectPtr<AJIPenguin>> OldBots = GM->BotTeams.GetKeys();
    AJIPenguin* Ann = GM->SpawnPenguin("Ann", false);

    // A player is on: the clock runs on, also far past an hour.
    Frame(50000.f);
    EXPECT_EQ(World->GetTimeSeconds(), 50000.0);
    // Nobody but bots, yet a match is counting down: it runs on too.
    Ann->Destroy();
    GS->Phase = EJIPhase::Countdown;
    GS->PhaseEnd = 50005.f;
    Frame(50001.f);
    EXPECT_EQ(World->GetTimeSeconds(), 50001.0);

    // The lobby with only bots: the clock starts from 0, with new bots and no old schedule.
    GS->Phase = EJIPhase::Lobby;
    TakeLines();
    Frame(50002.f);
    EXPECT_LT(World->GetTimeSeconds(), 0.1);
    EXPECT_EQ(GS->PhaseEnd, 0.f);
    EXPECT_EQ(TakeLines(),
              TArray<FString>{"Nobody plays: the world clock starts again from 0 after 50002 s"});
    ASSERT_EQ(GM->BotTeams.Num(), 2);
    for (const TWeakObjectPtr<AJIPenguin>& Old : OldBots) EXPECT_FALSE(Old.IsValid());
    for (const TWeakObjectPtr<AJIPenguin>& Bot : GM->BotTeams.GetKeys()) EXPECT_LT(Bot->BotThinkAt, 1.f);

    // Within the hour nothing restarts.
    Frame(3599.f);
    EXPECT_EQ(World->GetTimeSeconds(), 3599.0);
}

// Bots play a whole match under the cannons, on ice and on "Bomb Bay" (rounds, the leopard, the
// seagull), on a fresh host and on one whose clock has run 30 days: every move, bomb, pickup and
// phase comes at the same time to the frame and the tenth of a millisecond.
TEST(HostClock, AHostThirtyDaysOnPlaysLikeAFreshOne) {
    for (const char* Map : {"1", "2", "3"}) {
        SCOPED_TRACE(Map);
        const FString Options = FString("-JIBots=6 -JIBotLevel=2 -JISim=1 -JIMap=") + Map;
        const FTimeline Fresh = RunSimulatedMatch(Options);
        const FTimeline Aged =
            RunSimulatedMatch(Options + FString::Printf(" -worldtimeahead=%.0f", ThirtyDays));
        ASSERT_FALSE(Fresh.Stats.IsEmpty()) << "the match did not end in " << Fresh.Frames << " frames";
        EXPECT_GT(Fresh.Events.Num(), 100);
        EXPECT_EQ(Aged.Frames, Fresh.Frames);
        EXPECT_EQ(Aged.Stats, Fresh.Stats);
        ASSERT_EQ(Aged.Events.Num(), Fresh.Events.Num());
        for (int32 I = 0; I < Fresh.Events.Num(); ++I) ASSERT_EQ(Aged.Events[I], Fresh.Events[I]) << I;
    }
}

// Without the restart the same clock cannot even tell an ice step from no time at all.
TEST(HostClock, AFloatClockAtThirtyDaysLosesTheIceStep) {
    const float At = static_cast<float>(ThirtyDays);
    EXPECT_NE((At + 0.075f) - At, 0.075f);
    EXPECT_EQ(std::nextafter(At, 2 * At) - At, 0.25f);
}

// The clock restarts under a running net driver: replication keeps going and a client that joins
// afterwards reads the host's new clock.
TEST(HostClock, ReplicationAndServerTimeFollowARestart) {
    FNetTestBedOptions Options;
    Options.Project.GameModeClass = AJIGameMode::StaticClass();
    Options.HostOptions = " -worldtimeahead=3598 -JIBots=2";
    FNetTestBed Bed(Options);
    UWorld* Host = Bed.Host().GetWorld();
    EXPECT_GE(Host->GetTimeSeconds(), 3598.0);
    ASSERT_TRUE(Bed.StepUntil([&] { return Host->GetTimeSeconds() < 1.0; }, 4.0));
    Bed.StepSeconds(0.5);

    FNetTestBed::FMachine& Bob = Bed.AddClient("?Name=Bob");
    ASSERT_TRUE(Bed.StepUntilAllJoined());
    Bed.StepSeconds(3.0);  // past the arrival line
    AJIGameState* HostState = Host->GetGameState<AJIGameState>();
    const AJIGameState* BobState = Bob.GetWorld()->GetGameState<AJIGameState>();
    ASSERT_NE(BobState, nullptr);
    EXPECT_NEAR(BobState->GetServerWorldTimeSeconds(), Host->GetTimeSeconds(), 0.1);

    // A change after the restart reaches the client by itself (no call carries it along).
    HostState->BotTarget = 7;
    ASSERT_TRUE(Bed.StepUntil([&] { return BobState->BotTarget == 7; }, 2.0));
    EXPECT_GE(Host->GetUptimeSeconds(), 3600.0);
}
