/*
 * Runs the cannon volleys on the game mode and checks when shells appear, where they land and what
 * their blast does. SetUp starts play on map 1 with the first volley due at 10 s. Frame takes an
 * absolute world time, so a test steps from one due moment to the next and reads the bombs, game
 * state and penguins afterwards. Target choice is also called directly, many times over, to check
 * its spread.
 */
#include "engine/core/Random.h"
#include "tests/game/match/MatchFixture.h"

namespace {
class Cannons : public FMatchFixture {
protected:
    void SetUp() override {
        FMatchFixture::SetUp();
        // The fixed seed makes the random target draws repeat from run to run, so the counts
        // checked below cannot flicker. It comes before StartPlay so that draws made there repeat
        // too.
        FMath::RandInit(1234);
        StartPlay(1);
        GS->ArenaIndex = 1;
        GS->NextCannonAt = 10.f;
    }
    const FJIArenaLayout& Cove() const { return Arena->Layouts[1]; }
    // A walkable inside tile of the arena, searched from its centre outward along the row.
    FIntPoint OpenTile(int32 DX, int32 DY) const {
        // The scan starts at the centre plus (DX, DY) and only steps to the right, so the tile
        // returned may lie right of the one asked for, but its row is always centre plus DY. If no
        // tile fits, the test is marked failed and the centre is returned.
        const FIntPoint Centre = Cove().Origin + FIntPoint(Cove().Size.X / 2, Cove().Size.Y / 2);
        for (int32 Step = 0; Step < Cove().Size.X / 2; ++Step) {
            const FIntPoint T = Centre + FIntPoint(DX + Step, DY);
            if (IsWalkableKind(GM->TileKind(T))) return T;
        }
        ADD_FAILURE() << "no open tile";
        return Centre;
    }
    // True within the 5 by 5 square around B, corners included.
    static bool Near(FIntPoint A, FIntPoint B) {
        return std::abs(A.X - B.X) <= 2 && std::abs(A.Y - B.Y) <= 2;
    }
};
}  // namespace

TEST_F(Cannons, EveryCannonFiresOneShellAtItsOwnOpenTileEveryTenSeconds) {
    // With a single cannon the check for distinct targets further down would hold trivially.
    ASSERT_GE(Cove().Cannons.Num(), 2);
    // Stars keep the match going whatever the shells hit.
    Player("Red", EJITeam::Red, OpenTile(-3, 0))->StarUntil = 1000.f;
    Player("Blue", EJITeam::Blue, OpenTile(3, 0))->StarUntil = 1000.f;

    Frame(9.9f);
    EXPECT_TRUE(GM->Bombs.IsEmpty());
    Frame(10.f);
    ASSERT_EQ(GM->Bombs.Num(), Cove().Cannons.Num());
    TSet<FIntPoint> Targets;
    for (const FJIBombRecord& Shell : GM->Bombs) {
        EXPECT_FALSE(Shell.bPlaced);
        EXPECT_EQ(Shell.Range, 2);
        // Fired at 10 s, so the fuse is 2.3 s.
        EXPECT_FLOAT_EQ(Shell.ExplodeAt, 12.3f);
        EXPECT_EQ(Shell.Team, EJITeam::None);
        EXPECT_TRUE(IsWalkableKind(GM->TileKind(Shell.Tile)));
        // The zone number is one above the layout index: Layouts[1] is zone 2.
        EXPECT_EQ(Arena->ZoneOf(Shell.Tile), 2);
        Targets.Add(Shell.Tile);
    }
    EXPECT_EQ(Targets.Num(), GM->Bombs.Num());  // no tile twice in one volley
    EXPECT_TRUE(GS->LiveBombs.IsEmpty());       // shells are not shown as bombs
    EXPECT_FLOAT_EQ(GS->NextCannonAt, 20.f);

    Frame(15.f);
    EXPECT_TRUE(GM->Bombs.IsEmpty());  // all went off at 12.3
    Frame(20.f);
    EXPECT_EQ(GM->Bombs.Num(), Cove().Cannons.Num());
}

TEST_F(Cannons, OnlyTheCoveFiresButTheClockMovesOnEverywhereElse) {
    // Only the map changes here. The arena and the due time of 10 stay as SetUp left them, so the
    // missing volley comes down to the map.
    GS->MapIndex = 0;
    Frame(10.f);
    EXPECT_TRUE(GM->Bombs.IsEmpty());
    EXPECT_FLOAT_EQ(GS->NextCannonAt, 10.f);
}

TEST_F(Cannons, TargetsClusterAroundUnfrozenPenguinsOnly) {
    // If both starting tiles are open, the two penguins stand 12 columns apart and their 5 by 5
    // squares cannot overlap.
    const FIntPoint Up = OpenTile(-6, 0);
    const FIntPoint Down = OpenTile(6, 0);
    Player("Up", EJITeam::Red, Up);
    Player("Down", EJITeam::Blue, Down)->bFrozen = true;

    int32 NearUp = 0, NearDown = 0;
    bool bDiagonal = false, bOwnCell = false;
    const int32 Draws = 600;
    for (int32 I = 0; I < Draws; ++I) {
        const FIntPoint T = GM->ChooseCannonTarget();
        if (Near(T, Up)) {
            ++NearUp;
            // A corner hit, two off on both axes, shows that aimed shells spread over a square and
            // not a diamond.
            bDiagonal |= std::abs(T.X - Up.X) == 2 && std::abs(T.Y - Up.Y) == 2;
            bOwnCell |= T == Up;
        }
        if (Near(T, Down)) ++NearDown;
    }
    // 65 % of 600 draws is 390, which leaves a wide margin over the bound of 300. The bound for
    // the frozen penguin is 60.
    EXPECT_GT(NearUp, Draws / 2);     // 65 % aimed, plus random tiles that fall near
    EXPECT_LT(NearDown, Draws / 10);  // only random inside tiles come near the frozen one
    EXPECT_TRUE(bDiagonal);
    EXPECT_TRUE(bOwnCell);
}

TEST_F(Cannons, WithNoOpenTileLeftTheShellFallsOnTheCentre) {
    const FJIArenaLayout& A = Cove();
    // Placed before the tiles turn solid, because OpenTile needs a walkable one. The unfrozen
    // penguin gives the chooser someone to aim at, yet every tile around it is closed.
    Player("Red", EJITeam::Red, OpenTile(0, 0));
    for (int32 Y = 0; Y < A.Size.Y; ++Y)
        for (int32 X = 0; X < A.Size.X; ++X)
            Arena->TileKinds.Add(A.Origin + FIntPoint(X, Y), EJITileKind::Solid);
    // The centre is solid by now as well, so the fallback does not ask for an open tile.
    EXPECT_EQ(GM->ChooseCannonTarget(), A.Origin + FIntPoint(A.Size.X / 2, A.Size.Y / 2));
}

TEST_F(Cannons, AShellFreezesBothTeamsAndCreditsNobody) {
    const FIntPoint Red = OpenTile(-4, 0);
    AJIPenguin* R = Player("Red", EJITeam::Red, Red);
    AJIPenguin* B = Player("Blue", EJITeam::Blue, Red);
    Player("Red2", EJITeam::Red, OpenTile(-4, 4) + FIntPoint(0, 0));
    // These two stand four rows away, beyond the range of 2, so each team keeps an unfrozen member
    // after the blast.
    Player("Blue2", EJITeam::Blue, OpenTile(4, -4));
    FJIBombRecord Shell;
    Shell.Id = GM->NextBombId++;
    Shell.Tile = Red;
    Shell.ExplodeAt = 5.f;
    Shell.Range = 2;
    Shell.bPlaced = false;
    GM->Bombs.Add(Shell);
    // Empties the queued lines so that the later call returns only what the blast announced.
    TakeLines();

    // Well before the volley due at 10 s, so the handmade shell is the only one in play.
    Frame(5.f);
    EXPECT_TRUE(R->bFrozen);
    EXPECT_TRUE(B->bFrozen);
    EXPECT_EQ(R->Freezes + B->Freezes, 0);
    const TArray<FString> Lines = TakeLines();
    EXPECT_TRUE(Lines.Contains("Red was frozen by a cannon bomb."));
    EXPECT_TRUE(Lines.Contains("Blue was frozen by a cannon bomb."));
}
