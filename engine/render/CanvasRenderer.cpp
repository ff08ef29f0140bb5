/*
 * Gathers a frame's tiles and texts as textured, coloured triangles and draws them with one
 * shader. Init comes first, with a current context; each frame then runs BeginFrame, the draw
 * calls and Flush. Both draw calls end in AddQuad, which appends vertices and extends the last
 * batch when texture and blend mode match. Flush uploads all vertices at once and draws the
 * batches in the order they were added.
 */
#include "engine/render/CanvasRenderer.h"

#include "engine/render/GL.h"
#include "engine/render/TextureResources.h"

namespace {
// Maps pixels to clip space and flips Y, since GL's Y axis points up: in an 800 by 600 view, pixel
// (0, 0) becomes (-1, 1) and (400, 300) becomes (0, 0).
const char* CanvasVertex = R"(#version 330 core
layout(location = 0) in vec2 InPos;
layout(location = 1) in vec2 InUV;
layout(location = 2) in vec4 InColor;
uniform vec2 ViewSize;
out vec2 UV;
out vec4 Color;
void main() {
    UV = InUV;
    Color = InColor;
    gl_Position = vec4(InPos.x / ViewSize.x * 2.0 - 1.0, 1.0 - InPos.y / ViewSize.y * 2.0, 0.0, 1.0);
}
)";

// Canvas colours are linear; the framebuffer holds sRGB.
const char* CanvasFragment = R"(#version 330 core
in vec2 UV;
in vec4 Color;
uniform sampler2D Tex;
out vec4 Out;
void main() {
    vec4 T = texture(Tex, UV);
    vec3 Rgb = pow(clamp(Color.rgb, 0.0, 1.0), vec3(1.0 / 2.2)) * T.rgb;
    Out = vec4(Rgb, Color.a * T.a);
}
)";

}  // namespace

FCanvasRenderer::~FCanvasRenderer() {
    // Skips a name that is still 0, as after a failed Init, and a GL function that was not loaded.
    if (GL.DeleteBuffers && Vbo) GL.DeleteBuffers(1, &Vbo);
    if (GL.DeleteVertexArrays && Vao) GL.DeleteVertexArrays(1, &Vao);
}

bool FCanvasRenderer::Init(FString& Error) {
    if (!Shader.Build(CanvasVertex, CanvasFragment, {{"InPos", 0}, {"InUV", 1}, {"InColor", 2}})) {
        Error = "canvas shader: " + Shader.GetError();
        return false;
    }
    GL.GenVertexArrays(1, &Vao);
    GL.GenBuffers(1, &Vbo);
    GL.BindVertexArray(Vao);
    GL.BindBuffer(GL_ARRAY_BUFFER, Vbo);
    // Position starts at byte 0, UV at 8 and colour at 16 of FVertex's eight floats. The order of
    // its fields, these offsets and the shader locations must change together.
    SetVertexLayout(sizeof(FVertex), {{0, 2, 0}, {1, 2, 8}, {2, 4, 16}});
    GL.BindVertexArray(0);
    // Sampling white leaves the vertex colour as it is, so untextured tiles can use the same
    // shader.
    White.SetPixels(1, 1, {FColor::White()});
    return true;
}

void FCanvasRenderer::BeginFrame(int32 InWidth, int32 InHeight) {
    Width = InWidth;
    Height = InHeight;
    Vertices.Empty();
    Batches.Empty();
}

void FCanvasRenderer::AddQuad(float X, float Y, float W, float H, float U0, float V0, float U1, float V1,
                              const FLinearColor& C, uint32 Texture, ESimpleElementBlendMode Blend) {
    // Only the last batch may grow; adding to an earlier one would draw the quad beneath items it
    // should cover. Quads with textures A, A, B, A give three batches of 12, 6 and 6 vertices,
    // starting at 0, 12 and 18.
    if (Batches.IsEmpty() || Batches.Last().Texture != Texture || Batches.Last().Blend != Blend)
        Batches.Add({Texture, Blend, Vertices.Num(), 0});
    const FVertex Quad[6] = {
        {X, Y, U0, V0, C.R, C.G, C.B, C.A},         {X + W, Y, U1, V0, C.R, C.G, C.B, C.A},
        {X + W, Y + H, U1, V1, C.R, C.G, C.B, C.A}, {X, Y, U0, V0, C.R, C.G, C.B, C.A},
        {X + W, Y + H, U1, V1, C.R, C.G, C.B, C.A}, {X, Y + H, U0, V1, C.R, C.G, C.B, C.A},
    };
    for (const FVertex& V : Quad) Vertices.Add(V);
    Batches.Last().Count += 6;
}

void FCanvasRenderer::DrawTile(const FCanvasTileItem& Tile) {
    const FTexture* Resource = Tile.Texture ? Tile.Texture : GetTextureResource(Tile.SourceTexture);
    if (!Resource && Tile.SourceTexture) return;  // an asset without a usable resource draws nothing
    // The texture name is kept in the batch, and Flush binds it again just before drawing.
    const uint32 Texture = Resource ? Resource->Bind() : White.Bind();
    AddQuad(float(Tile.Position.X), float(Tile.Position.Y), float(Tile.Size.X), float(Tile.Size.Y),
            float(Tile.UV0.X), float(Tile.UV0.Y), float(Tile.UV1.X), float(Tile.UV1.Y), Tile.SetColor,
            Texture, Tile.BlendMode);
}

void FCanvasRenderer::DrawText(const FCanvasTextCommand& Text) {
    // The quads below take the raster's own width and height, not Text.Size, which may come from a
    // different font measure.
    const FTextRasterCache::FEntry* Entry =
        TextCache.Find(FTtfFontCache::Get().Find(Text.Font, Text.FontScale), Text.Text);
    if (!Entry) return;
    const uint32 Texture = Entry->Texture.Bind();
    const float X = float(Text.TopLeft.X), Y = float(Text.TopLeft.Y);
    // The shadow goes first so that the text covers it; both quads share a texture and blend mode
    // and so fall into one batch.
    if (Text.bShadow)
        AddQuad(X + float(Text.ShadowOffset.X), Y + float(Text.ShadowOffset.Y), float(Entry->Width),
                float(Entry->Height), 0, 0, 1, 1, Text.ShadowColor, Texture, SE_BLEND_Translucent);
    AddQuad(X, Y, float(Entry->Width), float(Entry->Height), 0, 0, 1, 1, Text.Color, Texture,
            SE_BLEND_Translucent);
}

void FCanvasRenderer::Flush() {
    if (!Vertices.IsEmpty()) {
        GL.Viewport(0, 0, Width, Height);
        // Items cover each other by drawing order alone, so depth is neither tested nor written.
        GL.Disable(GL_DEPTH_TEST);
        GL.Disable(GL_CULL_FACE);
        GL.DepthMask(GL_FALSE);
        Shader.Use();
        // At least 1, because the vertex shader divides by this size.
        GL.Uniform2f(Shader.Uniform("ViewSize"), float(FMath::Max(Width, 1)), float(FMath::Max(Height, 1)));
        GL.Uniform1i(Shader.Uniform("Tex"), 0);
        GL.ActiveTexture(GL_TEXTURE0);
        GL.BindVertexArray(Vao);
        GL.BindBuffer(GL_ARRAY_BUFFER, Vbo);
        GL.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(Vertices.size() * sizeof(FVertex)), Vertices.data(),
                      GL_STREAM_DRAW);
        for (const FBatch& Batch : Batches) {
            switch (Batch.Blend) {
                case SE_BLEND_Opaque:
                    GL.Disable(GL_BLEND);
                    break;
                case SE_BLEND_Additive:
                    GL.Enable(GL_BLEND);
                    // The last two factors leave the framebuffer's alpha unchanged while colour is
                    // added.
                    GL.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
                    break;
                // Masked items are blended by alpha like translucent ones; there is no cutoff.
                default:
                    GL.Enable(GL_BLEND);
                    // Alpha accumulates as coverage: 0.5 drawn over 0.5 gives 0.5 + 0.5 * 0.5 =
                    // 0.75.
                    GL.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                         GL_ONE_MINUS_SRC_ALPHA);
                    break;
            }
            GL.BindTexture(GL_TEXTURE_2D, Batch.Texture);
            GL.DrawArrays(GL_TRIANGLES, Batch.First, Batch.Count);
        }
        GL.BindVertexArray(0);
        GL.Disable(GL_BLEND);
        GL.DepthMask(GL_TRUE);
    }
    // Runs for an empty frame too, and only after the draws, since the batches refer to the
    // cache's textures by name.
    TextCache.EndFrame();
}
