/*
 * Checks the letter grids, and the tile map parsed from them, against fixed sizes, counts and
 * positions. Grid 0 is the lobby and grids 1 to 7 are the arenas; each has its own zone in one
 * shared coordinate space. The total of 4679 tiles is checked on the raw rows and again on the
 * parsed map, so a tile lost in parsing shows up.
 */
#include <gtest/gtest.h>

#include "game/arena/JIArenaGrids.h"
#include "game/arena/JITileMap.h"

namespace {
const FJITileMap& Map() {
    // Built on first use and shared by the tests; being const, it cannot be changed by one test
    // for the next.
    static const FJITileMap M;
    return M;
}

int32 CountKind(int32 Grid, EJITileKind Kind) {
    int32 N = 0;
    // The zone runs from Origin up to, but not including, Origin + Size. A match adds 1 because
    // the comparison's bool converts to an integer.
    const FIntPoint O = Map().Zones.Origin[Grid], S = Map().Zones.Size[Grid];
    for (int32 Y = O.Y; Y < O.Y + S.Y; ++Y)
        for (int32 X = O.X; X < O.X + S.X; ++X) N += Map().GetTileKind({X, Y}) == Kind;
    return N;
}
}  // namespace

TEST(JIArenaGrids, RowsAreFullWidthAndUseOnlyKnownLetters) {
    // X is the row length and Y the number of rows. The products, from 22 * 16 = 352 for the lobby
    // onward, add up to the 4679 checked below.
    const FIntPoint Sizes[NumArenaGrids] = {{22, 16}, {24, 16}, {21, 15}, {36, 28},
                                            {27, 19}, {31, 21}, {35, 23}, {31, 21}};
    const FString Legend = ".RBd@ruhMOPLNiFITtWkKCSoXx";
    const FString LobbyOnly = "ruhMKk", ArenaOnly = "RBCd@";
    int32 Total = 0;
    for (int32 G = 0; G < NumArenaGrids; ++G) {
        SCOPED_TRACE(G);
        const TArray<FString>& Rows = GetArenaGrid(G);
        ASSERT_EQ(Rows.Num(), Sizes[G].Y);
        for (const FString& Row : Rows) {
            EXPECT_EQ(Row.Len(), Sizes[G].X) << Row;
            for (char C : Row) {
                EXPECT_NE(Legend.find(C), FString::npos) << C;
                // Picks the letters forbidden in this grid: the lobby may not hold arena letters,
                // nor an arena lobby letters.
                EXPECT_EQ((G == 0 ? ArenaOnly : LobbyOnly).find(C), FString::npos) << C;
            }
            Total += Row.Len();
        }
    }
    EXPECT_EQ(Total, 4679);
    EXPECT_TRUE(GetArenaGrid(-1).IsEmpty());
    // 8 is the first index past the end; an index out of range on either side gives an empty grid.
    EXPECT_TRUE(GetArenaGrid(8).IsEmpty());
}

TEST(JIArenaGrids, ParsedTilesNeverShareACoordinate) {
    // Every tile of every grid went into the one map under a coordinate of its own.
    EXPECT_EQ(Map().TileKinds.Num(), 4679);
    for (const auto& Pair : Map().TileKinds) EXPECT_NE(Map().ZoneOf(Pair.Key), -1);
}

TEST(JIArenaGrids, ArenaContentsMatchTheirCounts) {
    struct FRow {
        int32 Grid;
        int32 Red, Blue, Cannons, Duel, Snowmen, Ice, WallBlocks;
    };
    // An Ice value of -1 means that the count is not checked for that grid; the other columns
    // always are.
    const FRow Rows[] = {
        {1, 6, 6, 0, 0, 3, 0, 0},    {2, 6, 6, 4, 0, 18, 0, 0},   {3, 8, 8, 0, 0, 4, 264, 0},
        {4, 8, 8, 0, 49, 4, -1, 66}, {5, 9, 9, 0, 49, 8, -1, 82}, {6, 10, 10, 0, 49, 8, -1, 92},
        {7, 9, 9, 0, 0, 9, 138, 24},
    };
    for (const FRow& R : Rows) {
        SCOPED_TRACE(R.Grid);
        // Layouts has no entry for the lobby, so grid 1 is at index 0. Layouts[1] further down is
        // therefore grid 2, the one with four cannons.
        const FJIArenaLayout& L = Map().Layouts[R.Grid - 1];
        EXPECT_EQ(L.RedSpawns.Num(), R.Red);
        EXPECT_EQ(L.BlueSpawns.Num(), R.Blue);
        EXPECT_EQ(L.Cannons.Num(), R.Cannons);
        EXPECT_EQ(L.DuelTiles.Num(), R.Duel);
        EXPECT_EQ(CountKind(R.Grid, EJITileKind::Snowman), R.Snowmen);
        if (R.Ice >= 0) {
            EXPECT_EQ(CountKind(R.Grid, EJITileKind::Ice), R.Ice);
        }
        EXPECT_EQ(CountKind(R.Grid, EJITileKind::BreakableWall), R.WallBlocks);
    }
    const TArray<FIntPoint> Cannons = {{3, 81}, {21, 81}, {3, 93}, {21, 93}};
    EXPECT_EQ(Map().Layouts[1].Cannons, Cannons);
    EXPECT_EQ(Map().GetTileKind({15, 274}), EJITileKind::Snowman);  // in the pond
    // The neighbour of the snowman tile. A tile has one kind, so a snowman in the pond is not part
    // of the ice count.
    EXPECT_EQ(Map().GetTileKind({14, 274}), EJITileKind::Ice);
}

TEST(JIArenaGrids, LobbyContentsMatchTheirCounts) {
    EXPECT_EQ(Map().LobbySpawnTiles.Num(), 113);
    for (const FIntPoint& T : Map().LobbySpawnTiles) EXPECT_GE(T.Y, 9);
    EXPECT_EQ(CountKind(0, EJITileKind::RedPad), 30);
    EXPECT_EQ(CountKind(0, EJITileKind::BluePad), 30);
    EXPECT_EQ(Map().RedHatPads.Num() + Map().BlueHatPads.Num(), 12);
    // Six pads a side, in order along row 3: red at X = 5 to 10, blue at X = 11 to 16, with no gap
    // between them.
    for (int32 K = 0; K < 6; ++K) {
        EXPECT_EQ(Map().RedHatPads[K], FIntPoint(5 + K, 3));
        EXPECT_EQ(Map().BlueHatPads[K], FIntPoint(11 + K, 3));
    }
    const TArray<FIntPoint> MapPads = {{2, 12}, {6, 12}, {10, 12}, {14, 12}, {18, 12}};
    // Compares whole arrays, so the order of the pads from left to right is checked as well as
    // their places.
    EXPECT_EQ(Map().MapPads, MapPads);
    EXPECT_EQ(Map().RankBoardTile, FIntPoint(2, 6));
}
