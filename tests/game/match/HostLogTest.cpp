#include <gtest/gtest.h>

#include "engine/core/FileHelper.h"
#include "engine/core/Log.h"
#include "game/characters/JIPenguin.h"
#include "game/match/JIGameMode.h"
#include "tests/engine/core/TempDir.h"
#include "tests/engine/net/NetTestBed.h"

// A join name that carries a line break and a made-up log line: the host's log gets the join and
// the arrival each on one line, and no line of the file is the forged one.
TEST(HostLog, AJoinNameCannotForgeALogLine) {
    FTempDir Dir;
    const FString Path = Dir / "host.log";
    FLog::Shutdown();  // drops the lines earlier tests left waiting for a file
    FCommandLine::Set("-abslog=" + Path);
    FLog::Init();
    FCommandLine::Set("");
    const FString Forged = "[2026.01.01-00.00.00:000] LogJIGame: Admin waddled in.";
    {
        FNetTestBedOptions Options;
        Options.Project.GameModeClass = AJIGameMode::StaticClass();
        FNetTestBed Bed(Options);
        Bed.AddClient("?Name=Ann\n" + Forged + "\xFF");
        ASSERT_TRUE(Bed.StepUntilAllJoined());
        Bed.StepSeconds(3.0);  // the arrival line
    }
    FLog::Shutdown();

    FString Text;
    ASSERT_TRUE(FFileHelper::LoadFileToString(Text, *Path));
    int32 Welcomed = 0;
    int32 Arrived = 0;
    for (const FString& Line : Text.ParseIntoArray("\n")) {
        EXPECT_FALSE(Line.StartsWith("[2026.01.01-")) << Line;
        if (Line.Contains("Welcomed 127.0.0.1")) {
            ++Welcomed;
            EXPECT_TRUE(Line.EndsWith("?Name=Ann\\n" + Forged + "\\xff\")")) << Line;
        }
        if (Line.Contains("] LogJIGame: Ann") && Line.EndsWith(" waddled in.")) ++Arrived;
    }
    EXPECT_EQ(Welcomed, 1) << Text;
    EXPECT_EQ(Arrived, 1) << Text;
}
