/*
 * Resolves font descriptions to open TrueType faces and measures text with them. The cache turns
 * family, typeface and scaled size into a file path and pixel size, then opens each such pair
 * once. The font service returns the installed measure if there is one, else the TrueType measure
 * when the default font opens, else null.
 */
#include "engine/render/Font.h"

#include <SDL2/SDL_ttf.h>

#include <cmath>

namespace {
constexpr const char* DejaVuRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* DejaVuBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
}  // namespace

FString UFont::GetTypefacePath(const FName& Typeface) const {
    for (const FTypeface& Face : Typefaces)
        if (Face.Name == Typeface) return Face.Path;
    // An unknown typeface name falls back to the first face rather than failing.
    return Typefaces.IsEmpty() ? FString() : Typefaces[0].Path;
}

UFont* GetEngineMediumFont() {
    static UFont Font = [] {
        UFont F;
        F.Typefaces.Add({"Regular", DejaVuRegular});
        F.Typefaces.Add({"Bold", DejaVuBold});
        return F;
    }();
    return &Font;
}

// Size 24 gives 32 pixels; size 0 gives 1.
int32 FontPixelSize(int32 Size) { return FMath::Max(1, FMath::RoundToInt(Size * 4.0 / 3.0)); }

FVector2D FFixedFontMeasure::Measure(const FString& Text, const FSlateFontInfo& Font, float FontScale) const {
    // Works on the font size itself, without the 4/3 pixel rule: ten characters at size 20 measure
    // 100 by 25.
    const double Size = Font.Size * FontScale;
    return {Text.CharLen() * Size * 0.5, Size * 1.25};
}

FVector2D FTtfFontMeasure::Measure(const FString& Text, const FSlateFontInfo& Font, float FontScale) const {
    TTF_Font* Face = FTtfFontCache::Get().Find(Font, FontScale);
    if (!Face) return {};
    int W = 0, H = 0;
    // An empty text, or one the library cannot measure, has no width but keeps the height of a
    // line.
    if (Text.IsEmpty() || TTF_SizeUTF8(Face, *Text, &W, &H) != 0) {
        W = 0;
        H = TTF_FontHeight(Face);
    }
    return {double(W), double(H)};
}

FEngineFontServices& FEngineFontServices::Get() {
    static FEngineFontServices Services;
    return Services;
}

FSlateFontMeasure* FEngineFontServices::GetFontMeasure() {
    if (Override) return Override;
    static FTtfFontMeasure Ttf;
    FTtfFontCache& Cache = FTtfFontCache::Get();
    // Opening the default font at 16 pixels is a probe; its result is cached, so repeating it
    // costs only a lookup.
    if (!Cache.IsAvailable() || !Cache.Find(DejaVuRegular, 16)) return nullptr;
    return &Ttf;
}

void FEngineFontServices::SetFontMeasure(FSlateFontMeasure* Measure) { Override = Measure; }

FTtfFontCache& FTtfFontCache::Get() {
    static FTtfFontCache Cache;
    return Cache;
}

bool FTtfFontCache::IsAvailable() {
    if (!bInitTried) {
        // Set before the attempt, so a failed start of the library is not tried again.
        bInitTried = true;
        bInitOk = TTF_WasInit() > 0 || TTF_Init() == 0;
    }
    return bInitOk;
}

_TTF_Font* FTtfFontCache::Find(const FString& Path, int32 PixelSize) {
    if (!IsAvailable() || Path.IsEmpty()) return nullptr;
    const FString Key = FString::Printf("%d|%s", PixelSize, *Path);
    if (TTF_Font** Found = Fonts.Find(Key)) return *Found;
    // A failed open is remembered as null so that a missing file is not retried every frame.
    TTF_Font* Face = TTF_OpenFont(*Path, PixelSize);
    Fonts.Add(Key, Face);
    return Face;
}

_TTF_Font* FTtfFontCache::Find(const FSlateFontInfo& Font, float FontScale) {
    const UFont* Family = Font.FontObject ? Font.FontObject : GetEngineMediumFont();
    const FName Face = Font.TypefaceFontName.IsNone() ? FName("Regular") : Font.TypefaceFontName;
    // Rounds twice, first to a whole font size, then to pixels: size 10 at scale 1.33 becomes 13,
    // then 17, where a single rounding would give 18.
    const int32 Pixels = FontPixelSize(FMath::Max(1, FMath::RoundToInt(Font.Size * FontScale)));
    return Find(Family->GetTypefacePath(Face), Pixels);
}
