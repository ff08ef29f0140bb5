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
    UE_LOG(LogTest, Log, "before the file %d", 1);

    TArray<FString> Seen;
    const uint64 Sink = FLog::AddSink([&](const char* Category, ELogVerbosity V, const FString& Text) {
        Seen.Add(FString::Printf("%s|%d|%s", Category, static_cast<int>(V), *Text));
    });
    FLog::Init();
    EXPECT_EQ(FLog::GetFilename(), Dir.Path + "/Saved/Logs/JollyIcebound.log");
    UE_LOG(LogJI, Warning, " %s=%d", "BombsPlaced", 12);
    UE_LOG(LogJI, Verbose, "hidden at the default level");
    GLog->Flush();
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
