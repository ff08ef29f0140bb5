#include <gtest/gtest.h>

#include "engine/core/CommandLine.h"
#include "engine/core/Paths.h"

TEST(FPaths, UserDirMovesSavedLogsAndConfig) {
    FCommandLine::Set("");
    const FString Root = FPaths::RootDir();
    ASSERT_FALSE(Root.IsEmpty());
    EXPECT_EQ(Root.back(), '/');
    EXPECT_EQ(FPaths::ProjectSavedDir(), Root + "Saved/");
    EXPECT_EQ(FPaths::ProjectLogDir(), Root + "Saved/Logs/");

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
    EXPECT_EQ(FPaths::ConvertRelativePathToFull("C:\\x\\..\\y"), FPaths::ConvertRelativePathToFull("C:/y"));
    EXPECT_EQ(FPaths::ConvertRelativePathToFull("/.."), "/");
    EXPECT_FALSE(FPaths::IsRelative(FPaths::ConvertRelativePathToFull("rel/file")));
    EXPECT_EQ(FPaths::Combine("/root/", "/_update", "updater.cmd"), "/root/_update/updater.cmd");
    EXPECT_EQ(FPaths::GetCleanFilename("a/b/JI_0001.png"), "JI_0001.png");
    EXPECT_EQ(FPaths::GetBaseFilename("a/b/JI_0001.png"), "JI_0001");
    EXPECT_EQ(FPaths::GetExtension("a/b.c/file"), "");
    EXPECT_EQ(FPaths::GetPath("a/b/c.txt"), "a/b");
}
