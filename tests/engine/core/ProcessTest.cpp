/*
 * Starts real child processes and follows their handles through running, ending and return code.
 * The programs come from /bin, so the tests need a POSIX system. A start that fails must show as
 * an invalid handle at once, not as a child that ends with an error.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/Process.h"

TEST(FPlatformProcess, RunsAnArgumentVectorInAWorkingFolder) {
    // The process id in the name keeps test programs that run at the same time out of each other's
    // folder.
    const std::filesystem::path Dir =
        std::filesystem::temp_directory_path() / ("icebound_proc_" + std::to_string(getpid()));
    std::filesystem::create_directories(Dir);
    // The arguments reach the child unchanged, shell characters included, and it runs in Dir.
    const TArray<FString> Args = {"-c", "printf '%s|%s' \"$1\" \"$(pwd)\" > out.txt; exit 7", "sh",
                                  "a b;$(touch x)\"'"};
    // After -c and the script, sh takes the next argument, "sh", as $0, so the text with the shell
    // characters arrives as $1.
    FProcHandle Child = FPlatformProcess::CreateProc("/bin/sh", Args, FString(Dir.string()));
    ASSERT_TRUE(Child.IsValid());
    // The child must have ended before its return code and out.txt are read.
    FPlatformProcess::WaitForProc(Child);
    EXPECT_FALSE(FPlatformProcess::IsProcRunning(Child));
    int32 Code = 0;
    ASSERT_TRUE(FPlatformProcess::GetProcReturnCode(Child, &Code));
    EXPECT_EQ(Code, 7);
    std::ifstream In(Dir / "out.txt");
    std::string Text((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    // The folder is compared with links resolved, in case the temporary folder is reached through
    // one.
    EXPECT_EQ(Text, "a b;$(touch x)\"'|" + std::filesystem::canonical(Dir).string());
    // The file x would exist if a shell had run the $(touch x) in the argument.
    EXPECT_FALSE(std::filesystem::exists(Dir / "x"));
    std::filesystem::remove_all(Dir);
}

TEST(FPlatformProcess, RunningKillAndFailedStart) {
    // Sleeps far longer than the checks take, so the child is still running when they ask and has
    // no return code yet.
    FProcHandle Child = FPlatformProcess::CreateProc("/bin/sleep", {"30"});
    ASSERT_TRUE(Child.IsValid());
    EXPECT_TRUE(FPlatformProcess::IsProcRunning(Child));
    int32 Code = 0;
    EXPECT_FALSE(FPlatformProcess::GetProcReturnCode(Child, &Code));
    FPlatformProcess::TerminateProc(Child);
    FPlatformProcess::WaitForProc(Child);
    ASSERT_TRUE(FPlatformProcess::GetProcReturnCode(Child, &Code));
    // A child ended by a signal reports 128 plus the signal's number, as shells do; SIGTERM is 15,
    // so 143.
    EXPECT_EQ(Code, 128 + SIGTERM);

    EXPECT_FALSE(FPlatformProcess::CreateProc("/nonexistent/program", {}).IsValid());
    EXPECT_FALSE(FPlatformProcess::CreateProc("/bin/true", {}, "/nonexistent/folder").IsValid());
    EXPECT_EQ(FPlatformProcess::GetCurrentProcessId(), static_cast<uint32>(getpid()));
}
