#include "tests/game/match/MatchFixture.h"

namespace {
const FIntPoint O{500, 500};
FIntPoint At(int32 X, int32 Y) { return {O.X + X, O.Y + Y}; }

class Bombs : public FMatchFixture {
protected:
    void SetUp() override {
        FMatchFixture::SetUp();
        Sketch(O, {
                      "#########",
                      "#..w....#",
                      "#.......#",
                      "#...l...#",
                      "#.......#",
                      "#########",
                  });
        StartPlay(0);
    }
    // Placed on a tile by a penguin standing there, or by the leopard (no owner).
    int32 Place(FIntPoint Tile, AJIPenguin* Owner, float Time, uint8 Source = 0) {
        SetTime(Time);
        EXPECT_TRUE(GM->PlaceBomb(Tile, Owner, Source));
        return GM->Bombs.Last().Id;
    }
    bool Alive(int32 Id) const {
        return GM->Bombs.ContainsByPredicate([Id](const FJIBombRecord& B) { return B.Id == Id; });
    }
};
}  // namespace

TEST_F(Bombs, BlastBreaksTheWallAndSparesTheBombBehindIt) {
    // Keep the match going: one unfrozen penguin on each side far from the blast.
    Player("Red", EJITeam::Red, At(7, 4));
    Player("Blue", EJITeam::Blue, At(6, 4));
    const int32 First = Place(At(2, 1), nullptr, 0.f);
    const int32 Behind = Place(At(4, 1), nullptr, 0.5f);
    EXPECT_EQ(GS->LiveBombs.Num(), 2);

    Frame(2.f);
    EXPECT_FALSE(Alive(First));
    EXPECT_TRUE(Alive(Behind));
    EXPECT_EQ(GM->Bombs[0].ExplodeAt, 2.5f);  // untouched: the wall took the arm
    EXPECT_EQ(GS->DestroyedTiles, (TArray<FIntPoint>{At(3, 1)}));
    EXPECT_EQ(GM->TileKind(At(3, 1)), EJITileKind::Floor);
    EXPECT_EQ(GS->LiveBombs.Num(), 1);
}

TEST_F(Bombs, ChainedBombsGoOffOneTwelfthLaterAndShellsToo) {
    Player("Red", EJITeam::Red, At(7, 4));
    Player("Blue", EJITeam::Blue, At(6, 4));
    const int32 First = Place(At(1, 2), nullptr, 0.f);
    const int32 Second = Place(At(2, 2), nullptr, 1.f);  // due at 3 on its own
    FJIBombRecord Shell;
    Shell.Id = GM->NextBombId++;
    Shell.Tile = At(1, 1);
    Shell.ExplodeAt = 9.f;
    Shell.Range = 2;
    Shell.bPlaced = false;
    GM->Bombs.Add(Shell);
    // A bomb whose own fuse is due in the same frame goes off in that frame.
    const int32 SameFrame = Place(At(1, 4), nullptr, 0.f);
    const int32 BesideIt = Place(At(2, 4), nullptr, 0.f);

    Frame(2.f);
    EXPECT_FALSE(Alive(First));
    EXPECT_FALSE(Alive(SameFrame));
    EXPECT_FALSE(Alive(BesideIt));
    ASSERT_TRUE(Alive(Second));
    for (const FJIBombRecord& B : GM->Bombs) EXPECT_FLOAT_EQ(B.ExplodeAt, 2.12f) << B.Id;
    EXPECT_EQ(GS->LiveBombs.Num(), 1);  // shells are never shown

    Frame(2.1f);
    EXPECT_TRUE(Alive(Second));
    Frame(2.12f);
    EXPECT_TRUE(GM->Bombs.IsEmpty());
}

TEST_F(Bombs, WhoABlastFreezes) {
    AJIPenguin* Placer = Player("Rosa", EJITeam::Red, At(2, 2));
    AJIPenguin* Mate = Player("Rita", EJITeam::Red, At(1, 2));
    AJIPenguin* Foe = Player("Bert", EJITeam::Blue, At(3, 2));
    AJIPenguin* Starred = Player("Bo", EJITeam::Blue, At(2, 3));
    Starred->StarUntil = 5.f;
    Player("Rex", EJITeam::Red, At(7, 4));
    Player("Bea", EJITeam::Blue, At(6, 4));

    Place(At(2, 2), Placer, 0.f);
    TakeLines();
    Frame(2.f);
    EXPECT_TRUE(Placer->bFrozen);  // the own bomb freezes its placer...
    EXPECT_FALSE(Mate->bFrozen);   // ...but spares its teammates
    EXPECT_TRUE(Foe->bFrozen);
    EXPECT_FALSE(Starred->bFrozen);
    EXPECT_EQ(Placer->Freezes, 1);  // credit for the foe only
    EXPECT_EQ(TakeLines(),
              (TArray<FString>{"Rosa was frozen by Rosa's bomb.", "Bert was frozen by Rosa's bomb."}));
    EXPECT_EQ(GS->Phase, EJIPhase::Playing);

    // The leopard's bomb (team None) spares nobody.
    Place(At(6, 2), nullptr, 3.f, 1);
    AJIPenguin* RedNear = Player("Ron", EJITeam::Red, At(6, 1));
    AJIPenguin* BlueNear = Player("Bill", EJITeam::Blue, At(5, 2));
    Frame(5.f);
    EXPECT_TRUE(RedNear->bFrozen);
    EXPECT_TRUE(BlueNear->bFrozen);
    EXPECT_EQ(TakeLines(), (TArray<FString>{"Ron was frozen by the leopard's bomb.",
                                            "Bill was frozen by the leopard's bomb."}));
}

TEST_F(Bombs, APenguinLeavingTheBlastIsPulledBackAndABombOfAGonePlacerReadsAsCannon) {
    Player("Rex", EJITeam::Red, At(7, 4));
    Player("Bea", EJITeam::Blue, At(6, 4));
    AJIPenguin* Placer = Player("Rosa", EJITeam::Red, At(7, 1));
    AJIPenguin* Walker = Player("Bert", EJITeam::Blue, At(2, 2));
    Place(At(1, 2), Placer, 0.f);
    Placer->Destroy();

    SetTime(1.9f);
    Walker->SetMove(At(2, 2), At(3, 2), EJIMoveKind::Walk, EJIDir::Right, 0.3f, false);
    TakeLines();
    Frame(2.f);  // 0.2 s of the 0.3 s walk left: still on the blast tile
    EXPECT_TRUE(Walker->bFrozen);
    EXPECT_EQ(Walker->Tile, At(2, 2));
    EXPECT_EQ(Walker->Move.Kind, EJIMoveKind::Slide);
    EXPECT_FLOAT_EQ(Walker->Move.Duration, 0.1f);
    EXPECT_EQ(TakeLines(), (TArray<FString>{"Bert was frozen by a cannon bomb."}));
}

TEST_F(Bombs, LowPropsStopAnArmAndTheBombKeyKeepsToTheLimit) {
    AJIPenguin* Red = Player("Rosa", EJITeam::Red, At(4, 4));
    Player("Bea", EJITeam::Blue, At(7, 1));
    StartPlay(3);
    GM->HandleBomb(Red);
    GM->HandleBomb(Red);  // one bomb at a time
    ASSERT_EQ(GM->Bombs.Num(), 1);
    EXPECT_EQ(GM->BlastTiles(At(4, 4), 1), (TArray<FIntPoint>{At(4, 4), At(3, 4), At(5, 4)}));

    SetTime(0.1f);
    Red->Teleport(At(1, 4), EJIDir::Down);
    GM->Bombs[0].ExplodeAt = 0.1f;
    GM->ExplodeDueBombs();
    GM->HandleBomb(Red);  // works again once the first has gone off
    EXPECT_EQ(GM->Bombs.Num(), 1);
}

TEST_F(Bombs, AKickedBombSlidesUntilBlockedWithItsFuseUnchanged) {
    AJIPenguin* Kicker = Player("Rosa", EJITeam::Red, At(1, 2), EJIDir::Right);
    Player("Bert", EJITeam::Blue, At(6, 2));
    StartPlay(3);
    Kicker->bBoot = true;
    Place(At(2, 2), nullptr, 0.f);
    SetTime(0.5f);
    GM->HandleHit(Kicker);
    ASSERT_TRUE(GM->Bombs[0].bSliding);

    const float Times[] = {0.51f, 0.58f, 0.66f, 0.74f, 0.82f};
    for (const float T : Times) {
        SetTime(T);
        GM->SlideKickedBombs();
    }
    // Three steps to (5,2); the penguin on (6,2) stops it.
    EXPECT_EQ(GM->Bombs[0].Tile, At(5, 2));
    EXPECT_FALSE(GM->Bombs[0].bSliding);
    EXPECT_FLOAT_EQ(GM->Bombs[0].ExplodeAt, 2.f);
    EXPECT_EQ(GS->LiveBombs[0].Tile, At(5, 2));
}

TEST_F(Bombs, NoBombOnADuelTileWhileADuelRuns) {
    GS->ArenaIndex = 3;
    Arena->Layouts[3].DuelTiles = {At(5, 2)};
    GS->DuelUntil = 10.f;
    SetTime(1.f);
    EXPECT_FALSE(GM->PlaceBomb(At(5, 2), nullptr, 0));
    EXPECT_TRUE(GM->PlaceBomb(At(6, 2), nullptr, 0));
    EXPECT_FALSE(GM->PlaceBomb(At(6, 2), nullptr, 0));  // one bomb per tile
    EXPECT_FALSE(GM->PlaceBomb(At(0, 0), nullptr, 0));  // not walkable
    SetTime(10.f);
    EXPECT_TRUE(GM->PlaceBomb(At(5, 2), nullptr, 0));
}
