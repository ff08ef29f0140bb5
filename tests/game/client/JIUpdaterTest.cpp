// The self-update with a real child process: the shipped script's stand-in records what it got.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/core/App.h"
#include "engine/core/Process.h"
#include "tests/game/client/JIClientTestBed.h"

namespace {

// Records its arguments and folder, then waits until the test releases it.
const char* const RecordingScript =
    "for a in \"$0\" \"$1\" \"$2\" \"$3\"; do printf '%s\\n' \"$a\"; done > args.tmp\n"
    "pwd >> args.tmp\n"
    "mv args.tmp args.txt\n"
    "i=0; while [ ! -e release ] && [ $i -lt 600 ]; do sleep 0.05; i=$((i+1)); done\n";

class FUpdaterTest : public testing::Test, public FJIClientTestBed {
protected:
    void SetUp() override { SetUpBed(); }
    void TearDown() override {
        std::ofstream(Root / "_update" / "release");
        ResetEngineExitRequest();
        TearDownBed();
    }

    UJIGameInstance* StartOnline(const FString& CommandLine) {
        SetCommandLine(CommandLine);
        UJIGameInstance* GI = NewObject<UJIGameInstance>();
        GI->Init();
        GI->Shutdown();  // only the ticker and handlers go; the updater calls stay usable
        return GI;
    }

    // The recorded lines: script, folder, pid, user option, working folder.
    TArray<FString> RecordedArgs() {
        const auto End = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!std::filesystem::exists(Root / "_update" / "args.txt") &&
               std::chrono::steady_clock::now() < End)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream In(Root / "_update" / "args.txt");
        TArray<FString> Lines;
        for (std::string Line; std::getline(In, Line);) Lines.Add(FString(Line));
        return Lines;
    }
};

}  // namespace

TEST_F(FUpdaterTest, RunsTheScriptCopyWithFolderPidAndUserFolder) {
    struct FCase {
        const char* Name;
        std::string UserDir;  // empty: started without a user folder
    };
    const FCase Cases[] = {
        {"no user folder", ""},
        {"plain user folder", "plain"},
        {"user folder with quotes and shell characters", "it's $(touch pwned) `touch pwned2`; & | > x"},
    };
    for (const FCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        std::filesystem::remove_all(Root / "_update");
        WriteUpdaterScript(RecordingScript);
        FString CommandLine;
        const std::filesystem::path Dir = Scratch / Case.UserDir;
        if (!Case.UserDir.empty()) {
            std::filesystem::create_directories(Dir);
            CommandLine = FCommandLine::QuoteArgument(FString("-userdir=" + Dir.string()));
        } else {
            CommandLine = "-userdir=";  // keeps the bed from adding its own
        }
        UJIGameInstance* GI = StartOnline(CommandLine);
        ASSERT_TRUE(GI->CanSelfUpdate());
        GI->StartUpdater();
        EXPECT_TRUE(GI->bUpdating);
        EXPECT_EQ(GI->StatusText, "Updating - the game starts again by itself ...");
        EXPECT_TRUE(IsEngineExitRequested());
        const TArray<FString> Args = RecordedArgs();
        ASSERT_EQ(Args.Num(), 5);
        EXPECT_EQ(Args[0], (Root / "_update" / "updater.sh").string());
        EXPECT_EQ(Args[1], Root.string());
        EXPECT_EQ(Args[2], FString::Printf("%u", FPlatformProcess::GetCurrentProcessId()));
        EXPECT_EQ(Args[3], Case.UserDir.empty() ? std::string() : "-userdir=" + Dir.string());
        EXPECT_EQ(Args[4], std::filesystem::canonical(Root / "_update").string());
        EXPECT_TRUE(ReadClientLog().Last().EndsWith("Updater started (" + Root.string() + ")"));
        // Nothing but the script ran: no command substitution happened anywhere.
        EXPECT_FALSE(std::filesystem::exists(Root / "_update" / "pwned"));
        EXPECT_FALSE(std::filesystem::exists(Root / "_update" / "pwned2"));

        // A second call while the first run is on its way out does nothing.
        std::filesystem::remove(Root / "_update" / "args.txt");
        GI->StartUpdater();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_FALSE(std::filesystem::exists(Root / "_update" / "args.txt"));
        std::ofstream(Root / "_update" / "release");
        ResetEngineExitRequest();
    }
}

TEST_F(FUpdaterTest, FailuresKeepTheGameRunning) {
    // Without the script: nothing happens and the self-update is not offered.
    UJIGameInstance* GI = StartOnline("");
    EXPECT_FALSE(GI->CanSelfUpdate());
    GI->StartUpdater();
    EXPECT_FALSE(std::filesystem::exists(Root / "_update"));
    EXPECT_TRUE(GI->StatusText.Contains("Connecting"));

    // A script that ends within half a second counts as a failure; a later call tries again.
    WriteUpdaterScript("exit 3\n");
    GI->StartUpdater();
    EXPECT_FALSE(GI->bUpdating);
    EXPECT_FALSE(IsEngineExitRequested());
    EXPECT_EQ(GI->StatusText, "Could not start the updater - download the new version from test.host");
    EXPECT_TRUE(ReadClientLog().Last().EndsWith("Updater: sh quit at once (exit code 3)"));
    GI->StartUpdater();
    EXPECT_EQ(CountLogLines("Updater: sh quit at once (exit code 3)"), 2);

    // A copy that cannot be made (a folder stands where the copy goes).
    std::filesystem::remove(Root / "_update" / "updater.sh");
    std::filesystem::create_directories(Root / "_update" / "updater.sh" / "blocked");
    GI->StartUpdater();
    EXPECT_TRUE(ReadClientLog().Last().EndsWith("Updater: could not copy the script"));
    EXPECT_FALSE(GI->bUpdating);

    // Offline there is no self-update.
    UJIGameInstance* Offline = StartOnline("-JIOffline");
    EXPECT_FALSE(Offline->CanSelfUpdate());
}

TEST_F(FUpdaterTest, AFailedUpdateIsShownAtTheNextStart) {
    // The updater failed and started the old game again, leaving its reason.
    std::filesystem::create_directories(Root / "_update");
    std::ofstream(Root / "_update" / "failed.txt")
        << "the download does not match its\x1b[2J checksum\nmore\n";
    WriteUpdaterScript("exit 0\n");
    UJIGameInstance* GI = StartOnline("");
    EXPECT_EQ(GI->UpdateFailure, "the download does not match its [2J checksum");
    EXPECT_FALSE(std::filesystem::exists(Root / "_update" / "failed.txt"));  // shown once
    EXPECT_TRUE(
        ReadClientLog().Last().EndsWith("Updater failed: the download does not match its [2J checksum"));
    const FString Shown =
        "The update failed (the download does not match its [2J checksum) - try again or "
        "download it from test.host";
    EXPECT_EQ(GI->StatusText, Shown);

    // The server still runs the other version: the reason stays on the screen with the update offer.
    GI->bOnline = true;
    GI->HandleNetworkFailure(nullptr, nullptr, ENetworkFailure::OutdatedClient, "outdated");
    EXPECT_TRUE(GI->bOutdated);
    EXPECT_EQ(GI->StatusText, Shown);
    EXPECT_TRUE(GI->CanSelfUpdate());

    // The start after that has no note left.
    UJIGameInstance* Next = StartOnline("");
    EXPECT_TRUE(Next->UpdateFailure.IsEmpty());
    EXPECT_EQ(Next->StatusText, "Connecting to test.host ...");
}
