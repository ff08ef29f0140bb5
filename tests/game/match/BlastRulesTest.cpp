#include <gtest/gtest.h>

#include "game/match/JIBlastRules.h"

using namespace JIBlastRules;

namespace {
// A small map drawn as text: '.' floor, 'i' ice, 'w' breakable wall, 's' snowman, 'l'/'L' low
// props, '#' solid, ' ' no tile. Row 0 is y = 0.
struct FSketch {
    TArray<FString> Rows;
    EJITileKind operator()(FIntPoint T) const {
        if (T.Y < 0 || T.Y >= Rows.Num() || T.X < 0 || T.X >= Rows[T.Y].Len()) return EJITileKind::None;
        switch (Rows[T.Y][T.X]) {
            case '.':
                return EJITileKind::Floor;
            case 'i':
                return EJITileKind::Ice;
            case 'w':
                return EJITileKind::BreakableWall;
            case 's':
                return EJITileKind::Snowman;
            case 'l':
                return EJITileKind::LowPropA;
            case 'L':
                return EJITileKind::LowPropB;
            case '#':
                return EJITileKind::Solid;
            default:
                return EJITileKind::None;
        }
    }
};
}  // namespace

TEST(BlastRules, ShapeStopsAtWallsBreaksBreakablesAndSkipsLowProps) {
    const FSketch Map{{
        "#######",
        "#..w.s#",
        "#.....#",
        "#l...L#",
        "#..i..#",
        "#######",
    }};
    // Range 1 from (2,1): centre, down (2,2), left (1,1), up is solid, right (3,1) is a wall.
    EXPECT_EQ(BlastTiles({2, 1}, 1, Map), (TArray<FIntPoint>{{2, 1}, {2, 2}, {1, 1}, {3, 1}}));

    // Range 3 from (3,3): down over ice to the outer wall, left stops before the low prop,
    // up breaks the wall block at (3,1) and ends there, right stops before the other low prop.
    EXPECT_EQ(BlastTiles({3, 3}, 3, Map),
              (TArray<FIntPoint>{{3, 3}, {3, 4}, {2, 3}, {3, 2}, {3, 1}, {4, 3}}));

    // A snowman is covered and ends its arm: (5,1) is hit, nothing behind it.
    EXPECT_EQ(BlastTiles({4, 1}, 5, Map),
              (TArray<FIntPoint>{{4, 1}, {4, 2}, {4, 3}, {4, 4}, {3, 1}, {5, 1}}));
}

TEST(BlastRules, CentreIsAlwaysCoveredAndOutsideTheMapStops) {
    const FSketch Map{{"..."}};
    // The centre is in even when it is no tile; arms into no tile are empty.
    EXPECT_EQ(BlastTiles({10, 10}, 2, Map), (TArray<FIntPoint>{{10, 10}}));
    EXPECT_EQ(BlastTiles({0, 0}, 4, Map), (TArray<FIntPoint>{{0, 0}, {1, 0}, {2, 0}}));
    EXPECT_EQ(BlastTiles({1, 0}, 0, Map), (TArray<FIntPoint>{{1, 0}}));
}

TEST(BlastRules, WhoABlastSparesAndCredits) {
    struct Case {
        const char* What;
        EJITeam Victim;
        bool bPlacer;
        EJITeam Bomb;
        bool bSpared;
    };
    const Case Cases[] = {
        {"own bomb freezes its placer", EJITeam::Red, true, EJITeam::Red, false},
        {"teammate spared", EJITeam::Red, false, EJITeam::Red, true},
        {"opponent frozen", EJITeam::Blue, false, EJITeam::Red, false},
        {"team None spares nobody", EJITeam::Red, false, EJITeam::None, false},
        {"team None victim of a None bomb", EJITeam::None, false, EJITeam::None, false},
    };
    for (const Case& C : Cases) EXPECT_EQ(SparesForTeam(C.Victim, C.bPlacer, C.Bomb), C.bSpared) << C.What;

    EXPECT_FALSE(CreditsPlacer(true, EJITeam::Red, EJITeam::Red));  // the placer itself
    EXPECT_TRUE(CreditsPlacer(true, EJITeam::Red, EJITeam::Blue));
    EXPECT_FALSE(CreditsPlacer(false, EJITeam::Red, EJITeam::Blue));

    const FString Bob = "Bob";
    EXPECT_EQ(CauseText(0, &Bob), FString("Bob's bomb"));
    EXPECT_EQ(CauseText(0, nullptr), FString("a cannon bomb"));
    EXPECT_EQ(CauseText(1, nullptr), FString("the leopard's bomb"));
}
