// The match record on one machine: defaults, its arena actor, the chat and system lines and the
// views it hands to the arena. Replication to clients is in the net tests.
#include <gtest/gtest.h>

#include "engine/world/GameModeBase.h"
#include "tests/engine/net/NetTestBed.h"
#include "engine/world/World.h"
#include "game/arena/JIGameState.h"
#include "game/arena/JIWorld.h"
#include "game/characters/JILeopard.h"
#include "game/characters/JIPenguin.h"

namespace {

// Runs a game state in a bare world with no network. Spawning it also creates its arena, so tests
// can read GS->World straight after SetUp. Handlers and multicast bodies are called by hand, as
// nothing here replicates.
class JIGameStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        GS = World.SpawnActor<AJIGameState>(FTransform());
        World.SetGameState(GS);
    }
    // The first tile of the pristine map holding Kind.
    FIntPoint FirstTileOf(EJITileKind Kind) const {
        // Searches the pristine kinds, so tiles destroyed earlier in a test do not change the
        // answer. If none matches, the failure is recorded but the test goes on with tile (0, 0).
        for (const auto& Pair : GS->World->PristineKinds)
            if (Pair.Value == Kind) return Pair.Key;
        ADD_FAILURE() << "no tile of that kind";
        return FIntPoint();
    }

    UWorld World;
    AJIGameState* GS = nullptr;
};

TEST_F(JIGameStateTest, FreshRecordAndItsArena) {
    EXPECT_EQ(GS->Phase, EJIPhase::Lobby);
    EXPECT_EQ(GS->RedHat, -1);
    EXPECT_EQ(GS->BlueHat, -1);
    EXPECT_EQ(GS->BotLevel, 1);
    EXPECT_EQ(GS->BombRange, 1);
    EXPECT_EQ(GS->BotTarget, 0);
    EXPECT_EQ(GS->Leopard.Get(), nullptr);
    ASSERT_NE(GS->World, nullptr) << "the arena is spawned when the game state is initialised";
    EXPECT_EQ(World.GetActorsOfClass<AJIWorld>().Num(), 1);
    // Each machine builds its own arena from the game state, so the arena actor itself must not be
    // sent as well.
    EXPECT_FALSE(GS->World->GetIsReplicated());
}

TEST_F(JIGameStateTest, SixtyFirstChatLineDropsTheFirst) {
    AJIPenguin* Who = World.SpawnActor<AJIPenguin>(FTransform());
    World.TimeSeconds = 4.5;
    for (int32 I = 1; I <= 61; ++I)
        GS->MulticastChat_Implementation(I == 61 ? Who : nullptr, "Pip", FString::Printf("line %d", I),
                                         EJITeam::Red);
    ASSERT_EQ(GS->ChatLines.Num(), 60);
    EXPECT_EQ(GS->ChatLines[0].Text, "line 2");
    EXPECT_EQ(GS->ChatLines.Last().Text, "line 61");
    EXPECT_EQ(GS->ChatLines.Last().Name, "Pip");
    EXPECT_EQ(Who->SpeechText, "line 61");
    EXPECT_FLOAT_EQ(Who->SpeechAt, 4.5f);
}

TEST_F(JIGameStateTest, ChatWithoutSenderSetsNoSpeech) {
    AJIPenguin* Other = World.SpawnActor<AJIPenguin>(FTransform());
    GS->MulticastChat_Implementation(nullptr, "Host", "hello", EJITeam::None);
    EXPECT_EQ(GS->ChatLines.Num(), 1);
    EXPECT_TRUE(Other->SpeechText.IsEmpty());
    // The speech time still reads -100 although the world clock is at 0, so a chat line without a
    // sender stamped nobody.
    EXPECT_FLOAT_EQ(Other->SpeechAt, -100.f);
}

TEST_F(JIGameStateTest, FifthSystemLineDropsTheOldest) {
    // The clock is set to the line number, so text and time can be checked as a pair: after five
    // lines with room for four, index 0 must hold both "news 2" and time 2.
    for (int32 I = 1; I <= 5; ++I) {
        World.TimeSeconds = I;
        GS->MulticastSystem_Implementation(FString::Printf("news %d", I));
    }
    ASSERT_EQ(GS->SystemLines.Num(), 4);
    EXPECT_EQ(GS->SystemLines[0].Text, "news 2");
    EXPECT_FLOAT_EQ(GS->SystemLines[0].Time, 2.f);
    EXPECT_EQ(GS->SystemLines[3].Text, "news 5");
}

TEST_F(JIGameStateTest, StateThatArrivedBeforePlayIsShownAtBeginPlay) {
    const FIntPoint Snowman = FirstTileOf(EJITileKind::Snowman);
    // Filling the array runs no handler, so the arena still shows the snowman until BeginPlay
    // hands the list over. Without that step, state received before play would stay invisible
    // until the next change.
    GS->DestroyedTiles = {Snowman};
    EXPECT_EQ(GS->World->GetTileKind(Snowman), EJITileKind::Snowman);
    World.BeginPlay();
    EXPECT_EQ(GS->World->GetTileKind(Snowman), EJITileKind::Floor);
    // A tile that leaves the list gets its grid kind back on the next change.
    GS->DestroyedTiles.Empty();
    // The handler passes the whole list, not a difference, which is why an empty array is enough
    // to restore the tile.
    GS->OnRep_Destroyed();
    EXPECT_EQ(GS->World->GetTileKind(Snowman), EJITileKind::Snowman);
}

TEST_F(JIGameStateTest, DuelWallsReachTheRulesTileKinds) {
    World.BeginPlay();
    const FIntPoint Floor = FirstTileOf(EJITileKind::Floor);
    GS->DuelWalls = {Floor};
    GS->OnRep_DuelWalls();
    EXPECT_EQ(GS->World->GetTileKind(Floor), EJITileKind::Solid);
}

TEST_F(JIGameStateTest, EventsAndViewsWithoutArenaDoNothing) {
    World.BeginPlay();
    // Kept aside because the game state's pointer is cleared below and put back before the arena
    // is inspected.
    AJIWorld* Arena = GS->World;
    const FIntPoint Snowman = FirstTileOf(EJITileKind::Snowman);
    GS->World = nullptr;
    GS->DestroyedTiles = {Snowman};
    GS->OnRep_Destroyed();
    // With a null arena the handler and the explosion must return without touching a tile, while
    // the system line is still stored.
    GS->MulticastExplode_Implementation(1, {Snowman});
    GS->MulticastSystem_Implementation("still kept");
    GS->World = Arena;
    EXPECT_EQ(Arena->GetTileKind(Snowman), EJITileKind::Snowman);
    EXPECT_EQ(GS->SystemLines.Num(), 1) << "lines are kept without an arena";
}

TEST_F(JIGameStateTest, GetPenguinsAppends) {
    AJIPenguin* A = World.SpawnActor<AJIPenguin>(FTransform());
    AJIPenguin* B = World.SpawnActor<AJIPenguin>(FTransform());
    AJIPenguin* Gone = World.SpawnActor<AJIPenguin>(FTransform());
    Gone->Destroy();
    TArray<AJIPenguin*> Out;
    GS->GetPenguins(Out);
    // The second call must add to the array rather than clear it, giving A, B, A, B. The destroyed
    // penguin is left out both times.
    GS->GetPenguins(Out);
    EXPECT_EQ(Out, (TArray<AJIPenguin*>{A, B, A, B}));
}

// --- Over the network ---

class AMatchRecordTestMode : public AGameModeBase {
    DECLARE_CLASS(AMatchRecordTestMode, AGameModeBase)
public:
    // The host creates its game state from this class, which is how the real match record gets
    // into the test bed without the full game mode.
    AMatchRecordTestMode() { GameStateClass = AJIGameState::StaticClass(); }
};

// Sets up a host and one joined client in one process. Tests write to Host, step the bed, then
// read the client's copy through OnClient. Client and Host are plain pointers into what Bed owns,
// so they must not outlive it.
class JIGameStateNetTest : public ::testing::Test {
protected:
    void SetUp() override {
        FNetTestBedOptions Options;
        Options.Project.GameModeClass = AMatchRecordTestMode::StaticClass();
        Bed = std::make_unique<FNetTestBed>(Options);
        Client = &Bed->AddClient("?Name=Bob");
        ASSERT_TRUE(Bed->StepUntilAllJoined());
        Host = Bed->Host().GetWorld()->GetGameState<AJIGameState>();
        ASSERT_TRUE(Host);
        // Joining does not yet mean the game state has arrived, so wait for the client's copy
        // before a test dereferences it.
        ASSERT_TRUE(Bed->StepUntil([&] { return OnClient() != nullptr; }));
    }
    AJIGameState* OnClient() const { return Client->GetWorld()->GetGameState<AJIGameState>(); }

    std::unique_ptr<FNetTestBed> Bed;
    FNetTestBed::FMachine* Client = nullptr;
    AJIGameState* Host = nullptr;
};

TEST_F(JIGameStateNetTest, EveryPropertyReachesTheClientAndHandlersRunOnlyOnChange) {
    AJIGameState* C = OnClient();
    ASSERT_TRUE(C->World) << "the client builds its own arena";
    EXPECT_NE(C->World, Host->World);
    // The tile is looked up on the host but used on both machines, which works because both arenas
    // are built with the same grid.
    const FIntPoint Snowman = [&] {
        for (const auto& Pair : Host->World->PristineKinds)
            if (Pair.Value == EJITileKind::Snowman) return Pair.Key;
        return FIntPoint();
    }();
    AJILeopard* Leopard = Bed->Host().GetWorld()->SpawnActor<AJILeopard>(FTransform());

    // The values differ from the defaults of a fresh record, such as BombRange 3 against 1 or
    // BotTarget 6 against 0, so a property that never arrives cannot pass by accident.
    Host->Phase = EJIPhase::Playing;
    Host->PhaseEnd = 12.5f;
    Host->MapIndex = 3;
    Host->RedHat = 4;
    Host->BlueHat = 7;
    Host->HatChoices = {1, 2, 3, 4, 5, 6};
    Host->Banner = "Red needs 1 more";
    Host->Results = {FJIResultRow{"Pip", EJITeam::Blue, 3, 1, true}};
    Host->Winner = EJITeam::Blue;
    Host->NextCannonAt = 40.f;
    Host->DestroyedTiles = {Snowman};
    Host->BotTarget = 6;
    Host->BotLevel = 2;
    Host->Rankings = {FJIRankRow{"Pip", 5, 9}, FJIRankRow{"Ola", 2, 2}};
    Host->ArenaIndex = 4;
    Host->Round = 2;
    Host->RedRounds = 1;
    Host->BlueRounds = 1;
    Host->RoundWinner = EJITeam::Red;
    Host->BombRange = 3;
    Host->DuelUntil = 77.f;
    Host->NextSeagullAt = 55.f;
    Host->LiveBombs = {FJIBombState{9, FIntPoint(3, 4), 21.f, 2, EJITeam::Red}};
    Host->Pickups = {FJIPickup{4, FIntPoint(5, 6), EJIItem::Star, 30.f, FVector(100, 200, 300)}};
    Host->DuelWalls = {FIntPoint(7, 7)};
    Host->Leopard = Leopard;

    // The leopard reference resolves only once the client has its own copy of that actor, so it is
    // waited for together with Round. The checks below do not step again: the other properties
    // must be there by then.
    ASSERT_TRUE(Bed->StepUntil([&] { return C->Leopard.Get() && C->Round == 2; }));
    EXPECT_EQ(C->Phase, EJIPhase::Playing);
    EXPECT_FLOAT_EQ(C->PhaseEnd, 12.5f);
    EXPECT_EQ(C->MapIndex, 3);
    EXPECT_EQ(C->RedHat, 4);
    EXPECT_EQ(C->BlueHat, 7);
    EXPECT_EQ(C->HatChoices, Host->HatChoices);
    EXPECT_EQ(C->Banner, "Red needs 1 more");
    EXPECT_EQ(C->Results, Host->Results);
    EXPECT_EQ(C->Winner, EJITeam::Blue);
    EXPECT_FLOAT_EQ(C->NextCannonAt, 40.f);
    EXPECT_EQ(C->DestroyedTiles, Host->DestroyedTiles);
    EXPECT_EQ(C->BotTarget, 6);
    EXPECT_EQ(C->BotLevel, 2);
    EXPECT_EQ(C->Rankings, Host->Rankings);
    EXPECT_EQ(C->ArenaIndex, 4);
    EXPECT_EQ(C->RedRounds, 1);
    EXPECT_EQ(C->BlueRounds, 1);
    EXPECT_EQ(C->RoundWinner, EJITeam::Red);
    EXPECT_EQ(C->BombRange, 3);
    EXPECT_FLOAT_EQ(C->DuelUntil, 77.f);
    EXPECT_FLOAT_EQ(C->NextSeagullAt, 55.f);
    EXPECT_EQ(C->LiveBombs, Host->LiveBombs);
    EXPECT_EQ(C->Pickups, Host->Pickups);
    EXPECT_EQ(C->DuelWalls, Host->DuelWalls);
    // Pointers differ between machines, so the expected value is the client's counterpart of the
    // host's leopard.
    EXPECT_EQ(C->Leopard.Get(), Client->Find(Leopard));

    // The handlers handed the arrays to the client's arena.
    EXPECT_EQ(C->World->GetTileKind(Snowman), EJITileKind::Floor);
    EXPECT_EQ(C->World->GetTileKind(FIntPoint(7, 7)), EJITileKind::Solid);
    EXPECT_EQ(C->World->LastHatChoices, Host->HatChoices);
    EXPECT_EQ(C->World->LastRankings, Host->Rankings);

    // Undo what the handlers did on the client only: an unrelated change must not run them again.
    C->World->TileKinds.Add(Snowman, EJITileKind::Snowman);
    C->World->LastHatChoices.Empty();
    C->World->LastRankings.Empty();
    Host->Banner = "Go!";
    ASSERT_TRUE(Bed->StepUntil([&] { return C->Banner == "Go!"; }));
    // Leaves time for a handler that runs late. Checking as soon as the banner arrives could miss
    // it.
    Bed->StepSeconds(0.2);
    EXPECT_EQ(C->World->GetTileKind(Snowman), EJITileKind::Snowman);
    EXPECT_TRUE(C->World->LastHatChoices.IsEmpty());
    EXPECT_TRUE(C->World->LastRankings.IsEmpty());

    // A change of one array runs its own handler only.
    Host->HatChoices = {6, 5, 4, 3, 2, 1};
    ASSERT_TRUE(Bed->StepUntil([&] { return C->World->LastHatChoices == Host->HatChoices; }));
    EXPECT_TRUE(C->World->LastRankings.IsEmpty());
    EXPECT_EQ(C->World->GetTileKind(Snowman), EJITileKind::Snowman);

    // Bombs and pickups edited in place, then set back, reach the client each time.
    const auto Followed = [&] { return C->LiveBombs == Host->LiveBombs && C->Pickups == Host->Pickups; };
    // Neither array changes length here, and From.Z sits inside a vector inside an element, so the
    // comparison has to reach down to nested fields.
    Host->LiveBombs[0].ExplodeAt = 22.5f;
    Host->Pickups[0].From.Z = 310.0;
    ASSERT_TRUE(Bed->StepUntil(Followed));
    // Set back only after the client has seen 22.5 and 310. Reverting earlier would leave nothing
    // to send, and the second wait would pass without testing anything. The old values must go out
    // again although they equal the ones sent first.
    Host->LiveBombs[0].ExplodeAt = 21.f;
    Host->Pickups[0].From.Z = 300.0;
    ASSERT_TRUE(Bed->StepUntil(Followed));
    EXPECT_FLOAT_EQ(C->LiveBombs[0].ExplodeAt, 21.f);
}

TEST_F(JIGameStateNetTest, MulticastsRunOnHostAndClientInOrder) {
    AJIPenguin* Pip = Bed->Host().GetWorld()->SpawnActor<AJIPenguin>(FTransform());
    // The client needs its own copy of the penguin before a chat call names it as sender,
    // otherwise there is nothing for the reference to resolve to.
    ASSERT_TRUE(Bed->StepUntil([&] { return Client->Find(Pip) != nullptr; }));
    // System and chat calls alternate so that order is tested across two different functions, not
    // just within one.
    Host->MulticastSystem("one");
    Host->MulticastChat(Pip, "Pip", "hi", EJITeam::Red);
    Host->MulticastSystem("two");
    Host->MulticastChat(nullptr, "Host", "bye", EJITeam::None);
    ASSERT_EQ(Host->SystemLines.Num(), 2) << "a multicast runs on the host at once";
    EXPECT_EQ(Pip->SpeechText, "hi");

    AJIGameState* C = OnClient();
    // Waits for the last call sent. If order holds, both system lines have arrived by then, so
    // they are checked without another step.
    ASSERT_TRUE(Bed->StepUntil([&] { return C->ChatLines.Num() == 2; }));
    ASSERT_EQ(C->SystemLines.Num(), 2);
    EXPECT_EQ(C->SystemLines[0].Text, "one");
    EXPECT_EQ(C->SystemLines[1].Text, "two");
    EXPECT_EQ(C->ChatLines[0].Text, "hi");
    EXPECT_EQ(C->ChatLines[1].Name, "Host");
    EXPECT_EQ(Client->Find(Pip)->SpeechText, "hi") << "the sender arrives as the client's copy of it";
}

}  // namespace
