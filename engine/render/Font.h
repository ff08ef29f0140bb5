// Fonts for the HUD canvas: font objects with named typefaces, the font description a text item carries,
// and the font measure service. Sizes are the canvas's font sizes; a size S is drawn S * 4/3 pixels high
// (font points at 96 dots per inch), the same rule for drawing and for measuring.
#pragma once

#include "engine/core/Containers.h"
#include "engine/core/Math.h"
#include "engine/core/String.h"

// A font family: typefaces by name ("Regular", "Bold") and the font file of each.
class UFont {
public:
    struct FTypeface {
        FName Name;
        FString Path;
    };
    TArray<FTypeface> Typefaces;

    // The file of the named typeface, else the first one; empty when the font has none.
    FString GetTypefacePath(const FName& Typeface) const;
};

// The engine's default HUD font: DejaVu Sans with "Regular" and "Bold".
UFont* GetEngineMediumFont();

struct FFontOutlineSettings {
    int32 OutlineSize = 0;
};

struct FSlateFontInfo {
    const UFont* FontObject = nullptr;
    FName TypefaceFontName;
    int32 Size = 24;
    FFontOutlineSettings OutlineSettings;

    FSlateFontInfo() = default;
    FSlateFontInfo(const UFont* InFont, int32 InSize, FName InTypeface = FName())
        : FontObject(InFont), TypefaceFontName(std::move(InTypeface)), Size(InSize) {}
};

// Pixel height at which a font of the given size is rasterised.
int32 FontPixelSize(int32 Size);

class FSlateFontMeasure {
public:
    virtual ~FSlateFontMeasure() = default;
    // Width and height in pixels of the text drawn in the font, scaled by FontScale.
    virtual FVector2D Measure(const FString& Text, const FSlateFontInfo& Font,
                              float FontScale = 1.f) const = 0;
};

// A measure that needs no font files: every character is Size/2 wide and a line is 5/4 Size high.
class FFixedFontMeasure : public FSlateFontMeasure {
public:
    FVector2D Measure(const FString& Text, const FSlateFontInfo& Font, float FontScale = 1.f) const override;
};

// Measures with the real font files through SDL2_ttf (the same rasteriser the canvas draws with).
class FTtfFontMeasure : public FSlateFontMeasure {
public:
    FVector2D Measure(const FString& Text, const FSlateFontInfo& Font, float FontScale = 1.f) const override;
};

// Where the canvas and the HUD get their font measure. By default the TrueType measure, when the fonts can
// be opened; tests may install another one.
class FEngineFontServices {
public:
    static FEngineFontServices& Get();
    // Null when no measure is available.
    FSlateFontMeasure* GetFontMeasure();
    // Installs a measure (not owned); null restores the default.
    void SetFontMeasure(FSlateFontMeasure* Measure);

private:
    FSlateFontMeasure* Override = nullptr;
};

struct _TTF_Font;

// Open TrueType fonts by file and pixel size, kept for the process. Game thread only.
class FTtfFontCache {
public:
    static FTtfFontCache& Get();
    // Null when the library or the file cannot be opened.
    _TTF_Font* Find(const FString& Path, int32 PixelSize);
    _TTF_Font* Find(const FSlateFontInfo& Font, float FontScale = 1.f);
    bool IsAvailable();

private:
    bool bInitTried = false;
    bool bInitOk = false;
    TMap<FString, _TTF_Font*> Fonts;
};
