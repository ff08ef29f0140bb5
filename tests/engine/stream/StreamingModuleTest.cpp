// The streaming module through the main loop: loaded by name when the command line asks for a
// streamer, found by id while the loop runs, gone after exit; and the console lines a streamed
// player's controller runs reach the engine's console.
#include <gtest/gtest.h>

#include "engine/app/EngineLoop.h"
#include "engine/core/CommandLine.h"
#include "engine/core/ConsoleManager.h"
#include "engine/stream/StreamingModule.h"
#include "engine/world/PlayerController.h"
#include "engine/world/World.h"

namespace {
FEngineLoopParams ManualParams() {
    FEngineLoopParams Params;
    Params.Project.GameDefaultMap = "Lobby";
    Params.ClockMode = EClockMode::Manual;
    return Params;
}

APlayerController* LocalController(UWorld* World) {
    for (APlayerController* PC : World->GetPlayerControllers())
        if (PC->IsLocalController()) return PC;
    return nullptr;
}
}  // namespace

TEST(StreamingModule, LoadsWithAStreamerIdAndIsFoundByIt) {
    FCommandLine::Set("-PixelStreamingID=Loop1 -StreamListen=127.0.0.1:0 -nullrhi");
    {
        FEngineLoop Loop;
        ASSERT_TRUE(Loop.Init(ManualParams()));
        ASSERT_TRUE(FModuleManager::Get().IsModuleLoaded(FStreamingModule::ModuleName));
        const auto* Module = FModuleManager::GetModulePtr<FStreamingModule>(FStreamingModule::ModuleName);
        const FStreamer* Streamer = Module->FindStreamer("Loop1");
        ASSERT_NE(Streamer, nullptr);
        EXPECT_GT(Streamer->GetPort(), 0);
        EXPECT_TRUE(Streamer->GetConnectedPlayers().IsEmpty());
        EXPECT_EQ(Module->FindStreamer("Loop2"), nullptr);
        Loop.Step(1.0 / 60.0);
        Loop.Exit();
        EXPECT_FALSE(FModuleManager::Get().IsModuleLoaded(FStreamingModule::ModuleName));
    }
    // Without the id there is no module; with a bad option there is a module but no streamer.
    FCommandLine::Set("-nullrhi");
    {
        FEngineLoop Loop;
        ASSERT_TRUE(Loop.Init(ManualParams()));
        EXPECT_FALSE(FModuleManager::Get().IsModuleLoaded(FStreamingModule::ModuleName));
    }
    FCommandLine::Set("-PixelStreamingID=Loop3 -StreamListen=nowhere -nullrhi");
    {
        FEngineLoop Loop;
        ASSERT_TRUE(Loop.Init(ManualParams()));
        const auto* Module = FModuleManager::GetModulePtr<FStreamingModule>(FStreamingModule::ModuleName);
        ASSERT_NE(Module, nullptr);
        EXPECT_EQ(Module->FindStreamer("Loop3"), nullptr);
    }
    FCommandLine::Set("");
}

TEST(StreamingModule, ControllerConsoleLinesReachTheConsole) {
    FCommandLine::Set("-nullrhi");
    FEngineLoop Loop;
    ASSERT_TRUE(Loop.Init(ManualParams()));
    APlayerController* PC = LocalController(Loop.GetWorld());
    ASSERT_NE(PC, nullptr);
    IConsoleVariable* MaxFPS = IConsoleManager::Get().FindConsoleVariable("t.MaxFPS");
    const FString Before = MaxFPS->GetString();
    PC->ConsoleCommand("t.MaxFPS 60");
    EXPECT_EQ(MaxFPS->GetInt(), 60);
    MaxFPS->Set(*Before, ECVF_SetByConsole);
    FCommandLine::Set("");
}
