/*
 * Turns pad counts, seats and votes into banners, balanced sides, hat and map choices and an arena
 * index. The functions keep nothing between calls except the cached waiting texts; the random
 * choices advance the shared stream. CollectVotes filters the voters into a plain list, which
 * LeadingVote and PickVote count the same way through CountVotes, the first settling ties by order
 * and the second by chance, so on a tie their answers can differ. CountdownBanner predicts with
 * counts alone what BalanceSides does with the seats, so the two must change together.
 */
#include "game/match/JILobbyRules.h"

#include <cmath>

namespace JILobbyRules {

FString WaitingBanner(int32 OnPads) {
    auto Make = [](int32 Pads) {
        return FString::Printf(
            "We need %d more player(s) to launch the game (%d at least). Bots can fill in: /bots <number>",
            LaunchThreshold - Pads, LaunchThreshold);
    };
    // The lobby asks every frame: the few texts are made once.
    static const TArray<FString> Texts = [&Make] {
        TArray<FString> Out;
        for (int32 Pads = 0; Pads < LaunchThreshold; ++Pads) Out.Add(Make(Pads));
        return Out;
    }();
    // Only 0 to 3 are cached; any other count is formatted on each call, and 4 would read "We need
    // 0 more".
    return Texts.IsValidIndex(OnPads) ? Texts[OnPads] : Make(OnPads);
}

FString CountdownBanner(int32 Red, int32 Blue, float SecondsLeft) {
    FString Text =
        FString::Printf("The game will launch any second... %d", static_cast<int32>(std::ceil(SecondsLeft)));
    const bool bOdd = (Red + Blue) % 2 != 0;
    if (bOdd) Text += "   (odd number of players: one sits out)";
    // The sides as they will be after the sit-out.
    int32 R = Red, B = Blue;
    // An odd sum rules out equal sides, so there is a larger one to shrink. The total is then even
    // and any difference left is at least 2, which is what BalanceSides evens out: 5 against 2
    // becomes 4 against 2 and gets the note, 3 against 2 becomes 2 against 2 and does not.
    if (bOdd) (R > B ? R : B) -= 1;
    if (R != B) Text += "   (uneven teams: players switch sides to even them out)";
    return Text;
}

namespace {
// The side's first bot, or else the one that joined it last (the earlier on equal times).
int32 IndexToMove(const TArray<FSeat>& Side) {
    const int32 Bot = Side.IndexOfByPredicate([](const FSeat& S) { return S.bBot; });
    if (Bot != INDEX_NONE) return Bot;
    // Needs a side with at least one seat; BalanceSides passes the side that leads by two or more.
    int32 Latest = 0;
    for (int32 I = 1; I < Side.Num(); ++I)
        if (Side[I].TeamChangedAt > Side[Latest].TeamChangedAt) Latest = I;
    return Latest;
}
}  // namespace

FLaunch BalanceSides(TArray<FSeat> Red, TArray<FSeat> Blue) {
    FLaunch Out;
    if ((Red.Num() + Blue.Num()) % 2 != 0) {
        TArray<FSeat>& Larger = Red.Num() > Blue.Num() ? Red : Blue;
        // Holds positions in Larger, not seat ids, so Pick can index it directly.
        TArray<int32> Candidates;
        for (int32 I = 0; I < Larger.Num(); ++I)
            if (Larger[I].bBot) Candidates.Add(I);
        if (Candidates.IsEmpty())
            for (int32 I = 0; I < Larger.Num(); ++I) Candidates.Add(I);
        const int32 Pick = Candidates[FMath::RandPick(Candidates.Num())];
        Out.SitOutId = Larger[Pick].Id;
        Larger.RemoveAt(Pick);
    }
    // The total is even here and each move narrows the gap by 2, so the loop ends with equal
    // sides: 5 against 2 loses one to the sit-out, then one move gives 3 against 3.
    while (std::abs(Red.Num() - Blue.Num()) > 1) {
        const bool bFromRed = Red.Num() > Blue.Num();
        TArray<FSeat>& From = bFromRed ? Red : Blue;
        TArray<FSeat>& To = bFromRed ? Blue : Red;
        const int32 I = IndexToMove(From);
        // Copied, because RemoveAt takes the element out of From before it is added to To.
        const FSeat Seat = From[I];
        From.RemoveAt(I);
        To.Add(Seat);
        Out.Moves.Add(FLaunch::FMove{Seat, !bFromRed});
    }
    Out.Red = std::move(Red);
    Out.Blue = std::move(Blue);
    return Out;
}

TArray<int32> CollectVotes(const TArray<FVoter>& Voters) {
    // A human whose Vote is -1 still silences the bots; the -1 itself is passed on and dropped by
    // CountVotes.
    const bool bAnyHuman = Voters.ContainsByPredicate([](const FVoter& V) { return !V.bBot; });
    TArray<int32> Votes;
    for (const FVoter& V : Voters)
        if (!bAnyHuman || !V.bBot) Votes.Add(V.Vote);
    return Votes;
}

namespace {
TArray<int32> CountVotes(const TArray<int32>& Votes, int32 N) {
    TArray<int32> Counts;
    Counts.SetNum(std::max(N, 0));
    for (int32 V : Votes)
        if (V >= 0 && V < N) ++Counts[V];
    return Counts;
}
}  // namespace

int32 LeadingVote(const TArray<int32>& Votes, int32 N) {
    const TArray<int32> Counts = CountVotes(Votes, N);
    int32 Best = -1;
    for (int32 I = 0; I < Counts.Num(); ++I)
        if (Counts[I] > 0 && (Best < 0 || Counts[I] > Counts[Best])) Best = I;
    return Best;
}

int32 PickVote(const TArray<int32>& Votes, int32 N) {
    // Without this, max_element below would be read from an empty range.
    if (N <= 0) return 0;
    const TArray<int32> Counts = CountVotes(Votes, N);
    const int32 Top = *std::max_element(Counts.begin(), Counts.end());
    TArray<int32> Tied;
    for (int32 I = 0; I < N; ++I)
        if (Counts[I] == Top) Tied.Add(I);
    return Tied[FMath::RandPick(Tied.Num())];
}

int32 OtherBlueHat(const TArray<int32>& BlueVotes, const TArray<int32>& HatChoices, int32 RedHat) {
    const int32 N = NumHatChoices;
    const auto HatAt = [&HatChoices](int32 I) { return HatChoices.IsValidIndex(I) ? HatChoices[I] : 0; };
    TArray<int32> Others;
    for (int32 V : BlueVotes)
        if (V >= 0 && V < N && HatAt(V) != RedHat) Others.Add(V);
    const int32 H = PickVote(Others, N);
    // H points at red's hat only when Others was empty and PickVote chose among all six positions.
    // The next position is then taken, wrapping from 5 to 0.
    return HatAt(H) != RedHat ? HatAt(H) : HatAt((H + 1) % N);
}

int32 BombSizeFor(int32 Players) { return Players <= 4 ? 0 : (Players <= 6 ? 1 : 2); }

int32 ArenaFor(int32 MapIndex, int32 Players, std::optional<int32> ForcedBombSize) {
    if (MapIndex == BombBayMap) {
        const int32 Size = ForcedBombSize.value_or(BombSizeFor(Players));
        // Map 3 fills arenas 3 to 5, so five players give size 1 and arena 4. A forced size is
        // clamped to stay in that range.
        return 3 + std::clamp(Size, 0, 2);
    }
    // Maps from 4 up play arena 6, after the three bomb sizes; a negative index plays arena 0.
    return MapIndex >= 4 ? 6 : std::max(MapIndex, 0);
}

TArray<int32> ShuffledHatOffer(int32 NumHats) {
    TArray<int32> All;
    for (int32 I = 0; I < NumHats; ++I) All.Add(I);
    All = Shuffled(std::move(All));
    TArray<int32> Offer;
    for (int32 I = 0; I < NumHatChoices; ++I) Offer.Add(I < All.Num() ? All[I] : 0);
    return Offer;
}

}  // namespace JILobbyRules
