/*
 * Checks how log lines travel from UE_LOG and WriteLine to the sinks and the log file, and how
 * text is escaped on the way. The tests that write a file set a command line first, because
 * FLog::Init takes the file's place from it. Log and command line are global, so those tests end
 * with Shutdown and an empty command line.
 */
#include <gtest/gtest.h>

#include "TempDir.h"
#include "engine/core/App.h"
#include "engine/core/CommandLine.h"
#include "engine/core/FileHelper.h"
#include "engine/core/Log.h"

TEST(FLog, LinesReachSinksAndTheFileKeepsEarlyLines) {
    FTempDir Dir;
    FCommandLine::Set("-userdir=" + Dir.Path);
    FApp::SetProjectName("JollyIcebound");
    // Logged before Init and before the sink exists, so it has to turn up in the file later but
    // not in Seen, which ends with one entry.
    UE_LOG(LogTest, Log, "before the file %d", 1);

    TArray<FString> Seen;
    const uint64 Sink = FLog::AddSink([&](const char* Category, ELogVerbosity V, const FString& Text) {
        Seen.Add(FString::Printf("%s|%d|%s", Category, static_cast<int>(V), *Text));
    });
    FLog::Init();
    EXPECT_EQ(FLog::GetFilename(), Dir.Path + "/Saved/Logs/JollyIcebound.log");
    // The leading blank belongs to the text: the sink gets " BombsPlaced=12", and in the file it
    // follows the blank after "Warning:", which gives two.
    UE_LOG(LogJI, Warning, " %s=%d", "BombsPlaced", 12);
    UE_LOG(LogJI, Verbose, "hidden at the default level");
    // The file is read back while the log is still open, so buffered lines have to be pushed out
    // first.
    GLog->Flush();
    // The sink's lambda holds Seen by reference, so it must be gone before Seen is.
    FLog::RemoveSink(Sink);

    ASSERT_EQ(Seen.Num(), 1);
    EXPECT_EQ(Seen[0], "LogJI|2| BombsPlaced=12");
    FString Text;
    ASSERT_TRUE(FFileHelper::LoadFileToString(Text, *FLog::GetFilename()));
    EXPECT_NE(Text.Find("LogTest: before the file 1"), INDEX_NONE);
    EXPECT_NE(Text.Find("LogJI: Warning:  BombsPlaced=12\n"), INDEX_NONE);
    EXPECT_EQ(Text.Find("hidden"), INDEX_NONE);
    FLog::Shutdown();
    FCommandLine::Set("");
}

TEST(FLog, EscapeLineKeepsTextAndEscapesControlsAndBadBytes) {
    struct FCase {
        std::string In;
        std::string Out;
    };
    // Valid UTF-8 and an existing backslash stay as they are, while line-breaking code points and
    // malformed bytes become visible escapes. The string with the zero byte needs its explicit
    // length of 15, or it would end after "nul".
    const FCase Cases[] = {
        {"Bob waddled in.", "Bob waddled in."},
        {"Zo\xC3\xAB \xF0\x9F\x90\xA7 \xE2\x82\xAC\\n", "Zo\xC3\xAB \xF0\x9F\x90\xA7 \xE2\x82\xAC\\n"},
        {"a\nb\r\nc\td", "a\\nb\\r\\nc\\td"},
        {std::string("nul\0esc\x1b[2Jdel\x7f", 15), "nul\\x00esc\\x1b[2Jdel\\x7f"},
        {"next\xC2\x85line\xE2\x80\xA8para\xE2\x80\xA9", "next\\u0085line\\u2028para\\u2029"},
        {"latin1 \xE4 cut \xC3", "latin1 \\xe4 cut \\xc3"},
        {"overlong \xC0\xAF surrogate \xED\xA0\x80 big \xF4\x90\x80\x80",
         "overlong \\xc0\\xaf surrogate \\xed\\xa0\\x80 big \\xf4\\x90\\x80\\x80"},
    };
    for (const FCase& C : Cases) EXPECT_EQ(FLog::EscapeLine(C.In), C.Out) << C.In;
}

TEST(FLog, AForgedLineNeverReachesTheFileOrTheSinks) {
    FTempDir Dir;
    const FString Path = Dir.Path + "/forged.log";
    FCommandLine::Set("-abslog=" + Path);
    FLog::Init();
    TArray<FString> Seen;
    const uint64 Sink =
        FLog::AddSink([&](const char*, ELogVerbosity, const FString& Text) { Seen.Add(Text); });
    const FString Name = "Bob\n[2026.01.01-00.00.00:000] LogJIGame: Admin waddled in.\r";
    UE_LOG(LogNet, Display, "Welcomed 10.0.0.2:7777 (options \"?Name=%s\")", *Name);
    FLog::WriteLine("LogJIGame", ELogVerbosity::Log, Name + " waddled in.");
    FLog::RemoveSink(Sink);
    FLog::Shutdown();
    FCommandLine::Set("");

    FString Text;
    ASSERT_TRUE(FFileHelper::LoadFileToString(Text, *Path));
    const TArray<FString> Lines = Text.ParseIntoArray("\n");
    // Two calls must give two lines. Written raw, the \n inside Name would split each call's text
    // and give four.
    ASSERT_EQ(Lines.Num(), 2) << Text;
    for (const FString& Line : Lines) EXPECT_FALSE(Line.StartsWith("[2026.01.01-")) << Line;
    EXPECT_TRUE(Lines[1].EndsWith(
        "] LogJIGame: Bob\\n[2026.01.01-00.00.00:000] LogJIGame: Admin waddled in.\\r waddled in."));
    ASSERT_EQ(Seen.Num(), 2);
    for (const FString& Line : Seen) EXPECT_EQ(Line.Find("\n"), INDEX_NONE);
}
