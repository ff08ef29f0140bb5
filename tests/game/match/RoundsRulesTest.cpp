/*
 * Checks the pure rules behind rounds and match results: blast range, when the score settles a
 * match, the wording of the end lines and the order of the result rows. No world or fixture is
 * needed, since each function works from its arguments alone.
 */
#include <gtest/gtest.h>

#include "game/match/JIRoundRules.h"

using namespace JIRoundRules;

TEST(RoundsRules, BlastRangeAndWhenRoundsDecide) {
    const int32 Ranges[] = {1, 1, 2, 2, 3, 3, 3};  // rounds 0..6
    // The values fit Round / 2 + 1 held at 3: round 3 gives 2, and round 6 would give 4 but stays
    // at 3.
    for (int32 Round = 0; Round < 7; ++Round) EXPECT_EQ(BlastRangeForRound(Round), Ranges[Round]) << Round;

    struct Case {
        int32 Red, Blue, Round;
        bool bDecides;
        EJITeam Leader;
    };
    // At 2-1 after round 3 two rounds remain, so Blue can still pass Red and nothing is decided.
    // After round 5 the match is over whatever the score, even at 2-2.
    const Case Cases[] = {
        {3, 0, 3, true, EJITeam::Red},  // a 3-0 sweep ends after round 3
        {2, 1, 3, false, EJITeam::Red}, {2, 2, 4, false, EJITeam::None}, {3, 2, 5, true, EJITeam::Red},
        {1, 3, 4, true, EJITeam::Blue}, {2, 2, 5, true, EJITeam::None},  // drawn rounds can leave a draw
                                                                         // after five
        {0, 1, 5, true, EJITeam::Blue},
    };
    for (const Case& C : Cases) {
        EXPECT_EQ(RoundsDecideMatch(C.Red, C.Blue, C.Round), C.bDecides) << C.Red << C.Blue << C.Round;
        EXPECT_EQ(LeaderByRounds(C.Red, C.Blue), C.Leader) << C.Red << C.Blue;
    }
}

TEST(RoundsRules, RoundAndMatchLines) {
    // Without a winner the cause and the score are left out of the line.
    EXPECT_EQ(RoundEndLine(EJITeam::None, "The clock", 2, 1, 0),
              "Round 2: nobody - everyone is an ice cube!");
    EXPECT_EQ(RoundEndLine(EJITeam::Blue, "", 1, 0, 1), "Round 1 goes to team blue!  Red 0 - 1 Blue");
    // The clock is recognised whatever its letter case and gets the same wording as an empty
    // cause; another cause, as in the next check, becomes the subject of the sentence.
    EXPECT_EQ(RoundEndLine(EJITeam::Red, "the CLOCK", 3, 2, 1), "Round 3 goes to team red!  Red 2 - 1 Blue");
    EXPECT_EQ(RoundEndLine(EJITeam::Red, "Frosty's bomb", 4, 3, 1),
              "Frosty's bomb wins round 4 for team red!  Red 3 - 1 Blue");

    struct Case {
        bool bBombBay;
        EJITeam Winner;
        const char* Cause;
        int32 Red, Blue;
        const char* Line;
    };
    // For Bomb Bay the line is built from the score and ignores the cause, as the "Frosty" row
    // shows. Elsewhere the cause shapes the line and the score does not appear.
    const Case Cases[] = {
        {true, EJITeam::Blue, "", 1, 3, "Team blue won Bomb Bay, 3 - 1!"},
        {true, EJITeam::Red, "", 3, 0, "Team red won Bomb Bay, 3 - 0!"},
        {true, EJITeam::None, "", 2, 2, "Bomb Bay ends in a draw, 2 - 2."},
        {true, EJITeam::Red, "Frosty", 1, 0,
         "Team red won Bomb Bay, 1 - 0!"},  // a team left: the round score
        {false, EJITeam::Red, "", 0, 0, "Team red won the match."},
        {false, EJITeam::Blue, "A Cannon Bomb", 0, 0, "The cannons won the match for team blue."},
        {false, EJITeam::Red, "Frosty", 0, 0, "Frosty won the match for team red."},
        {false, EJITeam::Blue, "The clock", 0, 0, "The clock won the match for team blue."},
        {false, EJITeam::None, "The clock", 0, 0, "Nobody won the match - everyone is an ice cube!"},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(MatchEndLine(C.bBombBay, C.Winner, C.Cause, C.Red, C.Blue), C.Line) << C.Line;
}

TEST(RoundsRules, ResultsRedFirstThenMostFreezes) {
    // The team outranks the freezes: r1 with 0 still comes before b2 with 5. Rows without a team
    // come before Red, and inside a team the higher third value wins, so r2 with 3 precedes r1.
    TArray<FJIResultRow> Rows = {
        {"b1", EJITeam::Blue, 1, 0, false}, {"r1", EJITeam::Red, 0, 2, true},
        {"b2", EJITeam::Blue, 5, 0, false}, {"r2", EJITeam::Red, 3, 0, false},
        {"n", EJITeam::None, 9, 0, false},
    };
    SortResults(Rows);
    TArray<FString> Names;
    for (const FJIResultRow& R : Rows) Names.Add(R.Name);
    EXPECT_EQ(Names, (TArray<FString>{"n", "r2", "r1", "b2", "b1"}));
}
