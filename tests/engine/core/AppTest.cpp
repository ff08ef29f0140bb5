#include <gtest/gtest.h>

#include <csignal>

#include "engine/core/App.h"

namespace {
void RestoreDefault() {
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
}
}  // namespace

TEST(FApp, InterruptAndTerminateAskTheLoopToExit) {
    for (const int Signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(Signal);
        ResetEngineExitRequest();
        FApp::InstallExitSignalHandlers();
        std::raise(Signal);  // the process goes on: only the request is set
        EXPECT_TRUE(IsEngineExitRequested());
        ResetEngineExitRequest();
        RestoreDefault();
    }
}

TEST(FApp, AnInterruptIgnoredAtStartStaysIgnored) {
    // A shell starts background jobs with SIGINT ignored; Ctrl-C is not meant for them.
    ResetEngineExitRequest();
    std::signal(SIGINT, SIG_IGN);
    FApp::InstallExitSignalHandlers();
    std::raise(SIGINT);
    EXPECT_FALSE(IsEngineExitRequested());
    std::raise(SIGTERM);
    EXPECT_TRUE(IsEngineExitRequested()) << "SIGTERM still asks";
    ResetEngineExitRequest();
    RestoreDefault();
}

TEST(FAppDeathTest, ASecondSignalEndsTheProcessAtOnce) {
    EXPECT_EXIT(
        {
            FApp::InstallExitSignalHandlers();
            std::raise(SIGTERM);
            std::raise(SIGTERM);
            std::_Exit(0);
        },
        testing::KilledBySignal(SIGTERM), "");
}
