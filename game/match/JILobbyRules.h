// The lobby's decisions as plain functions over small records: the launch banner, who sits out
// and who switches sides at the launch, the hat and map votes and the arena a map plays. The game
// mode feeds them from the penguins on the pads and applies what they return.
//
// Random choices draw from the process-wide stream (FMath::RandPick).
#pragma once

#include <optional>

#include "engine/core/Containers.h"
#include "engine/core/String.h"

namespace JILobbyRules {

inline constexpr int32 LaunchThreshold = 4;
inline constexpr int32 NumHatChoices = 6;
inline constexpr int32 NumMaps = 5;
inline constexpr int32 BombBayMap = 3;
inline constexpr int32 SnowFortMap = 4;
inline constexpr float CountdownSeconds = 10.f;
inline constexpr float StartingSeconds = 3.f;  // before the match and between "Bomb Bay" rounds

// One penguin on a side's pads. Id is the caller's handle for it.
struct FSeat {
    int32 Id = 0;
    bool bBot = false;
    float TeamChangedAt = 0.f;  // when it last stepped onto this side
};

// The sides as they go into the match.
struct FLaunch {
    TArray<FSeat> Red;
    TArray<FSeat> Blue;
    int32 SitOutId = INDEX_NONE;  // the one left in the lobby when the count was odd
    // The penguins moved to the other side, in the order they moved, with the side they joined.
    struct FMove {
        FSeat Seat;
        bool bToRed = false;
    };
    TArray<FMove> Moves;
};

// The banner while fewer than four stand on the pads.
FString WaitingBanner(int32 OnPads);
// The countdown banner with its odd-count and uneven-sides notes; SecondsLeft is rounded up.
FString CountdownBanner(int32 Red, int32 Blue, float SecondsLeft);

// One sits out when the count is odd (a random bot of the larger side, or a random penguin of it
// when it has none); then, while the sides differ by more than one, the larger side gives up its
// first bot or else the penguin that joined it last (the earlier in the list on equal times).
FLaunch BalanceSides(TArray<FSeat> Red, TArray<FSeat> Blue);

// One voter: a bot's vote is skipped wherever a human votes.
struct FVoter {
    bool bBot = false;
    int32 Vote = -1;
};
TArray<int32> CollectVotes(const TArray<FVoter>& Voters);

// The first choice 0..N-1 with the strictly highest count; -1 when no valid vote was cast.
int32 LeadingVote(const TArray<int32>& Votes, int32 N);
// A uniformly random choice among those with the highest count (every choice ties without votes).
int32 PickVote(const TArray<int32>& Votes, int32 N);
// Blue's hat (a catalog index) when blue's pick equals red's: blue's best vote for another hat,
// or a random choice when none is left, stepping past red's hat on the offer.
int32 OtherBlueHat(const TArray<int32>& BlueVotes, const TArray<int32>& HatChoices, int32 RedHat);

// "Bomb Bay" size by players in the match: 0 up to 4, 1 for 5 or 6, else 2.
int32 BombSizeFor(int32 Players);
// The arena a map plays; a forced bomb size replaces the one for the count.
int32 ArenaFor(int32 MapIndex, int32 Players, std::optional<int32> ForcedBombSize = std::nullopt);

// Fisher-Yates from the last position down, then the first six (filled with 0 when short).
TArray<int32> ShuffledHatOffer(int32 NumHats);
// Fisher-Yates of a copy, as the hat offer shuffles.
template <typename T>
TArray<T> Shuffled(TArray<T> Items);

}  // namespace JILobbyRules

#include "engine/core/Random.h"

template <typename T>
TArray<T> JILobbyRules::Shuffled(TArray<T> Items) {
    for (int32 I = Items.Num() - 1; I > 0; --I) std::swap(Items[I], Items[FMath::RandPick(I + 1)]);
    return Items;
}
