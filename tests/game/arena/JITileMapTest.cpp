/*
 * Checks the tile grid of the lobby and the arenas, and the state laid over it during a match.
 * Zone 0 is the lobby and arena A is zone A + 1. Reads go through GetTileKind, which combines the
 * current tile kinds with the raised duel walls, while PristineKinds keeps the built grid from
 * which destroyed tiles are restored. Both SetDuelWallTiles and ApplyDestroyedTiles take the
 * complete list each time, so a tile missing from the new list returns to its former kind.
 */
#include <gtest/gtest.h>

#include "game/arena/JITileMap.h"

TEST(JITileMap, LayoutsAsBuilt) {
    struct FRow {
        FIntPoint Origin, Size;
        FVector Centre;
        int32 MaxBombs;
        bool bRing;
        int32 HuntMin, HuntMax;
        FIntPoint Leopard;
    };
    // Tiles are 100 units apart and the centre lies midway between the first and last tile. For
    // the first row X is (0 + 23 / 2) * 100 = 1150 and Y is (40 + 15 / 2) * 100 = 4750. The hunt
    // range stays five columns inside each edge: 27 columns run 0..26, giving 5..21.
    const FRow Rows[NumArenas] = {
        {{0, 40}, {24, 16}, {1150, 4750, 0}, 3, false, 0, 0, {0, 0}},
        {{2, 80}, {21, 15}, {1200, 8700, 0}, 3, false, 0, 0, {0, 0}},
        {{0, 120}, {36, 28}, {1750, 13350, 0}, 3, false, 0, 0, {0, 0}},
        {{0, 160}, {27, 19}, {1300, 16900, 0}, 3, true, 5, 21, {13, 169}},
        {{0, 192}, {31, 21}, {1500, 20200, 0}, 4, true, 5, 25, {15, 202}},
        {{0, 228}, {35, 23}, {1700, 23900, 0}, 5, true, 5, 29, {17, 239}},
        {{0, 264}, {31, 21}, {1500, 27400, 0}, 3, false, 0, 0, {0, 0}},
    };
    const FJITileMap Map;
    ASSERT_EQ(Map.Layouts.Num(), NumArenas);
    EXPECT_EQ(Map.Zones.Origin[0], FIntPoint(0, 0));
    EXPECT_EQ(Map.Zones.Size[0], FIntPoint(22, 16));
    EXPECT_EQ(Map.LobbyCentre, FVector(1050, 750, 0));
    for (int32 A = 0; A < NumArenas; ++A) {
        SCOPED_TRACE(A);
        const FJIArenaLayout& L = Map.Layouts[A];
        const FRow& R = Rows[A];
        EXPECT_EQ(L.Origin, R.Origin);
        EXPECT_EQ(L.Size, R.Size);
        EXPECT_EQ(Map.Zones.Origin[A + 1], R.Origin);
        EXPECT_EQ(Map.Zones.Size[A + 1], R.Size);
        EXPECT_EQ(L.Centre, R.Centre);
        EXPECT_EQ(L.MaxBombs, R.MaxBombs);
        EXPECT_EQ(L.bHasDuelRing, R.bRing);
        EXPECT_EQ(L.HuntMinX, R.HuntMin);
        EXPECT_EQ(L.HuntMaxX, R.HuntMax);
        EXPECT_EQ(L.LeopardTile, R.Leopard);
        // The border of a 9 x 9 square has 81 - 49 = 32 tiles.
        EXPECT_EQ(L.RingWallTiles.Num(), R.bRing ? 32 : 0);
    }
}

TEST(JITileMap, RingWallsSurroundTheDuelSquareRowByRow) {
    const FJITileMap Map;
    const TArray<FIntPoint>& Ring = Map.Layouts[3].RingWallTiles;
    ASSERT_EQ(Ring.Num(), 32);
    // The leopard tile of this arena is (13, 169), so the ring spans four tiles each way: X 9..17
    // and Y 165..173.
    EXPECT_EQ(Ring[0], FIntPoint(9, 165));
    EXPECT_EQ(Ring[1], FIntPoint(10, 165));
    EXPECT_EQ(Ring[2], FIntPoint(11, 165));
    EXPECT_EQ(Ring[30], FIntPoint(16, 173));
    EXPECT_EQ(Ring[31], FIntPoint(17, 173));
    for (int32 A = 3; A <= 5; ++A) {
        const FJIArenaLayout& L = Map.Layouts[A];
        for (int32 I = 0; I < L.RingWallTiles.Num(); ++I) {
            const FIntPoint T = L.RingWallTiles[I];
            // Ring tiles are ordinary floor until the walls are raised, and must not overlap the
            // tiles used for the duel.
            EXPECT_EQ(Map.GetTileKind(T), EJITileKind::Floor) << T.X << "," << T.Y;
            EXPECT_FALSE(L.DuelTiles.Contains(T));
            // On the border of the 9 x 9 square around the leopard tile.
            const FIntPoint D = T - L.LeopardTile;
            EXPECT_EQ(FMath::Max(FMath::Abs(D.X), FMath::Abs(D.Y)), 4);
            if (I > 0) {
                const FIntPoint P = L.RingWallTiles[I - 1];
                // Strictly rising order also rules out duplicates, so 32 border tiles in this
                // order are the complete border.
                EXPECT_TRUE(P.Y < T.Y || (P.Y == T.Y && P.X < T.X));
            }
        }
    }
}

TEST(JITileMap, ZoneOf) {
    const FJITileMap Map;
    // Mostly corners and the tiles just past them. Zone 2 starts at (2, 80) and is 21 x 15, so
    // (22, 94) is its last tile while (1, 80) and (23, 80) are outside. (0, 20) lies in the gap
    // between the lobby and the first arena.
    const std::pair<FIntPoint, int32> Cases[] = {
        {{0, 0}, 0},   {{21, 15}, 0},  {{22, 0}, -1}, {{0, 20}, -1},  {{1, 80}, -1}, {{2, 80}, 2},
        {{22, 94}, 2}, {{23, 80}, -1}, {{0, 284}, 7}, {{0, 285}, -1}, {{-1, 0}, -1}, {{0, -1}, -1},
    };
    for (const auto& [Tile, Zone] : Cases) EXPECT_EQ(Map.ZoneOf(Tile), Zone) << Tile.X << "," << Tile.Y;
}

TEST(JITileMap, PadsTeamsAndIndices) {
    const FJITileMap Map;
    EXPECT_EQ(Map.HatPadIndex({10, 3}), 5);
    EXPECT_EQ(Map.TeamOfTile({10, 3}), EJITeam::Red);
    EXPECT_EQ(Map.GetTileKind({10, 3}), EJITileKind::RedHatPad);
    // Red pad 5 and blue pad 0 are neighbours in one row, and the index restarts for blue. An
    // index alone therefore does not identify a pad; the team is needed too.
    EXPECT_EQ(Map.HatPadIndex({11, 3}), 0);
    EXPECT_EQ(Map.TeamOfTile({11, 3}), EJITeam::Blue);
    EXPECT_EQ(Map.GetTileKind({11, 3}), EJITileKind::BlueHatPad);
    EXPECT_EQ(Map.HatPadIndex({5, 4}), -1);  // a team pad, not a hat pad
    EXPECT_EQ(Map.HatPadIndex({4, 3}), -1);

    EXPECT_EQ(Map.TeamOfTile({5, 4}), EJITeam::Red);
    EXPECT_EQ(Map.TeamOfTile({16, 8}), EJITeam::Blue);
    EXPECT_EQ(Map.TeamOfTile({2, 12}), EJITeam::None);
    EXPECT_EQ(Map.TeamOfTile({100, 100}), EJITeam::None);

    // Map pads stand every fourth column from 2: 2, 6, 10, 14 and 18.
    for (int32 I = 0; I < 5; ++I) EXPECT_EQ(Map.MapPadIndex({2 + 4 * I, 12}), I);
    EXPECT_EQ(Map.MapPadIndex({3, 12}), -1);
    EXPECT_EQ(Map.MapPadIndex({2, 11}), -1);
}

TEST(JITileMap, RankingsBoardRunsDiagonallyAndIsSolid) {
    const FJITileMap Map;
    EXPECT_EQ(Map.RankBoardTile, FIntPoint(2, 6));
    // The three tiles share X + Y = 8. (3, 6), right beside the middle one, must stay walkable.
    for (FIntPoint T : {FIntPoint(3, 5), FIntPoint(2, 6), FIntPoint(1, 7)})
        EXPECT_EQ(Map.GetTileKind(T), EJITileKind::Solid);
    EXPECT_EQ(Map.GetTileKind({3, 6}), EJITileKind::Floor);
}

TEST(JITileMap, MissingTilesReadNone) {
    const FJITileMap Map;
    // The last tile uses the largest int32 values, so a lookup that adds to a coordinate first
    // could overflow.
    for (FIntPoint T :
         {FIntPoint(0, 20), FIntPoint(1, 80), FIntPoint(-5, -5), FIntPoint(2147483647, 2147483647)})
        EXPECT_EQ(Map.GetTileKind(T), EJITileKind::None);
}

TEST(JITileMap, DuelWallsReadSolidOnlyWhileRaised) {
    FJITileMap Map;
    const FIntPoint Ring = Map.Layouts[3].RingWallTiles[0];
    const FIntPoint Gap(0, 20);
    Map.SetDuelWallTiles({Ring, Gap});
    EXPECT_EQ(Map.GetTileKind(Ring), EJITileKind::Solid);
    // A raised wall reads solid even where the grid has no tile, and lowering it brings back None
    // rather than leaving a floor tile behind.
    EXPECT_EQ(Map.GetTileKind(Gap), EJITileKind::Solid);
    EXPECT_EQ(Map.TileKinds.FindRef(Ring), EJITileKind::Floor);  // the map itself is untouched
    Map.SetDuelWallTiles({});
    EXPECT_EQ(Map.GetTileKind(Ring), EJITileKind::Floor);
    EXPECT_EQ(Map.GetTileKind(Gap), EJITileKind::None);
}

TEST(JITileMap, DestroyedTilesBecomeFloorUntilTheListForgetsThem) {
    FJITileMap Map;
    // One tile from the lobby, one from an arena and one coordinate without a tile, so the list is
    // seen to work across zones.
    const FIntPoint Snowman(3, 2), Wall(4, 161), Gap(0, 20);
    ASSERT_EQ(Map.GetTileKind(Snowman), EJITileKind::Snowman);
    ASSERT_EQ(Map.GetTileKind(Wall), EJITileKind::BreakableWall);
    Map.ApplyDestroyedTiles({Snowman, Wall, Gap});
    EXPECT_EQ(Map.GetTileKind(Snowman), EJITileKind::Floor);
    EXPECT_EQ(Map.GetTileKind(Wall), EJITileKind::Floor);
    EXPECT_EQ(Map.GetTileKind(Gap), EJITileKind::None);  // no tile is made where there was none
    EXPECT_FALSE(Map.TileKinds.Contains(Gap));
    // The snowman is missing from this list and comes back, while the wall stays floor.
    Map.ApplyDestroyedTiles({Wall});
    EXPECT_EQ(Map.GetTileKind(Snowman), EJITileKind::Snowman);
    Map.ApplyDestroyedTiles({});
    EXPECT_EQ(Map.GetTileKind(Wall), EJITileKind::BreakableWall);
    EXPECT_EQ(Map.PristineKinds.FindRef(Snowman), EJITileKind::Snowman);
}

TEST(JITileMap, DestroyedTilesPutBackKindsAndDropTilesAddedSince) {
    FJITileMap Map;
    const FIntPoint Snowman(3, 2), Wall(4, 161), Gap(0, 20);
    // Changed behind the map's back and never listed as destroyed. The next call must still repair
    // it, so restoring just the tiles of the previous list would not do.
    Map.TileKinds.Add(Snowman, EJITileKind::Ice);  // a kind changed in place
    Map.ApplyDestroyedTiles({Wall});
    EXPECT_EQ(Map.GetTileKind(Snowman), EJITileKind::Snowman);
    EXPECT_EQ(Map.EntryRevision, 0u) << "the same entries, put back in place";
    Map.TileKinds.Add(Gap, EJITileKind::Floor);  // a tile no grid has
    Map.ApplyDestroyedTiles({Wall, Gap});
    EXPECT_EQ(Map.GetTileKind(Gap), EJITileKind::None);
    EXPECT_EQ(Map.GetTileKind(Wall), EJITileKind::Floor);
    EXPECT_EQ(Map.TileKinds.Num(), Map.PristineKinds.Num());
    // The revision follows which tiles exist, not their kinds. Dropping the added tile raises it
    // to 1; turning the wall back from floor leaves it there.
    EXPECT_EQ(Map.EntryRevision, 1u);
    Map.ApplyDestroyedTiles({});
    EXPECT_EQ(Map.GetTileKind(Wall), EJITileKind::BreakableWall);
    EXPECT_EQ(Map.EntryRevision, 1u);
}

TEST(JITileMap, TileHashIsUnsigned32Bit) {
    EXPECT_EQ(TileHash(0, 0), 0u);
    EXPECT_EQ(TileHash(1, 0), 73856093u);
    EXPECT_EQ(TileHash(0, 1), 19349663u);
    EXPECT_EQ(TileHash(3, 5), (3u * 73856093u) ^ (5u * 19349663u));
    // Products wrap modulo 2^32 instead of overflowing a signed int.
    EXPECT_EQ(TileHash(100, 300), static_cast<uint32>((100ull * 73856093ull) ^ (300ull * 19349663ull)));
    // A negative coordinate wraps as well: 2^32 - 73856093 = 4221111203.
    EXPECT_EQ(TileHash(-1, 0), static_cast<uint32>(0u - 73856093u));
    EXPECT_EQ(TileHash(FIntPoint(7, 9)), TileHash(7, 9));
}
