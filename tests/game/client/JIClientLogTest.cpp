/*
 * Checks the client log: how a line is formatted and escaped, how it is appended to the file and
 * the console, and when an oversized log is dropped. FormatClientLogLine is tested on its own; the
 * other tests write through a game instance into the test bed's scratch user folder. The command
 * line must be set before the instance is used, since it decides where the log goes and whether
 * Init starts a relay client.
 */
#include <gtest/gtest.h>

#include "engine/core/FileManager.h"
#include "engine/core/Log.h"
#include "engine/core/PlatformTime.h"
#include "tests/game/client/JIClientTestBed.h"

namespace {
class FClientLogTest : public testing::Test, public FJIClientTestBed {
protected:
    void SetUp() override { SetUpBed(); }
    void TearDown() override {
        // The fixed time applies to the whole process, so it is cleared here, where a failed
        // assertion cannot skip it.
        FDateTime::ClearNowOverride();
        TearDownBed();
    }
};
}  // namespace

TEST(JIClientLog, LineFormat) {
    // The last number is milliseconds, padded to three digits: 42 becomes .042. Below, the lone
    // byte FF is not valid UTF-8 and is written out as text, while C3 A4 is a valid character and
    // stays. Only the line's own ending remains a real line break.
    const FDateTime At(2026, 3, 2, 13, 5, 9, 42);
    EXPECT_EQ(UJIGameInstance::FormatClientLogLine(At, "Joined the server"),
              "[2026-03-02 13:05:09.042 UTC] Joined the server\r\n");
    // Line breaks and stray bytes from the network are escaped: an event never splits over lines.
    EXPECT_EQ(UJIGameInstance::FormatClientLogLine(At, "closed (4000) a\r\nb\nc\xFF \xC3\xA4"),
              "[2026-03-02 13:05:09.042 UTC] closed (4000) a\\r\\nb\\nc\\xff \xC3\xA4\r\n");
}

TEST_F(FClientLogTest, AForgedCloseReasonStaysOnItsOwnLine) {
    SetCommandLine("-JIOffline");
    UJIGameInstance* GI = NewObject<UJIGameInstance>();
    GI->WriteClientLog(
        "Relay lost in game: closed (1000) bye\r\n[2026-01-01 00:00:00.000 UTC] Joined the server");
    GI->WriteClientLog("Joined the server");
    FString Text;
    ASSERT_TRUE(FFileHelper::LoadFileToString(Text, *UJIGameInstance::GetClientLogPath()));
    const TArray<FString> Lines = Text.ParseIntoArray("\r\n");
    // Splitting at real line breaks must give one line per call; an unescaped break in the reason
    // would make it three.
    ASSERT_EQ(Lines.Num(), 2) << Text;
    for (const FString& Line : Lines) EXPECT_FALSE(Line.StartsWith("[2026-01-01 ")) << Line;
    EXPECT_TRUE(Lines[0].EndsWith("bye\\r\\n[2026-01-01 00:00:00.000 UTC] Joined the server"));
}

TEST_F(FClientLogTest, AppendsUtf8LinesAndRotatesAtStart) {
    SetCommandLine("-JIOffline");
    UJIGameInstance* GI = NewObject<UJIGameInstance>();
    FDateTime::SetNowOverride(FDateTime(2026, 3, 2, 13, 5, 9, 42));
    GI->WriteClientLog("first");
    GI->WriteClientLog("zweite Zeile \xC3\xA4");
    TArray<uint8> Bytes;
    // Read as raw bytes, so that the line endings and the UTF-8 encoding are compared exactly as
    // stored.
    ASSERT_TRUE(FFileHelper::LoadFileToArray(Bytes, *UJIGameInstance::GetClientLogPath()));
    const std::string Text(Bytes.begin(), Bytes.end());
    EXPECT_EQ(
        Text,
        "[2026-03-02 13:05:09.042 UTC] first\r\n[2026-03-02 13:05:09.042 UTC] zweite Zeile \xC3\xA4\r\n");

    // At a relay client's start a log above 512 KiB is deleted; one of exactly 512 KiB stays.
    for (const int64 Size : {int64(524288), int64(524289)}) {
        SCOPED_TRACE(Size);
        // The filler has no line break, so in a log that was kept the new line's "[" follows
        // directly after the last x. 524288 is 512 * 1024, and one byte more is the smallest size
        // to be deleted.
        FFileHelper::SaveStringToFile(std::string(static_cast<size_t>(Size), 'x'),
                                      *UJIGameInstance::GetClientLogPath());
        // Without -JIOffline the instance starts as a relay client, and its Init checks the log
        // size before writing the first line.
        SetCommandLine("");
        UJIGameInstance* Client = NewObject<UJIGameInstance>();
        Client->Init();
        FString Text;
        ASSERT_TRUE(FFileHelper::LoadFileToString(Text, *UJIGameInstance::GetClientLogPath()));
        if (Size == 524288) {
            EXPECT_TRUE(Text.StartsWith(std::string(524288, 'x') + "["));
        } else {
            EXPECT_TRUE(Text.StartsWith("["));
            EXPECT_LT(Text.Len(), 1000);
        }
        // The scratch user folder holds no saved name, so the start line ends this way in both
        // cases.
        EXPECT_TRUE(Text.EndsWith(", name not chosen yet)\r\n"));
        Client->Shutdown();
    }
}

TEST_F(FClientLogTest, EveryLineAlsoReachesTheConsole) {
    SetCommandLine("-JIOffline");
    TArray<FString> Console;
    const uint64 Sink =
        FLog::AddSink([&](const char* Category, ELogVerbosity Verbosity, const FString& Text) {
            // Keeps this category's messages at Display or more severe, leaving out the engine's
            // other output.
            if (FString(Category) == "LogJIClient" && Verbosity <= ELogVerbosity::Display) Console.Add(Text);
        });
    UJIGameInstance* GI = NewObject<UJIGameInstance>();
    GI->WriteClientLog("Relay failed: closed (1006) a\nb");
    // Removed before Console goes out of scope, because the sink holds a reference to it.
    FLog::RemoveSink(Sink);
    // The console gets the same escaping as the file but no time stamp.
    EXPECT_EQ(Console, (TArray<FString>{"Relay failed: closed (1006) a\\nb"})) << "one event, one line";
}
