// Draws canvas commands with GL: tiles and texts are gathered into one vertex stream per frame and drawn
// in order at Flush. Texts are rasterised with SDL2_ttf into textures kept while they are used.
#pragma once

#include "engine/render/Canvas.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/TextRaster.h"
#include "engine/render/Texture.h"

class FCanvasRenderer : public ICanvasSink {
public:
    FCanvasRenderer() = default;
    ~FCanvasRenderer();
    // Needs a current GL context.
    bool Init(FString& Error);
    void BeginFrame(int32 Width, int32 Height);
    void DrawTile(const FCanvasTileItem& Tile) override;
    void DrawText(const FCanvasTextCommand& Text) override;
    // Draws everything gathered since BeginFrame over the current framebuffer.
    void Flush();

private:
    struct FVertex {
        float X, Y, U, V, R, G, B, A;
    };
    struct FBatch {
        uint32 Texture = 0;
        ESimpleElementBlendMode Blend = SE_BLEND_Translucent;
        int32 First = 0;
        int32 Count = 0;
    };

    void AddQuad(float X, float Y, float W, float H, float U0, float V0, float U1, float V1,
                 const FLinearColor& Color, uint32 Texture, ESimpleElementBlendMode Blend);

    FShaderProgram Shader;
    uint32 Vao = 0;
    uint32 Vbo = 0;
    FTexture White;
    int32 Width = 0;
    int32 Height = 0;
    TArray<FVertex> Vertices;
    TArray<FBatch> Batches;
    FTextRasterCache TextCache;
};
