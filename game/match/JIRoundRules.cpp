/*
 * Turns round counts, a winner and a cause into decisions, into the sentences shown to players and
 * into a sorted results table. Nothing here keeps state: the caller holds the counts and passes
 * them in after adding the latest round. Both line builders treat a winner of None first, so the
 * team word is never empty in a sentence about a winner.
 */
#include "game/match/JIRoundRules.h"

#include <algorithm>

namespace JIRoundRules {

const char* TeamWord(EJITeam Team) {
    switch (Team) {
        case EJITeam::Red:
            return "red";
        case EJITeam::Blue:
            return "blue";
        default:
            return "";
    }
}

// Integer division gives a step every second round: round 4 gives 4 / 2 + 1 = 3, round 8 gives 5
// and is cut to 3.
int32 BlastRangeForRound(int32 Round) { return std::max(1, std::min(Round / 2 + 1, 3)); }

bool RoundsDecideMatch(int32 RedRounds, int32 BlueRounds, int32 Round) {
    return RedRounds >= RoundsToWin || BlueRounds >= RoundsToWin || Round >= BombBayRounds;
}

EJITeam LeaderByRounds(int32 RedRounds, int32 BlueRounds) {
    if (RedRounds > BlueRounds) return EJITeam::Red;
    if (BlueRounds > RedRounds) return EJITeam::Blue;
    return EJITeam::None;
}

FString RoundEndLine(EJITeam Winner, const FString& Cause, int32 Round, int32 RedRounds, int32 BlueRounds) {
    if (Winner == EJITeam::None) return FString::Printf("Round %d: nobody - everyone is an ice cube!", Round);
    // With no cause, or the clock as cause, the line names only the team.
    if (Cause.IsEmpty() || Cause.Equals(ClockCause, ESearchCase::IgnoreCase))
        return FString::Printf("Round %d goes to team %s!  Red %d - %d Blue", Round, TeamWord(Winner),
                               RedRounds, BlueRounds);
    return FString::Printf("%s wins round %d for team %s!  Red %d - %d Blue", *Cause, Round, TeamWord(Winner),
                           RedRounds, BlueRounds);
}

FString MatchEndLine(bool bBombBay, EJITeam Winner, const FString& Cause, int32 RedRounds, int32 BlueRounds) {
    if (bBombBay) {
        if (Winner == EJITeam::None)
            return FString::Printf("Bomb Bay ends in a draw, %d - %d.", RedRounds, BlueRounds);
        // Larger count first, so a Blue win at 1 - 3 reads "3 - 1".
        return FString::Printf("Team %s won Bomb Bay, %d - %d!", TeamWord(Winner),
                               std::max(RedRounds, BlueRounds), std::min(RedRounds, BlueRounds));
    }
    if (Winner == EJITeam::None) return "Nobody won the match - everyone is an ice cube!";
    if (Cause.IsEmpty()) return FString::Printf("Team %s won the match.", TeamWord(Winner));
    if (Cause.Equals("a cannon bomb", ESearchCase::IgnoreCase))
        return FString::Printf("The cannons won the match for team %s.", TeamWord(Winner));
    return FString::Printf("%s won the match for team %s.", *Cause, TeamWord(Winner));
}

void SortResults(TArray<FJIResultRow>& Rows) {
    Rows.Sort([](const FJIResultRow& A, const FJIResultRow& B) {
        // Compares the enum's byte values, so rows of None (0) come before Red (1) and Blue (2).
        if (A.Team != B.Team) return static_cast<uint8>(A.Team) < static_cast<uint8>(B.Team);
        return A.Freezes > B.Freezes;
    });
}

}  // namespace JIRoundRules
