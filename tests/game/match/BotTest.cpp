/*
 * Checks the parts the bots think with: first the copies, grids and rank queue their searches
 * stand on, then single decisions on a 9 by 5 field, and last the searches themselves on random
 * mazes. The fast structures and searches are held against something slower and plainer, such as
 * the map itself, one list per rank or a breadth-first search. Much of what they keep outlives a
 * call: copied tile kinds, stamps in grids, the last walk of a bot. Tests therefore change the map
 * or a blocker between calls, where a stale answer would show.
 */
#include <functional>
#include <optional>
#include <random>

#include "engine/core/CommandLine.h"
#include "tests/game/match/BotFixture.h"

namespace {
class Bots : public FBotFixture {
protected:
    void SetUp() override {
        FBotFixture::SetUp();
        Sketch(O, {
                      "#########",
                      "#.......#",
                      "#.......#",
                      "#.......#",
                      "#########",
                  });
        StartPlay(0);
    }
};

TEST(BotTileKinds, KeepsToGridsFollowsTheEntriesNotTheKinds) {
    FJITileMap Map;
    FJIBotTileKinds Kinds;
    EXPECT_TRUE(Kinds.KeepsToGrids(Map));
    Map.ApplyDestroyedTiles({FIntPoint(4, 161)});
    Map.SetDuelWallTiles({FIntPoint(0, 20)});
    EXPECT_TRUE(Kinds.KeepsToGrids(Map));
    Map.TileKinds.Add(FIntPoint(-5, -5), EJITileKind::Floor);  // outside every grid
    EXPECT_FALSE(Kinds.KeepsToGrids(Map));
    Map.ApplyDestroyedTiles({});  // the added tile goes with the next list
    EXPECT_TRUE(Kinds.KeepsToGrids(Map));
}

// The bots copy the map's kinds: every way the map's kinds change reaches the next read, and so
// does a new map made where an old one stood.
TEST(BotTileKinds, ReadTheMapsKindAfterEachWayItChanges) {
    const FIntPoint Tile(3, 2);  // a snowman of the lobby
    const FIntPoint Wall(4, 161);
    struct FCase {
        const char* Name;
        std::function<void(FJITileMap&)> Change;
    };
    // Several of these write through a pointer, a reference or an iterator: the map keeps its
    // number of entries, so a copy that looked only at the size would miss the change.
    const FCase Cases[] = {
        {"Add in place", [&](FJITileMap& M) { M.TileKinds.Add(Tile, EJITileKind::Ice); }},
        {"Find and write", [&](FJITileMap& M) { *M.TileKinds.Find(Tile) = EJITileKind::Solid; }},
        {"index and write", [&](FJITileMap& M) { M.TileKinds[Tile] = EJITileKind::Floor; }},
        {"iterator write",
         [&](FJITileMap& M) {
             for (auto& Pair : M.TileKinds)
                 if (Pair.Key == Tile) Pair.Value = EJITileKind::Ice;
         }},
        {"Remove", [&](FJITileMap& M) { M.TileKinds.Remove(Tile); }},
        {"Empty", [&](FJITileMap& M) { M.TileKinds.Empty(); }},
        {"assigned a map",
         [&](FJITileMap& M) {
             TMap<FIntPoint, EJITileKind> Other;
             Other.Add(Tile, EJITileKind::Floor);
             M.TileKinds = Other;
         }},
        {"assigned another map's kinds",
         [&](FJITileMap& M) {
             FJITileMap Other;
             Other.TileKinds.Add(Tile, EJITileKind::Ice);
             M.TileKinds = Other.TileKinds;
         }},
        {"destroyed tiles", [&](FJITileMap& M) { M.ApplyDestroyedTiles({Tile}); }},
        {"duel walls", [&](FJITileMap& M) { M.SetDuelWallTiles({Tile}); }},
    };
    for (const FCase& C : Cases) {
        FJITileMap Map;
        FJIBotTileKinds Kinds;
        ASSERT_EQ(Kinds.Get(Map, Tile), EJITileKind::Snowman) << C.Name;
        ASSERT_EQ(Kinds.Get(Map, Wall), EJITileKind::BreakableWall) << C.Name;
        C.Change(Map);
        EXPECT_EQ(Kinds.Get(Map, Tile), Map.GetTileKind(Tile)) << C.Name;
        EXPECT_NE(Kinds.Get(Map, Tile), EJITileKind::Snowman) << C.Name;
        EXPECT_EQ(Kinds.Get(Map, Wall), Map.GetTileKind(Wall)) << C.Name;
    }

    std::optional<FJITileMap> Map;
    FJIBotTileKinds Kinds;
    Map.emplace();
    Map->TileKinds.Add(Tile, EJITileKind::Ice);
    ASSERT_EQ(Kinds.Get(*Map, Tile), EJITileKind::Ice);
    // An optional holds its value inside itself, so the second map stands exactly where the first
    // one did while Kinds lives on. A copy recognised by address and number of changes alone would
    // still answer Ice.
    Map.reset();
    Map.emplace();  // at the same address, changed as often
    Map->TileKinds.Add(Tile, EJITileKind::Solid);
    EXPECT_EQ(Kinds.Get(*Map, Tile), EJITileKind::Solid);
}

// The axis with the larger distance wins, and X when they are equal. Right needs a distance above
// zero, so {0, 0}, a tie without one, comes out as Left, while {-1, 2} is longer in Y and gives
// Down.
TEST(BotDirBetween, TiesGoToTheXAxis) {
    const struct {
        FIntPoint B;
        EJIDir Want;
    } Cases[] = {{{2, 2}, EJIDir::Right},
                 {{-1, 2}, EJIDir::Down},
                 {{0, 0}, EJIDir::Left},
                 {{0, -3}, EJIDir::Up},
                 {{-2, 1}, EJIDir::Left}};
    for (const auto& C : Cases) EXPECT_EQ(DirBetween({0, 0}, C.B), C.Want) << C.B.X << "," << C.B.Y;
}

TEST(BotTileGrid, KeepsTilesOutsideItsWindowAndTheReachOrder) {
    // Both corners belong to the window, here 4 by 3 tiles. Tiles outside it are stored all the
    // same, and one never set reads as the third argument, -1.
    TJITileGrid<int32> Grid({0, 0}, {3, 2}, -1);
    Grid.Set({3, 2}, 7);
    Grid.Set({4, 2}, 8);  // just outside
    Grid.Set({-100, 50}, 9);
    EXPECT_EQ(Grid.Get({3, 2}), 7);
    EXPECT_EQ(Grid.Get({4, 2}), 8);
    EXPECT_EQ(Grid.Get({-100, 50}), 9);
    EXPECT_EQ(Grid.Get({0, 3}), -1);

    FJITileSteps Steps({0, 0}, {1, 1});
    Steps.Add({1, 1}, 0);
    Steps.Add({5, 5}, 1);
    Steps.Add({0, 1}, 1);
    ASSERT_NE(Steps.Find({5, 5}), nullptr);
    EXPECT_EQ(*Steps.Find({5, 5}), 1);
    EXPECT_FALSE(Steps.Contains({0, 0}));
    // The conversion has to keep the order in which tiles were added, with the outside tile {5, 5}
    // in its place between the two inside; code that walks the map would otherwise meet the tiles
    // in another order.
    const TMap<FIntPoint, int32> Map = Steps;
    EXPECT_EQ(Map.GetKeys(), (TArray<FIntPoint>{{1, 1}, {5, 5}, {0, 1}}));
}

// Values of one or two bytes share a cell with their stamp: every value reads back, a reset
// forgets them, and so does the reset at which the stamps start over.
TEST(BotTileGrid, SmallValuesReadBackUntilTheNextResetAlsoWhenTheStampsStartOver) {
    TJITileGrid<uint8> Codes({0, 0}, {2, 1}, 0);
    TJITileGrid<bool> Flags({0, 0}, {2, 1}, false);
    for (const uint8 Code : {uint8{1}, uint8{127}, uint8{128}, uint8{255}}) {
        Codes.Set({2, 1}, Code);
        EXPECT_EQ(Codes.Get({2, 1}), Code);
    }
    Flags.Set({1, 0}, true);
    Flags.Set({2, 0}, false);
    EXPECT_TRUE(Flags.Get({1, 0}));
    EXPECT_FALSE(Flags.Get({2, 0}));
    EXPECT_EQ(Codes.Get({0, 0}), 0);
    // A one-byte value leaves 24 bits of a 32-bit cell for the stamp, so this many resets take the
    // stamp once round and a little past it, where an old mark could pass for a new one. The
    // checks are ASSERTs so that a failure stops the loop instead of repeating millions of times.
    for (int32 I = 0; I < (1 << 24) + 2; ++I) {
        Codes.Reset({0, 0}, {2, 1});
        ASSERT_EQ(Codes.Get({2, 1}), 0) << "after reset " << I;
        Codes.Set({2, 1}, 255);
        ASSERT_EQ(Codes.Get({2, 1}), 255) << "after reset " << I;
    }
    Flags.Reset({0, 0}, {2, 1});
    EXPECT_FALSE(Flags.Get({1, 0}));

    TJITileGrid<int16> Steps({0, 0}, {2, 1}, -1);
    // Negative values fill the upper bits of a wider number, and 255 and 256 lie on either side of
    // a byte's edge, so a value that ran into its stamp would show here.
    for (const int16 Value : {int16{-2}, int16{0}, int16{255}, int16{256}, int16{32767}, int16{-32768}}) {
        Steps.Set({1, 1}, Value);
        EXPECT_EQ(Steps.Get({1, 1}), Value);
    }
    EXPECT_EQ(Steps.Get({0, 1}), -1);
    for (int32 I = 0; I < (1 << 16) + 2; ++I) {
        Steps.Reset({0, 0}, {2, 1});
        ASSERT_EQ(Steps.Get({1, 1}), -1) << "after reset " << I;
        Steps.Set({1, 1}, 900);
        ASSERT_EQ(Steps.Get({1, 1}), 900) << "after reset " << I;
    }
}

// Flags are bits of the window: each reads back through the words' edges, clearing one leaves its
// neighbours, a reset over another window forgets them all, and a grid unset to true keeps that.
TEST(BotTileGrid, FlagsReadBackAcrossWordsAndResetsWhateverTheirUnsetValue) {
    for (const bool bUnset : {false, true}) {
        TJITileGrid<bool> Flags({0, 0}, {8, 8}, bUnset);  // 81 tiles: two words
        const FIntPoint Tiles[] = {{0, 0}, {8, 6}, {0, 7}, {1, 7},
                                   {8, 8}, {9, 8}, {-3, 2}};  // cells 0, 62..64, 80, outside
        // Nine tiles to a row put {8, 6} at 6 * 9 + 8 = 62, {0, 7} at 63 and {1, 7} at 64, so the
        // set tiles lie on both sides of the edge between two 64-bit words.
        for (const FIntPoint& Tile : Tiles) Flags.Set(Tile, !bUnset);
        Flags.Set({0, 7}, bUnset);
        for (const FIntPoint& Tile : Tiles)
            EXPECT_EQ(Flags.Get(Tile), (Tile == FIntPoint{0, 7}) ? bUnset : !bUnset)
                << bUnset << " " << Tile.X << "," << Tile.Y;
        EXPECT_EQ(Flags.Get({2, 7}), bUnset);
        // The new window holds only 3 by 2 tiles and none of those set before, so they now lie
        // outside it and must still read as unset. {3, 2} is its last cell and shows that the bits
        // were cleared for the new shape too.
        Flags.Reset({1, 1}, {3, 2});
        for (const FIntPoint& Tile : Tiles) EXPECT_EQ(Flags.Get(Tile), bUnset) << Tile.X << "," << Tile.Y;
        EXPECT_EQ(Flags.Get({3, 2}), bUnset);
        Flags.Set({3, 2}, !bUnset);
        EXPECT_EQ(Flags.Get({3, 2}), !bUnset);
        EXPECT_EQ(Flags.Get({2, 2}), bUnset);
    }
}

// The rank queue against one list per rank: seeds far apart, pushes at the rank taken, a little or
// far above it, and below it (never taken); every rank's tiles come out last pushed first.
TEST(BotRankQueue, TakesTheTilesOfEachRankInTheOrderOfOneListPerRank) {
    std::mt19937 Rng(7);
    FJIRankQueue Queue;
    int32 Taken = 0;
    int32 Admitted = 0;  // taken after waiting beyond the ring
    for (int32 Round = 0; Round < 100; ++Round) {
        Queue.Reset();
        TArray<TArray<FJIRankedTile>> Lists;
        int32 Top = -1;
        int32 Id = 0;
        // Tile.Y marks a tile pushed beyond the ring.
        const auto Push = [&](int32 Rank, int32 Taken) {
            // Taken here is the parameter, the rank being taken or -1 for a seed, and hides the
            // counter of the same name outside. Id goes into Steps as well, so comparing Steps
            // tells whether both sides yield the very same push. A rank 16 or more above the one
            // taken lies beyond the ring: at rank 10 that begins with 26.
            const FJIRankedTile E{{Id, Rank - FMath::Max(Taken, 0) >= 16 ? 1 : 0}, Id};
            ++Id;
            Queue.Push(Rank, E.Tile, E.Steps, E.At);
            if (Lists.Num() <= Rank) Lists.resize(static_cast<size_t>(Rank) + 1);
            // A push below the rank being taken goes to the queue but not to the lists, because it
            // must never come out.
            if (Rank >= Taken) Lists[Rank].Add(E);
            Top = FMath::Max(Top, Rank);
        };
        int32 First = INT_MAX;
        // The bound is drawn anew on each pass, but it is at least 1, so one seed is certain and
        // First is set.
        for (int32 I = 0; I < 1 + static_cast<int32>(Rng() % 6); ++I) {
            const int32 Rank = static_cast<int32>(Rng() % 60);
            Push(Rank, -1);
            First = FMath::Min(First, Rank);
        }
        ASSERT_EQ(Queue.Highest(), Top);
        for (int32 Rank = First; Rank <= Queue.Highest(); ++Rank) {
            // The reference is held while Push adds to this rank and others, so the queue may not
            // move its buckets during a push.
            TArray<FJIRankedTile>& Bucket = Queue[Rank];
            while (!Bucket.IsEmpty()) {
                ASSERT_FALSE(Lists[Rank].IsEmpty()) << "rank " << Rank;
                EXPECT_EQ(Bucket.Last().Steps, Lists[Rank].Last().Steps) << "rank " << Rank;
                Admitted += Bucket.Last().Tile.Y;
                // Both sides drop the tile before anything is pushed; a push at the same rank
                // would otherwise be the one removed.
                Bucket.pop_back();
                Lists[Rank].pop_back();
                ++Taken;
                if (Id >= 2000) continue;
                // Each tile taken pushes one at 0 to 2 ranks above. The roll adds another at the
                // same rank (0 to 2), inside the ring (3 to 6), beyond it (7) or below (8), and 9
                // adds none. More comes in than goes out, so a round grows until it has made 2000
                // pushes and then only drains.
                const uint32 Roll = Rng() % 10;
                if (Roll < 3) Push(Rank, Rank);
                if (Roll >= 3 && Roll < 7) Push(Rank + 1 + static_cast<int32>(Rng() % 15), Rank);
                Push(Rank + static_cast<int32>(Rng() % 3), Rank);
                if (Roll == 7) Push(Rank + 16 + static_cast<int32>(Rng() % 40), Rank);
                if (Roll == 8 && Rank > 0) Push(Rank - 1, Rank);
            }
            EXPECT_TRUE(Lists[Rank].IsEmpty()) << "rank " << Rank;
            ASSERT_EQ(Queue.Highest(), Top);
        }
    }
    // Without these totals the test could pass with rounds that ran dry early or never used the
    // places beyond the ring.
    EXPECT_GT(Taken, 50000);
    EXPECT_GT(Admitted, 1000);
}

TEST_F(Bots, ThinksAtTheLevelsPaceAndEveryFrameWhileCommitted) {
    AJIPenguin* B = Bot(EJITeam::Red, At(1, 1));
    const float Intervals[3] = {0.25f, 0.15f, 0.08f};
    float T = 10.f;
    for (int32 Level = 0; Level < 3; ++Level) {
        GS->BotLevel = Level;
        SetTime(T);
        GM->BotThink(B);
        EXPECT_FLOAT_EQ(B->BotThinkAt, T + Intervals[Level]) << Level;
        B->bKeyHeld = true;
        SetTime(T + Intervals[Level] * 0.5f);
        GM->BotThink(B);
        EXPECT_TRUE(B->bKeyHeld) << "no decision before BotThinkAt, level " << Level;
        T += 1.f;
    }
    AJIPenguin* Foe = Player("Foe", EJITeam::Blue, At(6, 3));
    B->BotCommitFoe = Foe;
    B->BotCommitUntil = T + 0.5f;
    SetTime(T);
    GM->BotThink(B);
    EXPECT_FLOAT_EQ(B->BotThinkAt, T);
}

TEST_F(Bots, FrozenOrKnockedBotOnlyReleasesItsKey) {
    AJIPenguin* B = Bot(EJITeam::Red, At(2, 1));
    Bomb(At(2, 1), 11.f);  // would make it flee
    for (int32 Case = 0; Case < 2; ++Case) {
        B->bFrozen = Case == 0;
        B->KnockedUntil = Case == 1 ? 20.f : 0.f;
        // The think time is put back to zero so that the pace cannot skip the call, which would
        // leave the key held.
        B->BotThinkAt = 0.f;
        B->bKeyHeld = true;
        SetTime(10.f);
        GM->BotThink(B);
        EXPECT_FALSE(B->bKeyHeld) << Case;
        EXPECT_EQ(B->Tile, At(2, 1)) << Case;
    }
}

TEST_F(Bots, FleesABombToTheNearestSafeTile) {
    GS->BotLevel = 1;
    AJIPenguin* B = Bot(EJITeam::Red, At(2, 2), EJIDir::Down);
    // Blocked to the left and below, the blast covers row 2 and column 2 near the bomb.
    Player("Mate", EJITeam::Red, At(1, 2));
    Player("Other", EJITeam::Red, At(2, 3));
    Bomb(At(3, 2), 11.f, 1);
    SetTime(10.f);
    GM->BotThink(B);
    EXPECT_TRUE(B->bKeyHeld);
    EXPECT_EQ(B->HeldDir, EJIDir::Up);
}

TEST_F(Bots, BombDangerHorizonIsExclusive) {
    SetTime(10.f);
    Bomb(At(4, 2), 12.f);
    // At clock 10 a horizon of 2 s ends at 12, and the bomb at 12 is not before it; with 2.5 s the
    // end is 12.5 and it counts.
    EXPECT_FALSE(GM->BombDangerTiles(2.f).Contains(At(4, 2)));
    EXPECT_TRUE(GM->BombDangerTiles(2.5f).Contains(At(4, 2)));
    Bomb(At(1, 1), 9.f);  // overdue records count
    EXPECT_TRUE(GM->BombDangerTiles(1.9f).Contains(At(1, 1)));
}

TEST_F(Bots, EachDecisionSeesTheBlastsAsTheBombsAndWallsAreNow) {
    // A wall block between the bot and a bomb on its row stops the blast short of the bot.
    AJIPenguin* B = Bot(EJITeam::Red, At(2, 2));
    Arena->TileKinds[At(4, 2)] = EJITileKind::BreakableWall;
    Bomb(At(5, 2), 11.f, 3);
    const struct {
        const char* Name;
        std::function<void()> Change;
        bool bFlees;
    } Cases[] = {
        {"the wall stops the blast", [] {}, false},
        {"the wall is gone", [&] { Arena->TileKinds[At(4, 2)] = EJITileKind::Floor; }, true},
        {"the wall is back", [&] { Arena->TileKinds[At(4, 2)] = EJITileKind::BreakableWall; }, false},
        {"the bomb is kicked below the bot", [&] { GM->Bombs[0].Tile = At(2, 3); }, true},
        {"the bomb is back", [&] { GM->Bombs[0].Tile = At(5, 2); }, false},
        {"a short blast beside the bot",
         [&] {
             GM->Bombs[0].Range = 1;
             GM->Bombs[0].Tile = At(3, 1);
         },
         false},
        {"the blast reaches down the column", [&] { GM->Bombs[0].Tile = At(2, 1); }, true},
    };
    // The cases build on one another: each changes the board the one before left, so their order
    // matters. The short range set in the sixth still holds in the last, where the bomb at {2, 1}
    // reaches the bot from one tile away.
    for (const auto& C : Cases) {
        C.Change();
        B->Teleport(At(2, 2), EJIDir::Down);
        B->bKeyHeld = false;
        Think(B, 10.f);
        EXPECT_EQ(B->bKeyHeld, C.bFlees) << C.Name;
    }
}

TEST_F(Bots, PlannerWalksAroundBlockersAndNeverIntoDanger) {
    AJIPenguin* B = Bot(EJITeam::Red, At(1, 2), EJIDir::Right);
    Player("Wall", EJITeam::Red, At(2, 2));
    SetTime(10.f);
    // The ways round over row 1 and row 3 are both four steps long, so the order of the directions
    // decides, and Down comes first.
    EXPECT_TRUE(GM->BotMoveTo(B, {At(3, 2)}));
    EXPECT_EQ(B->HeldDir, EJIDir::Down);  // round the blocker, first in neighbour order

    AJIPenguin* C = Bot(EJITeam::Red, At(6, 1));
    // A range of 0 puts just the goal itself in danger. The move is then refused and the key, held
    // beforehand, let go, so the bot does not keep walking on an old order.
    Bomb(At(7, 3), 10.5f, 0);
    C->bKeyHeld = true;
    EXPECT_FALSE(GM->BotMoveTo(C, {At(7, 3)}));
    EXPECT_FALSE(C->bKeyHeld);
    EXPECT_FALSE(GM->BotMoveTo(C, {At(6, 1)})) << "already there";
}
TEST_F(Bots, ThreatCountsOnlyEnemiesThatCanActBeforeTheTime) {
    AJIPenguin* Facing = Player("Facing", EJITeam::Blue, At(3, 1), EJIDir::Down);  // faces (3, 2)
    AJIPenguin* Side = Player("Side", EJITeam::Blue, At(4, 2), EJIDir::Up);
    const FIntPoint Tile = At(3, 2);
    Facing->NextHitAt = 5.f;
    Side->NextHitAt = 1.f;
    // Side stands next to the tile but looks away from it and still counts, since facing plays no
    // part here; what matters is being beside the tile and having NextHitAt before the given time.
    EXPECT_EQ(GM->ThreatLevel(Tile, {Side}, 3.f), 1);
    EXPECT_EQ(GM->ThreatLevel(Tile, {Facing, Side}, 3.f), 1);
    EXPECT_EQ(GM->ThreatLevel(Tile, {Facing, Side}, 5.f), 1) << "ready exactly at T is no threat";
    EXPECT_EQ(GM->ThreatLevel(Tile, {Facing, Side}, 5.1f), 2);
    EXPECT_EQ(GM->ThreatLevel(At(6, 3), {Facing, Side}, 9.f), 0);
}

TEST_F(Bots, ReachStopsAtTheLimitAndAtBlockers) {
    AJIPenguin* B = Bot(EJITeam::Red, At(1, 1));
    Player("Block", EJITeam::Red, At(2, 1));
    SetTime(10.f);
    TMap<FIntPoint, int32> Reach = GM->ReachableTiles(B, 3);
    EXPECT_EQ(Reach[At(1, 1)], 0);
    EXPECT_FALSE(Reach.Contains(At(2, 1)));
    // The tile to the right is taken, so {2, 2} costs two steps by way of {1, 2}, {3, 2} costs
    // three, and {4, 2} would cost four, one over the limit.
    EXPECT_EQ(Reach[At(2, 2)], 2);
    EXPECT_EQ(Reach[At(3, 2)], 3);
    EXPECT_FALSE(Reach.Contains(At(4, 2)));
}
}  // namespace

namespace {
TEST_F(Bots, BrainSwitchesPickTheOldBrainForAllOrForRedOnly) {
    const struct {
        const char* Switch;
        bool bRedOld, bBlueOld;
    } Cases[] = {{"", false, false}, {" -JIBrainOld", true, true}, {" -JIBrainAB", true, false}};
    // The command line belongs to the whole process. Each case adds its switch to this saved line,
    // not to that of the case before, and the end puts it back for the tests that follow.
    const FString Line = FCommandLine::Get();
    float T = 10.f;
    for (const auto& C : Cases) {
        FCommandLine::Set(Line + C.Switch);
        GM->BrainSwitch = -1;  // read again at the next use
        GS->BotLevel = 1;
        // Each bot faces an enemy: the old brain hits at once, the new one waits its reaction delay.
        AJIPenguin* Red = Bot(EJITeam::Red, At(1, 1), EJIDir::Right);
        AJIPenguin* RedFoe = Player("Blue", EJITeam::Blue, At(2, 1));
        AJIPenguin* Blue = Bot(EJITeam::Blue, At(7, 3), EJIDir::Left);
        AJIPenguin* BlueFoe = Player("Red", EJITeam::Red, At(6, 3));
        Think(Red, T);
        EXPECT_EQ(RedFoe->bFrozen, C.bRedOld) << C.Switch;
        RedFoe->bFrozen = false;  // else the blue bot would go to thaw it
        Think(Blue, T);
        EXPECT_EQ(BlueFoe->bFrozen, C.bBlueOld) << C.Switch;
        ClearPenguins();
        T += 10.f;
    }
    FCommandLine::Set(Line);
}

TEST_F(Bots, AShutInBotFindsItsWayOutOnceItsPocketOpensOrAGoalComesIn) {
    // The wall in column 3 leaves a gap only in row 3, so with Plug in it the six tiles of columns
    // 1 and 2 are shut off.
    Sketch(O, {
                  "#########",
                  "#..#....#",
                  "#..#....#",
                  "#.......#",
                  "#########",
              });
    AJIPenguin* B = Bot(EJITeam::Red, At(1, 1));
    AJIPenguin* Plug = Player("Plug", EJITeam::Red, At(3, 3));
    AJIPenguin* Foe = Player("Foe", EJITeam::Blue, At(7, 1));
    const TArray<FIntPoint> Middle{At(6, 2)};
    // Asks for the middle tile or any tile beside the enemy, within 80 steps. The same question is
    // repeated after each change, because an answer of no must not outlast what made it true.
    const auto Reaches = [&] { return GM->BotCanReachAny(B, 80, Middle, {Foe->Tile}); };
    EXPECT_FALSE(Reaches());
    B->Teleport(At(2, 3), EJIDir::Down);
    EXPECT_FALSE(Reaches()) << "another tile of the same pocket";
    Plug->Teleport(At(5, 1), EJIDir::Down);
    EXPECT_TRUE(Reaches()) << "the gap opened";
    Plug->Teleport(At(3, 3), EJIDir::Down);
    EXPECT_FALSE(Reaches());
    Foe->Teleport(At(1, 2), EJIDir::Down);
    EXPECT_TRUE(Reaches()) << "an enemy came into the pocket";
    Foe->Teleport(At(7, 1), EJIDir::Down);
    EXPECT_FALSE(Reaches());
    GS->World->TileKinds.Add(At(3, 1), EJITileKind::Floor);
    EXPECT_TRUE(Reaches()) << "the wall beside the pocket is gone";
    GS->World->TileKinds.Add(At(3, 1), EJITileKind::Solid);
    // The gap is clear of penguins now but under the blast at 11: from clock 9.5 that is 1.5 s
    // away and bars the way, from clock 9 it is 2 s away and does not.
    Bomb(At(3, 2), 11.f);  // its blast covers the gap
    Plug->Teleport(At(5, 3), EJIDir::Down);
    SetTime(9.5f);
    EXPECT_FALSE(Reaches()) << "the way out lies in danger";
    SetTime(9.f);
    EXPECT_TRUE(Reaches()) << "the same bomb, not yet a danger";
}

TEST_F(Bots, ABoxedInBotOnABombFallsThroughToItsBrain) {
    GS->BotLevel = 2;
    AJIPenguin* B = Bot(EJITeam::Red, At(1, 1), EJIDir::Right);
    AJIPenguin* Foe = Player("Foe", EJITeam::Blue, At(2, 1));
    Player("Far", EJITeam::Blue, At(7, 3));
    Player("Mate", EJITeam::Red, At(1, 2));
    // Walls on two sides, Foe on the right and Mate below leave no step to take, so the search for
    // a way out of the blast comes back empty.
    Bomb(At(1, 1), 11.f);
    B->BotCommitFoe = Foe;  // reacts at once
    B->BotCommitUntil = 20.f;
    Think(B, 10.f);
    EXPECT_TRUE(Foe->bFrozen) << "no way out: it strikes instead";
}
}  // namespace

namespace {
// Random mazes, each with a bot, blockers and goals, for the planner and reach searches that must
// answer what a plain breadth-first search in neighbour order answers, however far the goals are.
class BotSearches : public FBotFixture {
protected:
    void SetUp() override {
        FBotFixture::SetUp();
        StartPlay(3);
        GS->BotLevel = 0;  // no dash: only the step is compared
        SetTime(10.f);
        // The bot and the eight blockers are made once and moved by Teleport for each case. Until
        // then they stand far off the field, each on its own tile, so they bar no way.
        Searcher = Bot(EJITeam::Red, {-4000, -4000});
        for (int32 I = 0; I < 8; ++I) Blockers.Add(Player("Block", EJITeam::Blue, {-5000, -5000 - I}));
    }
    // Walls in a share of a field's tiles (Size with its border), on the sketch field or inside
    // the real grid of an arena.
    void Maze(FIntPoint Origin, FIntPoint Size, float WallShare) {
        for (int32 Y = 0; Y < Size.Y; ++Y)
            for (int32 X = 0; X < Size.X; ++X) {
                // The border draws no random number, and Add overwrites what an earlier field left
                // there. A smaller field laid over a larger one is closed off by its own border.
                const bool bBorder = X == 0 || Y == 0 || X == Size.X - 1 || Y == Size.Y - 1;
                const bool bWall =
                    bBorder || std::uniform_real_distribution<float>(0.f, 1.f)(Rng) < WallShare;
                Arena->TileKinds.Add(Origin + FIntPoint{X, Y},
                                     bWall ? EJITileKind::Solid : EJITileKind::Floor);
            }
    }
    FIntPoint RandomTile(FIntPoint Origin, FIntPoint Size) {
        return Origin + FIntPoint{std::uniform_int_distribution<int32>(1, Size.X - 2)(Rng),
                                  std::uniform_int_distribution<int32>(1, Size.Y - 2)(Rng)};
    }
    bool Open(FIntPoint Tile, const TArray<FIntPoint>& Blocked) const {
        return IsWalkableKind(Arena->GetTileKind(Tile)) && !Blocked.Contains(Tile);
    }
    // The first step toward the first goal a breadth-first search dequeues, JINoTile for none.
    FIntPoint Oracle(FIntPoint Start, const TArray<FIntPoint>& Goals,
                     const TArray<FIntPoint>& Blocked) const {
        // Each tile maps to the one it was reached from, and the start to itself. Following the
        // chain back from a goal until the tile before is the start gives the first step.
        TMap<FIntPoint, FIntPoint> From;
        From.Add(Start, Start);
        TArray<FIntPoint> Queue{Start};
        // The search gives up once 900 tiles are queued, which the larger fields can reach with 42
        // by 28 tiles inside. BotMoveTo is compared with it on those fields too, so both must give
        // up alike.
        for (int32 Head = 0; Head < Queue.Num() && Queue.Num() < 900; ++Head) {
            FIntPoint Tile = Queue[Head];
            if (Goals.Contains(Tile)) {
                while (From[Tile] != Start) Tile = From[Tile];
                return Tile;
            }
            // The order of the deltas settles ties between equally long ways, and with them the
            // first step expected.
            for (const FIntPoint& D : JIDirDeltas)
                if (!From.Contains(Tile + D) && Open(Tile + D, Blocked)) {
                    From.Add(Tile + D, Tile);
                    Queue.Add(Tile + D);
                }
        }
        return JINoTile;
    }
    // Cases of one field: the bot, blockers and goals at random open tiles; blockers left over wait
    // far off the field.
    void CompareOn(FIntPoint Origin, FIntPoint Size, int32 Cases) {
        for (int32 Case = 0; Case < Cases; ++Case) {
            TArray<FIntPoint> Blocked;
            const int32 NumBlockers = std::uniform_int_distribution<int32>(0, 8)(Rng);
            for (int32 I = 0; I < NumBlockers; ++I) {
                const FIntPoint Tile = RandomTile(Origin, Size);
                if (Open(Tile, Blocked)) Blocked.Add(Tile);
            }
            const FIntPoint Start = RandomTile(Origin, Size);
            TArray<FIntPoint> Goals;
            const int32 NumGoals = std::uniform_int_distribution<int32>(1, 8)(Rng);
            for (int32 I = 0; I < NumGoals; ++I) Goals.Add(RandomTile(Origin, Size));
            // BotMoveTo answers false when the bot already stands on a goal, which the
            // breadth-first search would count as found, so the start is taken out. Other goals
            // may be walls, blocked or listed twice.
            Goals.Remove(Start);
            if (!Open(Start, Blocked) || Goals.IsEmpty()) continue;
            for (int32 I = 0; I < Blockers.Num(); ++I)
                Blockers[I]->Teleport(I < Blocked.Num() ? Blocked[I] : FIntPoint{-5000, -5000 - I},
                                      EJIDir::Down);
            AJIPenguin* B = Searcher;
            B->Teleport(Start, EJIDir::Down);
            const FString Where = FString::Printf("case %d from %d,%d", Case, Start.X, Start.Y);

            const FIntPoint Want = Oracle(Start, Goals, Blocked);
            B->HeldDir = EJIDir::Down;
            B->bKeyHeld = false;
            EXPECT_EQ(GM->BotMoveTo(B, Goals), Want != JINoTile) << *Where;
            if (Want != JINoTile) {
                EXPECT_EQ(B->HeldDir, DirBetween(Start, Want)) << *Where;
            }

            // The steps to the goals, or to them and the tiles beside a few more.
            TArray<FIntPoint> Centres;
            for (int32 I = std::uniform_int_distribution<int32>(0, 3)(Rng); I > 0; --I)
                Centres.Add(RandomTile(Origin, Size));
            TArray<FIntPoint> All = Goals;
            for (const FIntPoint& C : Centres)
                for (const FIntPoint& D : JIDirDeltas) All.Add(C + D);
            for (const int32 Limit : {0, 1, 5, 12, 30, 80}) {
                FJITileSteps Steps;
                // The plain reach from here is the measure for each search below: a goal missing
                // from Steps must give -1, any other its number of steps.
                GM->ReachableTiles(B, Limit, Steps);
                const auto Fewest = [&](const TArray<FIntPoint>& Tiles) {
                    int32 Least = -1;
                    for (const FIntPoint& Goal : Tiles)
                        if (const int32* Found = Steps.Find(Goal); Found && (Least < 0 || *Found < Least))
                            Least = *Found;
                    return Least;
                };
                EXPECT_EQ(GM->BotStepsToAny(B, Limit, Goals, {}), Fewest(Goals))
                    << *Where << " within " << Limit;
                EXPECT_EQ(GM->BotStepsToAny(B, Limit, Goals, Centres), Fewest(All))
                    << *Where << " within " << Limit;
                // The steps to each goal from one search, with and without the bot's own tile.
                const auto CheckEach = [&](const TArray<FIntPoint>& Listed) {
                    TArray<int32> Each;
                    EXPECT_EQ(GM->BotStepsToAny(B, Limit, Listed, {}, nullptr, nullptr, nullptr, &Each),
                              Fewest(Listed))
                        << *Where << " within " << Limit;
                    ASSERT_EQ(Each.Num(), Listed.Num());
                    for (int32 I = 0; I < Listed.Num(); ++I) {
                        const int32* Found = Steps.Find(Listed[I]);
                        EXPECT_EQ(Each[I], Found ? *Found : -1)
                            << *Where << " within " << Limit << ", goal " << I;
                    }
                };
                CheckEach(Goals);
                // The flat search over the field, through the tiles of its pass grid that nothing
                // shuts, gives the steps to the tiles beside a centre.
                const FJITileWindow Field{Origin, Origin + Size - FIntPoint{1, 1}};
                FJIGridSteps Grid;
                Grid.Reset(GM->BotPassGrid(Field, B, 1.9f, nullptr));
                TArray<FIntPoint> Around = Centres;
                Around.Add(Goals[0]);
                // With the tile right of the bot as a centre, the bot's own tile is one of the
                // four beside it and must come out as 0 steps.
                Around.Add(B->Tile + FIntPoint{1, 0});
                for (const FIntPoint& C : Around) {
                    int32 Out[4];
                    Grid.StepsBeside(B->Tile, C, Limit, false, Out);
                    int32 Least = -1;
                    for (int32 K = 0; K < 4; ++K) {
                        const int32* Found = Steps.Find(C + JIDirDeltas[K]);
                        EXPECT_EQ(Out[K], Found ? *Found : -1)
                            << *Where << " within " << Limit << ", beside " << K;
                        if (Found && (Least < 0 || *Found < Least)) Least = *Found;
                    }
                    EXPECT_EQ(Grid.StepsBeside(B->Tile, C, Limit, true, Out), Least)
                        << *Where << " within " << Limit;
                }
                TArray<FIntPoint> WithOwn = Goals;
                WithOwn.Add(B->Tile);
                CheckEach(WithOwn);
                // The walk kept from the search before (other limits, the case before) is tried first.
                EXPECT_EQ(GM->BotCanReachAny(B, Limit, Goals, Centres), Fewest(All) >= 0)
                    << *Where << " within " << Limit;
            }
            // A blocker steps onto the kept walk, which then proves nothing.
            if (const TArray<FIntPoint>& Way = GM->BotScratch.Ways.FindOrAdd(B); Way.Num() > 2)
                Blockers.Last()->Teleport(Way[Way.Num() / 2], EJIDir::Down);
            // The limits now fall from 80 to 0, so a walk kept from a wide search meets limits it
            // is too long for. The expected answers are worked out afresh, because the blocker
            // that moved may also have opened the tile it stood on.
            for (const int32 Limit : {80, 30, 12, 5, 1, 0}) {
                FJITileSteps Steps;
                GM->ReachableTiles(B, Limit, Steps);
                const bool bWant =
                    All.ContainsByPredicate([&](FIntPoint Goal) { return Steps.Contains(Goal); });
                EXPECT_EQ(GM->BotCanReachAny(B, Limit, Goals, Centres), bWant)
                    << *Where << " within " << Limit;
            }
        }
    }
    AJIPenguin* Searcher = nullptr;
    TArray<AJIPenguin*> Blockers;
    std::mt19937 Rng{7};
};

TEST_F(BotSearches, PlannerAndStepsToGoalsAnswerAsTheBreadthFirstSearch) {
    // Open and crowded fields outside the grids, and the real grids (the lobby and every arena).
    const struct {
        FIntPoint Size;
        float WallShare;
    } Fields[] = {{{44, 30}, 0.1f}, {{44, 30}, 0.3f}, {{44, 30}, 0.45f}, {{9, 7}, 0.2f}};
    for (const auto& F : Fields) {
        Maze(O, F.Size, F.WallShare);
        CompareOn(O, F.Size, 150);
    }
    for (int32 G = 0; G < NumArenaGrids; ++G) CompareOn(Arena->Zones.Origin[G], Arena->Zones.Size[G], 150);
    // Again with tiles only in the grids, where no walk leaves the grid it starts in.
    TArray<FIntPoint> Outside;
    // The tiles are gathered first and removed after, as removing them inside the loop would
    // disturb the map being walked.
    for (const auto& Pair : Arena->TileKinds)
        if (Arena->ZoneOf(Pair.Key) < 0) Outside.Add(Pair.Key);
    for (const FIntPoint& Tile : Outside) Arena->TileKinds.Remove(Tile);
    // Makes sure the second pass really runs under the condition it is meant for; a single tile
    // left outside would turn the answer to false.
    ASSERT_TRUE(GM->BotScratch.Kinds.KeepsToGrids(*Arena));
    for (int32 G = 0; G < NumArenaGrids; ++G) {
        Maze(Arena->Zones.Origin[G], Arena->Zones.Size[G], 0.25f);
        CompareOn(Arena->Zones.Origin[G], Arena->Zones.Size[G], 150);
    }
}
}  // namespace
