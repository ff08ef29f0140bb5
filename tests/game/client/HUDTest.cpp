/*
 * Checks the HUD's drawing helpers, scaling and click handling through the draw commands a
 * recording canvas collects. Text has a fixed width of half the font size per character, which
 * lets the tests work out line breaks and centring by hand. Boxes and bubbles are checked tile by
 * tile, so these tests depend on how many tiles a shape uses and on their order. Clicks are passed
 * in by hit box name, and their effect is read from the player controller.
 */
#include <algorithm>

#include "tests/game/client/PlayerControllerTestFixture.h"

using HUD = FHUDFixture;

TEST_F(HUD, ScaleAndBottomPanelFollowTheCanvasHeight) {
    struct FCase {
        int32 Height;
        float Scale;
        float Panel;
    };
    // The scale is the height divided by 1080 but at least 0.6: 600 would give 0.556 and is
    // raised, while 648 lands exactly on the limit. The panel is 286 times the scale in whole
    // pixels, so 171.6 becomes 172. The view offset is the panel's share of the height, 286 / 1080
    // = 0.265.
    for (const FCase& C : {FCase{1080, 1.f, 286.f}, FCase{2160, 2.f, 572.f}, FCase{600, 0.6f, 172.f},
                           FCase{648, 0.6f, 172.f}}) {
        StartFrame(1920, C.Height);
        Hud->DrawHUD();
        EXPECT_NEAR(Hud->UIScale, C.Scale, 1e-4) << C.Height;
        EXPECT_FLOAT_EQ(Hud->BottomPanelHeight, C.Panel) << C.Height;
        EXPECT_FLOAT_EQ(PC->ViewOffsetY, C.Panel / C.Height) << C.Height;
    }
    // The frame registers the settings button and draws the bottom panel.
    EXPECT_NE(Hud->GetHitBoxes().FindTopAt(FVector2D(Canvas.ClipX - 30.f, 16.f)), nullptr);
    EXPECT_NE(Rec.FindText("Press Enter to chat"), nullptr);
}

// A width of 50 holds ten characters. Runs of white space become one space and trailing ones are
// dropped. The 25-letter word starts on its own line and is cut into 10, 10 and 5 letters; the
// last piece still has room for " z".
TEST_F(HUD, WrapText) {
    struct FCase {
        const char* Text;
        float MaxWidth;
        TArray<FString> Lines;
    };
    // Size 10: 5 pixels a character.
    const FCase Cases[] = {
        {"", 50, {""}},
        {"ab cd", 50, {"ab cd"}},
        {"a\tb\r\nc  ", 50, {"a b c"}},
        {"aaaa bbbb cccc", 50, {"aaaa bbbb", "cccc"}},
        {"hi abcdefghijklmnopqrstuvwxy z", 50, {"hi", "abcdefghij", "klmnopqrst", "uvwxy z"}},
        // Narrower than two characters: cut into single characters.
        {"abc", 7, {"a", "b", "c"}},
    };
    for (const FCase& C : Cases) EXPECT_EQ(Hud->WrapText(C.Text, C.MaxWidth, 10.f, false), C.Lines) << C.Text;
}

TEST_F(HUD, LabelFontAndShadow) {
    // Sizes are rounded to whole numbers and do not go below 6, so 3.2 gives 6 and 13.5 gives 14.
    EXPECT_EQ(Hud->GetFont(3.2f, false).Size, 6);
    const FSlateFontInfo Bold = Hud->GetFont(13.5f, true);
    EXPECT_EQ(Bold.Size, 14);
    EXPECT_EQ(Bold.TypefaceFontName, FName("Bold"));
    EXPECT_FLOAT_EQ(static_cast<float>(Hud->MeasureText("abcd", 10.f, false).X), 20.f);

    Hud->DrawLabel("Hello", 100, 50, FLinearColor::White(), 20.f, false, true, true);
    // The shadow is a property of the one text command, not a second text drawn underneath.
    ASSERT_EQ(Rec.Texts.Num(), 1);
    const FCanvasTextCommand& T = Rec.Texts[0];
    EXPECT_FLOAT_EQ(static_cast<float>(T.TopLeft.X), 100.f - 25.f);  // centred: 5 characters of 10 pixels
    EXPECT_FLOAT_EQ(static_cast<float>(T.TopLeft.Y), 50.f);
    EXPECT_TRUE(T.bShadow);
    EXPECT_NEAR(T.ShadowColor.A, 0.7f, 1e-6);
}

TEST_F(HUD, RoundedBoxBandsCoverTheBoxOnce) {
    // Half-transparent on purpose: overlapping bands would show as darker stripes. The box spans
    // 10 to 210 across and 20 to 110 down.
    Hud->DrawRoundedBox(10, 20, 200, 90, 12, FLinearColor(1, 0, 0, 0.5f));
    ASSERT_EQ(Rec.Tiles.Num(), 7);
    TArray<FRecordingCanvas::FTileRecord> Tiles = Rec.Tiles;
    // Sorted from top to bottom, so that each band must start where the one before it ended,
    // whatever order they were drawn in.
    std::sort(Tiles.begin(), Tiles.end(),
              [](const auto& A, const auto& B) { return A.Position.Y < B.Position.Y; });
    double Y = 20;
    for (const auto& T : Tiles) {
        EXPECT_NEAR(T.Position.Y, Y, 1e-3);  // no gap, no overlap
        EXPECT_GE(T.Position.X, 10 - 1e-3);
        EXPECT_LE(T.Position.X + T.Size.X, 210 + 1e-3);
        EXPECT_EQ(T.BlendMode, SE_BLEND_Translucent);
        Y += T.Size.Y;
    }
    EXPECT_NEAR(Y, 110, 1e-3);
}

TEST_F(HUD, BubbleStaysOnScreenWithItsTailUnderTheAnchor) {
    Hud->DrawHUD();  // sets the scale: 1 at 1080 pixels
    Rec.Reset();
    Hud->DrawBubble(FVector2D(10, 500), "Pingu", FLinearColor::White(), "hello there");
    // Outline box (7), outline tail (4), white box (7), white tail (4).
    ASSERT_EQ(Rec.Tiles.Num(), 22);
    // The outline takes tiles 0 to 10 and the white box 11 to 17, so 17 is the box's last band and
    // 18 the first of the white tail.
    const auto& Body = Rec.Tiles[17];
    // Centred on x = 10 the bubble would run off the left edge, so it is pushed in to 4 while its
    // tail stays at 10.
    EXPECT_FLOAT_EQ(static_cast<float>(Body.Position.X), 4.f);
    const auto& Tail = Rec.Tiles[18];
    EXPECT_FLOAT_EQ(static_cast<float>(Tail.Position.X + Tail.Size.X / 2), 10.f);
    EXPECT_LT(Tail.Position.Y, 500.f);
    ASSERT_NE(Rec.FindText("hello there"), nullptr);
    EXPECT_NE(Rec.FindText("Pingu"), nullptr);
}

TEST_F(HUD, ClicksOnRowsActOnlyWhileTheSettingsPanelIsOpen) {
    GS->BotTarget = 10;
    Hud->NotifyHitBoxClick(FName("bots"));
    EXPECT_TRUE(PC->Bots.IsEmpty());
    Hud->NotifyHitBoxClick(FName("settings"));
    EXPECT_TRUE(PC->bMenuOpen);
    // Hit box names match whatever their case.
    Hud->NotifyHitBoxClick(FName("BOTS"));
    // A click moves the bot target one step on, and from 10 it wraps round to 0.
    EXPECT_EQ(PC->Bots, (TArray<FIntPoint>{{0, 1}}));
    Hud->NotifyHitBoxClick(FName("name"));
    EXPECT_TRUE(PC->bNameEntry);
    // Opened from the settings the box is optional, unlike at a first start, and it takes the
    // panel's place.
    EXPECT_FALSE(PC->bNameRequired);
    EXPECT_FALSE(PC->bMenuOpen);
}
