/*
 * Checks the canvas in three ways: by the commands it records, by the text sizes it measures, and
 * by the pixels it produces. The recording test uses a fixed font measure, so its positions are
 * exact and need no installed font. The renderer tests draw into the test window, flush, and read
 * the framebuffer back; they compare with tolerances, because blending and text edges do not give
 * exact values.
 */
#include <gtest/gtest.h>

#include "engine/render/Canvas.h"
#include "engine/render/Screenshot.h"
#include "engine/world/Texture.h"
#include "tests/engine/render/RenderTestUtil.h"

namespace {
// Installs its own Measure for the length of a scope. The destructor body runs before the members
// are destroyed, so the font services let go of the pointer while it is still valid.
struct FFixedMeasureScope {
    FFixedFontMeasure Measure;
    FFixedMeasureScope() { FEngineFontServices::Get().SetFontMeasure(&Measure); }
    ~FFixedMeasureScope() { FEngineFontServices::Get().SetFontMeasure(nullptr); }
};
}  // namespace

TEST(Canvas, RecordsTilesAndCentredTextsInDrawingOrder) {
    FFixedMeasureScope Fixed;
    FRecordingCanvas Recorder;
    UCanvas Canvas;
    Canvas.Init(800, 600, FSceneViewInfo(), &Recorder);
    EXPECT_EQ(Canvas.ClipX, 800);
    EXPECT_EQ(Canvas.ClipY, 600);

    FCanvasTileItem Tile(FVector2D(10, 20), FVector2D(100, 50), FLinearColor(1, 0, 0, 0.5f));
    Tile.BlendMode = SE_BLEND_Translucent;
    Canvas.DrawItem(Tile);
    // "héllo" is five characters (six bytes): the fixed measure gives 5 * 10 by 25 at size 20.
    FCanvasTextItem Text(FVector2D(400, 100), "h\xc3\xa9llo",
                         FSlateFontInfo(GetEngineMediumFont(), 20, "Bold"), FLinearColor::White());
    // Centring moves only X, by half the measured width: 400 - 50 / 2 = 375.
    Text.bCentreX = true;
    Text.EnableShadow(FLinearColor(0, 0, 0, 0.7f));
    Canvas.DrawItem(Text);
    Canvas.DrawItem(FCanvasTextItem(FVector2D(0, 0), "", FSlateFontInfo(), FLinearColor::White()));

    // Three items were drawn, but only the tile and the first text are recorded.
    ASSERT_EQ(Recorder.Order.Num(), 2) << "an empty text draws nothing";
    EXPECT_EQ(Recorder.Order[0], FRecordingCanvas::EKind::Tile);
    EXPECT_EQ(Recorder.Tiles[0].BlendMode, SE_BLEND_Translucent);
    EXPECT_FLOAT_EQ(Recorder.Tiles[0].Color.A, 0.5f);
    const FCanvasTextCommand* Cmd = Recorder.FindText("h\xc3\xa9llo");
    ASSERT_NE(Cmd, nullptr);
    EXPECT_DOUBLE_EQ(Cmd->Size.X, 50);
    EXPECT_DOUBLE_EQ(Cmd->Size.Y, 25);
    EXPECT_DOUBLE_EQ(Cmd->TopLeft.X, 375) << "centred on X";
    EXPECT_DOUBLE_EQ(Cmd->TopLeft.Y, 100) << "the position is the top edge";
    EXPECT_TRUE(Cmd->bShadow);
    EXPECT_EQ(Cmd->Font.TypefaceFontName, FName("Bold"));
}

TEST(Canvas, MeasuresWithTheRealFontsAndBoldIsWider) {
    FTtfFontMeasure Ttf;
    const FSlateFontInfo Regular(GetEngineMediumFont(), 18, "Regular");
    const FSlateFontInfo Bold(GetEngineMediumFont(), 18, "Bold");
    const FVector2D R = Ttf.Measure("Penguins on ice", Regular);
    // A height of zero is taken to mean that no font could be loaded, so the test is skipped and
    // does not fail.
    if (R.Y == 0) GTEST_SKIP() << "the DejaVu fonts are not installed";
    const FVector2D B = Ttf.Measure("Penguins on ice", Bold);
    EXPECT_GT(R.X, 80);
    EXPECT_GT(B.X, R.X);
    EXPECT_NEAR(R.Y, B.Y, 2.0);
    // A size of 18 is drawn 24 pixels high; a line is a little taller than that.
    EXPECT_GE(R.Y, 24);
    EXPECT_LT(R.Y, 36);
    // Twice the size should give about twice the height; 1.8 leaves room for rounding.
    EXPECT_GT(Ttf.Measure("Ag", FSlateFontInfo(GetEngineMediumFont(), 36, "Regular")).Y, R.Y * 1.8);
    EXPECT_EQ(Ttf.Measure("", Regular).X, 0);
}

TEST(CanvasRenderer, DrawsTranslucentTilesAndText) {
    REQUIRE_RENDER_CONTEXT(Ctx);
    const int32 W = Ctx->Window.GetWidth(), H = Ctx->Window.GetHeight();
    UCanvas Canvas;
    Canvas.Init(W, H, FSceneViewInfo(), &Ctx->Canvas);
    Ctx->Canvas.BeginFrame(W, H);
    // The opaque blue goes down first, so that the half red tile has a known colour to blend with:
    // each channel becomes about 0.5 * 255, or 128.
    FCanvasTileItem Back(FVector2D(0, 0), FVector2D(W, H), FLinearColor(0, 0, 1, 1));
    Canvas.DrawItem(Back);
    FCanvasTileItem Half(FVector2D(0, 0), FVector2D(W / 2, H), FLinearColor(1, 0, 0, 0.5f));
    Half.BlendMode = SE_BLEND_Translucent;
    Canvas.DrawItem(Half);
    FCanvasTextItem Text(FVector2D(W * 0.75, 10), "WWW", FSlateFontInfo(GetEngineMediumFont(), 30, "Bold"),
                         FLinearColor(1, 1, 0, 1));
    Text.bCentreX = true;
    Canvas.DrawItem(Text);
    // Flush has to come before the read, so that everything drawn is in the framebuffer.
    Ctx->Canvas.Flush();
    const TArray<FColor> Pixels = ReadFramebuffer(W, H);

    // Row H - 5 and column 5, near the bottom edge and so far from the text. Row 0 is the top of
    // the picture.
    const FColor Left = Pixels[size_t(H - 5) * W + 5];
    EXPECT_NEAR(Left.R, 128, 8) << "half red over blue";
    EXPECT_NEAR(Left.B, 128, 8);
    const FColor Right = Pixels[size_t(H - 5) * W + W - 5];
    EXPECT_LT(Right.R, 10);
    EXPECT_GT(Right.B, 250);
    int32 Yellow = 0;
    for (int32 Y = 0; Y < H / 2; ++Y)
        for (int32 X = W / 2; X < W; ++X) {
            const FColor C = Pixels[size_t(Y) * W + X];
            // Counts clearly yellow pixels only, leaving out edge pixels mixed with the blue
            // behind them.
            Yellow += C.R > 200 && C.G > 200 && C.B < 80;
        }
    EXPECT_GT(Yellow, 100) << "the text shows in the upper right quarter";
}

TEST(CanvasRenderer, TexturedTilesDrawTheTextureAssetsPixels) {
    REQUIRE_RENDER_CONTEXT(Ctx);
    const int32 W = Ctx->Window.GetWidth(), H = Ctx->Window.GetHeight();
    // A 2 x 1 texture: green on the left, clear on the right.
    UTexture2D* Icon = NewObject<UTexture2D>();
    Icon->SizeX = 2;
    Icon->SizeY = 1;
    // Four bytes for each pixel in the order red, green, blue, alpha, with SizeX * SizeY * 4 = 8
    // in all.
    Icon->Pixels = {0, 255, 0, 255, 0, 0, 0, 0};
    UCanvas Canvas;
    Canvas.Init(W, H, FSceneViewInfo(), &Ctx->Canvas);
    Ctx->Canvas.BeginFrame(W, H);
    Canvas.DrawItem(FCanvasTileItem(FVector2D(0, 0), FVector2D(W, H), FLinearColor(0, 0, 1, 1)));
    FCanvasTileItem Tile(FVector2D(0, 0), Icon, FVector2D(W, H), FLinearColor::White());
    // Without blending, the clear half would not let the blue background through.
    Tile.BlendMode = SE_BLEND_Translucent;
    Canvas.DrawItem(Tile);
    Ctx->Canvas.Flush();
    const TArray<FColor> Pixels = ReadFramebuffer(W, H);
    // Samples close to the left and right edges, away from the middle, where filtering could mix
    // the two stretched texels.
    const FColor Left = Pixels[size_t(H / 2) * W + 2], Right = Pixels[size_t(H / 2) * W + W - 3];
    EXPECT_GT(Left.G, 200);
    EXPECT_LT(Left.B, 40);
    EXPECT_GT(Right.B, 200) << "the clear half lets the blue through";
    EXPECT_LT(Right.G, 40);
}
