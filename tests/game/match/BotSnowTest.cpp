/*
 * Plays the bots' snow decisions one at a time on a small walled field and checks what each leaves
 * behind: a held key, a facing, a remembered target, a throw or a counted event. Most tests place
 * a bot and its enemies, fix the clock and call BotSnowBrain directly, so that one call is one
 * decision. The target, the throw time and the last ball judged stay on the penguin between
 * decisions, so loops reset what would disturb the next case. Two tests use Run instead and let
 * the match itself drive the bot.
 */
#include "engine/core/Random.h"
#include "tests/game/match/BotFixture.h"

namespace {
class SnowBot : public FBotFixture {
protected:
    void SetUp() override {
        FMatchFixture::SetUp();
        FMath::RandInit(3);
        Sketch(O, {
                      "##########################",
                      "#........................#",
                      "#........................#",
                      "#........................#",
                      "#...iii..................#",
                      "#........................#",
                      "##########################",
                  });
        StartPlay(4);
        GS->ArenaIndex = 6;
        FJIArenaLayout& A = Arena->Layouts[6];
        A.Origin = O;
        A.Size = {26, 7};
        GS->BotLevel = 2;
        // Far beyond the clock, which starts at 10, so no avalanche comes unless a test starts one
        // or fills the lane itself.
        GM->NextAvalancheAt = 1000.f;
        SetTime(10.f);
    }
    // An enemy ball standing still in the air (its next step far off).
    FJISnowball& Ball(FIntPoint Cell, EJIDir Dir, EJITeam Team = EJITeam::Blue, bool bGiant = false) {
        FJISnowball B;
        B.Id = GM->NextSnowballId++;
        B.Cell = Cell;
        B.Dir = Dir;
        B.NextStepAt = 1000.f;
        B.Team = Team;
        B.bGiant = bGiant;
        GM->Snowballs.Add(B);
        return GM->Snowballs.Last();
    }
    // Back on its tile, idle and empty-handed, with no target in mind.
    void Reset(AJIPenguin* B, FIntPoint Tile, EJIDir Facing) {
        B->Teleport(Tile, Facing);
        B->bKeyHeld = false;
        B->Snowballs = 0;
        B->bGiantBall = false;
        B->BotSnowAimFoe = nullptr;
        // With both cooldowns at zero the next decision may throw or hit at once. BotDodgedBall,
        // BotThrowAt and ThrowCount are left as they were, so a test that depends on them sets
        // them itself.
        B->NextSnowballAt = 0.f;
        B->NextHitAt = 0.f;
    }
};

// A dodge is a key held across the ball's line. The directions count Down 0, Left 1, Up 2, Right
// 3, so two on the same axis add up to an even number: against a ball going Right, Up gives 2 + 3
// = 5 and counts, while Left gives 1 + 3 = 4 and does not.
bool Sidestepped(const AJIPenguin* B, EJIDir BallDir) {
    const bool bAcross = (static_cast<uint8>(B->HeldDir) + static_cast<uint8>(BallDir)) % 2 == 1;
    return B->bKeyHeld && bAcross;
}
}  // namespace

TEST_F(SnowBot, LeavesAnAvalancheLaneForTheNearestTileBesideIt) {
    AJIPenguin* B = Bot(EJITeam::Red, At(6, 3), EJIDir::Down);
    // The lane takes columns 5 to 7 over the full height, so from column 6 the ways out are
    // columns 4 and 8, both two steps off. The tie goes to Left.
    for (int32 X = 5; X <= 7; ++X)
        for (int32 Y = 1; Y <= 5; ++Y) GM->AvalancheLane.Add(At(X, Y));
    GM->BotSnowBrain(B);
    EXPECT_TRUE(B->bKeyHeld);
    EXPECT_EQ(B->HeldDir, EJIDir::Left);
}

TEST_F(SnowBot, InALaneWithNoWayOutItKeepsPlaying) {
    AJIPenguin* B = Bot(EJITeam::Red, At(6, 3), EJIDir::Right);
    AJIPenguin* Foe = Player("Foe", EJITeam::Blue, At(10, 3));
    // The lane covers the whole inside of the field, so no tile lies outside it and the brain has
    // to go on to its throw.
    for (int32 X = 1; X <= 24; ++X)
        for (int32 Y = 1; Y <= 5; ++Y) GM->AvalancheLane.Add(At(X, Y));
    B->Snowballs = 1;
    B->BotSnowAimFoe = Foe;
    B->BotThrowAt = 9.f;
    GM->BotSnowBrain(B);
    EXPECT_EQ(B->Snowballs, 0) << "it throws from where it stands";
    EXPECT_EQ(Count("snow-throw"), 1);
}

TEST_F(SnowBot, OutOfAnAnnouncedAvalancheBeforeItArrives) {
    AJIPenguin* B = Bot(EJITeam::Red, At(12, 3), EJIDir::Down);
    GM->StartAvalanche();
    ASSERT_FALSE(GM->AvalancheLane.IsEmpty());
    const int32 Centre = GM->AvalancheRow.X;
    B->Teleport({Centre, O.Y + 3}, EJIDir::Down);
    Run(0.5f);
    EXPECT_FALSE(GM->AvalancheLane.Contains(B->Tile));
    Run(3.5f);
    EXPECT_FLOAT_EQ(B->KnockedUntil, 0.f) << "never caught by it";
}

TEST_F(SnowBot, SidestepsAnEnemyBallAtTheLevelsOdds) {
    const struct {
        int32 Level;
        bool bGiant;
        float Chance;
    } Cases[] = {{0, false, 0.15f}, {1, false, 0.45f}, {2, false, 0.75f}, {0, true, 0.9f}, {2, true, 0.9f}};
    AJIPenguin* B = Bot(EJITeam::Red, At(8, 3), EJIDir::Left);
    // With 600 trials one standard deviation of the measured share is at most about 0.02 (at odds
    // of 0.45), so the tolerance of 0.06 is about three of them. Fewer trials would need a wider
    // one.
    constexpr int32 Trials = 600;
    for (const auto& C : Cases) {
        GS->BotLevel = C.Level;
        int32 Dodges = 0;
        for (int32 I = 0; I < Trials; ++I) {
            Reset(B, At(8, 3), EJIDir::Left);
            GM->Snowballs.Empty();
            Ball(At(4, 3), EJIDir::Right, EJITeam::Blue, C.bGiant);
            GM->BotSnowBrain(B);
            Dodges += Sidestepped(B, EJIDir::Right) ? 1 : 0;
        }
        EXPECT_NEAR(static_cast<float>(Dodges) / Trials, C.Chance, 0.06f)
            << "level " << C.Level << " giant " << C.bGiant;
    }
}

TEST_F(SnowBot, JudgesABallOnlyWhenIdleOnItsLineAheadAndOnce) {
    const struct {
        FIntPoint Cell;
        EJIDir Dir;
        EJITeam Team;
        bool bMoving;
        bool bJudged;
    } Cases[] = {
        {At(7, 3), EJIDir::Right, EJITeam::Blue, false, true},   // one tile ahead
        {At(2, 3), EJIDir::Right, EJITeam::Blue, false, true},   // six
        {At(1, 3), EJIDir::Right, EJITeam::Blue, false, false},  // seven
        {At(9, 3), EJIDir::Right, EJITeam::Blue, false, false},  // already past
        {At(5, 2), EJIDir::Right, EJITeam::Blue, false, false},  // the next row
        {At(8, 5), EJIDir::Up, EJITeam::Blue, false, true},
        {At(5, 3), EJIDir::Right, EJITeam::Red, false, false},  // a mate's ball
        {At(5, 3), EJIDir::Right, EJITeam::Blue, true, false},
    };
    AJIPenguin* B = Bot(EJITeam::Red, At(8, 3), EJIDir::Left);
    for (const auto& C : Cases) {
        Reset(B, At(8, 3), EJIDir::Left);
        // BotDodgedBall keeps the Id of the last ball judged, whether the bot then dodged or not,
        // so it shows that a roll took place without depending on its outcome.
        B->BotDodgedBall = -1;
        B->MoveEndAt = C.bMoving ? 10.2f : 0.f;
        GM->Snowballs.Empty();
        const int32 Id = Ball(C.Cell, C.Dir, C.Team, true).Id;
        GM->BotSnowBrain(B);
        EXPECT_EQ(B->BotDodgedBall == Id, C.bJudged) << C.Cell.X - O.X << "," << C.Cell.Y - O.Y;
    }
    // A ball already judged is never rolled for again, not even a giant one.
    GM->Snowballs.Empty();
    B->BotDodgedBall = Ball(At(5, 3), EJIDir::Right, EJITeam::Blue, true).Id;
    // Reset leaves BotDodgedBall alone, so it is the same ball in all 50 rounds. Were it rolled
    // for each time at a giant's odds of 0.9, 50 rounds without a dodge would be out of reach.
    for (int32 I = 0; I < 50; ++I) {
        Reset(B, At(8, 3), EJIDir::Left);
        GM->BotSnowBrain(B);
        EXPECT_FALSE(Sidestepped(B, EJIDir::Right));
    }
}

TEST_F(SnowBot, FreezesAKnockedDownEnemyBesideItAndRunsToOneFurtherOff) {
    // A second enemy that stays unfrozen, so that freezing Foe does not leave the whole blue team
    // frozen.
    Player("Keep", EJITeam::Blue, At(24, 5));
    AJIPenguin* B = Bot(EJITeam::Red, At(6, 3), EJIDir::Down);
    AJIPenguin* Foe = Player("Foe", EJITeam::Blue, At(7, 3));
    Foe->KnockedUntil = 11.f;
    GM->BotSnowBrain(B);
    EXPECT_EQ(B->Move.Facing, EJIDir::Right) << "it turns first";
    EXPECT_FALSE(Foe->bFrozen);
    GM->BotSnowBrain(B);
    EXPECT_TRUE(Foe->bFrozen);

    // Further off: only when it gets there before the enemy is up, with 0.15 s to spare.
    const struct {
        float DownFor;
        bool bChase;
    } Cases[] = {{1.f, true}, {0.5f, true}, {0.4f, false}};  // the nearest free side is 2 steps off
    // The bot at 6 stops beside the enemy at 9, on tile 8. Less the 0.15 s, being down for 0.5 s
    // leaves 0.35 s for the two steps, which is enough, and 0.4 s leaves 0.25 s, which is not.
    for (const auto& C : Cases) {
        Foe->bFrozen = false;
        Foe->Teleport(At(9, 3), EJIDir::Down);
        Foe->KnockedUntil = World->TimeSeconds + C.DownFor;
        Reset(B, At(6, 3), EJIDir::Right);
        const int32 Before = Count("snow-chase");
        GM->BotSnowBrain(B);
        EXPECT_EQ(Count("snow-chase") - Before, C.bChase ? 1 : 0) << C.DownFor;
        if (C.bChase) {
            EXPECT_TRUE(B->bKeyHeld && B->HeldDir == EJIDir::Right) << C.DownFor;
        }
    }
}

TEST_F(SnowBot, AimsAlongItsLineAtWhatTheBallCanReach) {
    enum EOn { Nothing, Frozen, Mate, Snowman };
    const struct {
        bool bGiant;
        int32 FoeX;  // the bot stands at 1, facing Right
        bool bFoeDown;
        EOn Between;
        bool bAims;
    } Cases[] = {
        {false, 9, false, Nothing, true},    // 8 tiles
        {false, 10, false, Nothing, false},  // 9 tiles
        {false, 9, true, Nothing, false},    // a knocked-down enemy: the ball flies over it
        {true, 9, true, Nothing, true},
        {false, 9, false, Frozen, false},  // a frozen penguin stops the ball
        {true, 9, false, Frozen, true},
        {false, 9, false, Mate, true},  // passed over
        {false, 9, false, Snowman, false},
        {true, 9, false, Snowman, true},
        {true, 21, false, Nothing, true},  // 20 tiles
        {true, 22, false, Nothing, false},
    };
    AJIPenguin* B = Bot(EJITeam::Red, At(1, 3), EJIDir::Right);
    AJIPenguin* Foe = Player("Foe", EJITeam::Blue, At(9, 3));
    AJIPenguin* Other = Player("Other", EJITeam::Red, At(20, 1));
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << "giant " << C.bGiant << " foe at " << C.FoeX << " down "
                                        << C.bFoeDown << " between " << C.Between);
        Reset(B, At(1, 3), EJIDir::Right);
        B->Snowballs = C.bGiant ? 0 : 1;
        B->bGiantBall = C.bGiant;
        Foe->Teleport(At(C.FoeX, 3), EJIDir::Down);
        Foe->KnockedUntil = C.bFoeDown ? 11.f : 0.f;
        // One penguin serves as both the frozen blocker and the mate, and otherwise waits off the
        // bot's row and column. The snowman's tile is written in each case, so that one left by
        // the case before goes away.
        Other->Teleport(C.Between == Frozen || C.Between == Mate ? At(4, 3) : At(20, 1), EJIDir::Down);
        Other->bFrozen = C.Between == Frozen;
        Arena->TileKinds.Add(At(5, 3), C.Between == Snowman ? EJITileKind::Snowman : EJITileKind::Floor);
        GM->BotSnowBrain(B);
        EXPECT_EQ(B->BotSnowAimFoe == Foe, C.bAims);
        EXPECT_EQ(B->ThrowCount, 0) << "never without its reaction delay";
    }
}

TEST_F(SnowBot, LooksFirstWhereItFacesThenClockwise) {
    // Facing Up it searches Up, Right, Down and Left in that order.
    const struct {
        EJIDir Facing;
        EJIDir Want;
    } Cases[] = {{EJIDir::Up, EJIDir::Right},
                 {EJIDir::Right, EJIDir::Right},
                 {EJIDir::Down, EJIDir::Down},
                 {EJIDir::Left, EJIDir::Left}};
    AJIPenguin* B = Bot(EJITeam::Red, At(6, 2));
    // Indexed by the value of EJIDir, which runs Down, Left, Up, Right. No enemy stands above, so
    // a bot facing Up finds nothing there and takes the next direction clockwise, Right.
    const AJIPenguin* Foes[4] = {Player("Down", EJITeam::Blue, At(6, 5)),
                                 Player("Left", EJITeam::Blue, At(2, 2)), nullptr,
                                 Player("Right", EJITeam::Blue, At(9, 2))};
    for (const auto& C : Cases) {
        Reset(B, At(6, 2), C.Facing);
        B->Snowballs = 1;
        GM->BotSnowBrain(B);
        EXPECT_TRUE(B->BotSnowAimFoe == Foes[static_cast<uint8>(C.Want)]) << static_cast<int>(C.Facing);
    }
}

TEST_F(SnowBot, ThrowsAfterItsReactionDelayFacingTheTarget) {
    Player("Keep", EJITeam::Blue, At(24, 5));
    AJIPenguin* B = Bot(EJITeam::Red, At(2, 3), EJIDir::Down);
    AJIPenguin* Foe = Player("Foe", EJITeam::Blue, At(7, 3));
    B->Snowballs = 2;
    GM->BotSnowBrain(B);
    ASSERT_TRUE(B->BotSnowAimFoe == Foe);
    // At clock 10 the delay at level 2 is drawn between 0.06 and 0.18 s; the 1e-4 only allows for
    // float rounding.
    EXPECT_GE(B->BotThrowAt, 10.06f - 1e-4f);
    EXPECT_LE(B->BotThrowAt, 10.18f + 1e-4f);
    const float ThrowAt = B->BotThrowAt;
    B->Teleport(At(2, 3), EJIDir::Down);  // whatever the freeze-tag brain did meanwhile
    SetTime(ThrowAt);
    // One decision does one thing: this call only turns the bot, and the throw needs the next one.
    GM->BotSnowBrain(B);
    EXPECT_EQ(B->Move.Facing, EJIDir::Right) << "it turns before it throws";
    EXPECT_EQ(B->ThrowCount, 0);
    GM->BotSnowBrain(B);
    EXPECT_EQ(B->ThrowCount, 1);
    EXPECT_EQ(Count("snow-throw"), 1);
    // In the throw's cooldown the key is refused, and nothing is counted.
    SetTime(ThrowAt + 0.1f);
    GM->BotSnowBrain(B);
    EXPECT_EQ(B->ThrowCount, 1);
    EXPECT_EQ(Count("snow-throw"), 1);
    SetTime(ThrowAt + 0.6f);
    // The clock was set by hand, so the ball's flight over the five tiles from 2 to 7 has to be
    // played by hand too.
    GM->SnowballFlights();
    EXPECT_GT(Foe->KnockedUntil, ThrowAt) << "the ball struck";
    Foe->KnockedUntil = 0.f;

    // The giant snowball is counted as its own kind of throw.
    Reset(B, At(2, 3), EJIDir::Right);
    B->bGiantBall = true;
    B->BotSnowAimFoe = Foe;
    B->BotThrowAt = 0.f;
    SetTime(ThrowAt + 1.f);
    GM->BotSnowBrain(B);
    EXPECT_EQ(Count("snow-giant"), 1);
    EXPECT_EQ(Count("snow-throw"), 1);
    EXPECT_FALSE(B->bGiantBall);
}

TEST_F(SnowBot, EmptyHandedItSmashesASnowmanBesideIt) {
    AJIPenguin* B = Bot(EJITeam::Red, At(10, 3), EJIDir::Right);
    Arena->TileKinds.Add(At(10, 4), EJITileKind::Snowman);
    GM->BotSnowBrain(B);
    EXPECT_EQ(B->Move.Facing, EJIDir::Down);
    EXPECT_EQ(Count("snow-snowman"), 0);
    GM->BotSnowBrain(B);
    EXPECT_EQ(B->Snowballs, 3);
    EXPECT_EQ(Count("snow-snowman"), 1);
}

TEST_F(SnowBot, ScoopsOnSnowButNeverOnIceNorWithAnEnemyClose) {
    const struct {
        FIntPoint Tile;
        bool bEnemyClose;
        bool bScoops;
    } Cases[] = {{At(10, 2), false, true}, {At(5, 4), false, false}, {At(10, 2), true, false}};
    AJIPenguin* B = Bot(EJITeam::Red, At(10, 2));
    AJIPenguin* Foe = Player("Foe", EJITeam::Blue, At(24, 5));
    for (const auto& C : Cases) {
        bool bScooped = false;
        // A scoop is left to chance, so one decision without it proves nothing: the bot gets up to
        // 30 tries half a second apart. The loop ends at the first scoop, which is why the counter
        // below stands at exactly 1 for all three cases together.
        for (int32 I = 0; I < 30 && !bScooped; ++I) {
            SetTime(World->TimeSeconds + 0.5f);
            Reset(B, C.Tile, EJIDir::Down);
            Foe->Teleport(C.bEnemyClose ? C.Tile + FIntPoint{1, 1} : At(24, 5), EJIDir::Up);
            GM->BotSnowBrain(B);
            bScooped = B->Snowballs == 1;
        }
        EXPECT_EQ(bScooped, C.bScoops)
            << C.Tile.X - O.X << "," << C.Tile.Y - O.Y << " close " << C.bEnemyClose;
    }
    EXPECT_EQ(Count("snow-scoop"), 1);
}

TEST_F(SnowBot, ScoopsAndThrowsAtAnEnemyInLineThroughItsOwnMoves) {
    Player("Keep", EJITeam::Blue, At(24, 1))->StarUntil = 1000.f;
    Bot(EJITeam::Red, At(2, 3), EJIDir::Down);
    AJIPenguin* Foe = Player("Foe", EJITeam::Blue, At(8, 3), EJIDir::Down);
    // Held still in row 3, six tiles from the bot and so within the reach of a throw.
    Foe->bCanMove = false;
    Run(3.f);
    EXPECT_GE(Count("snow-scoop"), 1);
    EXPECT_GE(Count("snow-throw"), 1);
    EXPECT_TRUE(Foe->SnowHits > 0 || Foe->bFrozen);
}
