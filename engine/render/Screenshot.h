// Screenshots as PNG files: the request the game makes and the writer the renderer calls after drawing.
#pragma once

#include "engine/core/Containers.h"
#include "engine/core/Math.h"
#include "engine/core/String.h"

// Writes Width * Height colours (rows from the top) as an 8-bit RGBA PNG; creates missing folders.
bool WritePNG(const FString& Path, int32 Width, int32 Height, const TArray<FColor>& Pixels);

// Reads the current GL framebuffer (rows from the top, alpha forced to 255).
TArray<FColor> ReadFramebuffer(int32 Width, int32 Height);

class FScreenshotRequest {
public:
    // Asks for a screenshot after the next frame. A relative name lands in the screenshot folder.
    // bShowUI keeps the HUD in the picture; bAddFilenameSuffix appends "_<n>" before the extension.
    static void RequestScreenshot(const FString& Filename, bool bShowUI, bool bAddFilenameSuffix);
    static bool IsScreenshotRequested();
    static bool ShouldShowUI();
    // The full path the pending request writes to.
    static const FString& GetFilename();
    static void Reset();
    // Folder for relative names; by default "Screenshots" in the project's saved folder.
    static void SetScreenshotFolder(const FString& Folder);
    static const FString& GetScreenshotFolder();
};
