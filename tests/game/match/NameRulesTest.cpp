#include <gtest/gtest.h>

#include "game/match/JINameRules.h"

using namespace JINameRules;

TEST(NameRules, CleanName) {
    struct Case {
        const char* Raw;
        const char* Clean;
    };
    const Case Cases[] = {
        {"  Frosty Flake!  ", "Frosty_Flake"},
        {"abcdefghijklmnopqrstuvwxyzabcd", "abcdefghijklmnop"},
        {"a_b-c", "a_b-c"},
        {"tab\there\r\nbreak", "tabherebreak"},
        {"ctl\x01\x7f\x1b"
         "x",
         "ctlx"},
        {"P\xC3\xA9nguin", "Pnguin"},  // non-ASCII letters are dropped, never cut in half
        {"   ", ""},
        {"!!", ""},
        // the 16-character cut counts kept characters, not the raw input
        {"!!!!!!!!!!!!!!!!!!!!abcdefghijklmnopq", "abcdefghijklmnop"},
    };
    for (const Case& C : Cases) EXPECT_EQ(CleanName(C.Raw), FString(C.Clean)) << C.Raw;
    EXPECT_FALSE(IsUsableName(CleanName(" x! ")));
    EXPECT_TRUE(IsUsableName(CleanName("xy")));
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
        {"Twenty characters ok", "Twenty_character"},
        {"line\nbreak\ttab", "linebreaktab"},
        {"\x01\x02", ""},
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
