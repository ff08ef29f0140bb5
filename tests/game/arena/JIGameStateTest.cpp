// The match record on one machine: defaults, its arena actor, the chat and system lines and the
// views it hands to the arena. Replication to clients is in the net tests.
#include <gtest/gtest.h>

#include "engine/world/World.h"
#include "game/arena/JIGameState.h"
#include "game/arena/JIWorld.h"
#include "game/characters/JILeopard.h"
#include "game/characters/JIPenguin.h"

namespace {

class JIGameStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        GS = World.SpawnActor<AJIGameState>(FTransform());
        World.SetGameState(GS);
    }
    // The first tile of the pristine map holding Kind.
    FIntPoint FirstTileOf(EJITileKind Kind) const {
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
    EXPECT_FALSE(GS->World->GetIsReplicated());
}

TEST_F(JIGameStateTest, SixtyFirstChatLineDropsTheFirst) {
    AJIPenguin* Who = World.SpawnActor<AJIPenguin>(FTransform());
    World.TimeSeconds = 4.5;
    for (int32 I = 1; I <= 61; ++I)
        GS->MulticastChat_Implementation(I == 61 ? Who : nullptr, "Pip", FString::Printf("line %d", I), EJITeam::Red);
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
    EXPECT_FLOAT_EQ(Other->SpeechAt, -100.f);
}

TEST_F(JIGameStateTest, FifthSystemLineDropsTheOldest) {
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
    GS->DestroyedTiles = {Snowman};
    EXPECT_EQ(GS->World->GetTileKind(Snowman), EJITileKind::Snowman);
    World.BeginPlay();
    EXPECT_EQ(GS->World->GetTileKind(Snowman), EJITileKind::Floor);
    // A tile that leaves the list gets its grid kind back on the next change.
    GS->DestroyedTiles.Empty();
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
    AJIWorld* Arena = GS->World;
    const FIntPoint Snowman = FirstTileOf(EJITileKind::Snowman);
    GS->World = nullptr;
    GS->DestroyedTiles = {Snowman};
    GS->OnRep_Destroyed();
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
    GS->GetPenguins(Out);
    EXPECT_EQ(Out, (TArray<AJIPenguin*>{A, B, A, B}));
}

}  // namespace
