/*
 * Drives the bot roster through SetBots and SyncBots and reads the result back from BotTeams, the
 * game state and the announced lines. A call to SetBots stores a clamped target and level first;
 * the roster then follows at once, or waits while the phase is Starting, Playing or Results.
 */
#include "game/arena/JICatalogs.h"
#include "tests/game/match/MatchFixture.h"

namespace {
using Roster = FMatchFixture;

// Names come out in the order of BotTeams, which the expectations below rely on being spawn order.
// The keys are weak pointers, so an entry whose bot is gone is skipped.
TArray<FString> BotNames(const AJIGameMode* GM) {
    TArray<FString> Out;
    for (const auto& Entry : GM->BotTeams)
        if (const AJIPenguin* P = Entry.Key.Get()) Out.Add(P->DisplayName);
    return Out;
}
}  // namespace

TEST_F(Roster, BotsFollowTheTargetOnlyOutsideTheMatch) {
    TakeLines();
    GM->SetBots(3, 1, nullptr);
    EXPECT_EQ(TakeLines(), (TArray<FString>{"Server set bots to 3 (normal)."}));
    EXPECT_EQ(BotNames(GM), (TArray<FString>{"Waddles[bot]", "Flipper[bot]", "Nugget[bot]"}));
    for (const auto& Entry : GM->BotTeams) {
        const AJIPenguin* Bot = Entry.Key.Get();
        EXPECT_TRUE(Bot->bIsBot);
        EXPECT_EQ(Entry.Value, 0);
        EXPECT_TRUE(IsWeaponUnlocked(Bot->WeaponIndex, 0, 0));
        EXPECT_GE(Bot->WeaponIndex, 1);
        EXPECT_EQ(Arena->ZoneOf(Bot->Tile), 0);
    }
    // Nothing changed: no line, the roster is checked all the same.
    GM->SetBots(3, 1, nullptr);
    EXPECT_TRUE(TakeLines().IsEmpty());

    // During play the target moves but the roster waits.
    StartPlay(0);
    GM->SetBots(1, 2, nullptr);
    EXPECT_EQ(TakeLines(), (TArray<FString>{"Server set bots to 1 (hard)."}));
    EXPECT_EQ(GS->BotTarget, 1);
    EXPECT_EQ(GM->BotTeams.Num(), 3);
    for (const EJIPhase Phase : {EJIPhase::Starting, EJIPhase::Results}) {
        GS->Phase = Phase;
        GM->SyncBots();
        EXPECT_EQ(GM->BotTeams.Num(), 3);
    }
    // Between two "Bomb Bay" rounds it catches up, the newest bots leaving first.
    const TWeakObjectPtr<AJIPenguin> Newest = GM->BotTeams.GetKeys().Last();
    // RoundOver lets the waiting target of 1 through, so two of the three bots go. The weak
    // pointer taken before the sync shows that the last bot was destroyed, not just dropped from
    // the map.
    GS->Phase = EJIPhase::RoundOver;
    GM->SyncBots();
    EXPECT_EQ(BotNames(GM), (TArray<FString>{"Waddles[bot]"}));
    EXPECT_FALSE(Newest.IsValid());
}

TEST_F(Roster, ABotThatLeavesTakesItsSavedWayAlong) {
    GM->SetBots(2, 1, nullptr);
    for (const auto& Entry : GM->BotTeams) GM->BotScratch.Ways.FindOrAdd(Entry.Key.Get()).Add({1, 1});
    const AJIPenguin* Stays = GM->BotTeams.GetKeys()[0].Get();
    GM->SetBots(1, 1, nullptr);
    // The saved ways are keyed by bot, so removing a bot must remove its key as well.
    EXPECT_EQ(GM->BotScratch.Ways.Num(), 1);
    EXPECT_NE(GM->BotScratch.Ways.Find(Stays), nullptr);
}

TEST_F(Roster, ClampsAndTheEleventhName) {
    GM->SetBots(15, -3, nullptr);
    EXPECT_EQ(GS->BotTarget, 10);
    EXPECT_EQ(GS->BotLevel, 0);
    EXPECT_EQ(GM->BotTeams.Num(), 10);
    GM->SetBots(0, 0, nullptr);
    EXPECT_TRUE(GM->BotTeams.IsEmpty());
    GM->SetBots(1, 0, nullptr);
    EXPECT_EQ(BotNames(GM), (TArray<FString>{"Waddles[bot]"}));  // the eleventh bot spawned
    // Numbers are not reused: ten bots took 0 to 9, the eleventh took 10 and got the first name
    // again.
    EXPECT_EQ(GM->NextBotNumber, 11);
}
