/*
 * Drives the bot's decisions with a leopard, pickups, bombs and breakable walls around it. Most
 * tests place the pieces by hand, move the clock, call one of GM's bot functions and read the
 * result from the bot's held key and timers, the bomb list and named counters; two let the match
 * run for some seconds instead. Clock and pieces carry over between the cases of a table, so the
 * loops reset the fields that an earlier case could have changed. The last test compares the bot's
 * choice with a separate breadth-first search on random maps.
 */
#include <random>

#include "engine/core/Random.h"
#include "game/characters/JILeopard.h"
#include "tests/game/match/BotFixture.h"

namespace {
// Each test starts at 10 s in a walled room whose floor runs from (1,1) to (13,5); the pockets and
// corridors some tests need are sketched far from it.
class BombBayBot : public FBotFixture {
protected:
    void SetUp() override {
        FMatchFixture::SetUp();
        // The bot makes random draws, such as its reaction delay, so a fixed seed keeps a run
        // repeatable.
        FMath::RandInit(11);
        Sketch(O, {
                      "###############",
                      "#.............#",
                      "#.............#",
                      "#.............#",
                      "#.............#",
                      "#.............#",
                      "###############",
                  });
        StartPlay(3);
        GS->ArenaIndex = 3;
        FJIArenaLayout& A = Arena->Layouts[3];
        A.LeopardTile = At(7, 3);
        A.HuntMinX = O.X + 1;
        A.HuntMaxX = O.X + 13;
        A.DuelTiles.Empty();
        A.RingWallTiles.Empty();
        GS->BotLevel = 2;
        SetTime(10.f);
    }
    // The leopard's own timers are set to 1000 s, far beyond the times used here, so it takes no
    // action of its own that would disturb a test.
    AJILeopard* SpawnLeopard(FIntPoint Tile) {
        AJILeopard* L = World->SpawnActor<AJILeopard>();
        GM->SetLeopard(L);
        L->Respawn(Tile);
        L->NextBombAt = 1000.f;
        L->NextThinkAt = 1000.f;
        return L;
    }
    // A LandAt before the current time, such as 0 or 9 with the clock at 10, means the pickup
    // already lies on the floor.
    void Drop(FIntPoint Tile, float LandAt, EJIItem Item = EJIItem::BombPlus) {
        FJIPickup P;
        P.Id = GM->NextPickupId++;
        P.Tile = Tile;
        P.Item = Item;
        P.LandAt = LandAt;
        GS->Pickups.Add(P);
    }
    // A bomb record owned by Owner (placed) or a cannon shell (not placed).
    void AddBomb(FIntPoint Tile, float ExplodeAt, int32 Range, AJIPenguin* Owner) {
        // The record bypasses PlaceBomb and the checks made there, such as one bomb per tile.
        // Without an owner the team is None and bPlaced is false, which makes it a shell.
        FJIBombRecord B;
        B.Id = GM->NextBombId++;
        B.Tile = Tile;
        B.ExplodeAt = ExplodeAt;
        B.Range = Range;
        B.bPlaced = Owner != nullptr;
        B.Owner = Owner;
        B.Team = Owner ? Owner->Team : EJITeam::None;
        GM->Bombs.Add(B);
    }
    // Up to Tries decisions from the same spot (the fall-through brain may move the bot between
    // them); true once the bot placed a bomb.
    bool BombsWithin(AJIPenguin* B, int32 Tries) {
        // Start must have no bomb when this is called, since one found there counts as the bot's.
        // Each try moves the clock on by 0.1 s, so 40 tries span 4 s, and a timer meant to hold
        // for the whole call has to last longer.
        const FIntPoint Start = B->Tile;
        const EJIDir Facing = B->Move.Facing;
        for (int32 I = 0; I < Tries; ++I) {
            SetTime(World->TimeSeconds + 0.1f);
            B->Teleport(Start, Facing);
            B->bKeyHeld = false;
            GM->BotChooseGoal(B);
            if (GM->HasBombAt(Start)) return true;
        }
        return false;
    }
};
}  // namespace

TEST_F(BombBayBot, ADuellistPlaysFreezeTagWhateverTheLeopardOrPickupsDo) {
    AJIPenguin* B = Bot(EJITeam::Red, At(5, 3), EJIDir::Right);
    AJIPenguin* Foe = Player("Foe", EJITeam::Blue, At(9, 3), EJIDir::Left);
    AJILeopard* L = SpawnLeopard(At(5, 4));
    Drop(At(3, 3), 0.f);
    GS->DuelUntil = 12.f;
    GM->DuellistA = B;
    GM->DuellistB = Foe;
    GM->BotChooseGoal(B);
    EXPECT_FLOAT_EQ(B->BotLeopardReactAt, -1.f) << "the leopard beside it is not even noticed";
    EXPECT_EQ(L->HP, 2);
    // The bot may hold a key toward its foe on the right, so only a hold to the left, where the
    // pickup lies, counts as a failure.
    EXPECT_FALSE(B->bKeyHeld && B->HeldDir == EJIDir::Left) << "no walk to the pickup";
    EXPECT_TRUE(GM->Bombs.IsEmpty());
}

TEST_F(BombBayBot, TheLeopardBesideIsHitAfterTheReactionDelayOrSteppedAwayFrom) {
    // Hit means one more swing, Away a held key that does not lead onto the leopard's tile, and
    // Turn only a new facing: a bot that looks elsewhere spends the decision on turning to the
    // leopard and does not swing in it.
    enum EWant { Hit, Away, Turn };
    const struct {
        int32 Level;
        float ThinksIn;  // the leopard's next think, from the moment the bot acts
        bool bStar;
        EJIDir Facing;
        bool bBoxedIn;
        EWant Want;
    } Cases[] = {
        {0, 0.1f, false, EJIDir::Right, false, Hit},  // an easy bot never steps away
        {1, 0.1f, false, EJIDir::Right, false, Away},
        {2, 0.15f, false, EJIDir::Right, false, Away},
        {2, 0.3f, false, EJIDir::Right, false, Hit},
        {2, 0.1f, true, EJIDir::Right, false, Hit},  // a star lets it stand and fight
        {2, 0.3f, false, EJIDir::Down, false, Turn},
        {2, 0.1f, false, EJIDir::Right, true, Hit},  // nowhere to step to
    };
    // Bounds of the reaction delay in seconds, indexed by BotLevel. At level 2 a leopard noticed
    // at 25 s must be answered between 25.06 and 25.18 s.
    const float DelayMin[3] = {0.35f, 0.20f, 0.06f};
    const float DelayMax[3] = {0.70f, 0.42f, 0.18f};
    AJIPenguin* B = Bot(EJITeam::Red, At(5, 3));
    AJILeopard* L = SpawnLeopard(At(6, 3));
    float T = 10.f;
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << "level " << C.Level << " thinks in " << C.ThinksIn << " star "
                                        << C.bStar << " boxed " << C.bBoxedIn);
        // Five seconds pass between cases, but a star lasts 8 s: one given at 35 would still hold
        // at 40. StarUntil, HP and the bot's timers are therefore written anew each time.
        T += 5.f;
        SetTime(T);
        GS->BotLevel = C.Level;
        B->Teleport(At(5, 3), C.Facing);
        B->bKeyHeld = false;
        B->NextHitAt = 0.f;
        B->BotNextBombAt = 1000.f;  // no bombing the leopard while the delay runs
        B->BotLeopardReactAt = -1.f;
        B->StarUntil = C.bStar ? T + 8.f : 0.f;
        L->HP = 2;
        // With the leopard on the right these three close the remaining sides. They are not
        // removed again, so the boxed case has to stay last in the table.
        if (C.bBoxedIn)
            for (const FIntPoint Tile : {At(5, 4), At(4, 3), At(5, 2)}) Player("Box", EJITeam::Red, Tile);

        GM->BotChooseGoal(B);
        // The bot draws the delay itself, so the moment is read back and the next two decisions
        // are timed from it. The shortest delay is 0.06 s, so 0.01 s before its end still lies
        // after the first decision.
        const float ReactAt = B->BotLeopardReactAt;
        EXPECT_GE(ReactAt, T + DelayMin[C.Level] - 1e-4f);
        EXPECT_LE(ReactAt, T + DelayMax[C.Level] + 1e-4f);
        const uint8 Swings = B->SwingCount;
        SetTime(ReactAt - 0.01f);
        GM->BotChooseGoal(B);
        EXPECT_EQ(B->SwingCount, Swings) << "nothing before the delay is over";
        EXPECT_FLOAT_EQ(B->BotLeopardReactAt, ReactAt) << "the delay runs on while the leopard stays";

        SetTime(ReactAt);
        // Set only now, because ThinksIn counts from the moment the bot acts: at level 2 it steps
        // away with 0.15 s left but swings with 0.3 s left.
        L->NextThinkAt = ReactAt + C.ThinksIn;
        GM->BotChooseGoal(B);
        switch (C.Want) {
            case Hit:
                EXPECT_EQ(B->SwingCount, static_cast<uint8>(Swings + 1));
                // An easy bot may swing at the air now and then.
                if (C.Level > 0) {
                    EXPECT_EQ(L->HP, 1);
                }
                break;
            case Away:
                EXPECT_TRUE(B->bKeyHeld);
                EXPECT_NE(B->Tile + DirDelta(B->HeldDir), L->Tile);
                EXPECT_EQ(B->Tile, At(5, 3)) << "it first turns to the free side";
                EXPECT_EQ(L->HP, 2);
                break;
            case Turn:
                EXPECT_EQ(B->Move.Facing, EJIDir::Right);
                EXPECT_EQ(B->SwingCount, Swings);
                break;
        }
    }
    // Away from the leopard the reaction is forgotten.
    B->Teleport(At(2, 1), EJIDir::Down);
    GM->BotChooseGoal(B);
    EXPECT_FLOAT_EQ(B->BotLeopardReactAt, -1.f);
}

TEST_F(BombBayBot, FetchesAPickupThatWillHaveLandedWhenItArrives) {
    const struct {
        int32 Steps;
        float LandIn;
        uint8 Speed;
        bool bFetch;
    } Cases[] = {
        {4, 1.5f, 0, false},                        // 0.3 x 4 + 0.2 = 1.4 s: still falling
        {4, 1.3f, 0, true},  {4, 1.25f, 3, false},  // faster legs arrive sooner: 0.255 x 4 + 0.2
        {6, -1.f, 0, true},  {7, -1.f, 0, false},   // beyond the six steps it looks
        {0, -1.f, 0, false},                        // it already stands there
    };
    AJIPenguin* B = Bot(EJITeam::Red, At(2, 3), EJIDir::Right);
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Steps << " steps, lands in " << C.LandIn);
        GS->Pickups.Empty();
        B->Teleport(At(2, 3), EJIDir::Right);
        B->bKeyHeld = false;
        B->SpeedLevel = C.Speed;
        // LandIn counts from 10 s. At speed 3 four steps end after 0.255 x 4 + 0.2 = 1.22 s,
        // before the landing at 1.25 s, so the bot leaves the pickup alone.
        Drop(At(2 + C.Steps, 3), 10.f + C.LandIn);
        GM->BotChooseGoal(B);
        EXPECT_EQ(B->bKeyHeld && B->HeldDir == EJIDir::Right, C.bFetch);
    }
    GS->Pickups.Empty();
    B->Teleport(At(2, 3), EJIDir::Right);
    // The farther one, five steps away, is added first, so taking the first entry of the list
    // would send the bot right instead of up.
    Drop(At(7, 3), 0.f);
    Drop(At(2, 1), 0.f);
    GM->BotChooseGoal(B);
    EXPECT_TRUE(B->bKeyHeld);
    EXPECT_EQ(B->HeldDir, EJIDir::Up) << "the nearer of two";
}

TEST_F(BombBayBot, WalksToALandedPickupAndTakesIt) {
    AJIPenguin* B = Bot(EJITeam::Red, At(2, 3), EJIDir::Down);
    Drop(At(5, 3), 9.f, EJIItem::BombPlus);
    // Three steps at 0.3 s take 0.9 s, which leaves about a second to spare.
    Run(2.f);
    EXPECT_TRUE(GS->Pickups.IsEmpty());
    EXPECT_EQ(B->BombMax, 2);
}

TEST_F(BombBayBot, BombsAnEnemyInReachButNotBesideFrozenOrStarred) {
    GS->BombRange = 2;
    const struct {
        FIntPoint Offset;
        bool bFrozen;
        bool bStar;
        bool bPacing;     // its last bomb is less than 2.2 s old
        bool bLimitUsed;  // its one bomb already lies elsewhere
        bool bWant;
    } Cases[] = {
        {{2, 0}, false, false, false, false, true},  {{0, -2}, false, false, false, false, true},
        {{1, 0}, false, false, false, false, false},  // beside: the freeze-tag brain's fight
        {{1, 1}, false, false, false, false, false},  // off the blast's cross
        {{3, 0}, false, false, false, false, false},  // beyond its reach
        {{2, 0}, true, false, false, false, false},  {{2, 0}, false, true, false, false, false},
        {{2, 0}, false, false, true, false, false},  {{2, 0}, false, false, false, true, false},
    };
    AJIPenguin* B = Bot(EJITeam::Red, At(6, 3));
    AJIPenguin* Foe = Player("Foe", EJITeam::Blue, At(1, 1));
    // One starred penguin on each side stays unfrozen far from the fight, so the round goes on
    // while Foe is frozen; the last line checks that it still runs.
    Player("RedKeep", EJITeam::Red, At(13, 5))->StarUntil = 1000.f;
    Player("BlueKeep", EJITeam::Blue, At(13, 1))->StarUntil = 1000.f;
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message()
                     << "enemy at " << C.Offset.X << "," << C.Offset.Y << " frozen " << C.bFrozen << " star "
                     << C.bStar << " pacing " << C.bPacing << " limit " << C.bLimitUsed);
        GM->Bombs.Empty();
        SetTime(World->TimeSeconds + 5.f);
        const float T = World->TimeSeconds;
        Foe->Teleport(At(6, 3) + C.Offset, EJIDir::Down);
        Foe->bFrozen = C.bFrozen;
        // Star and pacing must outlast the 4 s that 40 tries take, hence 8 s and 30 s. The bomb at
        // (1,5) fills the limit while its blast stays well away from both penguins.
        Foe->StarUntil = C.bStar ? T + 8.f : 0.f;
        B->BotNextBombAt = C.bPacing ? T + 30.f : 0.f;
        if (C.bLimitUsed) AddBomb(At(1, 5), T + 1.9f, 2, B);
        const int32 Before = Count("bomb-attack");
        EXPECT_EQ(BombsWithin(B, 40), C.bWant);
        EXPECT_EQ(Count("bomb-attack"), Before + (C.bWant ? 1 : 0));
        if (C.bWant) {
            EXPECT_FLOAT_EQ(B->BotNextBombAt, World->TimeSeconds + 2.2f);
            EXPECT_FALSE(B->bKeyHeld);
        }
        Foe->bFrozen = false;
    }
    EXPECT_EQ(GS->Phase, EJIPhase::Playing);
}

TEST_F(BombBayBot, NoBombWithoutAWayOutOfItsBlast) {
    GS->BombRange = 2;
    // Two dead-end pockets with the enemy two tiles down the corridor; only the second has a side
    // tile out of the blast.
    Sketch({830, 800}, {"#####", "#...#", "#####"});
    Sketch({840, 800}, {"##.##", "#...#", "#####"});
    // A range of 2 from the bot covers the whole corridor, three tiles long. In the second pocket
    // (842,800) lies above the middle tile, two steps from the bot at (841,801) and off the
    // blast's cross.
    for (const int32 X : {830, 840}) {
        AJIPenguin* B = Bot(EJITeam::Red, {X + 1, 801});
        Player("Foe", EJITeam::Blue, {X + 3, 801});
        EXPECT_EQ(BombsWithin(B, 40), X == 840) << X;
    }
}

TEST_F(BombBayBot, BombsTheLeopardInItsBlastUnlessItHasAStar) {
    AJIPenguin* B = Bot(EJITeam::Red, At(4, 3));
    AJILeopard* L = SpawnLeopard(At(6, 3));
    GS->BombRange = 2;
    L->StarUntil = 1000.f;
    // The room holds no enemy penguin, so a bomb can only be meant for the leopard, whose star is
    // what differs between the two calls.
    EXPECT_FALSE(BombsWithin(B, 30));
    L->StarUntil = 0.f;
    EXPECT_TRUE(BombsWithin(B, 30));
    EXPECT_EQ(Count("bomb-leopard"), 1);
    EXPECT_EQ(Count("bomb-attack"), 0);
}

TEST_F(BombBayBot, PlacesABombOnlyIdleUnderItsLimitOnAFreeTile) {
    AJIPenguin* B = Bot(EJITeam::Red, At(3, 3));
    B->MoveEndAt = 10.2f;
    EXPECT_FALSE(GM->BotPlaceBomb(B, "bomb-attack")) << "still walking";
    B->MoveEndAt = 0.f;
    AddBomb(At(3, 3), 11.f, 1, nullptr);
    // AddBomb marks an ownerless bomb as a shell, so the flag is set by hand to make this one a
    // bomb lying on the tile.
    GM->Bombs.Last().bPlaced = true;
    EXPECT_FALSE(GM->BotPlaceBomb(B, "bomb-attack")) << "a bomb lies there";
    GM->Bombs.Empty();
    AddBomb(At(9, 5), 11.5f, 1, B);
    EXPECT_FALSE(GM->BotPlaceBomb(B, "bomb-attack")) << "its one bomb lies elsewhere";
    // The call that was refused at a limit of one succeeds at two, with one bomb still out.
    B->BombMax = 2;
    B->bKeyHeld = true;
    EXPECT_TRUE(GM->BotPlaceBomb(B, "bomb-attack"));
    ASSERT_EQ(GM->Bombs.Num(), 2);
    EXPECT_EQ(GM->Bombs.Last().Tile, At(3, 3));
    EXPECT_TRUE(GM->Bombs.Last().Owner == B);
    EXPECT_FALSE(B->bKeyHeld);
    EXPECT_FLOAT_EQ(B->BotNextBombAt, 12.2f);
    EXPECT_EQ(Count("bomb-attack"), 1);
}

TEST_F(BombBayBot, AnEscapeMustBeWithinTheTilesItCanWalkIn1Point5Seconds) {
    // A corridor closed on the left; the bot stands at its end. Own blast of range 1 covers (1)
    // and (2); a shell of range 2 at S covers S-2 to S+2.
    const FIntPoint C{880, 800};
    Sketch(C, {"############", "#..........#", "############"});
    const struct {
        int32 ShellX;  // 0: no shell
        float ShellIn;
        int32 Range;
        float MoveLeft;
        bool bBlocker;
        bool bWant;
    } Cases[] = {
        {0, 0.f, 1, 0.f, false, true},    {3, 2.5f, 1, 0.f, false, true},  // first safe tile 5 steps away
        {4, 2.5f, 1, 0.f, false, false},                                   // 6 steps away
        {3, 2.5f, 1, 0.3f, false, false},                                  // 0.3 s of the move left: 4 steps
        {3, 3.5f, 1, 0.3f, false, true},  // a shell beyond 3 s is no danger yet
        {0, 0.f, 0, 1.4f, false, true},   // at least one step
        {0, 0.f, 1, 0.f, true, false},    // the way out is taken
    };
    AJIPenguin* B = Bot(EJITeam::Red, C + FIntPoint{1, 1});
    AJIPenguin* Blocker = Player("Mate", EJITeam::Red, At(1, 1));
    for (const auto& Case : Cases) {
        SCOPED_TRACE(testing::Message() << "shell " << Case.ShellX << " in " << Case.ShellIn << " range "
                                        << Case.Range << " move left " << Case.MoveLeft);
        GM->Bombs.Empty();
        // A shell at 3 covers 1 to 5, so the first free tile is 6, five steps from the bot at 1;
        // one at 4 covers 2 to 6 and pushes that to 7, six steps.
        if (Case.ShellX) AddBomb(C + FIntPoint{Case.ShellX, 1}, 10.f + Case.ShellIn, 2, nullptr);
        Blocker->Teleport(Case.bBlocker ? C + FIntPoint{2, 1} : At(1, 1), EJIDir::Down);
        // The rest of the running move comes off the 1.5 s: with 0.3 s left, 1.2 s remain, four
        // steps of 0.3 s. With 1.4 s left not even one step fits, yet one is still granted.
        B->MoveEndAt = 10.f + Case.MoveLeft;
        EXPECT_EQ(GM->BotHasEscape(B, B->Tile, Case.Range), Case.bWant);
    }
}

TEST_F(BombBayBot, ShutInByWallBlocksItWalksToTheWallBombsItAndWaits) {
    // Two rooms joined only through one wall block; the enemy waits in the right room.
    const FIntPoint R{860, 800};
    Sketch(R, {"#########", "#...#...#", "#...w...#", "#...#...#", "#########"});
    Player("Foe", EJITeam::Blue, R + FIntPoint{6, 2});
    AJIPenguin* B = Bot(EJITeam::Red, R + FIntPoint{1, 1});

    // A true result means the decision is taken, be it a walk, a bomb or a wait; false means there
    // is nothing here for wall tactics to do.
    EXPECT_TRUE(GM->BotWallTactics(B));
    EXPECT_TRUE(B->bKeyHeld) << "on its way to the tile before the wall";

    B->Teleport(R + FIntPoint{3, 2}, EJIDir::Right);
    EXPECT_TRUE(GM->BotWallTactics(B));
    EXPECT_TRUE(GM->HasBombAt(R + FIntPoint{3, 2}));
    EXPECT_EQ(Count("bomb-wall"), 1);

    // (2,1) is diagonal to the bomb on (3,2), so the blast's cross misses it whatever the range,
    // and the bot may wait there.
    B->Teleport(R + FIntPoint{2, 1}, EJIDir::Right);
    B->bKeyHeld = true;
    EXPECT_TRUE(GM->BotWallTactics(B)) << "its bomb is ticking";
    EXPECT_FALSE(B->bKeyHeld);
    EXPECT_EQ(Count("bomb-wall"), 1);

    GM->Bombs.Empty();
    Arena->TileKinds.Add(R + FIntPoint{4, 2}, EJITileKind::Floor);
    EXPECT_FALSE(GM->BotWallTactics(B)) << "the way is open";
}

TEST_F(BombBayBot, ShutInItBlastsItsWayOutAndSurvives) {
    const FIntPoint R{860, 800};
    Sketch(R, {"#########", "#...#...#", "#...w...#", "#...#...#", "#########"});
    Player("Foe", EJITeam::Blue, R + FIntPoint{6, 2});
    Player("Keep", EJITeam::Blue, At(13, 5));  // so that freezing Foe does not end the round
    AJIPenguin* B = Bot(EJITeam::Red, R + FIntPoint{1, 1});
    // Here the whole chain runs by itself: walking to the wall, bombing it and getting out of the
    // blast in time, which the last check shows.
    Run(8.f);
    EXPECT_GE(Count("bomb-wall"), 1);
    EXPECT_TRUE(GS->DestroyedTiles.Contains(R + FIntPoint{4, 2}));
    EXPECT_FALSE(B->bFrozen);
}

TEST_F(BombBayBot, ShutInOnEveryGridItHeadsForTheWallOfTheBreadthFirstWayOut) {
    // Random walls and wall blocks in each real grid; the bot's move must follow the first way a
    // plain breadth-first search through wall blocks finds to the middle or beside an enemy.
    // Only the grids have tiles, so that no walk leaves the grid it starts in.
    TArray<FIntPoint> Sketched;
    // Gathered first and removed in a second loop, because removing entries while iterating over
    // the map could break the iteration.
    for (const auto& Pair : Arena->TileKinds)
        if (Arena->ZoneOf(Pair.Key) < 0) Sketched.Add(Pair.Key);
    for (const FIntPoint& Tile : Sketched) Arena->TileKinds.Remove(Tile);
    ASSERT_TRUE(GM->BotScratch.Kinds.KeepsToGrids(*Arena));
    std::mt19937 Rng{5};
    const auto Pick = [&](int32 Lo, int32 Hi) { return std::uniform_int_distribution<int32>(Lo, Hi)(Rng); };
    AJIPenguin* B = Bot(EJITeam::Red, {-4000, -4000});
    TArray<AJIPenguin*> Foes;
    for (int32 I = 0; I < 3; ++I) Foes.Add(Player("Foe", EJITeam::Blue, {-5000, -5000 - I}));
    int32 Checked = 0;
    for (int32 G = 0; G < NumArenaGrids; ++G) {
        const FIntPoint Origin = Arena->Zones.Origin[G];
        const FIntPoint Size = Arena->Zones.Size[G];
        const auto Random = [&] { return Origin + FIntPoint{Pick(1, Size.X - 2), Pick(1, Size.Y - 2)}; };
        for (int32 Y = 0; Y < Size.Y; ++Y)
            for (int32 X = 0; X < Size.X; ++X) {
                // About 12 in 100 inner tiles become solid, 33 breakable and 55 floor; the border
                // is solid whatever the roll, so no way leaves the grid.
                const int32 Roll = Pick(0, 99);
                const bool bBorder = X == 0 || Y == 0 || X == Size.X - 1 || Y == Size.Y - 1;
                Arena->TileKinds.Add(Origin + FIntPoint{X, Y},
                                     bBorder || Roll < 12
                                         ? EJITileKind::Solid
                                         : (Roll < 45 ? EJITileKind::BreakableWall : EJITileKind::Floor));
            }
        for (int32 Case = 0; Case < 120; ++Case) {
            GM->Bombs.Empty();
            const FIntPoint Start = Random();
            if (Arena->GetTileKind(Start) != EJITileKind::Floor) continue;
            B->Teleport(Start, EJIDir::Down);
            B->bKeyHeld = false;
            B->HeldDir = EJIDir::Down;
            Arena->Layouts[3].LeopardTile = Random();
            TArray<FIntPoint> Taken;
            for (AJIPenguin* F : Foes) {
                // A foe is up in two of three draws. Frozen ones are parked outside the grid, each
                // on a tile of its own because Taken grows by one per foe.
                const bool bUp = Pick(0, 2) > 0;
                F->bFrozen = !bUp;
                F->Teleport(bUp ? Random() : FIntPoint{-5000, -5000 - Taken.Num()}, EJIDir::Down);
                Taken.Add(F->Tile);
            }
            TArray<FIntPoint> Goals{Arena->Layouts[3].LeopardTile};
            for (const AJIPenguin* F : Foes)
                if (!F->bFrozen)
                    for (const FIntPoint& D : JIDirDeltas) Goals.Add(F->Tile + D);
            const auto Walkable = [&](FIntPoint Tile) {
                return IsWalkableKind(Arena->GetTileKind(Tile)) && !Taken.Contains(Tile);
            };
            // Breadth first from the bot; the tiles in the order taken, and where each came from.
            const auto Search = [&](auto Enter, auto IsGoal, int32 StepLimit, TArray<FIntPoint>& Way) {
                // Way is filled from the goal back to the start: Way[0] is the goal and Way.Last()
                // the start, so the first step of the walk is at Num() - 2. Start itself is not
                // passed to Enter.
                TMap<FIntPoint, FIntPoint> From{};
                TMap<FIntPoint, int32> Steps{};
                From.Add(Start, Start);
                Steps.Add(Start, 0);
                TArray<FIntPoint> Queue{Start};
                for (int32 Head = 0; Head < Queue.Num() && Queue.Num() < 900; ++Head) {
                    const FIntPoint Tile = Queue[Head];
                    if (IsGoal(Tile)) {
                        Way.assign(1, Tile);
                        while (Way.Last() != Start) Way.Add(From[Way.Last()]);
                        return true;
                    }
                    if (Steps[Tile] >= StepLimit) continue;
                    // Among equally short ways the order of JIDirDeltas decides, and the direction
                    // compared further down depends on that order.
                    for (const FIntPoint& D : JIDirDeltas)
                        if (!From.Contains(Tile + D) && Enter(Tile + D)) {
                            From.Add(Tile + D, Tile);
                            Steps.Add(Tile + D, Steps[Tile] + 1);
                            Queue.Add(Tile + D);
                        }
                }
                return false;
            };
            const auto IsGoal = [&](FIntPoint Tile) { return Goals.Contains(Tile); };
            TArray<FIntPoint> Way;
            const FString Where = FString::Printf("grid %d case %d from %d,%d", G, Case, Start.X, Start.Y);
            // A walkable way of up to 80 steps counts as open, and then the wall tactics must
            // decline.
            if (Search(Walkable, IsGoal, 80, Way)) {
                EXPECT_FALSE(GM->BotWallTactics(B)) << *Where << ": the way is open";
                continue;
            }
            const auto ThroughWalls = [&](FIntPoint Tile) {
                return Arena->GetTileKind(Tile) == EJITileKind::BreakableWall || Walkable(Tile);
            };
            int32 Wall = INDEX_NONE;
            if (Search(ThroughWalls, IsGoal, INT_MAX, Way))
                for (int32 I = Way.Num() - 2; I >= 0 && Wall == INDEX_NONE; --I)
                    if (Arena->GetTileKind(Way[I]) == EJITileKind::BreakableWall) Wall = I;
            if (Wall == INDEX_NONE) {
                EXPECT_FALSE(GM->BotWallTactics(B)) << *Where << ": no way through walls";
                continue;
            }
            const FIntPoint Before = Way[Wall + 1];
            EXPECT_TRUE(GM->BotWallTactics(B)) << *Where;
            ++Checked;
            if (Before == Start) {
                // The bot already stands before the wall. It may hold its bomb back, for example
                // for want of an escape, so standing still is accepted too.
                EXPECT_TRUE(GM->HasBombAt(Start) || !B->bKeyHeld) << *Where << ": bombs or stands";
                continue;
            }
            // The way up to the first block is walkable, so this search must succeed. Before
            // differs from Start, so Walk has at least two entries and Num() - 2 is a valid index.
            TArray<FIntPoint> Walk;
            ASSERT_TRUE(Search(
                Walkable, [&](FIntPoint Tile) { return Tile == Before; }, INT_MAX, Walk));
            EXPECT_TRUE(B->bKeyHeld) << *Where;
            EXPECT_EQ(B->HeldDir, DirBetween(Start, Walk[Walk.Num() - 2])) << *Where << " toward the wall";
        }
    }
    // Many cases leave the loop early, so a minimum keeps the test from passing with hardly a wall
    // case compared.
    EXPECT_GT(Checked, 100);
}
