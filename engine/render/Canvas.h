// The HUD canvas: tiles and texts in pixels (origin top left, later items cover earlier ones), font
// measurement and the projection of world points through the frame's view. The canvas resolves every
// item to plain commands and hands them to a sink: the GL canvas renderer on screen, or a recording
// sink in tests.
#pragma once

#include "engine/core/Containers.h"
#include "engine/core/Math.h"
#include "engine/core/String.h"
#include "engine/render/Font.h"
#include "engine/render/SceneView.h"

class FTexture;
class UTexture;

enum ESimpleElementBlendMode : uint8 {
    SE_BLEND_Opaque,
    SE_BLEND_Masked,
    SE_BLEND_Translucent,
    SE_BLEND_Additive,
};

struct FCanvasTileItem {
    FVector2D Position;
    FVector2D Size;
    FLinearColor SetColor = FLinearColor::White();
    // Null for both draws an untextured tile; a texture asset is drawn through its render resource.
    const FTexture* Texture = nullptr;
    const UTexture* SourceTexture = nullptr;
    FVector2D UV0{0, 0};
    FVector2D UV1{1, 1};
    ESimpleElementBlendMode BlendMode = SE_BLEND_Opaque;

    FCanvasTileItem(const FVector2D& InPosition, const FVector2D& InSize, const FLinearColor& InColor)
        : Position(InPosition), Size(InSize), SetColor(InColor) {}
    FCanvasTileItem(const FVector2D& InPosition, const FTexture* InTexture, const FVector2D& InSize,
                    const FLinearColor& InColor)
        : Position(InPosition), Size(InSize), SetColor(InColor), Texture(InTexture) {}
    FCanvasTileItem(const FVector2D& InPosition, const UTexture* InTexture, const FVector2D& InSize,
                    const FLinearColor& InColor)
        : Position(InPosition), Size(InSize), SetColor(InColor), SourceTexture(InTexture) {}
};

struct FCanvasTextItem {
    FVector2D Position;
    FString Text;
    FSlateFontInfo Font;
    FLinearColor SetColor = FLinearColor::White();
    bool bCentreX = false;
    bool bCentreY = false;
    bool bOutlined = false;
    FLinearColor ShadowColor = FLinearColor::Transparent();
    FVector2D ShadowOffset;
    FVector2D Scale{1, 1};
    ESimpleElementBlendMode BlendMode = SE_BLEND_Translucent;

    FCanvasTextItem(const FVector2D& InPosition, FString InText, const FSlateFontInfo& InFont,
                    const FLinearColor& InColor)
        : Position(InPosition), Text(std::move(InText)), Font(InFont), SetColor(InColor) {}
    void EnableShadow(const FLinearColor& Color, const FVector2D& Offset = FVector2D(1, 1)) {
        ShadowColor = Color;
        ShadowOffset = Offset;
    }
    void DisableShadow() { ShadowColor = FLinearColor::Transparent(); }
    bool HasShadow() const { return ShadowColor.A > 0; }
};

// A text resolved to its top-left pixel (after centring) and measured size.
struct FCanvasTextCommand {
    FVector2D TopLeft;
    FVector2D Size;
    FString Text;
    FSlateFontInfo Font;
    float FontScale = 1.f;
    FLinearColor Color;
    bool bShadow = false;
    FLinearColor ShadowColor;
    FVector2D ShadowOffset;
};

class ICanvasSink {
public:
    virtual ~ICanvasSink() = default;
    virtual void DrawTile(const FCanvasTileItem& Tile) = 0;
    virtual void DrawText(const FCanvasTextCommand& Text) = 0;
};

class UCanvas {
public:
    float ClipX = 0;
    float ClipY = 0;

    UCanvas() = default;
    // Starts a frame of the given size through the view (drawing goes to the sink, which is not owned).
    void Init(int32 Width, int32 Height, const FSceneViewInfo& View, ICanvasSink* Sink);
    void SetSink(ICanvasSink* InSink) { Sink = InSink; }
    ICanvasSink* GetSink() const { return Sink; }

    void DrawItem(const FCanvasTileItem& Item);
    void DrawItem(const FCanvasTextItem& Item);

    // Size of a text in the font through the engine's font measure; the estimate (characters * 0.6 * size,
    // 1.4 * size) when there is none.
    FVector2D MeasureText(const FString& Text, const FSlateFontInfo& Font, float FontScale = 1.f) const;

    // Pixels of a world point with its depth in Z (positive in front of the camera); no clamping.
    FVector Project(const FVector& WorldLocation) const { return View.Project(WorldLocation); }
    // World origin (the camera) and direction through a pixel.
    void Deproject(const FVector2D& ScreenPos, FVector& WorldOrigin, FVector& WorldDirection) const;
    const FSceneViewInfo& GetView() const { return View; }

private:
    FSceneViewInfo View;
    ICanvasSink* Sink = nullptr;
};

// Keeps every command of a frame; tests read them.
class FRecordingCanvas : public ICanvasSink {
public:
    struct FTileRecord {
        FVector2D Position;
        FVector2D Size;
        FLinearColor Color;
        const FTexture* Texture = nullptr;
        const UTexture* SourceTexture = nullptr;
        ESimpleElementBlendMode BlendMode = SE_BLEND_Opaque;
    };
    // Tiles and texts in drawing order; Order says which list each entry is in.
    TArray<FTileRecord> Tiles;
    TArray<FCanvasTextCommand> Texts;
    enum class EKind : uint8 { Tile, Text };
    TArray<EKind> Order;

    void DrawTile(const FCanvasTileItem& Tile) override;
    void DrawText(const FCanvasTextCommand& Text) override;
    void Reset();
    // The first text whose string equals the given one, or null.
    const FCanvasTextCommand* FindText(const FString& Text) const;
};
