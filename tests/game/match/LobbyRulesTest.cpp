/*
 * Checks the lobby's decisions as functions of plain values, without a world or a game mode:
 * banner texts, evening out the sides, votes, hats and the arena to play in. Tables cover the
 * results that are fixed. Where a rule draws at random, the test seeds the generator, repeats the
 * draw and collects the results in a set, which shows both that each allowed choice turns up and
 * that no other does.
 */
#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "game/match/JILobbyRules.h"

using namespace JILobbyRules;

namespace {
// A human seat; ChangedAt is when the player took the side, and later arrivals are moved first.
FSeat P(int32 Id, float ChangedAt = 0.f) { return FSeat{Id, false, ChangedAt}; }
FSeat Bot(int32 Id) { return FSeat{Id, true, 0.f}; }

TArray<int32> Ids(const TArray<FSeat>& Seats) {
    TArray<int32> Out;
    for (const FSeat& S : Seats) Out.Add(S.Id);
    return Out;
}
}  // namespace

TEST(LobbyRules, Banners) {
    // Four players are needed and one is there, hence three more.
    EXPECT_EQ(WaitingBanner(1),
              "We need 3 more player(s) to launch the game (4 at least). Bots can fill in: /bots <number>");
    struct Case {
        int32 Red, Blue;
        float Left;
        const char* Text;
    };
    // The note on uneven teams looks at the sides after the odd player is out: 3 against 2 becomes
    // level and gets only the first note, while 4 against 1 still leaves 3 against 1 and gets
    // both.
    const Case Cases[] = {
        {2, 2, 10.f, "The game will launch any second... 10"},
        {2, 2, 9.01f, "The game will launch any second... 10"},  // whole seconds rounded up
        {2, 2, 0.2f, "The game will launch any second... 1"},
        {3, 2, 5.f, "The game will launch any second... 5   (odd number of players: one sits out)"},
        {4, 1, 5.f,
         "The game will launch any second... 5   (odd number of players: one sits out)"
         "   (uneven teams: players switch sides to even them out)"},
        {1, 4, 5.f,
         "The game will launch any second... 5   (odd number of players: one sits out)"
         "   (uneven teams: players switch sides to even them out)"},
        {4, 0, 3.f,
         "The game will launch any second... 3   (uneven teams: players switch sides to even them out)"},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(CountdownBanner(C.Red, C.Blue, C.Left), C.Text) << C.Red << C.Blue << C.Left;
}

// When the total is odd, one seat of the larger side sits out first, then seats move across until
// the sides are level. Bots go before players, then the latest ChangedAt, then the earlier seat in
// the list. With reds 1, 2, bot 3 and 4 against blue 5, the bot sits out and 2, changed at 5.0,
// moves: red 1 and 4, blue 5 and 2. Moved seats go to the end of their new side.
TEST(LobbyRules, BalanceSides) {
    struct Move {
        int32 Id;
        bool bToRed;
    };
    struct Case {
        const char* What;
        TArray<FSeat> Red, Blue;
        TArray<int32> ExpRed, ExpBlue;
        // INDEX_NONE when the total is even and nobody sits out.
        int32 SitOut;
        TArray<Move> Moves;
    };
    const Case Cases[] = {
        {"even and level: nothing moves", {P(1), P(2)}, {P(3), P(4)}, {1, 2}, {3, 4}, INDEX_NONE, {}},
        {"odd, the larger side's only bot sits out",
         {P(1), Bot(2), P(3)},
         {P(4), P(5)},
         {1, 3},
         {4, 5},
         2,
         {}},
        {"odd on blue", {P(1)}, {Bot(2), P(3)}, {1}, {3}, 2, {}},
        {"four red and one blue: a red sits out, then one red moves",
         {P(1, 1.f), P(2, 5.f), Bot(3), P(4, 2.f)},
         {P(5)},
         {1, 4},
         {5, 2},
         3,
         {{2, false}}},
        {"everyone on red: the latest arrivals move, the earlier one on a tie",
         {P(1, 1.f), P(2, 4.f), P(3, 2.f), P(4, 4.f)},
         {},
         {1, 3},
         {2, 4},
         INDEX_NONE,
         {{2, false}, {4, false}}},
        {"a bot moves before any player, however late the player came",
         {P(1, 9.f), P(2, 1.f), Bot(3), P(4, 2.f)},
         {},
         {2, 4},
         {3, 1},
         INDEX_NONE,
         {{3, false}, {1, false}}},
        {"blue larger: moves go to red",
         {P(1)},
         {P(2), Bot(3), P(4, 7.f)},
         {1, 3},
         {2, 4},
         INDEX_NONE,
         {{3, true}}},
    };
    for (const Case& C : Cases) {
        const FLaunch L = BalanceSides(C.Red, C.Blue);
        EXPECT_EQ(Ids(L.Red), C.ExpRed) << C.What;
        EXPECT_EQ(Ids(L.Blue), C.ExpBlue) << C.What;
        EXPECT_EQ(L.SitOutId, C.SitOut) << C.What;
        // The loop below indexes both lists with one counter, so their lengths have to match
        // first.
        ASSERT_EQ(L.Moves.Num(), C.Moves.Num()) << C.What;
        for (int32 I = 0; I < C.Moves.Num(); ++I) {
            EXPECT_EQ(L.Moves[I].Seat.Id, C.Moves[I].Id) << C.What;
            EXPECT_EQ(L.Moves[I].bToRed, C.Moves[I].bToRed) << C.What;
        }
    }
}

TEST(LobbyRules, SitOutIsARandomBotOfTheLargerSideWhenItHasOne) {
    TSet<int32> SatOut;
    FMath::RandInit(7);
    for (int32 Draw = 0; Draw < 40; ++Draw) {
        // Four against three: one of the two bots on red leaves, and the sides are level without a
        // move.
        const FLaunch L = BalanceSides({P(1), Bot(2), P(3), Bot(4)}, {P(5), P(6), P(7)});
        SatOut.Add(L.SitOutId);
        EXPECT_EQ(L.Red.Num(), 3);
        EXPECT_EQ(L.Blue.Num(), 3);
    }
    EXPECT_EQ(SatOut.Num(), 2);
    EXPECT_TRUE(SatOut.Contains(2));
    EXPECT_TRUE(SatOut.Contains(4));
}

TEST(LobbyRules, Votes) {
    // Bots vote only where no human does.
    EXPECT_EQ(CollectVotes({{true, 1}, {false, 2}, {true, 1}, {false, -1}}), (TArray<int32>{2, -1}));
    EXPECT_EQ(CollectVotes({{true, 1}, {true, 3}}), (TArray<int32>{1, 3}));

    // The preview takes the lower index of a tie and shows nothing without a valid vote.
    EXPECT_EQ(LeadingVote({4, 2, 2, 4}, 6), 2);
    EXPECT_EQ(LeadingVote({5, 5, 1}, 6), 5);
    EXPECT_EQ(LeadingVote({}, 6), -1);
    // With six choices the valid indices are 0 to 5, so none of these counts.
    EXPECT_EQ(LeadingVote({-1, 6, 9}, 6), -1);

    // The pick draws among the tied choices only, and among all of them without votes.
    TSet<int32> Tied, All;
    FMath::RandInit(7);
    for (int32 Draw = 0; Draw < 60; ++Draw) {
        // 7 and -3 are out of range, which leaves 2 and 4 tied with two votes each.
        Tied.Add(PickVote({4, 2, 2, 4, 7, -3}, 6));
        All.Add(PickVote({}, 5));
    }
    EXPECT_EQ(Tied.Num(), 2);
    EXPECT_TRUE(Tied.Contains(2) && Tied.Contains(4));
    EXPECT_EQ(All.Num(), 5);
    // A clear lead is picked without any chance involved.
    EXPECT_EQ(PickVote({3, 3, 1}, 5), 3);
}

TEST(LobbyRules, BlueHatDiffersFromRed) {
    const TArray<int32> Offer = {10, 11, 12, 13, 14, 15};
    // Blue's next best vote for another hat.
    EXPECT_EQ(OtherBlueHat({0, 0, 0, 3, 3, 5}, Offer, 10), 13);
    // Blue voted only for red's hat: any other hat of the offer, never red's.
    TSet<int32> Seen;
    FMath::RandInit(7);
    for (int32 Draw = 0; Draw < 80; ++Draw) {
        const int32 Hat = OtherBlueHat({2, 2}, Offer, 12);
        EXPECT_NE(Hat, 12);
        Seen.Add(Hat);
    }
    // Six hats are on offer and one is red's, so the other five must all turn up.
    EXPECT_EQ(Seen.Num(), 5);
}

TEST(LobbyRules, ArenaForMapAndPlayers) {
    struct Case {
        int32 Map, Players;
        std::optional<int32> Forced;
        int32 Arena;
    };
    // Maps 0 to 2 have one arena each. Map 3 has three sizes: 4 players get arena 3, 5 or 6 get
    // arena 4, and 7 or 8 get arena 5. A forced size is held to the range 0 to 2 and overrides the
    // player count, so 7 gives arena 5 and -2 gives arena 3. Map 4 is arena 6 whatever size is
    // forced.
    const Case Cases[] = {
        {0, 8, {}, 0}, {1, 4, {}, 1}, {2, 10, {}, 2}, {3, 4, {}, 3},  {3, 5, {}, 4}, {3, 6, {}, 4},
        {3, 7, {}, 5}, {3, 8, {}, 5}, {3, 4, 7, 5},   {3, 10, -2, 3}, {4, 4, {}, 6}, {4, 6, 1, 6},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(ArenaFor(C.Map, C.Players, C.Forced), C.Arena) << C.Map << " " << C.Players;
}

TEST(LobbyRules, HatOfferIsSixDistinctCatalogIndices) {
    FMath::RandInit(7);
    for (int32 Draw = 0; Draw < 10; ++Draw) {
        const TArray<int32> Offer = ShuffledHatOffer(18);
        ASSERT_EQ(Offer.Num(), 6);
        TSet<int32> Distinct;
        for (int32 H : Offer) {
            EXPECT_TRUE(H >= 0 && H < 18);
            Distinct.Add(H);
        }
        EXPECT_EQ(Distinct.Num(), 6);
    }
    // A catalogue too small for six different hats still fills all six places, by repeating.
    EXPECT_EQ(ShuffledHatOffer(1), (TArray<int32>{0, 0, 0, 0, 0, 0}));
}
