/*
 * Draws lists that are built by hand, without a world or a collector, and checks the pixels read
 * back from the framebuffer. Most tests start from one of two ground scenes, change the list, draw
 * it and compare chosen pixels with fixed limits or with an earlier picture. World points are
 * turned into pixels with the list's own view, so the probes follow the camera. The tests share
 * one GL context and framebuffer, so each picture is read before the next one is drawn.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/render/SceneRenderer.h"
#include "engine/render/Screenshot.h"
#include "tests/engine/render/RenderTestUtil.h"

namespace {
FSceneDrawList MakeGroundScene(int32 W, int32 H) {
    FSceneDrawList List;
    List.View.Location = FVector(-1000, 0, 300);
    List.View.Rotation = FRotator(-10, 0, 0);
    List.View.FOV = 90;
    List.View.Width = W;
    List.View.Height = H;
    List.Lighting.bHasSun = true;
    // This is the way the light travels, not the way to the sun: pitch -48 gives it a negative Z.
    List.Lighting.SunDirection = FRotator(-48, 155, 0).Vector();
    List.Lighting.SunIntensity = 3.2f;
    List.Lighting.bHasSkyLight = true;
    List.Lighting.SkyLightIntensity = 0.9f;
    List.Lighting.bHasAtmosphere = true;
    // A wide dark-green slab as the ground.
    FDrawInstance Ground;
    // The basic cube is 100 units wide, so the slab runs from X -1000, right below the camera, to
    // 5000, and its top lies at Z -50 + 50 = 0.
    Ground.Model =
        FRenderMatrix::FromTransform(FTransform(FRotator(), FVector(2000, 0, -50), FVector(60, 60, 1)));
    Ground.Color = FLinearColor(0.05f, 0.3f, 0.05f);
    List.Bucket(EDrawBlend::Opaque, EDrawShape::Cube).Add(Ground);
    return List;
}

// Looking straight down on a ground slab with its top at 12; the sun shines from +X, steeply.
FSceneDrawList MakeSunlitSlabScene(int32 W, int32 H) {
    FSceneDrawList List = MakeGroundScene(W, H);
    List.View.Location = FVector(0, 0, 3000);
    List.View.Rotation = FRotator(-90, 0, 0);
    // The vector is about (-0.5, 0, -0.87), so shadows fall towards -X and are about 0.58 times as
    // long as their caster is high.
    List.Lighting.SunDirection = FRotator(-60, 180, 0).Vector();
    // Moves the slab of the ground scene, which is the first entry of its bucket. Its top is at
    // -38 + 50 = 12.
    List.Bucket(EDrawBlend::Opaque, EDrawShape::Cube)[0].Model =
        FRenderMatrix::FromTransform(FTransform(FRotator(), FVector(0, 0, -38), FVector(60, 60, 1)));
    return List;
}

FColor At(const TArray<FColor>& Pixels, int32 W, int32 X, int32 Y) { return Pixels[size_t(Y) * W + X]; }
}  // namespace

TEST(SceneRenderer, DrawsSkyAboveAndGroundBelowTheHorizon) {
    REQUIRE_RENDER_CONTEXT(Ctx);
    // Pixels are addressed by the size the window really has, not by the size that was asked for.
    const int32 W = Ctx->Window.GetWidth(), H = Ctx->Window.GetHeight();
    FSceneDrawList List = MakeGroundScene(W, H);
    Ctx->Scene.Draw(List);
    const TArray<FColor> Pixels = ReadFramebuffer(W, H);
    if (const char* Dump = std::getenv("ICEBOUND_RENDER_DUMP"))
        WritePNG(FString(Dump) + "/ground.png", W, H, Pixels);

    const FColor Sky = At(Pixels, W, W / 2, 2);
    EXPECT_GT(Sky.B, Sky.R) << "the top of the picture is blue sky";
    EXPECT_GT(Sky.B, 100);
    const FColor Ground = At(Pixels, W, W / 2, H * 3 / 4);
    EXPECT_GT(Ground.G, Ground.R) << "the lower middle shows the green ground";
    EXPECT_GT(Ground.G, Ground.B);

    // Translucent red over the ground tints it without hiding it.
    FDrawInstance Glass;
    // A pane 100 thick and 3000 wide and high. Its near face is 250 units ahead of the camera, so
    // it stands in front of the ground at the probed pixel.
    Glass.Model =
        FRenderMatrix::FromTransform(FTransform(FRotator(), FVector(-700, 0, 100), FVector(1, 30, 30)));
    Glass.Color = FLinearColor(1, 0, 0);
    Glass.Opacity = 0.5f;
    List.Bucket(EDrawBlend::Translucent, EDrawShape::Cube).Add(Glass);
    Ctx->Scene.Draw(List);
    const FColor Tinted = At(ReadFramebuffer(W, H), W, W / 2, H * 3 / 4);
    // Ground is a copied colour from the first draw, so it still shows the pixel without the pane.
    EXPECT_GT(Tinted.R, Ground.R);
    // Some green has to come through; an opaque red pane would leave hardly any.
    EXPECT_GT(Tinted.G, 10);
}

TEST(SceneRenderer, AViewThatOnlyLooksDownShowsTheSkysGroundWhereNothingIsDrawn) {
    REQUIRE_RENDER_CONTEXT(Ctx);
    const int32 W = Ctx->Window.GetWidth(), H = Ctx->Window.GetHeight();
    // No geometry: every pixel is the sky's. Looking at the horizon, the bottom rows point more
    // than a quarter down (the sky pass draws them); looking far down, no ray points up (no sky pass).
    FSceneDrawList List = MakeGroundScene(W, H);
    // Removes the slab but keeps the lighting, which the sky's colours depend on.
    List.Bucket(EDrawBlend::Opaque, EDrawShape::Cube).Empty();
    List.View.Rotation = FRotator(-10, 0, 0);
    Ctx->Scene.Draw(List);
    const FColor Drawn = At(ReadFramebuffer(W, H), W, W / 2, H - 1);
    List.View.Rotation = FRotator(-70, 30, 0);
    Ctx->Scene.Draw(List);
    const TArray<FColor> Down = ReadFramebuffer(W, H);
    // Rays at the top corners point down the least, so the first probe is where the sky's ground
    // colour would give way first.
    for (const FColor& C : {At(Down, W, 0, 0), At(Down, W, W / 2, H / 2), At(Down, W, W - 1, H - 1)}) {
        // A tolerance of 1 allows for rounding, since one colour comes from the sky pass and the
        // other does not.
        EXPECT_NEAR(C.R, Drawn.R, 1);
        EXPECT_NEAR(C.G, Drawn.G, 1);
        EXPECT_NEAR(C.B, Drawn.B, 1);
    }
}

TEST(SceneRenderer, WorldTextIsDrawnFacingTheCamera) {
    REQUIRE_RENDER_CONTEXT(Ctx);
    const int32 W = Ctx->Window.GetWidth(), H = Ctx->Window.GetHeight();
    FSceneDrawList List = MakeGroundScene(W, H);
    List.View.Rotation = FRotator(0, 0, 0);
    List.View.Location = FVector(-300, 0, 100);
    List.Lighting.bHasAtmosphere = false;
    FDrawText Text;
    Text.Text = "MMMM";
    // As high as the camera and 300 units ahead of it, so the text lies around the middle of the
    // picture.
    Text.Origin = FVector(0, 0, 100);
    Text.Right = FVector(0, 1, 0);
    Text.Up = FVector(0, 0, 1);
    Text.WorldSize = 80;
    Text.HAlign = 1;
    Text.VAlign = 1;
    Text.Color = FLinearColor(1, 1, 0);
    List.Texts.Add(Text);
    Ctx->Scene.Draw(List);
    const TArray<FColor> Pixels = ReadFramebuffer(W, H);
    int32 Yellow = 0;
    // A pixel adds 1 when all three conditions hold. The limit on blue keeps white and pale grey
    // from counting as yellow.
    for (const FColor& C : Pixels) Yellow += C.R > 150 && C.G > 150 && C.B < 100;
    EXPECT_GT(Yellow, 50) << "the letters show in the middle of the picture";
}

TEST(SceneRenderer, SunShadowsDarkenTheGroundBehindCasters) {
    REQUIRE_RENDER_CONTEXT(Ctx);
    const int32 W = Ctx->Window.GetWidth(), H = Ctx->Window.GetHeight();
    FSceneDrawList List = MakeSunlitSlabScene(W, H);
    Ctx->Scene.Draw(List);
    const TArray<FColor> Before = ReadFramebuffer(W, H);

    // A tall post at the centre; its shadow falls towards -X, which is the bottom of the picture.
    FDrawInstance Post;
    // The post is 30 units wide and reaches from Z 0 to 400. Above the slab's top at 12 that
    // leaves 388, so its shadow is about 388 * 0.58 = 224 units long and covers the probe at X
    // -150.
    Post.Model =
        FRenderMatrix::FromTransform(FTransform(FRotator(), FVector(0, 0, 200), FVector(0.3, 0.3, 4)));
    List.Bucket(EDrawBlend::Opaque, EDrawShape::Cube).Add(Post);
    // What is drawn and what casts a shadow are separate lists, so the post has to be added to
    // both.
    List.ShadowCasters[int32(EDrawShape::Cube)].Add(Post);
    Ctx->Scene.Draw(List);
    const TArray<FColor> After = ReadFramebuffer(W, H);
    if (const char* Dump = std::getenv("ICEBOUND_RENDER_DUMP"))
        WritePNG(FString(Dump) + "/shadow.png", W, H, After);

    // One unit above the slab's top.
    const FVector Shadow = List.View.Project(FVector(-150, 0, 13));
    // This name hides the At function for the rest of the test, so the pixels are indexed directly
    // by row * W + column.
    const size_t At = size_t(Shadow.Y) * W + size_t(Shadow.X);
    // The colour channels are widened to int before 10 is added, so a bright pixel cannot wrap
    // round. The margin keeps small differences from passing as a shadow.
    EXPECT_LT(After[At].G + 10, Before[At].G) << "the ground in the shadow is darker";
    const FVector Lit = List.View.Project(FVector(150, 0, 13));
    const size_t LitAt = size_t(Lit.Y) * W + size_t(Lit.X);
    EXPECT_NEAR(After[LitAt].G, Before[LitAt].G, 2) << "the sunny side stays as it was";
}

TEST(SceneRenderer, LongListsAreDrawnWholeWithEachInstancesOwnColour) {
    REQUIRE_RENDER_CONTEXT(Ctx);
    const int32 W = Ctx->Window.GetWidth(), H = Ctx->Window.GetHeight();
    // Looking straight down on 24 x 14 unlit cubes (more than the renderer hands the rasteriser at
    // once, in several lists), each red, green or blue by its place in its list.
    FSceneDrawList List = MakeGroundScene(W, H);
    List.Bucket(EDrawBlend::Opaque, EDrawShape::Cube).Empty();
    List.View.Location = FVector(0, 0, 3000);
    List.View.Rotation = FRotator(-90, 0, 0);
    struct FCell {
        FVector Centre;
        int32 Channel;
    };
    TArray<FCell> Cells;
    const EDrawShape Shapes[3] = {EDrawShape::Cube, EDrawShape::Cylinder, EDrawShape::Sphere};
    for (int32 Row = 0; Row < 14; ++Row)
        for (int32 Col = 0; Col < 24; ++Col) {
            // Rows run from X 1300 down to -1300 and columns from Y -2300 to 2300. Centres are 200
            // apart and the shapes 120 wide, which leaves gaps of 80.
            const FVector Centre((6.5 - Row) * 200, (Col - 11.5) * 200, 0);
            // The shape changes with the row, giving 120 cubes, 120 cylinders and 96 spheres.
            TArray<FDrawInstance>& Bucket = List.Bucket(EDrawBlend::Opaque, Shapes[Row % 3]);
            FDrawInstance Cube;
            Cube.Model = FRenderMatrix::FromTransform(FTransform(FRotator(), Centre, FVector(1.2)));
            // Unlit, so that the picture shows the plain colour and the sun and sky light cannot
            // blur which channel is set.
            Cube.Unlit = 1.f;
            // Taken before the shape is added, so it is the instance's own index modulo 3. An
            // instance drawn with a neighbour's colour shows up as the wrong channel.
            const int32 Channel = Bucket.Num() % 3;
            Cube.Color = FLinearColor(Channel == 0, Channel == 1, Channel == 2);
            Bucket.Add(Cube);
            Cells.Add({Centre, Channel});
        }
    Ctx->Scene.Draw(List);
    const TArray<FColor> Pixels = ReadFramebuffer(W, H);
    if (const char* Dump = std::getenv("ICEBOUND_RENDER_DUMP"))
        WritePNG(FString(Dump) + "/grid.png", W, H, Pixels);
    int32 Checked = 0;
    for (const FCell& Cell : Cells) {
        // The shapes are 120 high, so 60 above the centre is the topmost point, which is in plain
        // sight from above.
        const FVector P = List.View.Project(Cell.Centre + FVector(0, 0, 60));
        // A centre outside the picture has no pixel, and indexing with it would read outside the
        // array.
        if (P.X < 0 || P.Y < 0 || P.X >= W || P.Y >= H) continue;
        const FColor C = At(Pixels, W, int32(P.X), int32(P.Y));
        const uint8 Channels[3] = {C.R, C.G, C.B};
        // Exactly one channel may be bright, the one noted for this cell.
        for (int32 K = 0; K < 3; ++K)
            EXPECT_EQ(Channels[K] > 128, K == Cell.Channel)
                << "cell at " << Cell.Centre.X << ", " << Cell.Centre.Y << ": " << int(C.R) << " " << int(C.G)
                << " " << int(C.B);
        ++Checked;
    }
    // Keeps the test from passing when nearly all of the 336 cells were skipped.
    EXPECT_GT(Checked, 200);
}

TEST(SceneRenderer, AFrameBegunBeforeItsListIsBuiltLooksAsOneDrawnAtOnce) {
    REQUIRE_RENDER_CONTEXT(Ctx);
    const int32 W = Ctx->Window.GetWidth(), H = Ctx->Window.GetHeight();
    // Looking down on a cube, so the clear shows the sky's ground colour around it; the second list
    // has other lighting (another clear colour) and no cube.
    FSceneDrawList First = MakeGroundScene(W, H);
    First.View.Location = FVector(0, 0, 3000);
    First.View.Rotation = FRotator(-90, 0, 0);
    First.Bucket(EDrawBlend::Opaque, EDrawShape::Cube)[0].Model = FRenderMatrix::FromTransform(FTransform());
    FSceneDrawList Second = First;
    Second.Bucket(EDrawBlend::Opaque, EDrawShape::Cube).Empty();
    Second.Lighting.bHasFog = true;
    Second.Lighting.FogColor = FLinearColor(0.9f, 0.2f, 0.1f);
    TArray<FColor> Alone[2];
    // The reference pictures come from Draw alone, without BeginFrame.
    for (int32 I = 0; I < 2; ++I) {
        Ctx->Scene.Draw(I == 0 ? First : Second);
        Alone[I] = ReadFramebuffer(W, H);
    }
    // Without these two differences the comparisons below could not tell one list from the other,
    // or the cube from the cleared background.
    ASSERT_NE(At(Alone[0], W, 0, 0), At(Alone[1], W, 0, 0)) << "the two lists clear to other colours";
    ASSERT_NE(At(Alone[0], W, W / 2, H / 2), At(Alone[0], W, 0, 0)) << "the cube shows";
    // Covers a change of list in both directions and the same list twice in a row. The last
    // reference picture was of the second list, so the first round is a change as well.
    for (const int32 Order : {0, 1, 1, 0, 0}) {
        // BeginFrame is given no list, so it cannot know the lighting that the following Draw
        // brings. The picture still has to come out exactly the same.
        Ctx->Scene.BeginFrame();
        Ctx->Scene.Draw(Order == 0 ? First : Second);
        const TArray<FColor> Begun = ReadFramebuffer(W, H);
        for (const FVector2D& P : {FVector2D(0, 0), FVector2D(W / 2, H / 2), FVector2D(W - 1, H - 1)})
            EXPECT_EQ(At(Begun, W, int32(P.X), int32(P.Y)), At(Alone[Order], W, int32(P.X), int32(P.Y)))
                << "list " << Order << " at " << P.X << ", " << P.Y;
    }
}

TEST(SceneRenderer, EveryShapeCastsItsWholeShadowMirroredOrNot) {
    REQUIRE_RENDER_CONTEXT(Ctx);
    const int32 W = Ctx->Window.GetWidth(), H = Ctx->Window.GetHeight();
    // A caster over the centre darkens the ground just beyond it on -X and at both sides, whichever of
    // its faces are drawn.
    FSceneDrawList List = MakeSunlitSlabScene(W, H);
    Ctx->Scene.Draw(List);
    const TArray<FColor> Before = ReadFramebuffer(W, H);
    // The caster's centre is about 237 units above the probes, so its shadow is centred near X
    // -237 * 0.58 = -137. The probes lie close to that, in the middle and 40 units to each side.
    const FVector Probes[3] = {FVector(-130, 0, 13), FVector(-130, 40, 13), FVector(-130, -40, 13)};
    for (const EDrawShape Shape :
         {EDrawShape::Cube, EDrawShape::Sphere, EDrawShape::Cylinder, EDrawShape::Cone})
        for (const double Mirror : {1.0, -1.0}) {
            // A fresh copy for each case, so that the casters of earlier cases do not add their
            // shadows.
            FSceneDrawList Cast = List;
            FDrawInstance Caster;
            // The caster is 200 units wide and floats from Z 150 to 350. A Mirror of -1 flips X,
            // which reverses the winding of its triangles but leaves the outline of these shapes
            // as it was.
            Caster.Model = FRenderMatrix::FromTransform(
                FTransform(FRotator(), FVector(0, 0, 250), FVector(2 * Mirror, 2, 2)));
            // Added as a shadow caster only, so it is not drawn itself and cannot cover a probe.
            // The mirrored one goes into the same list.
            Cast.ShadowCasters[int32(Shape)].Add(Caster);
            Ctx->Scene.Draw(Cast);
            const TArray<FColor> After = ReadFramebuffer(W, H);
            for (const FVector& Probe : Probes) {
                const FVector P = List.View.Project(Probe);
                const size_t I = size_t(P.Y) * W + size_t(P.X);
                // Checked for each of the 4 shapes, both windings and 3 probes, so a shadow with a
                // missing part fails at the probe it leaves lit.
                EXPECT_LT(After[I].G + 10, Before[I].G)
                    << "shape " << int32(Shape) << " mirrored " << (Mirror < 0) << " at " << Probe.Y;
            }
        }
}
