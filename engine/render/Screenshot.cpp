/*
 * Keeps a single screenshot request in static state and provides the helpers that read a frame
 * back and encode it. The full path is settled when the request is made, so changing the folder
 * later does not move it. A request stays pending until Reset, and a second one before that
 * replaces the first.
 */
#include "engine/render/Screenshot.h"

#include <stb_image_write.h>

#include <filesystem>

#include "engine/core/Paths.h"
#include "engine/render/GL.h"

namespace {
struct FScreenshotState {
    bool bRequested = false;
    bool bShowUI = false;
    FString Filename;
    FString Folder;  // empty: the saved folder's Screenshots
    int32 Suffix = 0;
};
FScreenshotState& State() {
    static FScreenshotState S;
    return S;
}
}  // namespace

bool WritePNG(const FString& Path, int32 Width, int32 Height, const TArray<FColor>& Pixels) {
    if (Width <= 0 || Height <= 0 || Pixels.Num() < Width * Height) return false;
    std::error_code Ec;
    const std::filesystem::path Parent = std::filesystem::path(std::string(Path)).parent_path();
    // With Ec a folder that cannot be created throws nothing; the failure shows in the result of
    // the write below.
    if (!Parent.empty()) std::filesystem::create_directories(Parent, Ec);
    return stbi_write_png(*Path, Width, Height, 4, Pixels.data(), Width * 4) != 0;
}

TArray<FColor> ReadFramebuffer(int32 Width, int32 Height) {
    TArray<FColor> Pixels(size_t(FMath::Max(Width, 0)) * size_t(FMath::Max(Height, 0)));
    if (Pixels.IsEmpty()) return Pixels;
    // Rows must be tightly packed to match the array: under an alignment of 8, a 3-pixel row of 12
    // bytes would be padded to 16.
    GL.PixelStorei(GL_PACK_ALIGNMENT, 1);
    GL.ReadPixels(0, 0, Width, Height, GL_RGBA, GL_UNSIGNED_BYTE, Pixels.data());
    // GL rows start at the bottom.
    for (int32 Row = 0; Row < Height / 2; ++Row)
        std::swap_ranges(Pixels.begin() + size_t(Row) * Width, Pixels.begin() + size_t(Row + 1) * Width,
                         Pixels.begin() + size_t(Height - 1 - Row) * Width);
    // Alpha left over from drawing would otherwise make parts of the PNG see-through.
    for (FColor& C : Pixels) C.A = 255;
    return Pixels;
}

void FScreenshotRequest::RequestScreenshot(const FString& Filename, bool bShowUI, bool bAddFilenameSuffix) {
    FScreenshotState& S = State();
    std::filesystem::path Path = std::string(Filename.IsEmpty() ? FString("Screenshot.png") : Filename);
    if (Path.is_relative()) Path = std::filesystem::path(std::string(GetScreenshotFolder())) / Path;
    if (!Path.has_extension()) Path += ".png";
    if (bAddFilenameSuffix) {
        const std::filesystem::path Ext = Path.extension();
        Path.replace_extension();
        // The counter is shared by all names: "a.png" then "b.png" become "a_0.png" and "b_1.png".
        Path += "_" + std::to_string(S.Suffix++);
        Path += Ext;
    }
    S.Filename = FString(Path.string());
    S.bShowUI = bShowUI;
    S.bRequested = true;
}

bool FScreenshotRequest::IsScreenshotRequested() { return State().bRequested; }
bool FScreenshotRequest::ShouldShowUI() { return State().bShowUI; }
const FString& FScreenshotRequest::GetFilename() { return State().Filename; }

// The folder and the suffix counter survive. GetFilename() returns a reference to the string
// emptied here, so use it before this call.
void FScreenshotRequest::Reset() {
    State().bRequested = false;
    State().Filename.Empty();
}

void FScreenshotRequest::SetScreenshotFolder(const FString& Folder) { State().Folder = Folder; }
const FString& FScreenshotRequest::GetScreenshotFolder() {
    static FString Default;
    if (!State().Folder.IsEmpty()) return State().Folder;
    Default = FPaths::Combine(FPaths::ProjectSavedDir(), "Screenshots");
    return Default;
}
