/*
 * Checks where the program looks for its project and where it puts saved files, depending on the
 * environment, the command line and write permission. The order is -userdir= first, then the
 * project folder if it is writable, then the per-user folder. Environment, working folder and
 * command line belong to the whole process, so the tests put them back or clear them; FScopedEnv
 * does this for variables.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/CommandLine.h"
#include "engine/core/Paths.h"
#include "tests/engine/core/TempDir.h"

namespace {
// Sets an environment variable for one scope and puts the old value back.
class FScopedEnv {
public:
    // A null Value removes the variable for the scope. Name is kept as a pointer and not copied,
    // so it has to outlive the object, as a string literal does.
    FScopedEnv(const char* InName, const char* Value) : Name(InName) {
        const char* Old = std::getenv(Name);
        // Kept apart from OldValue, because a variable that was set to an empty text must come
        // back as set, not be removed.
        bHadOld = Old != nullptr;
        if (Old) OldValue = Old;
        if (Value)
            setenv(Name, Value, 1);
        else
            unsetenv(Name);
    }
    ~FScopedEnv() {
        if (bHadOld)
            setenv(Name, OldValue.c_str(), 1);
        else
            unsetenv(Name);
    }

private:
    const char* Name;
    bool bHadOld = false;
    std::string OldValue;
};
}  // namespace

TEST(FPaths, TheProjectIsFoundAboveTheProgramWithoutTheEnvironment) {
    // The tests run in the checkout; the test program lives in the build folder below it.
    const std::filesystem::path Cwd = std::filesystem::current_path();
    const FString Checkout = FString(Cwd.string()) + "/";
    FScopedEnv NoRoot("ICEBOUND_ROOT", nullptr);
    // Leaves the checkout, so that the root cannot be found through the working folder and has to
    // come from the program's own place.
    std::filesystem::current_path("/");
    EXPECT_EQ(FPaths::RootDir(), Checkout);
    EXPECT_TRUE(FPaths::FileExists(FPaths::ProjectConfigDir() + "DefaultGame.ini"));
    // The checks above are EXPECT and not ASSERT, so a failure still reaches this line and later
    // tests start in the checkout.
    std::filesystem::current_path(Cwd);
}

TEST(FPaths, PerUserFolderFollowsXdgDataHome) {
    {
        FScopedEnv Xdg("XDG_DATA_HOME", "/tmp/xdg data");
        EXPECT_EQ(FPaths::PerUserDataDir(), "/tmp/xdg data/Icebound/");
    }
    {
        // A relative XDG_DATA_HOME counts as not set, so the default below HOME is used.
        FScopedEnv Xdg("XDG_DATA_HOME", "relative/is/ignored");
        FScopedEnv Home("HOME", "/home/ann");
        EXPECT_EQ(FPaths::PerUserDataDir(), "/home/ann/.local/share/Icebound/");
    }
}

TEST(FPaths, SavedFilesStayInAWritableProjectElseGoToThePerUserFolder) {
    FTempDir Project, Data;
    FScopedEnv Root("ICEBOUND_ROOT", *Project.Path);
    FScopedEnv Xdg("XDG_DATA_HOME", *Data.Path);
    FCommandLine::Set("");
    EXPECT_EQ(FPaths::ProjectUserDir(), Project.Path + "/");
    FCommandLine::Set("-userdir=/tmp/elsewhere");
    EXPECT_EQ(FPaths::ProjectUserDir(), "/tmp/elsewhere/") << "-userdir= always wins";
    FCommandLine::Set("");

    // A project the player cannot write into (an install of root's): root writes anywhere, so a
    // child process that is nobody looks at root's folder.
    const auto SavedDirOfReader = [&]() -> std::string {
        // Without root rights, taking away the write bits is enough. They come back before
        // returning, so that the temporary folder can be removed.
        if (geteuid() != 0) {
            chmod(*Project.Path, 0555);
            const std::string Dir = FPaths::ProjectSavedDir();
            chmod(*Project.Path, 0755);
            return Dir;
        }
        int Pipe[2];
        if (pipe(Pipe) != 0) return "no pipe";
        // Giving up root cannot be undone, so a child does it and sends the folder it found back
        // through the pipe.
        const pid_t Child = fork();
        if (Child == 0) {
            close(Pipe[0]);
            // The group has to change first, since after setuid the process no longer has the
            // right to do it. mkdtemp makes folders with mode 0700, so this user cannot write into
            // the project.
            if (setgid(65534) == 0 && setuid(65534) == 0) {
                const std::string Dir = FPaths::ProjectSavedDir();
                if (write(Pipe[1], Dir.data(), Dir.size()) < 0) _exit(2);
            }
            // _exit skips destructors and the rest of the test run. With a normal return the child
            // would delete the parent's temporary folders and go on with the tests.
            _exit(0);
        }
        // The parent must close its own write end, or read would never report the end of the data
        // and the loop below would hang.
        close(Pipe[1]);
        std::string Dir;
        char Buffer[512];
        for (ssize_t N; (N = read(Pipe[0], Buffer, sizeof(Buffer))) > 0;) Dir.append(Buffer, N);
        close(Pipe[0]);
        // Collects the child, so that it does not remain as a zombie.
        waitpid(Child, nullptr, 0);
        return Dir;
    };
    EXPECT_EQ(SavedDirOfReader(), std::string(Data.Path + "/Icebound/Saved/"));
}

TEST(FPaths, UserDirMovesSavedLogsAndConfig) {
    FCommandLine::Set("");
    const FString Root = FPaths::RootDir();
    ASSERT_FALSE(Root.IsEmpty());
    EXPECT_EQ(Root.back(), '/');
    EXPECT_EQ(FPaths::ProjectSavedDir(), Root + "Saved/");
    EXPECT_EQ(FPaths::ProjectLogDir(), Root + "Saved/Logs/");

    // The path is cleaned as well as unquoted: "." vanishes, "x/.." cancels out, and a closing
    // slash is added.
    FCommandLine::Set("-JIBots=2 -userdir=\"/tmp/ice user/./x/..\" -nullrhi");
    EXPECT_EQ(FPaths::ProjectUserDir(), "/tmp/ice user/");
    EXPECT_EQ(FPaths::ProjectSavedDir(), "/tmp/ice user/Saved/");
    EXPECT_EQ(FPaths::ProjectLogDir(), "/tmp/ice user/Saved/Logs/");
    EXPECT_EQ(FPaths::GeneratedConfigDir(), "/tmp/ice user/Saved/Config/");
    EXPECT_EQ(FPaths::RootDir(), Root) << "the root stays where it is";
    FCommandLine::Set("");
}

TEST(FPaths, FullPathsAndPieces) {
    EXPECT_EQ(FPaths::ConvertRelativePathToFull("/a/b/../c/./d/"), "/a/c/d/");
    // Backslashes count as separators, so both sides fold to the same path.
    EXPECT_EQ(FPaths::ConvertRelativePathToFull("C:\\x\\..\\y"), FPaths::ConvertRelativePathToFull("C:/y"));
    // There is nothing above the root, so ".." stays there.
    EXPECT_EQ(FPaths::ConvertRelativePathToFull("/.."), "/");
    EXPECT_FALSE(FPaths::IsRelative(FPaths::ConvertRelativePathToFull("rel/file")));
    // Joining leaves a single slash between pieces, whether both sides bring one or neither does.
    EXPECT_EQ(FPaths::Combine("/root/", "/_update", "updater.cmd"), "/root/_update/updater.cmd");
    EXPECT_EQ(FPaths::GetCleanFilename("a/b/JI_0001.png"), "JI_0001.png");
    EXPECT_EQ(FPaths::GetBaseFilename("a/b/JI_0001.png"), "JI_0001");
    // The dot belongs to the folder b.c, not to the file name, so there is no extension.
    EXPECT_EQ(FPaths::GetExtension("a/b.c/file"), "");
    EXPECT_EQ(FPaths::GetPath("a/b/c.txt"), "a/b");
}
