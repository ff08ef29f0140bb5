/*
 * Checks what a single frame does in each phase and in which order, then how the game mode reads
 * its command line switches and finds its game state. The first group runs on the shared fixture
 * with a small board. The others build a world of their own, because the switches have to be set
 * before the game mode exists, or because the test replaces the game state itself.
 */
#include "engine/core/App.h"
#include "engine/core/CommandLine.h"
#include "engine/world/GameStateBase.h"
#include "engine/world/PlayerController.h"
#include "tests/game/match/MatchFixture.h"

namespace {
const FIntPoint O{700, 700};
FIntPoint At(int32 X, int32 Y) { return {O.X + X, O.Y + Y}; }

// Leaves the phase and the players to each test; only the board is shared, with a breakable wall
// in column 6 of row 2.
class Tick : public FMatchFixture {
protected:
    void SetUp() override {
        FMatchFixture::SetUp();
        Sketch(O, {
                      "#########",
                      "#.......#",
                      "#.....w.#",
                      "#.......#",
                      "#########",
                  });
    }
};
}  // namespace

TEST_F(Tick, AFreezeThatEndsTheMatchStopsThePlayingStepButNotBotsOrArrivals) {
    AJIPenguin* Red = Player("Rosa", EJITeam::Red, At(1, 1));
    AJIPenguin* Blue = Player("Bert", EJITeam::Blue, At(2, 3));
    StartPlay(0);
    AJIPenguin* Newcomer = GM->SpawnPenguin("Nell", false);
    // Due in the same frame as the bombs, so the order of the lines shows that arrivals are still
    // handled after the match has ended.
    Newcomer->JoinAnnounceAt = 2.f;
    SetTime(0.f);
    // Both bombs are placed at 0 s and go off at 2 s. The first one freezes the only blue penguin
    // and ends the match, which cancels the second within the same frame.
    GM->PlaceBomb(At(2, 2), Red, 0);  // reaches Bert
    GM->PlaceBomb(At(6, 1), Red, 0);  // would break the wall below it
    TakeLines();

    Frame(2.f);
    EXPECT_TRUE(Blue->bFrozen);
    EXPECT_EQ(GS->Phase, EJIPhase::Results);
    EXPECT_EQ(GS->Winner, EJITeam::Red);
    EXPECT_TRUE(GS->DestroyedTiles.IsEmpty());  // the second bomb did not go off
    EXPECT_EQ(TakeLines(), (TArray<FString>{"Bert was frozen by Rosa's bomb.",
                                            "Rosa's bomb won the match for team red.", "Nell waddled in."}));
}

TEST_F(Tick, TimeOutWithEqualSidesIsADraw) {
    Player("Rosa", EJITeam::Red, At(1, 1));
    Player("Bert", EJITeam::Blue, At(3, 1));
    AJIPenguin* Frozen = Player("Bo", EJITeam::Blue, At(5, 1));
    // One penguin is frozen on each side, so the count of those still standing is one against one.
    Frozen->bFrozen = true;
    Player("Ron", EJITeam::Red, At(1, 3))->bFrozen = true;
    StartPlay(0, 300.f);
    Frame(299.9f);
    EXPECT_EQ(GS->Phase, EJIPhase::Playing);
    // The end time itself already counts as time out; at 299.9 s play still goes on.
    Frame(300.f);
    EXPECT_EQ(GS->Phase, EJIPhase::Results);
    EXPECT_EQ(GS->Winner, EJITeam::None);
    EXPECT_EQ(TakeLines(),
              (TArray<FString>{"Time is up!", "Nobody won the match - everyone is an ice cube!"}));

    // On "Bomb Bay" the clock ends the round instead.
    StartPlay(3, 400.f);
    // The same players, still one standing a side, now meet the round rule: time out leads to
    // RoundOver, not Results.
    GS->Round = 1;
    Frame(400.f);
    EXPECT_EQ(GS->Phase, EJIPhase::RoundOver);
    EXPECT_EQ(GS->RoundWinner, EJITeam::None);
}

TEST_F(Tick, PhaseClock) {
    Player("Rosa", EJITeam::Red, At(1, 1));
    Player("Bert", EJITeam::Blue, At(3, 1));
    GS->Phase = EJIPhase::Starting;
    GS->PhaseEnd = 3.f;
    Frame(2.9f);
    EXPECT_EQ(GS->Phase, EJIPhase::Starting);
    Frame(3.f);
    EXPECT_EQ(GS->Phase, EJIPhase::Playing);
    // Play gets its 300 s from the moment Starting ends: 3 + 300 = 303.
    EXPECT_FLOAT_EQ(GS->PhaseEnd, 303.f);

    // A phase value beyond the enum does nothing but the arrivals.
    GS->Phase = static_cast<EJIPhase>(9);
    AJIPenguin* P = GM->SpawnPenguin("Nell", false);
    P->JoinAnnounceAt = 4.f;
    TakeLines();
    Frame(4.f);
    EXPECT_EQ(static_cast<uint8>(GS->Phase), 9);
    EXPECT_EQ(TakeLines(), (TArray<FString>{"Nell waddled in."}));
}

TEST_F(Tick, SimulatedMatchesEndWithTheStatisticsLine) {
    GM->SimMatches = 2;
    GM->CountEvent("kick");
    GM->CountEvent("Snowman");
    // Event names are counted without regard to case, and the first spelling is the one printed,
    // giving "kick=2".
    GM->CountEvent("KICK");
    GS->Phase = EJIPhase::Playing;
    GM->EndMatch(EJITeam::Red, FString());
    EXPECT_FALSE(IsEngineExitRequested());
    TakeLines();
    // The first EndMatch moved the phase on, so it is set back to let a second match end. That one
    // reaches the 2 wanted matches, prints the counts and asks for the exit.
    GS->Phase = EJIPhase::Playing;
    GM->EndMatch(EJITeam::Blue, FString());
    EXPECT_TRUE(IsEngineExitRequested());
    EXPECT_EQ(TakeLines(), (TArray<FString>{"Team blue won the match.", " kick=2 Snowman=1"}));
    // The exit request belongs to the whole process and would otherwise still be set for the tests
    // that follow.
    ResetEngineExitRequest();
}

TEST(HostSwitches, BotTargetAndLevelAreClamped) {
    const FString Saved = FCommandLine::Get();
    // The switches go through the same limits as SetBots: 15 becomes 10 and -1 becomes 0.
    FCommandLine::Set("-JIBots=15 -JIBotLevel=-1 -JISim=3");
    UWorld* World = NewObject<UWorld>();
    AJIGameMode* GM = World->SpawnActor<AJIGameMode>();
    World->BeginPlay();
    AJIGameState* GS = GM->GetJIGameState();
    EXPECT_EQ(GS->BotTarget, 10);
    EXPECT_EQ(GS->BotLevel, 0);
    EXPECT_EQ(GM->SimMatches, 3);
    World->CleanupWorld(EEndPlayReason::Quit);
    FCommandLine::Set(Saved);
}

TEST(HostSwitches, ValuesThatDoNotParseKeepTheirDefaults) {
    const FString Saved = FCommandLine::Get();
    // None of these values is a number. Reading them as 0 would go unnoticed for the bots but
    // would turn the level from 1 into 0, so the level is the telling check.
    FCommandLine::Set("-JIBots=many -JIBotLevel=hard -JISim= -JIHat=x");
    UWorld* World = NewObject<UWorld>();
    AJIGameMode* GM = World->SpawnActor<AJIGameMode>();
    World->BeginPlay();
    AJIGameState* GS = GM->GetJIGameState();
    EXPECT_EQ(GS->BotTarget, 0);
    EXPECT_EQ(GS->BotLevel, 1) << "normal, not easy";
    EXPECT_EQ(GM->SimMatches, 0);
    AJIPenguin* P = GM->SpawnPenguin("Ann", false);
    // Ann is spawned without a login, so her hat is the default that Bob's is measured against
    // after his login has gone past the bad switch.
    const int32 Hat = P->HatIndex;
    FString Error;
    APlayerController* PC = GM->LoginPlayer("?Name=Bob", "", FUniqueNetIdRepl(), nullptr, Error);
    ASSERT_TRUE(PC && PC->GetPawn<AJIPenguin>());
    EXPECT_EQ(PC->GetPawn<AJIPenguin>()->HatIndex, Hat) << "no hat 0 from \"-JIHat=x\"";
    World->CleanupWorld(EEndPlayReason::Quit);
    FCommandLine::Set(Saved);
}

// The accessor must look at the world on each call: the state is swapped, replaced by another
// class and destroyed here, and a remembered pointer would fail one of the checks.
TEST(GameModeAccessors, TheGameStateIsTheWorldsOwnAsItChanges) {
    UWorld World;
    AJIGameMode* GM = World.SpawnActor<AJIGameMode>();
    AJIGameState* First = World.SpawnActor<AJIGameState>(FTransform());
    World.SetGameState(First);
    EXPECT_EQ(GM->GetJIGameState(), First);
    AGameStateBase* Plain = World.SpawnActor<AGameStateBase>(FTransform());
    // The world does have a game state now, but not an AJIGameState, so the answer is null and not
    // a wrongly cast pointer.
    World.SetGameState(Plain);
    EXPECT_EQ(GM->GetJIGameState(), nullptr) << "a game state of another class";
    World.SetGameState(First);
    EXPECT_EQ(GM->GetJIGameState(), First);
    First->Destroy();
    EXPECT_EQ(GM->GetJIGameState(), nullptr) << "a destroyed game state";
    AJIGameState* Second = World.SpawnActor<AJIGameState>(FTransform());
    World.SetGameState(Second);
    EXPECT_EQ(GM->GetJIGameState(), Second);
    // The arena has to come from the new state too, not from the destroyed one.
    EXPECT_EQ(GM->GetArenaWorld(), Second->World);
    World.CleanupWorld(EEndPlayReason::Quit);
}
