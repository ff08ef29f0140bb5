/*
 * Plays whole "Bomb Bay" matches and one ordinary match through the real phase changes, from
 * Starting to Playing, RoundOver and Results, and in one case back to the lobby. The helpers end a
 * round by freezing a side or by running out its clock, and step time to the current PhaseEnd so
 * that no phase length is written into the tests. Scores, winners, blast ranges and announced
 * lines are then compared after each step.
 */
#include "engine/core/CommandLine.h"
#include "tests/game/match/MatchFixture.h"

namespace {
// Keeps both sides as lists so that a round can be won for either of them. The helpers depend on
// the phase: Win and Draw need a round in play, NextRound needs one that has just ended.
class Rounds : public FMatchFixture {
protected:
    // Two a side on "Bomb Bay", round 1 playing.
    void BombBay() {
        GS->ArenaIndex = 3;
        for (int32 I = 0; I < 2; ++I) {
            Red.Add(Player(*FString::Printf("Red%d", I), EJITeam::Red, {0, 0}));
            Blue.Add(Player(*FString::Printf("Blue%d", I), EJITeam::Blue, {0, 0}));
        }
        GS->MapIndex = 3;
        GS->Round = 1;
        // Starting with a PhaseEnd of 0 makes the frame at time 0 begin play through the game's
        // own transition. PlaceTeams has to run before it, because the players were all created on
        // the same tile.
        GS->Phase = EJIPhase::Starting;
        GS->PhaseEnd = 0.f;
        GM->PlaceTeams();
        Frame(0.f);
        ASSERT_EQ(GS->Phase, EJIPhase::Playing);
        TakeLines();
    }
    // Freezes the whole side (the last freeze ends the round), then plays on to the next round.
    void Win(EJITeam Team) {
        // The first penguin of the winning side gets the credit, so its name appears in the round
        // line, as in "Red0's bomb wins round 1".
        const TArray<AJIPenguin*>& Losers = Team == EJITeam::Red ? Blue : Red;
        AJIPenguin* Hitter = (Team == EJITeam::Red ? Red : Blue)[0];
        for (AJIPenguin* P : Losers)
            GM->FreezePenguin(P, Hitter, FString::Printf("%s's bomb", *Hitter->DisplayName), true);
    }
    // With equal sides standing, reaching PhaseEnd ends the round without a winner.
    void Draw() { Frame(GS->PhaseEnd); }
    // PhaseEnd is read afresh for each frame: the first frame leaves RoundOver and sets a new end
    // for Starting, which the second frame then uses.
    void NextRound() {
        ASSERT_EQ(GS->Phase, EJIPhase::RoundOver);
        Frame(GS->PhaseEnd);
        ASSERT_EQ(GS->Phase, EJIPhase::Starting);
        Frame(GS->PhaseEnd);
        ASSERT_EQ(GS->Phase, EJIPhase::Playing);
    }
    // The same penguins serve all rounds of a match; they are thawed and placed again, not spawned
    // anew, so the pointers stay usable from round to round.
    TArray<AJIPenguin*> Red, Blue;
};
}  // namespace

TEST_F(Rounds, ASweepEndsBombBayAfterThreeRounds) {
    BombBay();
    // Collects the blast range while each round is in play, for the comparison at the end.
    TArray<int32> Ranges = {GS->BombRange};
    Win(EJITeam::Red);
    EXPECT_EQ(GS->RoundWinner, EJITeam::Red);
    EXPECT_FALSE(Red[0]->bCanMove);
    TArray<FString> Lines = TakeLines();
    // Only the last line is compared, because the freezes announce themselves before the round
    // result.
    EXPECT_EQ(Lines.Last(), "Red0's bomb wins round 1 for team red!  Red 1 - 0 Blue");
    NextRound();
    // Everyone is thawed and placed again; the blasts grow.
    EXPECT_FALSE(Blue[0]->bFrozen);
    EXPECT_EQ(GS->Round, 2);
    EXPECT_EQ(TakeLines(), (TArray<FString>{"Round 2 - blasts reach 2 tiles now.", "Round 2 of 5 - fight!"}));
    Ranges.Add(GS->BombRange);
    Win(EJITeam::Red);
    NextRound();
    Ranges.Add(GS->BombRange);
    Win(EJITeam::Red);
    // The third win makes it 3-0, which two more rounds could not change, so the match goes
    // straight to Results without passing RoundOver.
    EXPECT_EQ(GS->Phase, EJIPhase::Results);
    EXPECT_EQ(GS->Winner, EJITeam::Red);
    EXPECT_EQ(GS->RedRounds, 3);
    EXPECT_EQ(TakeLines().Last(), "Team red won Bomb Bay, 3 - 0!");
    EXPECT_EQ(Ranges, (TArray<int32>{1, 2, 2}));
}

TEST_F(Rounds, FiveRoundsAtMostAndDrawnRoundsCanDrawTheMatch) {
    BombBay();
    // The score runs 1-0, 1-1, 1-1 after the drawn third round, 2-1 and 2-2. The drawn round uses
    // up one of the five, so no sixth is played to break the tie.
    TArray<int32> Ranges = {GS->BombRange};
    Win(EJITeam::Red);
    NextRound();
    Ranges.Add(GS->BombRange);
    Win(EJITeam::Blue);
    NextRound();
    Ranges.Add(GS->BombRange);
    TakeLines();
    Draw();  // the round clock with two a side
    EXPECT_EQ(TakeLines(), (TArray<FString>{"Time is up!", "Round 3: nobody - everyone is an ice cube!"}));
    NextRound();
    Ranges.Add(GS->BombRange);
    Win(EJITeam::Red);
    NextRound();
    Ranges.Add(GS->BombRange);
    Win(EJITeam::Blue);
    EXPECT_EQ(GS->Phase, EJIPhase::Results);
    EXPECT_EQ(GS->Winner, EJITeam::None);
    EXPECT_EQ(TakeLines().Last(), "Bomb Bay ends in a draw, 2 - 2.");
    EXPECT_EQ(Ranges, (TArray<int32>{1, 2, 2, 3, 3}));
}

TEST_F(Rounds, ATeamThatLeavesEndsBombBayAtOnce) {
    BombBay();
    Win(EJITeam::Blue);
    NextRound();
    TakeLines();
    for (AJIPenguin* P : Red) P->Destroy();
    // Destroying the penguins is followed by an explicit check, with no frame in between. Blue has
    // won only one round, but with no opponent left the match ends at 1-0 and no round line is
    // written.
    GM->CheckRoundEnd(FString());
    EXPECT_EQ(GS->Phase, EJIPhase::Results);
    EXPECT_EQ(GS->Winner, EJITeam::Blue);
    EXPECT_EQ(TakeLines(), (TArray<FString>{"Team blue won Bomb Bay, 1 - 0!"}));
}

TEST_F(Rounds, ResultsRowsAndTheReturnToTheLobby) {
    // The command line is shared by the whole process, so the old text is kept here and put back
    // at the end; otherwise later tests would run with this spawn tile.
    const FString Saved = FCommandLine::Get();
    FCommandLine::Set(Saved + " -JISpawnAt=" +
                      FString::Printf("%d,%d", Arena->LobbySpawnTiles[3].X, Arena->LobbySpawnTiles[3].Y));
    AJIPenguin* Rosa = Player("Rosa", EJITeam::Red, {0, 0});
    AJIPenguin* Bert = Player("Bert", EJITeam::Blue, {0, 0});
    AJIPenguin* Bot = GM->SpawnBot();
    // The bot is entered into the match by hand. The watcher is not, which is why four penguins
    // give only three result rows.
    Bot->Team = EJITeam::Blue;
    Bot->bInMatch = true;
    GM->MatchPenguins.Add(Bot);
    AJIPenguin* Watcher = GM->SpawnPenguin("Wendy", false);
    // Everyone gets the same votes and hat, watcher included, so the lobby return can be seen to
    // clear the hat and the hat vote but keep the map vote.
    for (AJIPenguin* P : {Rosa, Bert, Bot, Watcher}) {
        P->VoteHat = 2;
        P->VoteMap = 1;
        P->HatIndex = 5;
    }
    // The freezes given here put the bot (4) before Bert (1) among the blue rows. Rosa starts with
    // none and earns her 2 from the two freezes below.
    Rosa->SpeedLevel = 2;
    Bert->Freezes = 1;
    Bot->Freezes = 4;
    StartPlay(0);
    TakeLines();
    GM->FreezePenguin(Bert, Rosa, "Rosa", true);
    GM->FreezePenguin(Bot, Rosa, "Rosa", true);
    EXPECT_EQ(TakeLines().Last(), "Rosa won the match for team red.");
    ASSERT_EQ(GS->Results.Num(), 3);
    EXPECT_EQ(GS->Results[0], (FJIResultRow{"Rosa", EJITeam::Red, 2, 0, false}));
    EXPECT_EQ(GS->Results[1], (FJIResultRow{Bot->DisplayName, EJITeam::Blue, 4, 0, true}));
    EXPECT_EQ(GS->Results[2], (FJIResultRow{"Bert", EJITeam::Blue, 1, 0, true}));
    EXPECT_TRUE(Rosa->bInMatch);  // still in the arena during the results

    GS->BotTarget = 0;  // lowered during the match: the bot leaves at the lobby return
    const TArray<int32> OldOffer = GS->HatChoices;
    // The frame at the end of Results does the whole return: it empties the match, thaws the
    // players, moves them to the lobby and lets the roster catch up with the target of 0.
    Frame(GS->PhaseEnd);
    EXPECT_EQ(GS->Phase, EJIPhase::Lobby);
    EXPECT_EQ(GS->Round, 0);
    EXPECT_TRUE(GM->MatchPenguins.IsEmpty());
    EXPECT_TRUE(GM->BotTeams.IsEmpty());
    EXPECT_FALSE(IsValid(Bot));
    EXPECT_EQ(TakeLines().Last(), "Thank you for playing icebound.");
    for (AJIPenguin* P : {Rosa, Bert, Watcher}) {
        EXPECT_FALSE(P->bInMatch);
        EXPECT_FALSE(P->bFrozen);
        EXPECT_EQ(P->Team, EJITeam::None);
        EXPECT_EQ(P->HatIndex, -1);
        EXPECT_EQ(P->VoteHat, -1);
        EXPECT_EQ(P->VoteMap, 1);  // players keep their map vote
    }
    EXPECT_EQ(Rosa->Tile, Arena->LobbySpawnTiles[3]);
    EXPECT_EQ(Arena->ZoneOf(Bert->Tile), 0);
    EXPECT_EQ(Rosa->SpeedLevel, 0);
    EXPECT_EQ(GS->HatChoices.Num(), 6);
    FCommandLine::Set(Saved);
}

TEST_F(Rounds, BotsRemovedBetweenRoundsCannotLeaveAMatchAgainstNobody) {
    GS->ArenaIndex = 3;
    GS->MapIndex = 3;
    Red.Add(Player("Rosa", EJITeam::Red, {0, 0}));
    // The bot has to be added before the phase becomes Starting, since the roster does not change
    // in that phase.
    GM->SetBots(1, 1, nullptr);
    AJIPenguin* Bot = GM->BotTeams.GetKeys()[0].Get();
    Bot->Team = EJITeam::Blue;
    Bot->bInMatch = true;
    GM->MatchPenguins.Add(Bot);
    Blue.Add(Bot);
    GS->Round = 1;
    GS->Phase = EJIPhase::Starting;
    GS->PhaseEnd = 0.f;
    GM->PlaceTeams();
    Frame(0.f);
    ASSERT_EQ(GS->Phase, EJIPhase::Playing);
    Win(EJITeam::Red);
    ASSERT_EQ(GS->Phase, EJIPhase::RoundOver);
    GM->SetBots(0, 1, nullptr);  // the roster follows at once between rounds
    EXPECT_FALSE(IsValid(Bot));
    TakeLines();
    // The empty blue side goes unnoticed on the way into Starting. The match ends in the frame
    // that would have begun round 2, with the 1-0 score from the first round.
    Frame(GS->PhaseEnd);
    EXPECT_EQ(GS->Phase, EJIPhase::Starting);
    Frame(GS->PhaseEnd);
    EXPECT_EQ(GS->Phase, EJIPhase::Results);
    EXPECT_EQ(GS->Winner, EJITeam::Red);
    EXPECT_EQ(TakeLines().Last(), "Team red won Bomb Bay, 1 - 0!");
}
