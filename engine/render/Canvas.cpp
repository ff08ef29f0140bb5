/*
 * Turns canvas items into sink calls: a tile passes through unchanged, while a text is first
 * measured and centred so that the sink receives its final top-left pixel. Without a sink, drawing
 * does nothing. The recording sink keeps the commands in lists instead of drawing them.
 */
#include "engine/render/Canvas.h"

void UCanvas::Init(int32 Width, int32 Height, const FSceneViewInfo& InView, ICanvasSink* InSink) {
    ClipX = float(Width);
    ClipY = float(Height);
    View = InView;
    // Overwrites the size that came with the view, so projection and clipping use the same pixels.
    View.Width = Width;
    View.Height = Height;
    Sink = InSink;
}

void UCanvas::DrawItem(const FCanvasTileItem& Item) {
    if (Sink) Sink->DrawTile(Item);
}

void UCanvas::DrawItem(const FCanvasTextItem& Item) {
    if (!Sink || Item.Text.IsEmpty()) return;
    // Only Scale.Y counts, for both directions; zero or a negative value falls back to 1.
    const float Scale = float(Item.Scale.Y > 0 ? Item.Scale.Y : 1.0);
    FCanvasTextCommand Cmd;
    Cmd.Size = MeasureText(Item.Text, Item.Font, Scale);
    Cmd.TopLeft = Item.Position;
    // A text 100 pixels wide centred at X = 400 starts at 350.
    if (Item.bCentreX) Cmd.TopLeft.X -= Cmd.Size.X * 0.5;
    if (Item.bCentreY) Cmd.TopLeft.Y -= Cmd.Size.Y * 0.5;
    Cmd.Text = Item.Text;
    Cmd.Font = Item.Font;
    Cmd.FontScale = Scale;
    Cmd.Color = Item.SetColor;
    Cmd.bShadow = Item.HasShadow();
    Cmd.ShadowColor = Item.ShadowColor;
    Cmd.ShadowOffset = Item.ShadowOffset;
    Sink->DrawText(Cmd);
}

FVector2D UCanvas::MeasureText(const FString& Text, const FSlateFontInfo& Font, float FontScale) const {
    if (FSlateFontMeasure* Measure = FEngineFontServices::Get().GetFontMeasure())
        return Measure->Measure(Text, Font, FontScale);
    const double Size = Font.Size * FontScale;
    // Ten characters at size 20 and scale 1 are estimated at 120 by 28 pixels.
    return {Text.CharLen() * 0.6 * Size, 1.4 * Size};
}

void UCanvas::Deproject(const FVector2D& ScreenPos, FVector& WorldOrigin, FVector& WorldDirection) const {
    WorldOrigin = View.Location;
    WorldDirection = View.Deproject(ScreenPos);
}

void FRecordingCanvas::DrawTile(const FCanvasTileItem& Tile) {
    Tiles.Add({Tile.Position, Tile.Size, Tile.SetColor, Tile.Texture, Tile.SourceTexture, Tile.BlendMode});
    Order.Add(EKind::Tile);
}

void FRecordingCanvas::DrawText(const FCanvasTextCommand& Text) {
    Texts.Add(Text);
    Order.Add(EKind::Text);
}

void FRecordingCanvas::Reset() {
    Tiles.Empty();
    Texts.Empty();
    Order.Empty();
}

// The result points into Texts, so do not keep it across a later DrawText or Reset.
const FCanvasTextCommand* FRecordingCanvas::FindText(const FString& Text) const {
    for (const FCanvasTextCommand& Cmd : Texts)
        if (Cmd.Text == Text) return &Cmd;
    return nullptr;
}
