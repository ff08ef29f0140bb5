// Draws a scene draw list with GL: opaque shape instances, the sky behind them, the sun's shadows
// flattened onto the ground, translucent instances, then the world's texts and billboards. One instanced
// draw per shape and pass.
#pragma once

#include "engine/render/SceneDrawList.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/TextRaster.h"
#include "engine/render/Texture.h"

class FSceneRenderer {
public:
    FSceneRenderer() = default;
    ~FSceneRenderer();
    FSceneRenderer(const FSceneRenderer&) = delete;
    FSceneRenderer& operator=(const FSceneRenderer&) = delete;

    // Needs a current GL context.
    bool Init(FString& Error);
    // Optional, before the frame's list is collected: clears the framebuffer (to the last frame's clear
    // colour) and hands that to the rasteriser, which then clears while the list is built.
    void BeginFrame();
    // Clears the framebuffer (what BeginFrame has not cleared as this list needs) and draws the list
    // through its view.
    void Draw(FSceneDrawList& List);
    // Pixel height at which world texts are rasterised.
    static constexpr int32 WorldTextPixels = 48;

private:
    struct FShapeBuffers {
        uint32 Vao = 0;
        uint32 VertexBuffer = 0;
        uint32 IndexBuffer = 0;
        uint32 InstanceBuffer = 0;
        int32 IndexCount = 0;
        size_t InstanceCapacity = 0;
        int32 AttributesFirst = -1;  // the instance the instance attributes start at
    };
    static constexpr uint32 InstanceBytes = 96;
    // A software rasteriser starts on a batch only when it is flushed: handing it the frame in batches of
    // about this many instances lets it draw one batch while the next is set up.
    static constexpr int32 InstancesPerFlush = 100;
    struct FQuadVertex {
        float X, Y, Z, U, V, R, G, B, A;
    };

    void DrawSky(const FSceneDrawList& List, const FRenderMatrix& InvViewProj);
    void SetLightingUniforms(FShaderProgram& Program, const FSceneDrawList& List);
    void DrawInstances(EDrawShape Shape, const TArray<FDrawInstance>& Instances);
    void PointInstanceAttributes(FShapeBuffers& S, int32 First);
    void DrawShadows(const FSceneDrawList& List);
    // Clears the given buffers: colour to Color, depth to the far plane, stencil to 0.
    void ClearTo(const FVector& Color, uint32 Buffers);  // GL_*_BUFFER_BIT
    void LayOutTexts(FSceneDrawList& List);
    void DrawQuads(const FSceneDrawList& List);

    FShaderProgram MeshShader;
    FShaderProgram SkyShader;
    FShaderProgram QuadShader;
    FShapeBuffers Shapes[DrawShapeCount];
    uint32 SkyVao = 0;
    uint32 SkyBuffer = 0;
    uint32 QuadVao = 0;
    uint32 QuadBuffer = 0;
    FTexture White;
    FTextRasterCache TextCache;
    TArray<float> InstanceScratch;
    int32 InstancesSinceFlush = 0;
    bool bBegun = false;
    FVector LastClear;  // the colour the last frame was cleared to
    TArray<FQuadVertex> QuadScratch;
};
