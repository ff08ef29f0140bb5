/*
 * Covers the text parsers: switches and values on a command line, splitting into tokens, joining
 * of program arguments, and URLs with their options. The rule running through them is that names
 * match whole and without regard to case, and that a value which is missing or unreadable leaves
 * the caller's default alone. FCommandLine is global, so the test that changes it clears it at the
 * end.
 */
#include <gtest/gtest.h>

#include "engine/core/CommandLine.h"
#include "engine/core/Parse.h"
#include "engine/core/URL.h"

namespace {
// One line with the forms that the next two tests need: a bare word at the start, switches with -
// and /, a value in quotes, a whole token in quotes, a value with a comma, a number too big for
// int32 and an empty value.
const char* const Cmd =
    "JollyIcebound Arena?listen -JIBots=3 -JIBotsIdle -nullrhi /JIOffline -JIName=\"Snowy Bob\" "
    "-JIRelay=wss://example.org/relay,extra \"-JISay=hi there\" -JIArm=1500.5 -JIBig=99999999999 -JIEmpty=";
}

TEST(FParse, ParamMatchesWholeSwitchesOnly) {
    // A switch with a value is not a flag, so JIBots and JIName are false. Neither a tail
    // (Offline) nor a beginning (JIBotsIdl) of a longer switch counts. The bare word at the very
    // start of the line matches, while the bare Arena further on does not.
    struct FCase {
        const char* Name;
        bool bExpected;
    } Cases[] = {
        {"JIBotsIdle", true},  {"jibotsidle", true},   {"JIBots", false},  {"JIBots=", false},
        {"nullrhi", true},     {"JIOffline", true},    {"Offline", false}, {"JIBotsIdl", false},
        {"JollyIcebound", true}, {"Arena", false},     {"", false},        {"JIName", false},
    };
    for (const FCase& C : Cases) EXPECT_EQ(FParse::Param(Cmd, C.Name), C.bExpected) << C.Name;
}

TEST(FParse, ValuesByType) {
    int32 Bots = -1;
    EXPECT_TRUE(FParse::Value(Cmd, "JIBots=", Bots));
    EXPECT_EQ(Bots, 3);
    EXPECT_TRUE(FParse::Value(Cmd, "jibots=", Bots)) << "names ignore case";

    struct FCase {
        const char* Match;
        bool bFound;
        const char* Expected;
    } Strings[] = {
        {"JIName=", true, "Snowy Bob"},              // quoted value keeps its blank
        {"JISay=", true, "hi there"},                // a quoted whole token
        {"JIRelay=", true, "wss://example.org/relay"},  // stops at the separator ','
        {"JIEmpty=", true, ""},
        {"JIMissing=", false, ""},
        {"Bots=", false, ""},                        // never the tail of another switch
    };
    for (const FCase& C : Strings) {
        FString Out;
        EXPECT_EQ(FParse::Value(Cmd, C.Match, Out), C.bFound) << C.Match;
        // Out is compared just for values that are found; for the others the return value is the
        // whole answer.
        if (C.bFound) {
            EXPECT_EQ(Out, C.Expected) << C.Match;
        }
    }
    FString Whole;
    // The last argument turns off stopping at separators, so the part after the comma is kept.
    EXPECT_TRUE(FParse::Value(Cmd, "JIRelay=", Whole, false));
    EXPECT_EQ(Whole, "wss://example.org/relay,extra");

    float Arm = 0;
    EXPECT_TRUE(FParse::Value(Cmd, "JIArm=", Arm));
    EXPECT_FLOAT_EQ(Arm, 1500.5f);
    int32 Big = 0;
    EXPECT_TRUE(FParse::Value(Cmd, "JIBig=", Big));
    EXPECT_EQ(Big, INT32_MAX) << "out-of-range numbers saturate instead of wrapping";
    int32 Untouched = 42;
    // A missing value leaves the variable untouched, so callers can put their default in it
    // beforehand.
    EXPECT_FALSE(FParse::Value(Cmd, "JIMissing=", Untouched));
    EXPECT_EQ(Untouched, 42);
}

TEST(FParse, NumbersThatDoNotParseKeepTheDefault) {
    struct FCase {
        const char* Value;
        bool bFound;
        int32 Int;    // what an int32 reads, or the default 42
        float Float;  // what a float reads, or the default 0.5
    };
    // Reading needs a number at the front and ignores what follows, so "2.5x" is 2 as an int32 and
    // 2.5 as a float. The words "inf" and "nan" are refused, though the C library's strtof would
    // accept them.
    const FCase Cases[] = {
        {"12abc", true, 12, 12.f},  // a leading number is read
        {"+5", true, 5, 5.f},      {"-3", true, -3, -3.f},   {"2.5x", true, 2, 2.5f},
        {"abc", false, 42, 0.5f},  {"", false, 42, 0.5f},    {"-", false, 42, 0.5f},
        {"x12", false, 42, 0.5f},  {"inf", false, 42, 0.5f}, {"nan", false, 42, 0.5f},
    };
    for (const FCase& C : Cases) {
        SCOPED_TRACE(C.Value);
        // Both switches carry the same text, so each case is read once as an int32 and once as a
        // float.
        const FString Line = FString("-JIBots=") + C.Value + " -JIShots=" + C.Value;
        int32 Int = 42;
        float Float = 0.5f;
        EXPECT_EQ(FParse::Value(*Line, "JIBots=", Int), C.bFound);
        EXPECT_EQ(Int, C.Int);
        EXPECT_EQ(FParse::Value(*Line, "JIShots=", Float), C.bFound);
        EXPECT_FLOAT_EQ(Float, C.Float);
    }
    float Huge = 0.5f;
    // Unlike an int32, which saturates, a float that is too large counts as not found and keeps
    // the default.
    EXPECT_FALSE(FParse::Value("-JIShots=1e50", "JIShots=", Huge)) << "beyond a float's range";
    EXPECT_FLOAT_EQ(Huge, 0.5f);
}

TEST(FParse, TokenWalkGroupsQuotes) {
    // Token moves Stream past what it has read, which is what ends the loop above the checks.
    // Blanks and tabs both separate, and quotes group text but are dropped, even in the middle of
    // a token as in -a="x y".
    const char* Stream = "  Game.uproject  \"/Game/Maps/Frozen Field\" -a=\"x y\"\t-b ";
    TArray<FString> Tokens;
    FString Token;
    while (FParse::Token(Stream, Token)) Tokens.Add(Token);
    ASSERT_EQ(Tokens.Num(), 4);
    EXPECT_EQ(Tokens[0], "Game.uproject");
    EXPECT_EQ(Tokens[1], "/Game/Maps/Frozen Field");
    EXPECT_EQ(Tokens[2], "-a=x y");
    EXPECT_EQ(Tokens[3], "-b");
    EXPECT_TRUE(FParse::Tokens("   ").IsEmpty());
}

TEST(FCommandLine, ArgumentsWithBlanksSurviveJoining) {
    // The first argument is the program and is left out of the joined line. A switch gets its
    // quotes after the '=', so that its name can still be found; a plain argument is quoted as a
    // whole.
    const char* Argv[] = {"/bin/game", "-userdir=/tmp/my dir", "two words", "-JIBots=2"};
    FCommandLine::SetFromArgs(4, Argv);
    EXPECT_STREQ(FCommandLine::Get(), "-userdir=\"/tmp/my dir\" \"two words\" -JIBots=2");
    FString UserDir;
    EXPECT_TRUE(FParse::Value(FCommandLine::Get(), "userdir=", UserDir, false));
    EXPECT_EQ(UserDir, "/tmp/my dir");
    EXPECT_EQ(FParse::Tokens(FCommandLine::Get())[1], "two words");
    FCommandLine::Set("");
}

TEST(FURL, MapsHostsAndOptions) {
    // A plain word or a path is a map, while a port or a dotted name makes it a host. A port that
    // is not a number or is beyond 65535 marks the URL invalid, yet Host is still filled in and
    // Port stays at the default.
    struct FCase {
        const char* Text;
        const char* Map;
        const char* Host;
        int32 Port;
        bool bValid;
    } Cases[] = {
        {"/Game/Maps/Arena?listen", "/Game/Maps/Arena", "", FURL::DefaultPort, true},
        {"Arena", "Arena", "", FURL::DefaultPort, true},
        {"127.0.0.1:17777?Name=Bob?Seat", "", "127.0.0.1", 17777, true},
        {"localhost:7000", "", "localhost", 7000, true},
        {"example.org", "", "example.org", FURL::DefaultPort, true},
        {"host:99999", "", "host", FURL::DefaultPort, false},
        {"host:abc", "", "host", FURL::DefaultPort, false},
        {"?Name=Solo", "", "", FURL::DefaultPort, true},
    };
    for (const FCase& C : Cases) {
        const FURL Url(C.Text);
        EXPECT_EQ(Url.Map, C.Map) << C.Text;
        EXPECT_EQ(Url.Host, C.Host) << C.Text;
        EXPECT_EQ(Url.Port, C.Port) << C.Text;
        EXPECT_EQ(Url.bValid, C.bValid) << C.Text;
    }

    FURL Join("127.0.0.1:17777?Name=Bob?Seat?Empty=");
    EXPECT_TRUE(Join.HasOption("Seat"));
    EXPECT_TRUE(Join.HasOption("name")) << "a flag test also finds a valued option";
    EXPECT_FALSE(Join.HasOption("Sea"));
    EXPECT_EQ(Join.GetOption("Name="), "Bob");
    // Seat is present but has no value, so the result is empty; the fallback in the next check is
    // for an option that is absent.
    EXPECT_EQ(Join.GetOption("Seat="), "");
    EXPECT_EQ(Join.GetOption("Missing=", "dflt"), "dflt");
    // Adding an option replaces the one with the same key and puts the new one at the end, which
    // is why Name comes last in the text below.
    Join.AddOption("Name=Alice");
    EXPECT_EQ(Join.GetOption("Name="), "Alice");
    EXPECT_EQ(Join.ToString(), "127.0.0.1:17777?Seat?Empty=?Name=Alice");

    EXPECT_TRUE(FURLOptions::Has("?Name=Bob?Seat", "Seat"));
    EXPECT_EQ(FURLOptions::Parse("?Name=Bob?Seat", "Name"), "Bob");
    // The key has to match whole: "Nam" must not find "Name".
    EXPECT_EQ(FURLOptions::Parse("?Name=Bob?Seat", "Nam"), "");
}
