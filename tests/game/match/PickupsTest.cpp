/*
 * Checks how items reach the arena, who takes them and what each one does, up to the sword duel.
 * The tests set up a playing phase in one arena, then either place pickups and let a frame or a
 * move collect them, or call the game mode's effect code directly. Results are read from the
 * penguin or leopard, from the shared game state and from the logged lines. Since those lines pile
 * up, a test empties them before the action whose messages it compares.
 */
#include "engine/core/Random.h"
#include "game/characters/JILeopard.h"
#include "tests/game/match/MatchFixture.h"

namespace {
class Pickups : public FMatchFixture {
protected:
    void SetUp() override {
        FMatchFixture::SetUp();
        // Seeded after the base setup, so random draws made there cannot shift the sequence the
        // tests see.
        FMath::RandInit(77);
        StartPlay(3);
        GS->ArenaIndex = 3;  // the small "Bomb Bay" arena
    }
    const FJIArenaLayout& Bay() const { return Arena->Layouts[3]; }
    // A free floor tile of the middle band outside the ring, the n-th in scan order.
    FIntPoint BandTile(int32 N) const {
        const FJIArenaLayout& A = Bay();
        for (int32 Y = A.Origin.Y + 1; Y < A.Origin.Y + A.Size.Y - 1; ++Y)
            for (int32 X = A.HuntMinX; X <= A.HuntMaxX; ++X) {
                const FIntPoint T(X, Y);
                if (GM->TileKind(T) != EJITileKind::Floor || A.DuelTiles.Contains(T) ||
                    A.RingWallTiles.Contains(T) || !GM->IsCellFree(T, nullptr))
                    continue;
                // Counts down over matching tiles only: N = 2 passes two of them and returns the
                // third. Cells must be free at the time of the call, so the same N can name
                // another tile once something has been placed.
                if (N-- == 0) return T;
            }
        // A non-fatal failure, because the fatal macros cannot be used in a function that returns
        // a value.
        ADD_FAILURE() << "no band tile";
        return A.Origin;
    }
    FJIPickup& Drop(FIntPoint Tile, EJIItem Item, float LandAt) {
        FJIPickup P;
        // Draws from the game mode's own counter, so ids stay distinct from those of real drops.
        P.Id = GM->NextPickupId++;
        P.Tile = Tile;
        P.Item = Item;
        P.LandAt = LandAt;
        GS->Pickups.Add(P);
        // The reference points into the array and may dangle after the next Add or removal.
        return GS->Pickups.Last();
    }
};
}  // namespace

TEST_F(Pickups, AFlightDropsOnFreeBandCellsAlongItsPath) {
    const FJIArenaLayout& A = Bay();
    for (int32 Flight = 0; Flight < 30; ++Flight) {
        // Each flight starts with no pickups; leftovers would count towards the arena's limit of
        // four and hold back later drops.
        GS->Pickups.Empty();
        SetTime(100.f + Flight);
        GM->LaunchSeagull();
        ASSERT_EQ(GS->Pickups.Num(), 2);
        const FJIPickup& First = GS->Pickups[0];
        const FJIPickup& Second = GS->Pickups[1];
        EXPECT_NE(First.Tile, Second.Tile);
        EXPECT_EQ(Second.Id, First.Id + 1);
        for (const FJIPickup& P : GS->Pickups) {
            EXPECT_GE(P.Tile.X, A.HuntMinX);
            EXPECT_LE(P.Tile.X, A.HuntMaxX);
            EXPECT_GT(P.Tile.Y, A.Origin.Y);
            EXPECT_LT(P.Tile.Y, A.Origin.Y + A.Size.Y - 1);
            EXPECT_TRUE(IsWalkableKind(GM->TileKind(P.Tile)));
            EXPECT_NE(GM->TileKind(P.Tile), EJITileKind::Ice);
            EXPECT_NE(P.Item, EJIItem::None);
            EXPECT_FLOAT_EQ(P.From.Z, 560.f);
            // The fall alone takes 0.9 s, so nothing can land sooner than that after the launch.
            EXPECT_GT(P.LandAt, 100.9f + Flight);
        }
        // The first drop falls at 0.44 of the path, the second at 0.56, both seven columns outside.
        const double Path = (A.Size.X + 13) * 100.0;
        // Columns -7 to Size.X + 6 span Size.X + 13 tiles of 100 units. With a width of 15 that is
        // 2800 units, or 4 s at 700 units per second, so the drops land 2.66 s and 3.14 s after
        // the launch.
        const float Duration = static_cast<float>(Path / 700.0);
        EXPECT_NEAR(First.LandAt, 100.f + Flight + 0.44f * Duration + 0.9f, 1e-3);
        EXPECT_NEAR(Second.LandAt, 100.f + Flight + 0.56f * Duration + 0.9f, 1e-3);
    }
    EXPECT_EQ(GM->TacticStats.FindRef(FName("seagull")), 30);
}

TEST_F(Pickups, AFullArenaGetsNoDropsButTheBirdStillFlies) {
    // Landing at 1000 keeps these four in the air, and they still count towards the limit.
    for (int32 I = 0; I < 4; ++I) Drop(BandTile(I), EJIItem::Star, 1000.f);
    GM->LaunchSeagull();
    EXPECT_EQ(GS->Pickups.Num(), 4);
    EXPECT_EQ(GM->TacticStats.FindRef(FName("seagull")), 1);

    GS->Pickups.RemoveAt(0);  // room for one
    GM->LaunchSeagull();
    // Three were left, so only one of the flight's two drops fits.
    EXPECT_EQ(GS->Pickups.Num(), 4);
}

TEST_F(Pickups, AnItemIsTakenWhenItLandsOrWhenAPenguinArrives) {
    const FIntPoint Here = BandTile(0);
    AJIPenguin* Stander = Player("Stander", EJITeam::Red, Here);
    Player("Other", EJITeam::Blue, BandTile(5));
    Drop(Here, EJIItem::Thunder, 5.f);
    Frame(4.9f);
    EXPECT_EQ(GS->Pickups.Num(), 1);
    EXPECT_EQ(Stander->SpeedLevel, 0);
    // The landing time itself counts as landed: 4.9 is too early, 5.0 is enough.
    Frame(5.f);
    EXPECT_TRUE(GS->Pickups.IsEmpty());
    EXPECT_EQ(Stander->SpeedLevel, 1);

    // Starting a move onto a landed item takes it at once.
    const FIntPoint Next = BandTile(1);
    // Its landing time of 1 is already past at second 5, so SetMove alone collects it, with no
    // frame in between.
    Drop(Next, EJIItem::BombPlus, 1.f);
    Stander->SetMove(Here, Next, EJIMoveKind::Walk, EJIDir::Down, 0.3f, false);
    EXPECT_TRUE(GS->Pickups.IsEmpty());
    EXPECT_EQ(Stander->BombMax, 2);

    // Frozen penguins take nothing.
    Stander->bFrozen = true;
    // Lies on the tile Stander has moved to, so being frozen is what keeps it from being taken.
    Drop(Next, EJIItem::Boot, 1.f);
    Frame(6.f);
    EXPECT_EQ(GS->Pickups.Num(), 1);
    EXPECT_FALSE(Stander->bBoot);
}

TEST_F(Pickups, EffectsStopAtTheirCaps) {
    AJIPenguin* P = Player("Pat", EJITeam::Red, BandTile(0));
    // More than are needed: the level stops at 3 and the remaining calls must not raise it.
    for (int32 I = 0; I < 5; ++I) GM->ApplyPickup(P, nullptr, EJIItem::Thunder, false);
    EXPECT_EQ(P->SpeedLevel, 3);
    for (int32 I = 0; I < 9; ++I) GM->ApplyPickup(P, nullptr, EJIItem::BombPlus, false);
    // The bomb limit comes from the arena's layout, unlike the fixed speed limit.
    EXPECT_EQ(P->BombMax, Bay().MaxBombs);
    GM->ApplyPickup(P, nullptr, EJIItem::Boot, false);
    EXPECT_TRUE(P->bBoot);
    TakeLines();
    SetTime(10.f);
    GM->ApplyPickup(P, nullptr, EJIItem::Star, false);
    // Taken at second 10 and lasting 8 s.
    EXPECT_FLOAT_EQ(P->StarUntil, 18.f);
    EXPECT_EQ(TakeLines(),
              (TArray<FString>{
                  "Pat got a star - no bomb or leopard can freeze them for 8 s (a sword still can)!"}));
}

TEST_F(Pickups, APresentOnlyYieldsWhatCanStillHelp) {
    AJIPenguin* P = Player("Pat", EJITeam::Red, BandTile(0));
    Player("Foe", EJITeam::Blue, BandTile(3));
    // Closes every choice but the star: speed and bombs are at their limits, the boot is owned and
    // a duel is running.
    P->SpeedLevel = 3;
    P->BombMax = static_cast<uint8>(Bay().MaxBombs);
    P->bBoot = true;
    GS->DuelUntil = 50.f;  // no swords while a duel runs
    SetTime(10.f);
    for (int32 I = 0; I < 20; ++I) {
        TakeLines();
        // Cleared each round, so the 18 below must come from this present and not from the one
        // before.
        P->StarUntil = 0.f;
        GM->ApplyPickup(P, nullptr, EJIItem::Present, false);
        EXPECT_FLOAT_EQ(P->StarUntil, 18.f);
        EXPECT_EQ(TakeLines(), (TArray<FString>{"Pat opened a present: a star!"}));
    }

    // With everything open, every item comes up.
    P->SpeedLevel = 0;
    P->BombMax = 1;
    GS->DuelUntil = 0.f;
    TSet<FString> Seen;
    // The choice is random, so many rounds are needed for each item to turn up.
    for (int32 I = 0; I < 200; ++I) {
        TakeLines();
        P->SpeedLevel = 0;
        P->BombMax = 1;
        P->bBoot = false;
        // A duel started by an earlier round would otherwise rule out swords for the rest of the
        // loop.
        GM->EndDuel();
        GM->ApplyPickup(P, nullptr, EJIItem::Present, false);
        const TArray<FString> Lines = TakeLines();
        ASSERT_FALSE(Lines.IsEmpty());
        // Only the first line is kept, since one item can log several, as a duel does when it
        // tosses someone out.
        Seen.Add(Lines[0]);
    }
    EXPECT_EQ(Seen.Num(), 5);
}

TEST_F(Pickups, TheLeopardsItems) {
    // ApplyPickup takes a penguin or a leopard, with null for the other.
    AJILeopard* L = World->SpawnActor<AJILeopard>();
    TakeLines();
    GM->ApplyPickup(nullptr, L, EJIItem::Thunder, false);
    GM->ApplyPickup(nullptr, L, EJIItem::BombPlus, false);
    GM->ApplyPickup(nullptr, L, EJIItem::Boot, false);
    GM->ApplyPickup(nullptr, L, EJIItem::Swords, false);
    EXPECT_EQ(L->SpeedLevel, 1);
    EXPECT_EQ(L->BombMax, 2);
    EXPECT_EQ(GS->DuelUntil, 0.f);
    // Four items but three lines: the boot is used up without a message. The swords are destroyed
    // and start no duel.
    EXPECT_EQ(TakeLines(), (TArray<FString>{"The leopard ate a thunder - it got faster!",
                                            "The leopard grabbed an extra bomb!",
                                            "The leopard tore up the duel swords."}));
}

TEST_F(Pickups, ADuelClearsTheRingAndEndsThreeSecondsLater) {
    const FJIArenaLayout& A = Bay();
    ASSERT_FALSE(A.DuelTiles.IsEmpty());
    AJIPenguin* Taker = Player("Taker", EJITeam::Red, BandTile(0));
    AJIPenguin* Foe = Player("Foe", EJITeam::Blue, BandTile(1));
    // Mate and the bomb below occupy the ring, so the duel has something to clear. Being on
    // Taker's team, Mate is no possible opponent.
    AJIPenguin* Mate = Player("Mate", EJITeam::Red, A.DuelTiles[0]);
    SetTime(20.f);
    ASSERT_TRUE(GM->PlaceBomb(A.DuelTiles.Last(), nullptr, 0));
    TakeLines();

    GM->ApplyPickup(Taker, nullptr, EJIItem::Swords, false);
    // The duellists stand two tiles either side of the leopard's tile, face to face: with that
    // tile at X = 20 they are at 18 and 22.
    EXPECT_EQ(Taker->Tile, A.LeopardTile - FIntPoint(2, 0));
    EXPECT_EQ(Taker->Move.Facing, EJIDir::Right);
    EXPECT_EQ(Foe->Tile, A.LeopardTile + FIntPoint(2, 0));
    EXPECT_EQ(Foe->Move.Facing, EJIDir::Left);
    EXPECT_FALSE(A.DuelTiles.Contains(Mate->Tile));
    EXPECT_FALSE(A.RingWallTiles.Contains(Mate->Tile));
    EXPECT_EQ(Mate->Move.Kind, EJIMoveKind::Dash);
    // Bombs are held by the game mode and listed in the game state as well, and both must be
    // emptied.
    EXPECT_TRUE(GM->Bombs.IsEmpty());
    EXPECT_TRUE(GS->LiveBombs.IsEmpty());
    EXPECT_EQ(GS->DuelWalls, A.RingWallTiles);
    EXPECT_FLOAT_EQ(GS->DuelUntil, 23.f);
    EXPECT_TRUE(GM->IsDuelling(Taker));
    EXPECT_TRUE(GM->IsDuelling(Foe));
    EXPECT_FALSE(GM->IsDuelling(Mate));
    EXPECT_EQ(TakeLines(), (TArray<FString>{"DUEL! Taker vs Foe - 3 seconds in the ring!",
                                            "Tossed out of the ring: Mate."}));

    // No second duel while this one runs: the swords become a star.
    GM->StartDuel(Foe);
    EXPECT_EQ(TakeLines(), (TArray<FString>{"Foe opened a present: a star!"}));

    Frame(22.9f);
    EXPECT_FALSE(GS->DuelWalls.IsEmpty());
    // Begun at second 20, the duel is over once the clock reaches 23 exactly, and the ring walls
    // go with it.
    Frame(23.f);
    EXPECT_TRUE(GS->DuelWalls.IsEmpty());
    EXPECT_EQ(GS->DuelUntil, 0.f);
    EXPECT_FALSE(GM->IsDuelling(Taker));
    EXPECT_EQ(Taker->Tile, A.LeopardTile - FIntPoint(2, 0));  // nobody is moved back
}

TEST_F(Pickups, SwordsWithoutAnOpponentGiveAStar) {
    AJIPenguin* Taker = Player("Taker", EJITeam::Red, BandTile(0));
    // Both opponents are ruled out, one frozen and one away, so no duel can be formed.
    Player("Foe", EJITeam::Blue, BandTile(1))->bFrozen = true;
    Player("Away", EJITeam::Blue, BandTile(2))->bAway = true;
    TakeLines();
    SetTime(5.f);
    GM->ApplyPickup(Taker, nullptr, EJIItem::Swords, false);
    EXPECT_EQ(GS->DuelUntil, 0.f);
    // The substitute star lasts the usual 8 s from second 5.
    EXPECT_FLOAT_EQ(Taker->StarUntil, 13.f);
    EXPECT_EQ(TakeLines(), (TArray<FString>{"Taker opened a present: a star!"}));
}
