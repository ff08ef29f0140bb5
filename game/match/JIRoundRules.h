// Round and match outcomes as plain functions: the "Bomb Bay" round score and when it decides
// the match, the blast range by round, the winner lines and the order of the results table.
#pragma once

#include "engine/core/Containers.h"
#include "engine/core/String.h"
#include "game/module/JITypes.h"

namespace JIRoundRules {

inline constexpr int32 BombBayRounds = 5;
inline constexpr int32 RoundsToWin = 3;
inline constexpr const char* ClockCause = "The clock";

// "red", "blue" or "" for None.
const char* TeamWord(EJITeam Team);
// 1, 2, 2, 3, 3 for rounds 1 to 5; never below 1.
int32 BlastRangeForRound(int32 Round);
// A team has three round wins, or the fifth round has been played.
bool RoundsDecideMatch(int32 RedRounds, int32 BlueRounds, int32 Round);
// The team with more round wins; None on equal counts.
EJITeam LeaderByRounds(int32 RedRounds, int32 BlueRounds);

// The score line after a "Bomb Bay" round (the counts already include this round).
FString RoundEndLine(EJITeam Winner, const FString& Cause, int32 Round, int32 RedRounds, int32 BlueRounds);
// The line that ends the match.
FString MatchEndLine(bool bBombBay, EJITeam Winner, const FString& Cause, int32 RedRounds, int32 BlueRounds);

// Red before blue, then more freezes first (ties in no set order).
void SortResults(TArray<FJIResultRow>& Rows);

}  // namespace JIRoundRules
