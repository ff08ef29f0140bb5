/*
 * Sends typed lines through the game mode's HandleChat and checks both outlets: system lines for
 * commands, and the chat list for spoken text. One penguin does all the typing, and its name, the
 * bot target and the bot level carry over from line to line.
 */
#include "tests/game/match/MatchFixture.h"

namespace {
using Chat = FMatchFixture;
constexpr const char* Help = "Commands: /name <name>, /bots <0-10>, /botlevel easy|normal|hard, /kickbots";
}  // namespace

TEST_F(Chat, LinesAndCommands) {
    AJIPenguin* Rosa = GM->SpawnPenguin("Rosa", false);
    Rosa->Team = EJITeam::Red;
    TakeLines();
    struct Case {
        const char* Typed;
        TArray<FString> System;
        int32 Bots, Level;
    };
    // The rows build on each other and must stay in order. "/bots 4" is silent because 4 bots are
    // already wanted, and "/bots many" reads as 0, which /kickbots has just set.
    const Case Cases[] = {
        {"   ", {}, 0, 1},
        {"/help", {Help}, 0, 1},
        {"/", {Help}, 0, 1},
        {"/name", {Help}, 0, 1},
        {"/bots", {"Rosa set bots to 1 (normal)."}, 1, 1},
        {"/BOT 4", {"Rosa set bots to 4 (normal)."}, 4, 1},
        {"/botlevel Hard", {"Rosa set bots to 4 (hard)."}, 4, 2},
        {"/botlevel", {Help}, 4, 2},
        {"/bots 4", {}, 4, 2},
        {"/kickbots", {"Rosa set bots to 0 (hard)."}, 0, 2},
        {"/bots many", {}, 0, 2},
        {"/name Frosty Flake", {"Rosa is now called Frosty."}, 0, 2},
    };
    for (const Case& C : Cases) {
        GM->HandleChat(Rosa, C.Typed);
        EXPECT_EQ(TakeLines(), C.System) << C.Typed;
        EXPECT_EQ(GS->BotTarget, C.Bots) << C.Typed;
        // The bots exist as soon as the command returns; no frame runs in between.
        EXPECT_EQ(GM->BotTeams.Num(), C.Bots) << C.Typed;
        EXPECT_EQ(GS->BotLevel, C.Level) << C.Typed;
    }
    // Commands are never chat.
    EXPECT_TRUE(GS->ChatLines.IsEmpty());

    GM->HandleChat(Rosa, "  hello   there  ");
    ASSERT_EQ(GS->ChatLines.Num(), 1);
    // The name comes from the rename in the last table row.
    EXPECT_EQ(GS->ChatLines[0].Name, "Frosty");
    EXPECT_EQ(GS->ChatLines[0].Text, "hello   there");
    GM->HandleChat(Rosa, FString(200, 'x'));
    EXPECT_EQ(GS->ChatLines.Last().Text, FString(120, 'x'));

    // Without a speaker nothing happens.
    GM->HandleChat(nullptr, "/bots 3");
    EXPECT_EQ(GS->BotTarget, 0);
}
