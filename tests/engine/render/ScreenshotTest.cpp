/*
 * Writes a 2 by 2 PNG into a scratch folder named after the process id and decodes it with
 * stb_image to check its size and byte order, then takes the screenshot request through naming,
 * reset and folder fallback. The request is shared state reached through static calls, so the
 * second test ends by resetting it and clearing the folder.
 */
#include <gtest/gtest.h>
#include <stb_image.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "engine/render/Screenshot.h"

TEST(Screenshot, WritesAPngThatReadsBack) {
    const std::filesystem::path Dir = std::filesystem::temp_directory_path() / ("icebound_shot_test_" + std::to_string(::getpid()));
    std::filesystem::remove_all(Dir);
    const FString Path = FString((Dir / "sub" / "shot.png").string());
    TArray<FColor> Pixels = {FColor(255, 0, 0), FColor(0, 255, 0), FColor(0, 0, 255), FColor(10, 20, 30)};
    ASSERT_TRUE(WritePNG(Path, 2, 2, Pixels)) << "missing folders are created";
    int W = 0, H = 0, N = 0;
    unsigned char* Data = stbi_load(*Path, &W, &H, &N, 4);
    ASSERT_NE(Data, nullptr);
    EXPECT_EQ(W, 2);
    EXPECT_EQ(H, 2);
    // Four channels were asked for, so byte 4 * 1 + 1 = 5 is the green of pixel 1.
    EXPECT_EQ(Data[4 * 1 + 1], 255) << "second pixel green";
    EXPECT_EQ(Data[4 * 3 + 2], 30) << "rows from the top";
    stbi_image_free(Data);
    EXPECT_FALSE(WritePNG(Path, 3, 3, Pixels)) << "too few pixels";
    std::filesystem::remove_all(Dir);
}

TEST(Screenshot, RequestNamesTheFileInTheScreenshotFolder) {
    FScreenshotRequest::SetScreenshotFolder("/tmp/shots");
    FScreenshotRequest::RequestScreenshot("JI_0003.png", false, false);
    EXPECT_TRUE(FScreenshotRequest::IsScreenshotRequested());
    EXPECT_FALSE(FScreenshotRequest::ShouldShowUI());
    EXPECT_EQ(FScreenshotRequest::GetFilename(), FString("/tmp/shots/JI_0003.png"));
    // An absolute path bypasses the folder, and here the name also gains a number and an
    // extension.
    FScreenshotRequest::RequestScreenshot("/abs/pic", true, true);
    EXPECT_EQ(FScreenshotRequest::GetFilename(), FString("/abs/pic_0.png"));
    FScreenshotRequest::Reset();
    EXPECT_FALSE(FScreenshotRequest::IsScreenshotRequested());
    FScreenshotRequest::SetScreenshotFolder("");
    EXPECT_TRUE(FScreenshotRequest::GetScreenshotFolder().EndsWith("Saved/Screenshots"));
}
