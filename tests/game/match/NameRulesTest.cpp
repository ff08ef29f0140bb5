#include <gtest/gtest.h>

#include "game/match/JINameRules.h"

using namespace JINameRules;

TEST(NameRules, CleanName) {
    struct Case {
        const char* Raw;
        const char* Clean;
    };
    const Case Cases[] = {
        {"Frosty Flake!", "Frosty_Flake"},
        // every space becomes '_', also at the ends, as in the name box
        {"a ", "a_"},
        {"  Frosty Flake!  ", "__Frosty_Flake__"},
        {"abcdefghijklmnopqrstuvwxyzabcd", "abcdefghijklmnop"},
        {"a_b-c", "a_b-c"},
        {"tab\there\r\nbreak", "tabherebreak"},
        {"ctl\x01\x7f\x1b"
         "x",
         "ctlx"},
        {"P\xC3\xA9nguin", "Pnguin"},  // non-ASCII letters are dropped, never cut in half
        {"   ", "___"},
        {"!!", ""},
        // the 16-character cut counts kept characters, not the raw input
        {"!!!!!!!!!!!!!!!!!!!!abcdefghijklmnopq", "abcdefghijklmnop"},
    };
    for (const Case& C : Cases) EXPECT_EQ(CleanName(C.Raw), FString(C.Clean)) << C.Raw;
    EXPECT_FALSE(IsUsableName(CleanName("x!")));
    EXPECT_TRUE(IsUsableName(CleanName("x ")));
    EXPECT_TRUE(IsUsableName(CleanName("xy")));
}

TEST(NameRules, ARenameDropsWhiteSpaceAtTheEndsFirst) {
    EXPECT_EQ(CleanRenameName("  Frosty Flake!\t "), FString("Frosty_Flake"));
    EXPECT_EQ(CleanRenameName("a "), FString("a"));
    EXPECT_FALSE(IsUsableName(CleanRenameName(" a ")));
}

TEST(NameRules, JoinOptionName) {
    struct Case {
        const char* Raw;
        const char* Used;  // empty: a default name is given
    };
    const Case Cases[] = {
        {"Bob", "Bob"},
        {"", ""},
        {"Player", ""},
        {"player7", ""},
        {"PLAYERONE", ""},
        {"desktop-4F2", ""},
        {"DESKTOP-", ""},
        {"Desk", "Desk"},
        {"icebox", ""},  // the host computer's name, other case
        // used as given, cut to 16 characters (not bytes)
        {"Twenty characters ok", "Twenty character"},
        {"   ", "   "},
        {"Snowy Bob!", "Snowy Bob!"},
        {"P\xC3\xA9nguin", "P\xC3\xA9nguin"},
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
         "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
         "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
         "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"},
        // control characters and bytes that are not UTF-8 become U+FFFD, one each
        {"line\nbreak\ttab",
         "line\xEF\xBF\xBD"
         "break\xEF\xBF\xBDtab"},
        {"\x01\x02", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"del\x7f", "del\xEF\xBF\xBD"},
        {"nel\xC2\x85", "nel\xEF\xBF\xBD"},                                          // a C1 control
        {"ls\xE2\x80\xA8", "ls\xEF\xBF\xBD"},                                        // the line separator
        {"Bob\xFF", "Bob\xEF\xBF\xBD"},                                              // never a UTF-8 byte
        {"ab\xE2\x82", "ab\xEF\xBF\xBD\xEF\xBF\xBD"},                                // cut off
        {"o\xC0\xAF", "o\xEF\xBF\xBD\xEF\xBF\xBD"},                                  // overlong '/'
        {"s\xED\xA0\x80", "s\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},                  // a surrogate
        {"h\xF4\x90\x80\x80", "h\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // above U+10FFFF
        {"\xF0\x9F\x90\xA7 Pingu", "\xF0\x9F\x90\xA7 Pingu"},  // four bytes, one character
        // the machine-default tests look at the name as given
        {"\x01Player", "\xEF\xBF\xBDPlayer"},
    };
    for (const Case& C : Cases) EXPECT_EQ(JoinOptionName(C.Raw, "ICEBOX"), FString(C.Used)) << C.Raw;
    EXPECT_EQ(JoinOptionName("Bob", ""), FString("Bob"));
}

TEST(NameRules, UniqueNameAppendsFirstFreeNumber) {
    TArray<FString> Taken;
    const auto IsTaken = [&](const FString& N) {
        return Taken.ContainsByPredicate(
            [&](const FString& T) { return T.Equals(N, ESearchCase::IgnoreCase); });
    };
    EXPECT_EQ(UniqueName("Bob", IsTaken), FString("Bob"));
    Taken = {"bob"};
    EXPECT_EQ(UniqueName("Bob", IsTaken), FString("Bob2"));
    Taken = {"BOB", "Bob2"};
    EXPECT_EQ(UniqueName("Bob", IsTaken), FString("Bob3"));

    // A full-length name loses its last character for one digit, its last two for two digits.
    const FString Long = "abcdefghijklmnop";
    Taken = {Long};
    EXPECT_EQ(UniqueName(Long, IsTaken), FString("abcdefghijklmno2"));
    for (int32 I = 2; I <= 9; ++I) Taken.Add(Long.Left(15) + FString::FromInt(I));
    EXPECT_EQ(UniqueName(Long, IsTaken), FString("abcdefghijklmn10"));

    // When every number is taken the last try (99) is used.
    const auto AllTaken = [](const FString&) { return true; };
    EXPECT_EQ(UniqueName("Bob", AllTaken), FString("Bob99"));
}
