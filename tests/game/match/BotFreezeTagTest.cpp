/*
 * Puts a red bot among mates and blue enemies on a small walled field and checks which tactic it
 * picks at each skill level. A test sets the clock, cooldowns and freeze times by hand, forces
 * single decisions with Think or lets whole frames pass with Run, then reads the outcome from the
 * bot's fields and from the counters in GM->TacticStats. Table cases share one world, so they end
 * with ClearPenguins and move the clock on; otherwise penguins, counts and cooldowns of one case
 * would leak into the next.
 */
#include "engine/core/Random.h"
#include "tests/game/match/BotFixture.h"

namespace {
// The field is 18 by 11 tiles with a wall all round, so the open tiles run from (1, 1) to (16, 9).
// Level 2 is the default, and a test for another level must set it before the bot decides.
class FreezeTag : public FBotFixture {
protected:
    void SetUp() override {
        FBotFixture::SetUp();
        Sketch(O, {
                      "##################",
                      "#................#",
                      "#................#",
                      "#................#",
                      "#................#",
                      "#................#",
                      "#................#",
                      "#................#",
                      "#................#",
                      "#................#",
                      "##################",
                  });
        StartPlay(0);
        GS->BotLevel = 2;
        // Reaction delays and gambles are drawn at random; the fixed seed makes the measured
        // shares repeat from run to run.
        FMath::RandInit(7);
    }
    // An enemy (a player) that stands still; it can swing again at NextHitAt.
    AJIPenguin* Foe(FIntPoint Tile, EJIDir Facing = EJIDir::Down, float NextHitAt = 0.f) {
        // Unlike Bot, this sets neither bIsBot nor an entry in BotTeams. Tests run from about time
        // 10, so a NextHitAt of 0 means ready to swing, while 50 keeps the enemy harmless for the
        // whole case.
        AJIPenguin* P = Player("Foe", EJITeam::Blue, Tile, Facing);
        P->NextHitAt = NextHitAt;
        return P;
    }
    AJIPenguin* FrozenMate(FIntPoint Tile) {
        AJIPenguin* P = Player("Mate", EJITeam::Red, Tile);
        // Set by flag, not by a blow, so the freeze leaves LastFreezeAt and the tactic counters as
        // the test set them.
        P->bFrozen = true;
        return P;
    }
};

// The delay depends on level and on whether the bot is already committed to this enemy. At level 2
// a commitment removes it, so the first decision strikes; at level 1 it only shortens it, from
// 0.20-0.42 s to 0.08-0.20 s.
TEST_F(FreezeTag, StrikesTheEnemyInFrontAfterTheLevelsReaction) {
    const struct {
        int32 Level;
        bool bCommitted;
        float MinDelay, MaxDelay;
    } Cases[] = {
        {2, true, 0.f, 0.f}, {1, false, 0.20f, 0.42f}, {2, false, 0.06f, 0.18f}, {1, true, 0.08f, 0.20f}};
    float T = 10.f;
    for (const auto& C : Cases) {
        GS->BotLevel = C.Level;
        AJIPenguin* B = Bot(EJITeam::Red, At(2, 2), EJIDir::Right);
        AJIPenguin* F = Foe(At(3, 2), EJIDir::Down, 50.f);
        Foe(At(15, 9));  // the match goes on after the strike
        if (C.bCommitted) {
            B->BotCommitFoe = F;
            B->BotCommitUntil = T + 0.5f;
        }
        Think(B, T);
        // The delay is read back by subtracting two floats, hence the small slack on both bounds.
        EXPECT_GE(B->BotReactAt - T, C.MinDelay - 1e-4f) << C.Level << C.bCommitted;
        EXPECT_LE(B->BotReactAt - T, C.MaxDelay + 1e-4f) << C.Level << C.bCommitted;
        EXPECT_LE(B->BotThinkAt, B->BotReactAt) << "decides again when it may strike";
        EXPECT_EQ(F->bFrozen, C.MaxDelay == 0.f) << "struck at the first decision only when at once";
        if (!F->bFrozen) {
            // The second decision falls exactly on BotReactAt, so the strike must be allowed at
            // that moment and not only after it.
            Think(B, B->BotReactAt);
            EXPECT_TRUE(F->bFrozen) << C.Level << C.bCommitted;
        }
        // Holds for both paths: a first decision that merely starts the delay must not count as a
        // strike.
        EXPECT_EQ(Count("strike"), 1);
        ClearPenguins();
        T += 10.f;
    }
}

TEST_F(FreezeTag, AMovingBotQueuesOneStrikeOnlyNearTheEndOfItsMove) {
    AJIPenguin* B = Bot(EJITeam::Red, At(2, 2), EJIDir::Right);
    AJIPenguin* F = Foe(At(3, 2), EJIDir::Down, 50.f);
    Foe(At(15, 9));
    GS->BotLevel = 0;
    // Both fields are needed: the delay belongs to the enemy last seen, and 9 lies before the
    // first decision at 10.
    B->BotSeenFoe = F;  // its reaction delay has run
    B->BotReactAt = 9.f;
    B->Move.Duration = 0.3f;
    B->MoveEndAt = 10.25f;
    Think(B, 10.f);  // 0.25 s left: too early
    // A negative PendingHitAt means that no hit is queued.
    EXPECT_LT(B->PendingHitAt, 0.f);
    EXPECT_FLOAT_EQ(B->BotThinkAt, 10.1f) << "pulled to 0.15 s before the move ends";
    Think(B, 10.1f);  // 0.15 s left
    EXPECT_FLOAT_EQ(B->PendingHitAt, 10.35f);
    Think(B, 10.12f);
    EXPECT_EQ(Count("strike-on-arrival"), 1) << "no second deferred hit";
    EXPECT_FALSE(F->bFrozen);
    SetTime(10.26f);
    // The move ends at 10.25, and the first movement tick after it lands the hit although
    // PendingHitAt reads 10.35. The strike therefore follows the arrival and does not wait for
    // that time.
    B->ServerTickMovement(10.26f);
    EXPECT_TRUE(F->bFrozen);
}

TEST_F(FreezeTag, StandsWhenEveryEnemyIsFrozen) {
    AJIPenguin* B = Bot(EJITeam::Red, At(2, 2));
    Foe(At(8, 5))->bFrozen = true;
    // Pressed beforehand, so the check shows that the decision itself lets go of the key.
    B->bKeyHeld = true;
    Think(B, 10.f);
    EXPECT_FALSE(B->bKeyHeld);
    Run(1.f);
    EXPECT_EQ(B->Tile, At(2, 2));
}

TEST_F(FreezeTag, NervousMissOnlyWhenTheEnemyTwoAheadHasJustMoved) {
    GS->BotLevel = 0;
    AJIPenguin* B = Bot(EJITeam::Red, At(4, 5), EJIDir::Right);
    AJIPenguin* F = Foe(At(6, 5), EJIDir::Left, 0.f);
    float T = 10.f;
    // Puts the bot back with its swing ready and no key held, so that each decision starts from
    // the same state and only the enemy's Move.Seq can differ. Time moves on by 1 s per call.
    auto Decide = [&] {
        B->Teleport(At(4, 5), EJIDir::Right);
        B->NextHitAt = 0.f;
        B->bKeyHeld = false;
        Think(B, T += 1.f);
    };
    for (int32 I = 0; I < 200; ++I) Decide();
    EXPECT_EQ(Count("nervous-miss"), 0) << "an enemy that stands still draws no swing";
    EXPECT_EQ(B->BotWatchedFoe.Get(), F);

    int32 Fresh = 0;
    for (int32 I = 0; I < 200; ++I) {
        // Raises only the move number; the enemy stays two tiles ahead. That number is how the bot
        // tells a fresh move from a standing enemy.
        ++F->Move.Seq;  // it moved since the last look
        Decide();
        ++Fresh;
    }
    const int32 Misses = Count("nervous-miss");
    // With 200 fresh moves and odds of 0.3, about 60 misses are expected; the bounds allow 31 to
    // 89.
    EXPECT_GT(Misses, Fresh * 0.15f);
    EXPECT_LT(Misses, Fresh * 0.45f) << "easy bots miss on 0.3 of the fresh moves";
}

// Each later row changes one thing in the first row, the only one that steps away. Hit times are
// relative to T: the enemy swings in 0.1 s and the bot in 0.3 s, so standing still would lose the
// exchange.
TEST_F(FreezeTag, TurnsOnAnEnemyBesideOrStepsAwayFromItsSwing) {
    const struct {
        int32 Level;
        EJIDir FoeFacing;
        float FoeHitIn, BotHitIn;
        bool bStepsAway;
    } Cases[] = {
        {1, EJIDir::Left, 0.1f, 0.3f, true},    // it faces the bot, swings first: away
        {0, EJIDir::Left, 0.1f, 0.3f, false},   // easy bots never step away
        {1, EJIDir::Down, 0.1f, 0.3f, false},   // it does not face the bot
        {1, EJIDir::Left, 0.1f, 0.05f, false},  // the bot can swing first
        {1, EJIDir::Left, 0.2f, 0.3f, false},   // its swing is not that close
    };
    float T = 10.f;
    for (const auto& C : Cases) {
        GS->BotLevel = C.Level;
        AJIPenguin* B = Bot(EJITeam::Red, At(5, 5), EJIDir::Up);
        AJIPenguin* F = Foe(At(6, 5), C.FoeFacing, T + C.FoeHitIn);
        B->NextHitAt = T + C.BotHitIn;
        Think(B, T);
        EXPECT_EQ(Count("step-away"), C.bStepsAway ? 1 : 0)
            << C.Level << " " << C.FoeHitIn << " " << C.BotHitIn;
        if (C.bStepsAway)
            EXPECT_EQ(B->HeldDir, EJIDir::Down) << "first of the tiles two off the enemy";
        else
            EXPECT_EQ(B->Move.Facing, EJIDir::Right);
        EXPECT_FALSE(F->bFrozen) << "the reaction delay runs first";
        ClearPenguins();
        T += 10.f;
    }
}

TEST_F(FreezeTag, ThawsAReachableFrozenMateFromTheNearestSideTile) {
    AJIPenguin* B = Bot(EJITeam::Red, At(3, 5), EJIDir::Up);
    AJIPenguin* M = FrozenMate(At(8, 5));
    Foe(At(15, 9), EJIDir::Up);
    // Run cuts its time down to whole frames, and 1/60 s gives exactly one. Stopping on the frame
    // of the thaw matters, since the bot may walk on afterwards and its tile is checked next. The
    // limit is 3 s.
    for (int32 Frame = 0; Frame < 180 && M->bFrozen; ++Frame) Run(1.f / 60.f);
    EXPECT_FALSE(M->bFrozen);
    EXPECT_EQ(B->Tile, At(7, 5));
    EXPECT_EQ(B->Saves, 1);
    EXPECT_EQ(Count("thaw-swing"), 1);
}

TEST_F(FreezeTag, ThawsOnlyWithinTheLevelsReach) {
    const struct {
        int32 Level;
        int32 Steps;  // to the nearest tile beside the mate
        bool bThaws;
    } Cases[] = {{0, 4, true}, {0, 5, false}, {1, 10, true}, {1, 11, false}, {2, 14, true}, {2, 15, false}};
    float T = 10.f;
    for (const auto& C : Cases) {
        GS->BotLevel = C.Level;
        AJIPenguin* B = Bot(EJITeam::Red, At(1, 5), EJIDir::Up);
        // The bot starts at x = 1 and the near side of the mate is x = 1 + Steps. With 4 steps the
        // mate stands at (6, 5) and the bot heads for (5, 5).
        FrozenMate(At(2 + C.Steps, 5));
        Foe(At(16, 1), EJIDir::Down, T + 50.f);  // no danger to the thaw
        Think(B, T);
        // BotActAt is above zero once a thaw has been chosen, so one decision is enough and the
        // walk need not be run.
        EXPECT_EQ(B->BotActAt > 0.f, C.bThaws) << C.Level << " " << C.Steps;
        ClearPenguins();
        T += 10.f;
    }
}

// The nearest thaw tile, (8, 5), is five steps from the bot, well within the level 2 reach of 14,
// so distance cannot be why it declines. The enemy needs only three steps to get there.
TEST_F(FreezeTag, LeavesAFrozenMateThatAnEnemyGuardsCloselyAlone) {
    AJIPenguin* B = Bot(EJITeam::Red, At(3, 5), EJIDir::Up);
    FrozenMate(At(9, 5));
    // A ready enemy right by the mate reaches every thaw tile long before the bot.
    Foe(At(10, 4), EJIDir::Left, 0.f);
    Think(B, 10.f);
    EXPECT_FLOAT_EQ(B->BotActAt, 0.f) << "no thaw was chosen";
    EXPECT_EQ(Count("thaw-swing"), 0);
}

TEST_F(FreezeTag, ChasesADistantEnemy) {
    for (int32 Level = 0; Level < 3; ++Level) {
        GS->BotLevel = Level;
        AJIPenguin* B = Bot(EJITeam::Red, At(1, 5), EJIDir::Up);
        Foe(At(15, 5), EJIDir::Down, 0.f);
        Run(1.5f);
        // Three tiles is a low floor that shows a steady approach at each level; it does not
        // measure walking speed.
        EXPECT_GE(B->Tile.X - At(1, 5).X, 3) << Level;
        ClearPenguins();
    }
}

TEST_F(FreezeTag, StepsInSafelyOnAnEnemyThatCannotSwing) {
    AJIPenguin* B = Bot(EJITeam::Red, At(5, 5), EJIDir::Right);
    AJIPenguin* F = Foe(At(7, 5), EJIDir::Down, 50.f);
    // Starts the quiet time at zero, so a long spell without freezes cannot push the bot into a
    // bolder choice.
    GM->LastFreezeAt = 10.f;
    Think(B, 10.f);
    EXPECT_EQ(Count("step-in-safe"), 1);
    // Tile already names the destination when the step begins; no frame has run yet.
    EXPECT_EQ(B->Tile, At(6, 5));
    EXPECT_EQ(B->BotCommitFoe.Get(), F);
    EXPECT_FLOAT_EQ(B->BotCommitUntil, 10.7f);
    Think(B, 10.08f);
    // Think clears BotThinkAt first, so this value was written by the decision. Being equal to the
    // current time, it makes the bot due again on the next frame.
    EXPECT_FLOAT_EQ(B->BotThinkAt, 10.08f) << "a committed bot decides every frame";
    // Ends at about 10.58, before the commitment runs out at 10.7, so the level 2 strike without
    // delay still applies.
    Run(0.5f);
    EXPECT_TRUE(F->bFrozen) << "struck right after arriving";
}

TEST_F(FreezeTag, GamblesOnAThreatOneStepInByTheStandoffOdds) {
    GS->BotLevel = 1;
    const struct {
        float SinceFreeze;
        // For a standoff of 4 s: 4 * 0.035 + 0.02 = 0.16. With 20 s since the last freeze the
        // extra 0.5 applies, giving 0.66.
        float Odds;  // 0.035 per second of a 4 s standoff + 0.02, and 0.5 more after 15 quiet seconds
    } Cases[] = {{1.f, 0.16f}, {20.f, 0.66f}};
    float Start = 100.f;
    for (const auto& C : Cases) {
        AJIPenguin* B = Bot(EJITeam::Red, At(5, 5), EJIDir::Right);
        AJIPenguin* Target = Foe(At(7, 5), EJIDir::Down, 1e6f);
        Foe(At(6, 6), EJIDir::Down, 0.f);  // ready beside the step-in tile, not facing it: threat 1
        constexpr int32 Tries = 600;
        for (int32 I = 0; I < Tries; ++I) {
            const float T = Start + I;
            // A successful gamble moves the bot to (6, 5), so it is put back before each try. The
            // standoff and quiet times are also set again relative to T, which keeps the odds
            // constant over all 600 tries.
            B->Teleport(At(5, 5), EJIDir::Right);
            B->BotStandoffFoe = Target;
            B->BotStandoffSince = T - 4.f;
            // Feints are put out of reach, since one would take the place of a gamble and lower
            // the share.
            B->BotNextFeintAt = 1e6f;
            GM->LastFreezeAt = T - C.SinceFreeze;
            Think(B, T);
        }
        const float Share = static_cast<float>(Count("step-in-gamble")) / Tries;
        // Over 600 tries the share strays by about 0.02 at 0.66, so the tolerance is roughly three
        // standard deviations.
        EXPECT_NEAR(Share, C.Odds, 0.06f) << C.SinceFreeze;
        EXPECT_EQ(Count("step-in-safe") + Count("step-in-reckless"), 0);
        ClearPenguins();
        Start += Tries;
    }
}

TEST_F(FreezeTag, FeintsInsteadOfSteppingIntoAReadySwing) {
    GS->BotLevel = 1;
    AJIPenguin* B = Bot(EJITeam::Red, At(5, 5), EJIDir::Right);
    Foe(At(7, 5), EJIDir::Left, 0.f);  // faces (6, 5), the only step-in tile: threat 2
    GM->LastFreezeAt = 10.f;
    Think(B, 10.f);
    EXPECT_EQ(Count("feint"), 1);
    EXPECT_GE(B->BotNextFeintAt, 10.8f);
    EXPECT_LE(B->BotNextFeintAt, 10.f + 1.6f + 1e-4f);
    EXPECT_TRUE(B->bKeyHeld);
    EXPECT_NE(B->HeldDir, EJIDir::Right) << "a tile two or three off the enemy";

    // Before 8 s of standoff a threat-2 step-in never happens; with no feint due it faces the
    // tile the enemy would step onto.
    for (int32 I = 0; I < 100; ++I) {
        // Facing Up at the start makes the later check for Right prove a turn. The loop ends at
        // 14.95, under 5 s into the standoff.
        B->Teleport(At(5, 5), EJIDir::Up);
        B->BotNextFeintAt = 100.f;
        Think(B, 10.f + 0.05f * I);
        EXPECT_EQ(B->Tile, At(5, 5));
        EXPECT_EQ(B->Move.Facing, EJIDir::Right);
    }
    EXPECT_EQ(Count("step-in-reckless"), 0);
}

TEST_F(FreezeTag, GoesRoundWhenNoTileBesideTheTargetIsOpenToIt) {
    AJIPenguin* B = Bot(EJITeam::Red, At(5, 5), EJIDir::Right);
    Foe(At(7, 5), EJIDir::Down, 50.f);
    Player("Mate", EJITeam::Red, At(6, 5));
    GM->LastFreezeAt = 10.f;
    Think(B, 10.f);
    EXPECT_EQ(Count("go-round"), 1);
    // (6, 4) by way of Up is just as near, so a change in the search order would change this
    // result.
    EXPECT_EQ(B->HeldDir, EJIDir::Down) << "toward (6, 6), the first opening the search meets";
}

// A dash covers two tiles: from (3, 5) over (4, 5) to (5, 5), right beside the enemy. The landing
// is safe because the enemy cannot swing before 50.
TEST_F(FreezeTag, DashesInOnlyOverAFreeTileOntoASafeLanding) {
    const struct {
        bool bBlockMiddle;
        bool bDashes;
    } Cases[] = {{false, true}, {true, false}};
    float T = 10.f;
    for (const auto& C : Cases) {
        AJIPenguin* B = Bot(EJITeam::Red, At(3, 5), EJIDir::Right);
        Foe(At(6, 5), EJIDir::Down, 50.f);
        if (C.bBlockMiddle) Player("Mate", EJITeam::Red, At(4, 5));
        Think(B, T);
        // Only the count tells a dash-in: the planner may dash on its own on the way round.
        EXPECT_EQ(Count("dash-in"), C.bDashes ? 1 : 0);
        if (C.bDashes) {
            EXPECT_EQ(B->Move.Kind, EJIMoveKind::Dash);
            EXPECT_EQ(B->Tile, At(5, 5));
        }
        ClearPenguins();
        T += 10.f;
    }
}

// Red has two free penguins against one, and the free enemy is 12 steps from the frozen one. The
// bot then takes the tile beside the frozen enemy instead of chasing.
TEST_F(FreezeTag, GuardsAFrozenEnemyWhenAheadAndTheRestAreFarOff) {
    GM->LastFreezeAt = 10.f;
    AJIPenguin* B = Bot(EJITeam::Red, At(4, 5), EJIDir::Up);
    Player("Mate", EJITeam::Red, At(1, 1));
    Foe(At(8, 5))->bFrozen = true;
    Foe(At(16, 9), EJIDir::Up);
    Think(B, 10.f);
    EXPECT_EQ(Count("guard-think"), 1);
    EXPECT_EQ(B->HeldDir, EJIDir::Right);
    Run(1.5f);
    EXPECT_EQ(B->Tile, At(7, 5));
    // From (7, 5) the tile below is 12 steps from the free enemy, those above and to the left are
    // 14, and the right side is taken by the frozen enemy.
    EXPECT_EQ(B->Move.Facing, EJIDir::Down) << "faces the side nearest the free enemy";
}

// Calls BotBrainOld directly, past BotThink and its think time. The mates are 5 and 15 steps from
// the bot: 5 is within the limit of 12 at level 2 but beyond the limit of 3 at level 0.
TEST_F(FreezeTag, OldBrainGoesToItsFrozenMateAndFightsOnlyBesideIt) {
    const struct {
        int32 Level;
        FIntPoint Mate;
        bool bFightsFirst;
    } Cases[] = {
        {2, {10, 5}, false},  // a mate within 12 comes first at level 2
        {0, {10, 5}, true},   // farther than 3: the enemy beside comes first
        {1, {16, 9}, true},
    };
    float T = 10.f;
    for (const auto& C : Cases) {
        GS->BotLevel = C.Level;
        AJIPenguin* B = Bot(EJITeam::Red, At(5, 5), EJIDir::Up);
        FrozenMate(At(C.Mate.X, C.Mate.Y));
        AJIPenguin* F = Foe(At(5, 6), EJIDir::Left);  // beside, below the bot
        SetTime(T);
        GM->BotBrainOld(B);
        if (C.bFightsFirst) {
            EXPECT_EQ(B->Move.Facing, EJIDir::Down) << C.Level;
            EXPECT_FALSE(B->bKeyHeld);
            if (C.Level > 0) {
                // The first call only turns the bot and sets BotActAt; the blow falls when the
                // brain runs again at that time. At level 0 only the turn is checked.
                SetTime(B->BotActAt);
                GM->BotBrainOld(B);
                EXPECT_TRUE(F->bFrozen) << C.Level;
            }
        } else {
            EXPECT_TRUE(B->bKeyHeld) << "walks off toward the mate";
            EXPECT_EQ(B->HeldDir, EJIDir::Right);
        }
        EXPECT_TRUE(GM->TacticStats.IsEmpty()) << "the old brain counts nothing";
        ClearPenguins();
        T += 10.f;
    }
}
}  // namespace
