// The frame, the hit-box clicks and the drawing helpers every panel uses.
#include "game/client/JIHUD.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Font.h"
#include "engine/world/Engine.h"
#include "engine/world/World.h"
#include "game/arena/JIGameState.h"
#include "game/arena/JIWorld.h"
#include "game/characters/JIPenguin.h"
#include "game/client/JIGameInstance.h"
#include "game/client/JIPlayerController.h"

namespace {
bool IsMatchPlayPhase(EJIPhase P) {
    return P == EJIPhase::Starting || P == EJIPhase::Playing || P == EJIPhase::RoundOver;
}

// Clicks on the settings panel's rows: these act only while the panel is open.
struct FRowClick {
    // Compared as an FName with the clicked hit box's name in NotifyHitBoxClick, so it has to be
    // spelled the way the panel registers it.
    const char* Box;
    void (*Action)(AJIPlayerController&);
};
const FRowClick RowClicks[] = {
    {"name", [](AJIPlayerController& PC) { PC.OpenNameEntry(false); }},
    {"weapon", [](AJIPlayerController& PC) { PC.CycleWeapon(1); }},
    {"glow", [](AJIPlayerController& PC) { PC.CycleGlow(1); }},
    {"dash", [](AJIPlayerController& PC) { PC.CycleDashKey(); }},
    {"bots", [](AJIPlayerController& PC) { PC.CycleBotCount(); }},
    {"botlevel", [](AJIPlayerController& PC) { PC.CycleBotLevel(); }},
};
}  // namespace

// ---------------------------------------------------------------------------------------------
// Frame

void AJIHUD::DrawHUD() {
    // Runs before the panels because it drops last frame's hit boxes; called later it would also
    // drop the ones registered in this frame.
    Super::DrawHUD();
    if (!Canvas) return;
    if (!Font) Font = GEngine && GEngine->GetMediumFont() ? GEngine->GetMediumFont() : GetEngineMediumFont();
    // The factor is 1/1080: a height of 1080 gives 1, 720 gives about 0.667, and below 648 the
    // minimum of 0.6 holds.
    UIScale = FMath::Max(Canvas->ClipY * 0.0009259259f, 0.6f);

    AJIGameState* GS = GetWorld() ? GetWorld()->GetGameState<AJIGameState>() : nullptr;
    AJIPlayerController* PC = Cast<AJIPlayerController>(PlayerOwner);
    if (!GS || !PC) return;

    const bool bWaiting = IsWaitingForServer(PC);
    // Rounded to a whole pixel: at 720 high, 286 * 0.667 is 190.7 and becomes 191. It has to be
    // set before the panels below, which place themselves against it. While waiting it is 0, so
    // the view is not shifted for a strip that is not drawn.
    BottomPanelHeight = bWaiting ? 0.f : std::floor(UIScale * 286.f + 0.5f);
    PC->ViewOffsetY = BottomPanelHeight / FMath::Max(Canvas->ClipY, 1.f);

    if (!bWaiting) {
        DrawWorldLabels(GS, PC);
        if (IsMatchPlayPhase(GS->Phase)) DrawTopBar(GS);
        if (GS->MapIndex == 3 && GS->Phase != EJIPhase::Lobby && GS->Phase != EJIPhase::Countdown)
            DrawRoundsPanel(GS, PC);
        if (GS->MapIndex == 4 && GS->Phase == EJIPhase::Playing && GS->World) DrawAvalancheBanner(GS);
        if (GS->Phase == EJIPhase::Results) DrawResults(GS);
        DrawMessageFeed(GS);
        DrawBottomPanel(GS, PC);
        DrawLobbyText(GS, PC);
        DrawRankings(GS, PC);
    }
    // Drawn whether or not the client is still waiting, so the settings stay available before the
    // join. Coming last, these also lie on top of the match panels.
    DrawSettingsButton(PC);
    if (PC->bMenuOpen) DrawSettingsPanel(PC);
    DrawConnectionScreen(PC);
    DrawNameEntry(PC);
}

bool AJIHUD::IsWaitingForServer(const AJIPlayerController* PC) const {
    const UJIGameInstance* GI = UJIGameInstance::Get(this);
    return GI && GI->bOnline && GetNetMode() == NM_Standalone && !PC->GetPawn();
}

float AJIHUD::ServerTime(const AJIGameState* GS) const {
    return static_cast<float>(GS->GetServerWorldTimeSeconds());
}

void AJIHUD::DrawAvalancheBanner(AJIGameState* GS) {
    const float Now = ServerTime(GS);
    const float T = GS->World->SecondsToAvalanche(Now);
    if (T < 0.f) return;
    const float U = UIScale;
    const float Cx = Canvas->ClipX * 0.5f;
    const float P = std::fabs(std::sin(6.f * Now));
    DrawLabel("AVALANCHE!", Cx, 0.2f * Canvas->ClipY,
              FLinearColor(1.f, 0.225f + 0.075f * P, 0.1125f + 0.0375f * P, 1.f), 41.6f * U, false, true,
              true);
    // Rounded up, so 2.1 s reads 3 and the countdown stays at 1 until T reaches 0.
    const FString Sub =
        T > 0.f ? FString::Printf("get out of the red lane - %d", static_cast<int32>(std::ceil(T)))
                : FString("here it comes!");
    DrawLabel(Sub, Cx, 0.2f * Canvas->ClipY + 76.f * U, FLinearColor::White(), 16.9f * U, false, true, true);
}

// Settings and update are tested first because they work with the menu closed. The remaining names
// go through RowClicks after the bMenuOpen test, and a name found nowhere is ignored.
void AJIHUD::NotifyHitBoxClick(const FName& BoxName) {
    AJIPlayerController* PC = Cast<AJIPlayerController>(PlayerOwner);
    if (!PC) return;
    if (BoxName == FName("settings")) {
        PC->ToggleMenu();
        return;
    }
    if (BoxName == FName("update")) {
        if (UJIGameInstance* GI = UJIGameInstance::Get(this)) GI->StartUpdater();
        return;
    }
    if (!PC->bMenuOpen) return;
    for (const FRowClick& Row : RowClicks) {
        if (BoxName == FName(Row.Box)) {
            Row.Action(*PC);
            return;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Helpers

FLinearColor AJIHUD::TeamColor(EJITeam Team) { return JITeamColor(Team); }

// Rounds to the nearest pixel size but not below 6: 8.06 at a scale of 0.6 is 4.8, rounds to 5 and
// is raised to 6.
FSlateFontInfo AJIHUD::GetFont(float Size, bool bBold) const {
    const int32 Pixels = FMath::Max(static_cast<int32>(std::floor(Size + 0.5f)), 6);
    return FSlateFontInfo(Font, Pixels, FName(bBold ? "Bold" : "Regular"));
}

// Uses the same GetFont as DrawLabel, so measured and drawn text agree. Without a measure service
// it estimates: 10 characters at size 20 give 120 by 28.
FVector2D AJIHUD::MeasureText(const FString& Text, float Size, bool bBold) const {
    if (FSlateFontMeasure* Measure = FEngineFontServices::Get().GetFontMeasure())
        return Measure->Measure(Text, GetFont(Size, bBold), 1.f);
    return FVector2D(Text.CharLen() * 0.6f * Size, 1.4f * Size);
}

void AJIHUD::DrawLabel(const FString& Text, float X, float Y, const FLinearColor& Color, float Size,
                       bool bBold, bool bCentreX, bool bShadow) {
    if (!Canvas) return;
    FCanvasTextItem Item(FVector2D(X, Y), Text, GetFont(Size, bBold), Color);
    Item.bCentreX = bCentreX;
    if (bShadow) Item.EnableShadow(FLinearColor(0.f, 0.f, 0.f, 0.7f), FVector2D(1, 1));
    Canvas->DrawItem(Item);
}

void AJIHUD::DrawTile(float X, float Y, float W, float H, const FLinearColor& Color) {
    if (!Canvas) return;
    FCanvasTileItem Tile(FVector2D(X, Y), FVector2D(W, H), Color);
    Tile.BlendMode = SE_BLEND_Translucent;
    Canvas->DrawItem(Tile);
}

// Greedy word wrap. Runs of blanks and line breaks act as one separator, so a line break in Text
// forces no new line. Blank text gives one empty line, so a chat entry still gets a row for its
// name.
TArray<FString> AJIHUD::WrapText(const FString& Text, float MaxWidth, float Size, bool bBold) const {
    TArray<FString> Words;
    FString Word;
    for (char C : Text) {
        if (C == ' ' || C == '\t' || C == '\r' || C == '\n') {
            if (!Word.IsEmpty()) Words.Add(Word);
            Word.Empty();
        } else {
            Word += C;
        }
    }
    if (!Word.IsEmpty()) Words.Add(Word);

    const auto Width = [&](const FString& S) { return MeasureText(S, Size, bBold).X; };
    TArray<FString> Lines;
    FString Line;
    for (FString W : Words) {
        // A word wider than the line is cut into pieces of at least two characters where possible.
        while (W.CharLen() > 1 && Width(W) > MaxWidth) {
            // If not even two characters fit, one is cut off, so each pass shortens W and the loop
            // ends however small MaxWidth is.
            int32 K = 1;
            for (int32 N = W.CharLen() - 1; N >= 2; --N) {
                if (Width(W.LeftChars(N)) <= MaxWidth) {
                    K = N;
                    break;
                }
            }
            // The line so far is emitted first to keep the words in order; the last piece left in
            // W may then share a line with the following words.
            if (!Line.IsEmpty()) {
                Lines.Add(Line);
                Line.Empty();
            }
            const FString Piece = W.LeftChars(K);
            Lines.Add(Piece);
            W = W.Mid(Piece.Len());
        }
        const FString Candidate = Line.IsEmpty() ? W : Line + " " + W;
        if (Line.IsEmpty() || Width(Candidate) <= MaxWidth) {
            Line = Candidate;
        } else {
            Lines.Add(Line);
            Line = W;
        }
    }
    if (!Line.IsEmpty() || Lines.IsEmpty()) Lines.Add(Line);
    return Lines;
}

// With R = 9 the bands are 3 high and inset by 9, 3.78 and 1.17. Not overlapping matters because
// overlapping translucent tiles would show as denser stripes. W and H have to be at least 2 *
// Radius, or tile sizes turn negative.
void AJIHUD::DrawRoundedBox(float X, float Y, float W, float H, float Radius, const FLinearColor& Color) {
    const float R = Radius;
    const float B = R / 3.f;
    // Three bands narrowing towards each edge approximate the corners; none overlaps another.
    DrawTile(X + R, Y, W - 2 * R, B, Color);
    DrawTile(X + 0.42f * R, Y + B, W - 0.84f * R, B, Color);
    DrawTile(X + 0.13f * R, Y + 2 * B, W - 0.26f * R, B, Color);
    DrawTile(X + R, Y + H - B, W - 2 * R, B, Color);
    DrawTile(X + 0.42f * R, Y + H - 2 * B, W - 0.84f * R, B, Color);
    DrawTile(X + 0.13f * R, Y + H - R, W - 0.26f * R, B, Color);
    DrawTile(X, Y + R, W, H - 2 * R, Color);
}

// The frame lies 2 scaled units outside the given rectangle, so callers have to leave that margin.
void AJIHUD::DrawInsetBox(float X, float Y, float W, float H) {
    const float U = UIScale;
    DrawTile(X - 2 * U, Y - 2 * U, W + 4 * U, H + 4 * U, FLinearColor(FColor(46, 30, 16)));
    DrawTile(X, Y, W, H, FLinearColor(FColor(38, 27, 17)));
    DrawTile(X, Y, W, 2 * U, FLinearColor(FColor(20, 13, 7)));
}

// Anchor is the point under the tail: the box sits above it, 14 scaled units clear, and the tail
// fills 12 of them.
void AJIHUD::DrawBubble(const FVector2D& Anchor, const FString& Title, const FLinearColor& TitleColor,
                        const FString& Body) {
    if (!Canvas) return;
    const float U = UIScale;
    const float F = 14.f * U;
    const TArray<FString> Lines = WrapText(Body, 330.f * U, F, false);
    const float L = MeasureText("Ag", F, false).Y;
    float T = MeasureText(Title, F, true).X;
    for (const FString& Line : Lines) T = FMath::Max(T, static_cast<float>(MeasureText(Line, F, false).X));

    const float W = T + 22.f * U;
    const float H = (Lines.Num() + 1) * L + 10.f * U;
    const float Ax = static_cast<float>(Anchor.X);
    // The left limit is applied last, so a bubble too wide for the screen keeps its left edge
    // visible. The tail stays at Ax and is not clamped.
    const float X = FMath::Max(FMath::Min(Canvas->ClipX - W - 4.f * U, Ax - W / 2.f), 4.f * U);
    const float Y = static_cast<float>(Anchor.Y) - H - 14.f * U;
    const FLinearColor Outline(FColor(30, 34, 46));
    const FLinearColor White = FLinearColor::White();

    DrawRoundedBox(X - 2 * U, Y - 2 * U, W + 4 * U, H + 4 * U, 8.f * U, Outline);
    for (int32 I = 0; I < 4; ++I) {
        const float TW = (12.f - 3.f * I) * U;
        DrawTile(Ax - TW / 2.f - 2 * U, Y + H + 3.f * I * U, TW + 4 * U, 3.f * U, Outline);
    }
    DrawRoundedBox(X, Y, W, H, 7.f * U, White);
    // Starts one unit inside the box and so paints over the outline under it, joining box and
    // tail; ending one unit above the dark tail leaves an outline at the tip.
    for (int32 I = 0; I < 4; ++I) {
        const float TW = (12.f - 3.f * I) * U;
        DrawTile(Ax - TW / 2.f, Y + H - U + 3.f * I * U, TW, 3.f * U, White);
    }
    DrawLabel(Title, X + W / 2.f, Y + 5.f * U, TitleColor, F, true, true, false);
    const FLinearColor Ink(FColor(16, 16, 22));
    for (int32 J = 0; J < Lines.Num(); ++J)
        DrawLabel(Lines[J], X + W / 2.f, Y + 5.f * U + (J + 1) * L, Ink, F, false, true, false);
}
