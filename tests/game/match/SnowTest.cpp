/*
 * Exercises the snow arena's own rules on a small drawn board: throwing and scooping snowballs,
 * the giant ball, snowmen that grow back, the avalanche and the sliding tackle. HandleSnowball is
 * the single press that throws, scoops or rolls, depending on what the penguin holds and where it
 * stands. What it starts then moves on only as frames run, so the tests check the state right
 * after the press and again at chosen times.
 */
#include "engine/core/Random.h"
#include "tests/game/match/MatchFixture.h"

namespace {
const FIntPoint O{600, 600};
// Turns a column and row of the drawn board into a world tile: At(3, 2) is {603, 602}.
FIntPoint At(int32 X, int32 Y) { return {O.X + X, O.Y + Y}; }

// Starts each test in play with one idle penguin a side, so that freezing a test's own penguins
// does not leave a side empty.
class Snow : public FMatchFixture {
protected:
    void SetUp() override {
        FMatchFixture::SetUp();
        // A fixed seed makes the random draws repeat from run to run.
        FMath::RandInit(5);
        // Column 3 of row 2 is ice and the other inner tiles are open snow. The walls stand in
        // columns 0 and 13, which leaves a throw from column 1 more than eight free tiles.
        Sketch(O, {
                      "##############",
                      "#............#",
                      "#..i.........#",
                      "#............#",
                      "##############",
                  });
        StartPlay(4);
        GS->ArenaIndex = 6;
        // Puts the avalanche later than the times used here; the avalanche test sets its own time.
        GM->NextAvalancheAt = 1000.f;
        // Far away, so no rule here ends the match.
        Player("RedKeep", EJITeam::Red, At(12, 3));
        Player("BlueKeep", EJITeam::Blue, At(11, 3));
    }
    // Faces right, along the row where the tests line up their targets. With 0 balls a press
    // scoops instead of throwing.
    AJIPenguin* Thrower(FIntPoint Tile, uint8 Balls = 1) {
        AJIPenguin* P = Player("Pat", EJITeam::Red, Tile, EJIDir::Right);
        P->Snowballs = Balls;
        return P;
    }
    // Frames every 0.05 s up to the given time.
    void RunTo(float End) {
        // Steps of 0.05 s are shorter than the 0.09 s a ball needs for a tile, so it crosses at
        // most one tile a frame. The last frame uses End itself, free of the rounding that adds up
        // in T.
        for (float T = World->TimeSeconds + 0.05f; T < End; T += 0.05f) Frame(T);
        Frame(End);
    }
};
}  // namespace

TEST_F(Snow, AnOpponentInFrontIsHitAtOnceAndKnockedBack) {
    SetTime(10.f);
    AJIPenguin* Pat = Thrower(At(1, 1));
    AJIPenguin* Foe = Player("Foe", EJITeam::Blue, At(2, 1));
    // The foe stands on the very next tile, so the hit is settled inside this call and no flying
    // ball is left behind.
    GM->HandleSnowball(Pat);
    EXPECT_EQ(Pat->Snowballs, 0);
    EXPECT_EQ(Pat->ThrowCount, 1);
    EXPECT_TRUE(GM->Snowballs.IsEmpty());
    EXPECT_EQ(Foe->SnowHits, 1);
    // A hit knocks down for one second, 10 to 11, pushes the foe one tile from column 2 to 3 and
    // turns it towards the thrower.
    EXPECT_FLOAT_EQ(Foe->KnockedUntil, 11.f);
    EXPECT_EQ(Foe->Tile, At(3, 1));
    EXPECT_EQ(Foe->Move.Facing, EJIDir::Left);
    EXPECT_EQ(Foe->Move.Kind, EJIMoveKind::Slide);

    // Too soon for the next press, even with a ball in hand.
    Pat->Snowballs = 1;
    SetTime(10.3f);
    // Only 0.3 s after the throw the press is ignored, and the ball stays in hand.
    GM->HandleSnowball(Pat);
    EXPECT_EQ(Pat->Snowballs, 1);
}

TEST_F(Snow, ABallFliesOverMatesAndFallenFoesAndStopsAtTheFrozen) {
    SetTime(10.f);
    AJIPenguin* Pat = Thrower(At(1, 1));
    Player("Mate", EJITeam::Red, At(2, 1));
    AJIPenguin* Fallen = Player("Fallen", EJITeam::Blue, At(3, 1));
    // Down until 20 s, so the foe is still lying there during the whole flight.
    Fallen->KnockedUntil = 20.f;
    AJIPenguin* Ice = Player("Ice", EJITeam::Blue, At(5, 1));
    Ice->bFrozen = true;
    AJIPenguin* Behind = Player("Behind", EJITeam::Blue, At(6, 1));
    GM->HandleSnowball(Pat);
    ASSERT_EQ(GM->Snowballs.Num(), 1);
    // The ball passes columns 2 and 3 and ends at the frozen penguin in column 5, which shields
    // the one behind it. The hit neither thaws nor moves the ice.
    RunTo(11.f);
    EXPECT_TRUE(GM->Snowballs.IsEmpty());
    EXPECT_EQ(Fallen->SnowHits, 0);
    EXPECT_TRUE(Ice->bFrozen);
    EXPECT_EQ(Ice->Tile, At(5, 1));
    EXPECT_EQ(Behind->SnowHits, 0);
}

TEST_F(Snow, AnOrdinaryBallEndsAtAWallOrAfterEightTiles) {
    SetTime(10.f);
    AJIPenguin* Pat = Thrower(At(1, 1));
    GM->HandleSnowball(Pat);
    ASSERT_EQ(GM->Snowballs.Num(), 1);
    // At 0.09 s a tile, seven steps from column 1 reach column 8. The eighth step ends the flight
    // well before the wall in column 13; the extra 0.01 s below keeps rounding from missing it.
    RunTo(10.f + 7 * 0.09f);
    ASSERT_EQ(GM->Snowballs.Num(), 1);
    EXPECT_EQ(GM->Snowballs[0].Cell, At(8, 1));
    RunTo(10.f + 8 * 0.09f + 0.01f);
    EXPECT_TRUE(GM->Snowballs.IsEmpty());
}

TEST_F(Snow, ThreeHitsWithinEightSecondsBuryButAPauseStartsTheCountAgain) {
    struct FCase {
        float Times[3];
        bool bBuried;
        uint8 HitsAfter;
    };
    const FCase Cases[] = {
        {{10.f, 12.f, 14.f}, true, 0}, {{10.f, 12.f, 20.5f}, false, 1},  // more than 8 s after the second hit
    };
    for (const FCase& C : Cases) {
        // The extra TearDown pairs with the SetUp the framework already ran, and the framework's
        // own TearDown later pairs with this SetUp.
        if (&C != Cases) {  // a fresh match for each case
            TearDown();
            SetUp();
        }
        AJIPenguin* Pat = Thrower(At(1, 1));
        AJIPenguin* Foe = Player("Foe", EJITeam::Blue, At(2, 1));
        for (float T : C.Times) {
            Frame(T);
            // Each hit pushes the foe away and uses up the ball, so both are restored before the
            // next throw.
            Foe->Teleport(At(2, 1), EJIDir::Down);
            Pat->Snowballs = 1;
            GM->HandleSnowball(Pat);
        }
        EXPECT_EQ(Foe->bFrozen, C.bBuried) << C.Times[2];
        // A burial sets the count back to 0. After the long pause the third hit counts as a first
        // one, leaving 1.
        EXPECT_EQ(Foe->SnowHits, C.HitsAfter) << C.Times[2];
        if (C.bBuried) {
            EXPECT_TRUE(TakeLines().Contains("Foe was frozen by Pat's snowball."));
            EXPECT_EQ(Pat->Freezes, 1);
        }
    }
}

TEST_F(Snow, ScoopingGivesOneBallOnSnowAndNothingOnIce) {
    SetTime(10.f);
    AJIPenguin* Pat = Thrower(At(3, 2), 0);
    // On the ice tile the press gives nothing and starts no waiting time: the next press, at the
    // same moment but on snow, succeeds.
    GM->HandleSnowball(Pat);
    EXPECT_EQ(Pat->Snowballs, 0);
    EXPECT_EQ(Pat->ScoopCount, 0);
    Pat->Teleport(At(4, 2), EJIDir::Right);
    GM->HandleSnowball(Pat);
    EXPECT_EQ(Pat->Snowballs, 1);
    EXPECT_EQ(Pat->ScoopCount, 1);

    // Knocked down or frozen: nothing.
    AJIPenguin* Down = Thrower(At(5, 3), 0);
    // The tile is ordinary snow, so only the knockdown can stop this scoop.
    Down->KnockedUntil = 11.f;
    GM->HandleSnowball(Down);
    EXPECT_EQ(Down->Snowballs, 0);
}

TEST_F(Snow, TheGiantBallRollsThroughASnowmanAndFreezesOnlyOpponents) {
    // Redraws row 1 with a snowman in column 3, right in the path of the ball.
    Sketch(At(0, 1), {"#..s.........#"});
    SetTime(10.f);
    AJIPenguin* Pat = Thrower(At(1, 1), 0);
    Pat->bGiantBall = true;
    AJIPenguin* Foe = Player("Foe", EJITeam::Blue, At(5, 1));
    AJIPenguin* Mate = Player("Mate", EJITeam::Red, At(6, 1));
    AJIPenguin* Foe2 = Player("Foe2", EJITeam::Blue, At(8, 1));
    TakeLines();
    // The giant ball needs no ordinary snowball in hand, and rolling it uses up the flag.
    GM->HandleSnowball(Pat);
    EXPECT_FALSE(Pat->bGiantBall);
    RunTo(13.f);
    EXPECT_TRUE(GM->Snowballs.IsEmpty());
    EXPECT_TRUE(GS->DestroyedTiles.Contains(At(3, 1)));
    EXPECT_TRUE(Foe->bFrozen);
    EXPECT_FALSE(Mate->bFrozen);
    // This foe stands beyond the snowman, the first foe and the mate, so its freeze shows that
    // none of them stopped the ball.
    EXPECT_TRUE(Foe2->bFrozen);
    const TArray<FString> Lines = TakeLines();
    EXPECT_EQ(Lines[0], "Pat rolls the GIANT SNOWBALL!");
    EXPECT_TRUE(Lines.Contains("Foe was frozen by Pat's giant snowball."));
    EXPECT_EQ(Pat->Freezes, 2);
}

TEST_F(Snow, ASmashedSnowmanWaitsForItsTileToBeFree) {
    Sketch(At(5, 2), {"s"});
    SetTime(0.f);
    GM->SmashSnowman(At(5, 2));
    AJIPenguin* Sitter = Player("Sitter", EJITeam::Red, At(5, 2));
    Frame(29.9f);
    EXPECT_TRUE(GS->DestroyedTiles.Contains(At(5, 2)));
    Frame(30.f);  // occupied: one second more
    EXPECT_TRUE(GS->DestroyedTiles.Contains(At(5, 2)));
    Sitter->Teleport(At(6, 2), EJIDir::Down);
    // The tile has been free since 30 s, but the retry was set for 31 s and does not come sooner.
    Frame(30.9f);
    EXPECT_TRUE(GS->DestroyedTiles.Contains(At(5, 2)));
    Frame(31.f);
    EXPECT_FALSE(GS->DestroyedTiles.Contains(At(5, 2)));
    EXPECT_EQ(GM->TileKind(At(5, 2)), EJITileKind::Snowman);
    EXPECT_TRUE(GM->SnowmanRespawns.IsEmpty());
}

TEST_F(Snow, TheAvalancheWarnsThenCarriesAPenguinDownItsLane) {
    GM->NextAvalancheAt = 15.f;
    Frame(14.9f);
    EXPECT_TRUE(GM->AvalancheLane.IsEmpty());
    TakeLines();
    Frame(15.f);
    const FJIArenaLayout& A = Arena->Layouts[6];
    // The lane is three tiles wide and covers each row between the top and bottom border. The
    // following avalanche is due 24 to 32 s after this one.
    EXPECT_EQ(GM->AvalancheRowsLeft, A.Size.Y - 2);
    EXPECT_EQ(GM->AvalancheLane.Num(), 3 * (A.Size.Y - 2));
    EXPECT_GE(GM->NextAvalancheAt, 39.f);
    EXPECT_LE(GM->NextAvalancheAt, 47.f);
    EXPECT_TRUE(TakeLines().Contains("AVALANCHE! Get out of the red lane!"));
    const FIntPoint Step = DirDelta(GM->AvalancheDir);
    // AvalancheRow still lies one step before the lane, so the first row to be swept is a step
    // further on.
    const FIntPoint First = GM->AvalancheRow + Step;
    EXPECT_GE(First.X, A.Origin.X + 8);
    EXPECT_LE(First.X, A.Origin.X + A.Size.X - 9);

    // A clear lane, with one penguin on its first row.
    for (const FIntPoint& T : GM->AvalancheLane) Arena->TileKinds.Add(T, EJITileKind::Floor);
    // Both tables get the same floor, so neither can put an obstacle from the real layout in the
    // rider's way.
    for (const FIntPoint& T : GM->AvalancheLane) Arena->PristineKinds.Add(T, EJITileKind::Floor);
    AJIPenguin* Rider = Player("Rider", EJITeam::Red, First);
    // The warning lasts three seconds, from 15 to 18. After that the snow takes a row every 0.13 s
    // and carries the rider one tile each time.
    Frame(17.99f);
    EXPECT_EQ(Rider->Tile, First);
    Frame(18.f);
    EXPECT_EQ(Rider->Tile, First + Step);
    EXPECT_GT(Rider->KnockedUntil, 18.f);
    Frame(18.13f);
    EXPECT_EQ(Rider->Tile, First + Step * 2);
    // One late frame makes up for all the rows still due, and the time allowed covers two rows
    // more than the lane has.
    Frame(18.f + 0.13f * A.Size.Y);
    EXPECT_EQ(GM->AvalancheRowsLeft, 0);
    EXPECT_TRUE(GM->AvalancheLane.IsEmpty());
}

TEST_F(Snow, ASliderTacklesAStandingOpponentOnly) {
    SetTime(10.f);
    AJIPenguin* Slider = Player("Slider", EJITeam::Red, At(3, 2));
    AJIPenguin* Mate = Player("Mate", EJITeam::Red, At(4, 1));
    AJIPenguin* Foe = Player("Foe", EJITeam::Blue, At(4, 2));
    GM->SnowTackle(Slider, At(4, 1), EJIDir::Right);
    EXPECT_EQ(Mate->Tile, At(4, 1));
    GM->SnowTackle(Slider, At(4, 2), EJIDir::Right);
    EXPECT_EQ(Foe->Tile, At(5, 2));
    EXPECT_FLOAT_EQ(Foe->KnockedUntil, 11.f);
    // Still down: a second tackle leaves it.
    GM->SnowTackle(Slider, At(5, 2), EJIDir::Right);
    EXPECT_EQ(Foe->Tile, At(5, 2));
    // Of the three calls only the one against the standing foe counts.
    EXPECT_EQ(GM->TacticStats.FindRef(FName("snow-tackle")), 1);
}
