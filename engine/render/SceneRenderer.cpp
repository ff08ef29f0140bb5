#include "engine/render/SceneRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Font.h"
#include "engine/render/GL.h"
#include "engine/render/ShapeGeometry.h"

namespace {
// Shared by the shaders: light, fog and the mapping of linear light to the sRGB screen. Everything is
// worked out per vertex (the shapes are low-poly and a software rasteriser pays for every pixel), so the
// fragment shaders only pass colours on.
const char* LightingGLSL = R"(
uniform vec3 CameraPos;
uniform vec3 SunDir;
uniform vec3 SunLight;
uniform vec3 SkyLight;
uniform vec3 GroundLight;
uniform vec4 Fog;  // density per unit, height falloff per unit, start distance, enabled
uniform vec3 FogColor;
vec3 ApplyFog(vec3 C, vec3 P) {
    if (Fog.w < 0.5) return C;
    float Dist = max(length(P - CameraPos) - Fog.z, 0.0);
    float Height = max(min(P.z, CameraPos.z), 0.0);
    float Amount = 1.0 - exp(-Fog.x * Dist * exp(-Fog.y * Height));
    return mix(C, FogColor, clamp(Amount, 0.0, 0.9));
}
vec3 ToScreen(vec3 C) {
    C = vec3(1.0) - exp(-C * 1.05);
    return pow(clamp(C, 0.0, 1.0), vec3(1.0 / 2.2));
}
vec3 Shade(vec3 N, vec3 V, vec3 Albedo, vec4 Params) {
    if (Params.w > 0.5) return Albedo * (1.0 + Params.x);
    float Ndl = max(dot(N, -SunDir), 0.0);
    vec3 Light = SunLight * Ndl + mix(GroundLight, SkyLight, N.z * 0.5 + 0.5);
    float Rough = clamp(Params.z, 0.02, 1.0);
    vec3 H = normalize(V - SunDir);
    float Spec = pow(max(dot(N, H), 0.0), mix(128.0, 4.0, Rough)) * (1.0 - Rough) * 0.6 * Ndl;
    return Albedo * Light + SunLight * Spec + Albedo * Params.x;
}
)";

// The instance attributes of the shape buffers: the model matrix in four columns.
const char* InstanceGLSL = R"(
layout(location = 0) in vec3 InPos;
layout(location = 2) in vec4 M0;
layout(location = 3) in vec4 M1;
layout(location = 4) in vec4 M2;
layout(location = 5) in vec4 M3;
)";

const char* MeshVertexBody = R"(
layout(location = 1) in vec3 InNormal;
layout(location = 6) in vec4 InColor;
layout(location = 7) in vec4 InParams;  // glow, opacity, roughness, unlit
uniform mat4 ViewProj;
uniform float Translucent;
// The shadow pass: each caster's vertices slide along the sunlight onto the shadow plane, in one colour.
// It shares this program, as switching programs costs a software renderer more than the branch.
uniform float ShadowPass;
uniform float PlaneZ;
uniform vec4 ShadowColor;
out vec4 Color;
void main() {
    mat4 M = mat4(M0, M1, M2, M3);
    vec4 W = M * vec4(InPos, 1.0);
    if (ShadowPass > 0.5) {
        Color = ShadowColor;
        gl_Position = ViewProj * vec4(W.xyz + SunDir * ((PlaneZ - W.z) / SunDir.z), 1.0);
        return;
    }
    // The inverse transpose of rotation times scale is rotation over scale.
    vec3 Scale2 = max(vec3(dot(M0.xyz, M0.xyz), dot(M1.xyz, M1.xyz), dot(M2.xyz, M2.xyz)), vec3(1e-8));
    vec3 N = normalize(mat3(M) * (InNormal / Scale2));
    vec3 V = normalize(CameraPos - W.xyz);
    // Light the side that faces the camera (two-sided planes, mirrored shapes).
    if (dot(N, V) < 0.0) N = -N;
    float Alpha = Translucent > 0.5 ? clamp(InParams.y, 0.0, 1.0) : 1.0;
    Color = vec4(ToScreen(ApplyFog(Shade(N, V, InColor.rgb, InParams), W.xyz)), Alpha);
    gl_Position = ViewProj * W;
}
)";

const char* MeshFragment = R"(#version 330 core
in vec4 Color;
out vec4 Out;
void main() { Out = Color; }
)";

// The sky is a grid over the screen whose vertices look up their colour.
const char* SkyVertexBody = R"(
layout(location = 0) in vec2 InNdc;
uniform mat4 InvViewProj;
uniform vec3 Zenith;
uniform vec3 Horizon;
uniform vec3 Ground;
out vec3 Color;
void main() {
    vec4 A = InvViewProj * vec4(InNdc, -1.0, 1.0);
    vec4 B = InvViewProj * vec4(InNdc, 1.0, 1.0);
    vec3 Dir = normalize(B.xyz / B.w - A.xyz / A.w);
    vec3 C = Dir.z >= 0.0 ? mix(Horizon, Zenith, pow(Dir.z, 0.6)) : mix(Horizon, Ground, min(-Dir.z * 4.0, 1.0));
    Color = ToScreen(C);
    gl_Position = vec4(InNdc, 1.0, 1.0);
}
)";

const char* SkyFragment = R"(#version 330 core
in vec3 Color;
out vec4 Out;
void main() { Out = vec4(Color, 1.0); }
)";

const char* QuadVertexBody = R"(
layout(location = 0) in vec3 InPos;
layout(location = 1) in vec2 InUV;
layout(location = 2) in vec4 InColor;
uniform mat4 ViewProj;
out vec2 UV;
out vec4 Color;
void main() {
    UV = InUV;
    Color = vec4(ToScreen(ApplyFog(InColor.rgb, InPos)), InColor.a);
    gl_Position = ViewProj * vec4(InPos, 1.0);
}
)";

// Texts are white on clear, icons carry their own colours; both are tinted by the vertex colour. The
// tint was mapped to the screen already, so the texture multiplies it there.
const char* QuadFragment = R"(#version 330 core
in vec2 UV;
in vec4 Color;
uniform sampler2D Tex;
out vec4 Out;
void main() {
    vec4 T = texture(Tex, UV);
    float A = Color.a * T.a;
    if (A < 0.01) discard;
    Out = vec4(Color.rgb * T.rgb, A);
}
)";

// Sky grid resolution (cells across and down).
constexpr int32 SkyCells = 12;

// A shader of the given pieces after the version line.
FString Glsl(std::initializer_list<const char*> Pieces) {
    FString Source = "#version 330 core\n";
    for (const char* Piece : Pieces) Source += Piece;
    return Source;
}

FVector ToVec(const FLinearColor& C, float Scale = 1.f) { return {C.R * Scale, C.G * Scale, C.B * Scale}; }

void Uniform3(FShaderProgram& P, const char* Name, const FVector& V) {
    GL.Uniform3f(P.Uniform(Name), float(V.X), float(V.Y), float(V.Z));
}

// Light units of the components scaled to the shader's range (a sun of about 3 gives full daylight).
constexpr float SunScale = 0.32f;
constexpr float SkyScale = 0.45f;
}  // namespace

FSceneRenderer::~FSceneRenderer() {
    if (!GL.DeleteBuffers) return;
    for (FShapeBuffers& S : Shapes) {
        const uint32 Buffers[3] = {S.VertexBuffer, S.IndexBuffer, S.InstanceBuffer};
        GL.DeleteBuffers(3, Buffers);
        GL.DeleteVertexArrays(1, &S.Vao);
    }
    GL.DeleteBuffers(1, &QuadBuffer);
    GL.DeleteVertexArrays(1, &QuadVao);
    GL.DeleteVertexArrays(1, &SkyVao);
    GL.DeleteBuffers(1, &SkyBuffer);
}

bool FSceneRenderer::Init(FString& Error) {
    if (!MeshShader.Build(*Glsl({LightingGLSL, InstanceGLSL, MeshVertexBody}), MeshFragment, {})) {
        Error = "mesh shader: " + MeshShader.GetError();
        return false;
    }
    if (!SkyShader.Build(*Glsl({LightingGLSL, SkyVertexBody}), SkyFragment, {})) {
        Error = "sky shader: " + SkyShader.GetError();
        return false;
    }
    if (!QuadShader.Build(*Glsl({LightingGLSL, QuadVertexBody}), QuadFragment, {})) {
        Error = "quad shader: " + QuadShader.GetError();
        return false;
    }
    for (int32 I = 0; I < DrawShapeCount; ++I) {
        const FShapeGeometry& Geo = GetShapeGeometry(EDrawShape(I));
        FShapeBuffers& S = Shapes[I];
        GL.GenVertexArrays(1, &S.Vao);
        GL.BindVertexArray(S.Vao);
        GL.GenBuffers(1, &S.VertexBuffer);
        GL.BindBuffer(GL_ARRAY_BUFFER, S.VertexBuffer);
        GL.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(Geo.Vertices.size() * sizeof(float)), Geo.Vertices.data(),
                      GL_STATIC_DRAW);
        SetVertexLayout(24, {{0, 3, 0}, {1, 3, 12}});
        GL.GenBuffers(1, &S.IndexBuffer);
        GL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, S.IndexBuffer);
        GL.BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(Geo.Indices.size() * sizeof(uint32)),
                      Geo.Indices.data(), GL_STATIC_DRAW);
        S.IndexCount = Geo.Indices.Num();
        GL.GenBuffers(1, &S.InstanceBuffer);
        GL.BindBuffer(GL_ARRAY_BUFFER, S.InstanceBuffer);
        PointInstanceAttributes(S, 0);
    }
    GL.GenVertexArrays(1, &SkyVao);
    GL.BindVertexArray(SkyVao);
    GL.GenBuffers(1, &SkyBuffer);
    GL.BindBuffer(GL_ARRAY_BUFFER, SkyBuffer);
    {
        TArray<float> Grid;
        auto Corner = [&](int32 X, int32 Y) {
            Grid.Add(X * 2.f / SkyCells - 1.f);
            Grid.Add(Y * 2.f / SkyCells - 1.f);
        };
        for (int32 Y = 0; Y < SkyCells; ++Y)
            for (int32 X = 0; X < SkyCells; ++X) {
                Corner(X, Y), Corner(X + 1, Y), Corner(X + 1, Y + 1);
                Corner(X, Y), Corner(X + 1, Y + 1), Corner(X, Y + 1);
            }
        GL.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(Grid.size() * sizeof(float)), Grid.data(), GL_STATIC_DRAW);
        SetVertexLayout(8, {{0, 2, 0}});
    }
    GL.GenVertexArrays(1, &QuadVao);
    GL.BindVertexArray(QuadVao);
    GL.GenBuffers(1, &QuadBuffer);
    GL.BindBuffer(GL_ARRAY_BUFFER, QuadBuffer);
    SetVertexLayout(sizeof(FQuadVertex), {{0, 3, 0}, {1, 2, 12}, {2, 4, 20}});
    GL.BindVertexArray(0);
    White.SetPixels(1, 1, {FColor::White()});
    return true;
}

void FSceneRenderer::SetLightingUniforms(FShaderProgram& P, const FSceneDrawList& List) {
    const FSceneLighting& L = List.Lighting;
    Uniform3(P, "CameraPos", List.View.Location);
    Uniform3(P, "SunDir", L.SunDirection.GetSafeNormal());
    Uniform3(P, "SunLight", L.bHasSun ? ToVec(L.SunColor, L.SunIntensity * SunScale) : FVector());
    // Without a sky light a little ambient light remains, so unlit sides are not black.
    const FVector Sky =
        L.bHasSkyLight ? ToVec(L.SkyLightColor, L.SkyLightIntensity * SkyScale) : FVector(0.08);
    Uniform3(P, "SkyLight", Sky);
    Uniform3(P, "GroundLight", Sky * 0.45);
    GL.Uniform4f(P.Uniform("Fog"), L.FogDensity * 0.01f, L.FogHeightFalloff * 0.01f, L.FogStartDistance,
                 L.bHasFog ? 1.f : 0.f);
    Uniform3(P, "FogColor", ToVec(L.FogColor));
}

namespace {
// The sky's colours, before the mapping to the screen.
struct FSkyColors {
    FVector Zenith, Horizon, Ground;
};
FSkyColors SkyColorsOf(const FSceneLighting& L) {
    FSkyColors C{FVector(0.10, 0.12, 0.16), FVector(0.20, 0.22, 0.26), FVector()};
    if (L.bHasAtmosphere) {
        C.Zenith = ToVec(L.Rayleigh) * 0.55;
        C.Horizon = FVector(0.75, 0.84, 0.95);
    }
    if (L.bHasFog) C.Horizon = C.Horizon * 0.5 + ToVec(L.FogColor) * 0.5;
    C.Ground = C.Horizon * 0.8;
    return C;
}

// ToScreen of the shaders.
FVector ToScreenColor(const FVector& C) {
    auto Map = [](double V) {
        return std::pow(FMath::Clamp(1.0 - std::exp(-V * 1.05), 0.0, 1.0), 1.0 / 2.2);
    };
    return FVector(Map(C.X), Map(C.Y), Map(C.Z));
}

// The inverse of the view-projection, through the inverse of each part.
FRenderMatrix InverseViewProjection(const FSceneViewInfo& V) {
    const FRenderMatrix Proj = V.GetProjectionMatrix();
    const FRenderMatrix View = V.GetViewMatrix();
    FRenderMatrix InvProj;
    for (float& E : InvProj.M) E = 0;
    InvProj.At(0, 0) = 1.f / Proj.At(0, 0);
    InvProj.At(0, 3) = Proj.At(0, 2) / Proj.At(0, 0);
    InvProj.At(1, 1) = 1.f / Proj.At(1, 1);
    InvProj.At(1, 3) = Proj.At(1, 2) / Proj.At(1, 1);
    InvProj.At(2, 3) = -1.f;
    InvProj.At(3, 2) = 1.f / Proj.At(2, 3);
    InvProj.At(3, 3) = Proj.At(2, 2) / Proj.At(2, 3);
    FRenderMatrix InvView;  // transpose of the rotation, then the camera position
    for (int R = 0; R < 3; ++R)
        for (int C = 0; C < 3; ++C) InvView.At(R, C) = View.At(C, R);
    InvView.At(0, 3) = float(V.Location.X);
    InvView.At(1, 3) = float(V.Location.Y);
    InvView.At(2, 3) = float(V.Location.Z);
    return InvView * InvProj;
}

// True when every ray of the view points more than a quarter down (z of its unit direction below
// -0.25), where the sky shader gives the plain ground colour: the rays of the screen are the convex
// hull of its corner rays, and the rays that steep form a convex cone, so the corners decide.
bool SkyIsPlainGround(const FRenderMatrix& Inv) {
    for (const float X : {-1.f, 1.f})
        for (const float Y : {-1.f, 1.f}) {
            double NearW = 1, FarW = 1;
            const FVector Near = Inv.TransformPoint(FVector(X, Y, -1.0), &NearW);
            const FVector Far = Inv.TransformPoint(FVector(X, Y, 1.0), &FarW);
            const FVector Dir = (Far / FarW - Near / NearW).GetSafeNormal();
            if (Dir.Z > -0.26) return false;  // a margin for the shader's float arithmetic
        }
    return true;
}
}  // namespace

void FSceneRenderer::DrawSky(const FSceneDrawList& List, const FRenderMatrix& Inv) {
    const FSkyColors Sky = SkyColorsOf(List.Lighting);
    SkyShader.Use();
    SetLightingUniforms(SkyShader, List);
    GL.UniformMatrix4fv(SkyShader.Uniform("InvViewProj"), 1, GL_FALSE, Inv.M);
    Uniform3(SkyShader, "Zenith", Sky.Zenith);
    Uniform3(SkyShader, "Horizon", Sky.Horizon);
    Uniform3(SkyShader, "Ground", Sky.Ground);
    GL.DepthMask(GL_FALSE);
    GL.BindVertexArray(SkyVao);
    GL.DrawArrays(GL_TRIANGLES, 0, SkyCells * SkyCells * 6);
}

void FSceneRenderer::DrawShadows(const FSceneDrawList& List) {
    const FSceneLighting& L = List.Lighting;
    const FVector Sun = L.SunDirection.GetSafeNormal();
    // A low sun would stretch the shadows across the whole arena.
    if (!L.bHasSun || L.SunIntensity <= 0 || Sun.Z > -0.2) return;
    // The mesh shader is in use, with the view and the sun's direction set.
    GL.Uniform1f(MeshShader.Uniform("ShadowPass"), 1.f);
    GL.Uniform1f(MeshShader.Uniform("PlaneZ"), FSceneDrawList::ShadowPlaneZ);
    GL.Uniform4f(MeshShader.Uniform("ShadowColor"), 0.05f, 0.08f, 0.16f, 0.28f);
    // Each pixel darkens once, however many casters overlap there.
    GL.Enable(GL_STENCIL_TEST);
    GL.StencilFunc(GL_EQUAL, 0, 0xFF);
    GL.StencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    GL.Enable(GL_BLEND);
    GL.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    GL.DepthMask(GL_FALSE);
    // A closed convex shape's faces towards the sun and those away from it each cover its whole shadow
    // (they fall on the plane with opposite windings): one half is enough. The plane keeps both sides.
    for (int32 S = 0; S < DrawShapeCount; ++S) {
        if (EDrawShape(S) == EDrawShape::Plane)
            GL.Disable(GL_CULL_FACE);
        else
            GL.Enable(GL_CULL_FACE);
        DrawInstances(EDrawShape(S), List.ShadowCasters[S]);
    }
    GL.Disable(GL_CULL_FACE);
    GL.Uniform1f(MeshShader.Uniform("ShadowPass"), 0.f);
    GL.Disable(GL_STENCIL_TEST);
    GL.Disable(GL_BLEND);
}

void FSceneRenderer::DrawInstances(EDrawShape Shape, const TArray<FDrawInstance>& Instances) {
    if (Instances.IsEmpty()) return;
    FShapeBuffers& S = Shapes[int32(Shape)];
    InstanceScratch.resize(Instances.size() * (InstanceBytes / sizeof(float)));
    float* Out = InstanceScratch.data();
    for (const FDrawInstance& I : Instances) {
        std::copy(I.Model.M, I.Model.M + 16, Out);
        Out[16] = I.Color.R;
        Out[17] = I.Color.G;
        Out[18] = I.Color.B;
        Out[19] = I.Color.A;
        Out[20] = I.Glow;
        Out[21] = I.Opacity;
        Out[22] = I.Roughness;
        Out[23] = I.Unlit;
        Out += InstanceBytes / sizeof(float);
    }
    GL.BindVertexArray(S.Vao);
    GL.BindBuffer(GL_ARRAY_BUFFER, S.InstanceBuffer);
    const size_t Bytes = InstanceScratch.size() * sizeof(float);
    if (Bytes > S.InstanceCapacity) {
        S.InstanceCapacity = Bytes * 2;
        GL.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(S.InstanceCapacity), nullptr, GL_STREAM_DRAW);
    }
    GL.BufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(Bytes), InstanceScratch.data());
    // Draws in runs that end where the batch for the rasteriser is full, in the list's order.
    for (int32 First = 0; First < Instances.Num();) {
        const int32 Count = FMath::Min(Instances.Num() - First, InstancesPerFlush - InstancesSinceFlush);
        PointInstanceAttributes(S, First);
        GL.DrawElementsInstanced(GL_TRIANGLES, S.IndexCount, GL_UNSIGNED_INT, nullptr, GLsizei(Count));
        First += Count;
        InstancesSinceFlush += Count;
        if (InstancesSinceFlush >= InstancesPerFlush) {
            GL.Flush();
            InstancesSinceFlush = 0;
        }
    }
}

void FSceneRenderer::PointInstanceAttributes(FShapeBuffers& S, int32 First) {
    if (S.AttributesFirst == First) return;
    S.AttributesFirst = First;
    // Per instance: four matrix columns, colour, parameters.
    const uint32 Base = uint32(First) * InstanceBytes;
    SetVertexLayout(InstanceBytes,
                    {{2, 4, Base},
                     {3, 4, Base + 16},
                     {4, 4, Base + 32},
                     {5, 4, Base + 48},
                     {6, 4, Base + 64},
                     {7, 4, Base + 80}},
                    1);
}

void FSceneRenderer::LayOutTexts(FSceneDrawList& List) {
    for (const FDrawText& T : List.Texts) {
        const FTextRasterCache::FEntry* Entry = TextCache.Find(
            FTtfFontCache::Get().Find(GetEngineMediumFont()->GetTypefacePath("Regular"), WorldTextPixels),
            T.Text);
        if (!Entry) continue;
        // The world size is the height of a line.
        const double PerPixel = T.WorldSize / double(FMath::Max(Entry->Height, 1));
        const double W = Entry->Width * PerPixel * T.XScale, H = Entry->Height * PerPixel * T.YScale;
        const double Left = T.HAlign == 1 ? -W * 0.5 : (T.HAlign == 2 ? -W : 0.0);
        const double Top = T.VAlign == 1 ? H * 0.5 : (T.VAlign == 2 ? H : 0.0);
        FDrawQuad Q;
        Q.Centre = T.Origin + T.Right * (Left + W * 0.5) + T.Up * (Top - H * 0.5);
        Q.HalfX = T.Right * (W * 0.5);
        Q.HalfY = T.Up * (H * 0.5);
        Q.Color = T.Color;
        Q.Texture = &Entry->Texture;
        List.Quads.Add(Q);
    }
}

void FSceneRenderer::DrawQuads(const FSceneDrawList& List) {
    if (List.Quads.IsEmpty()) return;
    QuadShader.Use();
    SetLightingUniforms(QuadShader, List);
    const FRenderMatrix Vp = List.View.GetViewProjectionMatrix();
    GL.UniformMatrix4fv(QuadShader.Uniform("ViewProj"), 1, GL_FALSE, Vp.M);
    GL.Uniform1i(QuadShader.Uniform("Tex"), 0);
    GL.ActiveTexture(GL_TEXTURE0);
    GL.BindVertexArray(QuadVao);
    GL.BindBuffer(GL_ARRAY_BUFFER, QuadBuffer);
    // Far quads first, so that nearer translucent ones blend over them.
    TArray<const FDrawQuad*> Order;
    for (const FDrawQuad& Q : List.Quads) Order.Add(&Q);
    const FVector Eye = List.View.Location;
    std::sort(Order.begin(), Order.end(), [&](const FDrawQuad* A, const FDrawQuad* B) {
        return (A->Centre - Eye).SizeSquared() > (B->Centre - Eye).SizeSquared();
    });
    for (const FDrawQuad* Q : Order) {
        const FLinearColor C = Q->Color * (1.f + Q->Glow);
        const float A = Q->Color.A;
        const FVector P0 = Q->Centre - Q->HalfX - Q->HalfY, P1 = Q->Centre + Q->HalfX - Q->HalfY;
        const FVector P2 = Q->Centre + Q->HalfX + Q->HalfY, P3 = Q->Centre - Q->HalfX + Q->HalfY;
        auto V = [&](const FVector& P, float U, float Vt) {
            return FQuadVertex{float(P.X), float(P.Y), float(P.Z), U, Vt, C.R, C.G, C.B, A};
        };
        // Texture rows start at the top of the picture.
        const FQuadVertex Verts[6] = {V(P0, 0, 1), V(P1, 1, 1), V(P2, 1, 0),
                                      V(P0, 0, 1), V(P2, 1, 0), V(P3, 0, 0)};
        GL.BufferData(GL_ARRAY_BUFFER, sizeof(Verts), Verts, GL_STREAM_DRAW);
        (Q->Texture ? Q->Texture : &White)->Bind();
        if (Q->Blend == EDrawBlend::Additive)
            GL.BlendFunc(GL_SRC_ALPHA, GL_ONE);
        else
            GL.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        GL.DrawArrays(GL_TRIANGLES, 0, 6);
    }
}

void FSceneRenderer::ClearTo(const FVector& Color, uint32 Buffers) {
    GL.DepthMask(GL_TRUE);
    GL.ClearDepth(1.0);
    GL.ClearStencil(0);
    GL.ClearColor(float(Color.X), float(Color.Y), float(Color.Z), 1);
    GL.Clear(Buffers);
}

void FSceneRenderer::BeginFrame() {
    ClearTo(LastClear, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    GL.Flush();
    bBegun = true;
}

void FSceneRenderer::Draw(FSceneDrawList& List) {
    const FSceneViewInfo& V = List.View;
    GL.Viewport(0, 0, V.Width, V.Height);
    // A view that only looks down (the game's cameras do) sees the sky as its plain ground colour
    // wherever nothing else is drawn: the clear gives that colour and the sky pass is left out.
    const FRenderMatrix InvViewProj = InverseViewProjection(V);
    const bool bPlainSky = SkyIsPlainGround(InvViewProj);
    const FVector Clear = bPlainSky ? ToScreenColor(SkyColorsOf(List.Lighting).Ground) : FVector();
    if (!bBegun || !(Clear == LastClear))
        ClearTo(Clear, bBegun ? GL_COLOR_BUFFER_BIT
                              : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    bBegun = false;
    LastClear = Clear;
    InstancesSinceFlush = 0;
    GL.Disable(GL_CULL_FACE);
    // World space is left-handed and camera space right-handed, so outward faces wind clockwise on screen.
    GL.CullFace(GL_FRONT);
    GL.Disable(GL_BLEND);

    GL.Enable(GL_DEPTH_TEST);
    GL.DepthFunc(GL_LEQUAL);
    GL.DepthMask(GL_TRUE);
    MeshShader.Use();
    SetLightingUniforms(MeshShader, List);
    const FRenderMatrix Vp = V.GetViewProjectionMatrix();
    GL.UniformMatrix4fv(MeshShader.Uniform("ViewProj"), 1, GL_FALSE, Vp.M);
    GL.Uniform1f(MeshShader.Uniform("Translucent"), 0.f);
    // Closed opaque shapes show only their outsides; the plane stays two-sided.
    for (int32 S = 0; S < DrawShapeCount; ++S) {
        if (EDrawShape(S) == EDrawShape::Plane)
            GL.Disable(GL_CULL_FACE);
        else
            GL.Enable(GL_CULL_FACE);
        DrawInstances(EDrawShape(S), List.Bucket(EDrawBlend::Opaque, EDrawShape(S)));
    }
    GL.Disable(GL_CULL_FACE);
    for (int32 S = 0; S < DrawShapeCount; ++S) DrawInstances(EDrawShape(S), List.Mirrored[S]);
    // The sky goes behind everything, after the opaque pass, so that it only fills what is left.
    if (!bPlainSky) {
        DrawSky(List, InvViewProj);
        MeshShader.Use();
    }
    // The opaque layer holds most of the pixels: it rasterises while the rest is set up.
    GL.Flush();
    InstancesSinceFlush = 0;
    DrawShadows(List);
    // Translucent layers test depth but do not write it.
    GL.Enable(GL_BLEND);
    GL.DepthMask(GL_FALSE);
    GL.Uniform1f(MeshShader.Uniform("Translucent"), 1.f);
    GL.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    for (int32 S = 0; S < DrawShapeCount; ++S)
        DrawInstances(EDrawShape(S), List.Bucket(EDrawBlend::Translucent, EDrawShape(S)));
    GL.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    for (int32 S = 0; S < DrawShapeCount; ++S)
        DrawInstances(EDrawShape(S), List.Bucket(EDrawBlend::Additive, EDrawShape(S)));

    LayOutTexts(List);
    DrawQuads(List);
    TextCache.EndFrame();
    GL.DepthMask(GL_TRUE);
    GL.Disable(GL_BLEND);
    GL.Disable(GL_DEPTH_TEST);
    GL.BindVertexArray(0);
}
