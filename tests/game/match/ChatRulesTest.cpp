/*
 * Checks the chat rules as plain functions, without a world or a game mode. ParseChat gets the
 * typed line plus the bot count and level now wanted, and returns an action that names its kind
 * and carries either text or a new count and level. The remaining tests cover the length limit and
 * the lookup of bot names and level words.
 */
#include <gtest/gtest.h>

#include "game/match/JIChatRules.h"

using namespace JIChatRules;

// A bot command starts from the current values and replaces what it names: a bare /bots gives 4 +
// 1 = 5 at level 1, /botlevel hard keeps 4 and sets level 2, and an unknown level word leaves both
// alone.
TEST(ChatRules, ParseChat) {
    struct Case {
        const char* Line;
        EChatKind Kind;
        const char* Text;
        int32 Count, Level;
    };
    // Parsed with 4 bots wanted at level 1.
    const Case Cases[] = {
        {"", EChatKind::Nothing, "", 0, 0},
        {" \t  \r\n ", EChatKind::Nothing, "", 0, 0},
        {"  hello there  ", EChatKind::Say, "hello there", 0, 0},
        {"/name Frosty", EChatKind::Rename, "Frosty", 0, 0},
        {"/NAME  Frosty Flake", EChatKind::Rename, "Frosty", 0, 0},  // one word only: no blank in a name
        {"/name", EChatKind::Help, HelpLine, 0, 0},
        {"/help", EChatKind::Help, HelpLine, 0, 0},
        {"/", EChatKind::Help, HelpLine, 0, 0},
        {"/bots", EChatKind::SetBots, "", 5, 1},
        {"/bot", EChatKind::SetBots, "", 5, 1},
        {"/Bots 7", EChatKind::SetBots, "", 7, 1},
        {"/bots\t3", EChatKind::SetBots, "", 3, 1},
        {"/bots lots", EChatKind::SetBots, "", 0, 1},  // no digit: 0
        {"/bots -2", EChatKind::SetBots, "", -2, 1},   // clamped by the roster
        {"/bots 6x", EChatKind::SetBots, "", 6, 1},
        {"/kickbots", EChatKind::SetBots, "", 0, 1},
        {"/kickbots now", EChatKind::SetBots, "", 0, 1},
        {"/BOTLEVEL Hard", EChatKind::SetBots, "", 4, 2},
        {"/botlevel EASY", EChatKind::SetBots, "", 4, 0},
        {"/botlevel normal", EChatKind::SetBots, "", 4, 1},
        {"/botlevel xtreme", EChatKind::SetBots, "", 4, 1},
        {"/botlevel", EChatKind::Help, HelpLine, 0, 0},
    };
    for (const Case& C : Cases) {
        const FChatAction A = ParseChat(C.Line, 4, 1);
        EXPECT_EQ(A.Kind, C.Kind) << C.Line;
        EXPECT_EQ(A.Text, C.Text) << C.Line;
        // Count and level mean something for SetBots only; the zeros in the other rows are never
        // compared.
        if (C.Kind == EChatKind::SetBots) {
            EXPECT_EQ(A.Count, C.Count) << C.Line;
            EXPECT_EQ(A.Level, C.Level) << C.Line;
        }
    }
}

TEST(ChatRules, LongLinesAreCutAfterTrimmingWithoutSplittingACharacter) {
    const FString Long = "   " + FString(130, 'a') + "   ";
    // Trimming leaves 130 letters and the cut 120. Cutting first would spend three characters on
    // the leading blanks and leave 117.
    EXPECT_EQ(ParseChat(Long, 0, 1).Text, FString(120, 'a'));
    // 119 letters and then two-byte characters: the cut counts characters, not bytes.
    FString Mixed = FString(119, 'b');
    // This makes 124 characters in 129 bytes. The result keeps 120 characters, which is 121 bytes;
    // a cut at 120 bytes would split the first pair.
    for (int32 I = 0; I < 5; ++I) Mixed += "\xC3\xA9";
    EXPECT_EQ(ParseChat(Mixed, 0, 1).Text, FString(119, 'b') + "\xC3\xA9");
    // A command longer than the limit loses its tail before it is read.
    const FString Command = "/bots" + FString(114, ' ') + "1234";
    // The command and its blanks take 5 + 114 = 119 characters, so only the first digit survives
    // and the count is 1, not 1234.
    EXPECT_EQ(ParseChat(Command, 3, 1).Count, 1);
}

TEST(ChatRules, BotNamesAndLevelWords) {
    EXPECT_EQ(BotName(0), "Waddles[bot]");
    EXPECT_EQ(BotName(9), "Puddle[bot]");
    EXPECT_EQ(BotName(10), "Waddles[bot]");  // the eleventh bot of a server's life
    EXPECT_EQ(BotName(13), "SirSlide[bot]");
    // STREQ compares the characters; EXPECT_EQ on C strings would compare pointers.
    EXPECT_STREQ(LevelWord(0), "easy");
    EXPECT_STREQ(LevelWord(1), "normal");
    EXPECT_STREQ(LevelWord(2), "hard");
}
