/*
 * Checks how penguins enter, rename, step away and leave, and which chat lines each of these
 * produces. Login takes the full path through the game mode, so its arrival is still waiting to be
 * announced, while Named spawns a penguin directly and clears that wait. Frame moves the clock on
 * to a given time, and TakeLines hands over the lines gathered since its last call, so a test
 * drains it before the step whose lines it compares.
 */
#include "engine/world/PlayerController.h"
#include "tests/game/match/MatchFixture.h"

namespace {
class Join : public FMatchFixture {
protected:
    // Gives null when the login yields no controller or a pawn of another class, so callers assert
    // on the result before using it.
    AJIPenguin* Login(const char* Options) {
        FString Error;
        APlayerController* PC = GM->LoginPlayer(Options, "127.0.0.1", FUniqueNetIdRepl(), nullptr, Error);
        EXPECT_TRUE(Error.IsEmpty()) << *Error;
        return PC ? PC->GetPawn<AJIPenguin>() : nullptr;
    }
    // A penguin whose arrival is already announced.
    AJIPenguin* Named(const char* Name) {
        AJIPenguin* P = GM->SpawnPenguin(Name, false);
        // With an arrival still pending, a rename would be announced as "waddled in" instead of
        // "is now called".
        P->JoinAnnounceAt = -1.f;
        return P;
    }
};
}  // namespace

TEST_F(Join, JoinNamesAndDefaults) {
    struct Case {
        const char* Options;
        const char* Name;
    };
    // PlayerOne, desktop-7QX and an absent or empty name get the next numbered default. Names are
    // cut to 16 characters, and a tab or line break becomes U+FFFD. That literal is split because
    // a hex escape would otherwise swallow the "a" of "and" and the "b" of "break".
    const Case Cases[] = {
        {"?Name=Bob", "Bob"},
        {"?Name=PlayerOne", "Penguin1"},
        {"?Name=desktop-7QX", "Penguin2"},
        {"", "Penguin3"},
        {"?Name=", "Penguin4"},
        {"?Name=AbcdefghijKlmnopqrsT", "AbcdefghijKlmnop"},
        {"?Name=Bob", "Bob"},  // join names are not made unique
        {"?Name=Tab\tand\nbreak",
         "Tab\xEF\xBF\xBD"
         "and\xEF\xBF\xBD"
         "break"},
    };
    for (const Case& C : Cases) {
        AJIPenguin* P = Login(C.Options);
        ASSERT_NE(P, nullptr) << C.Options;
        EXPECT_EQ(P->DisplayName, FString(C.Name)) << C.Options;
        EXPECT_FALSE(P->bIsBot);
    }
    // Four of the logins took the defaults 1 to 4; the logins with a usable name leave the counter
    // alone.
    EXPECT_EQ(GM->NextPenguinNumber, 5);
    EXPECT_TRUE(GM->RequestedNames.IsEmpty());
}

TEST_F(Join, ArrivalIsAnnouncedLaterOrAtOnceUnderANewName) {
    SetTime(10.f);
    AJIPenguin* Bob = Login("?Name=Bob");
    AJIPenguin* Ann = Login("?Name=Ann");
    ASSERT_TRUE(Bob && Ann);
    EXPECT_FLOAT_EQ(Bob->JoinAnnounceAt, 12.5f);
    Frame(12.4f);
    EXPECT_TRUE(TakeLines().IsEmpty());

    GM->RenamePenguin(Ann, "Annie");  // before the announcement: announced at once, new name
    EXPECT_EQ(TakeLines(), (TArray<FString>{"Annie waddled in."}));
    Frame(12.5f);
    EXPECT_EQ(TakeLines(), (TArray<FString>{"Bob waddled in."}));
    // Ann's own time of 12.5 has passed as well, so her early announcement is not repeated.
    Frame(13.f);
    EXPECT_TRUE(TakeLines().IsEmpty());

    GM->RenamePenguin(Bob, "Robert");
    EXPECT_EQ(TakeLines(), (TArray<FString>{"Bob is now called Robert."}));
}

TEST_F(Join, ASeatedLoginStartsAwayWithoutAnnouncement) {
    AJIPenguin* P = Login("?Name=Sam?Seat");
    ASSERT_NE(P, nullptr);
    EXPECT_TRUE(P->bAway);
    EXPECT_TRUE(P->IsHidden());
    EXPECT_EQ(P->Tile, FIntPoint(-60, -60));
    // Five seconds is longer than the 2.5 s an ordinary arrival waits.
    Frame(5.f);
    EXPECT_TRUE(TakeLines().IsEmpty());
    EXPECT_TRUE(GM->SeatedPlayers.IsEmpty());
}

TEST_F(Join, Renames) {
    AJIPenguin* Taker = Named("Frosty");
    AJIPenguin* Second = Named("Two");
    AJIPenguin* Third = Named("Three");
    struct Case {
        AJIPenguin* Who;
        const char* Asked;
        const char* Result;
    };
    // The rows run in order and build on each other. Spaces inside become underscores and "!" is
    // dropped. A name taken in any letter case gets a number, and a full 16-character name gives
    // up its last letter for it: ABCDEFGHIJKLMNOP becomes ABCDEFGHIJKLMNO2. A refused name leaves
    // the previous one standing.
    const Case Cases[] = {
        {Taker, "Ice Cube!", "Ice_Cube"},
        {Second, "ice_cube", "ice_cube2"},
        {Third, "ICE_CUBE", "ICE_CUBE3"},
        {Taker, " edge ", "edge"},  // white space at the ends goes first
        {Taker, "abcdefghijklmnopqrstuvwxyzabcd", "abcdefghijklmnop"},
        {Second, "ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNO2"},
        {Third, "x", "ICE_CUBE3"},    // too short: refused
        {Third, "!!!", "ICE_CUBE3"},  // nothing left
    };
    for (const Case& C : Cases) {
        GM->RenamePenguin(C.Who, C.Asked);
        EXPECT_EQ(C.Who->DisplayName, FString(C.Result)) << C.Asked;
    }
    TakeLines();
    GM->RenamePenguin(Third, "ice_cube3");  // the own name in other case: nothing at all
    EXPECT_EQ(Third->DisplayName, FString("ICE_CUBE3"));
    EXPECT_TRUE(TakeLines().IsEmpty());
}

TEST_F(Join, AwayAndBack) {
    AJIPenguin* P = Named("Bob");
    P->Team = EJITeam::Red;
    P->HatIndex = 4;
    GM->SetAway(P, true, false);
    GM->SetAway(P, true, false);  // the second time changes nothing
    EXPECT_EQ(TakeLines(), (TArray<FString>{"Bob left."}));
    EXPECT_EQ(P->Team, EJITeam::None);
    EXPECT_EQ(P->HatIndex, -1);
    EXPECT_EQ(P->Tile, FIntPoint(-60, -60));

    GM->SetAway(P, false, false);
    EXPECT_FALSE(P->bAway);
    // Coming back does not restore "Bob": the penguin returns under the next default name and is
    // announced at once.
    EXPECT_EQ(P->DisplayName, FString("Penguin1"));
    EXPECT_EQ(TakeLines(), (TArray<FString>{"Penguin1 waddled in."}));
    EXPECT_TRUE(Arena->LobbySpawnTiles.Contains(P->Tile));

    // The parking column repeats every 40 penguins.
    AJIPenguin* First = nullptr;
    for (int32 I = 0; I < 40; ++I) {
        AJIPenguin* Q = Named("Q");
        GM->SetAway(Q, true, true);
        if (I == 0) First = Q;
        // After the fortieth penguin is parked, one more is the fortieth after First, so it lands
        // on First's tile.
        if (I == 39) {
            AJIPenguin* Extra = Named("R");
            GM->SetAway(Extra, true, true);
            EXPECT_EQ(Extra->Tile, First->Tile);
        }
    }
}

TEST_F(Join, LeavingDuringPlayCanEndTheMatch) {
    AJIPenguin* Red = GM->SpawnPenguin("Rosa", false);
    FString Error;
    // Logout takes a controller, so the leaving penguin has to come from a login; Red can be
    // spawned directly.
    APlayerController* PC = GM->LoginPlayer("?Name=Bert", "", FUniqueNetIdRepl(), nullptr, Error);
    AJIPenguin* Blue = PC->GetPawn<AJIPenguin>();
    // Puts both penguins in the match by hand, since this test skips the lobby launch.
    for (AJIPenguin* P : {Red, Blue}) {
        P->bInMatch = true;
        GM->MatchPenguins.Add(P);
    }
    Red->Team = EJITeam::Red;
    Blue->Team = EJITeam::Blue;
    StartPlay(0);
    TakeLines();
    GM->Logout(PC);
    EXPECT_EQ(TakeLines(), (TArray<FString>{"Bert left.", "Team red won the match."}));
    EXPECT_FALSE(IsValid(Blue));
    EXPECT_EQ(GS->Phase, EJIPhase::Results);
    EXPECT_EQ(GS->Winner, EJITeam::Red);
}

TEST(SpawnAtOption, ParsesTwoSignedNumbers) {
    struct Case {
        const char* Value;
        bool bOk;
        FIntPoint Tile;
    };
    // Text that is no number reads as 0, anything after the second number is ignored, and a value
    // too large for 32 bits stops at 2147483647. Without a comma the option is refused.
    const Case Cases[] = {
        {"3,4", true, {3, 4}},
        {"-12,+7", true, {-12, 7}},
        {"x,5", true, {0, 5}},
        {"7,8,9", true, {7, 8}},
        {"99999999999,1", true, {2147483647, 1}},
        {"12", false, {0, 0}},
    };
    for (const Case& C : Cases) {
        FIntPoint Tile;
        EXPECT_EQ(AJIGameMode::ParseTileOption(C.Value, Tile), C.bOk) << C.Value;
        // The tile is compared only after a successful parse; a refused value promises nothing
        // about it.
        if (C.bOk) {
            EXPECT_EQ(Tile, C.Tile) << C.Value;
        }
    }
}
