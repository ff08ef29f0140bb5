// The wooden strip along the bottom: chat line, chat log, the player's card and the key hints.
#include <cmath>

#include "engine/world/World.h"
#include "game/arena/JICatalogs.h"
#include "game/arena/JIGameState.h"
#include "game/characters/JIPenguin.h"
#include "game/client/JIHUD.h"
#include "game/client/JIPlayerController.h"

namespace {
const FLinearColor Wood(FColor(107, 74, 43));
const FLinearColor Seams(FColor(94, 64, 36));
const FLinearColor TopEdge(FColor(162, 122, 76));
const FLinearColor DarkEdge(FColor(46, 30, 16));
const FLinearColor Ink(FColor(250, 247, 238));
const FLinearColor Muted(FColor(176, 148, 112));
const FLinearColor Gold(FColor(255, 214, 120));
const FLinearColor Green(FColor(150, 255, 160));
const FLinearColor GiantBall(FColor(255, 225, 120));

constexpr int32 LogRows = 7;

// One drawn row of the log. bFirst marks the piece that carries the name; bMine leaves out the
// small balloon icon in front of it.
struct FChatRow {
    FString Name;
    FString Text;
    bool bFirst = false;
    bool bMine = false;
};
}  // namespace

// Lays out both columns from BottomPanelHeight, which DrawHUD has to set first. At 1920 by 1080
// Split is 1382: the chat boxes span 12 to 1376 and the card 1394 to 1908.
void AJIHUD::DrawBottomPanel(AJIGameState* GS, AJIPlayerController* PC) {
    const float U = UIScale;
    const float ClipX = Canvas->ClipX;
    const float ClipY = Canvas->ClipY;
    const float Top = ClipY - BottomPanelHeight;
    const float F = 18.f * U;
    const float L = static_cast<float>(MeasureText("Ag", F, false).Y);
    const float Split = std::floor(0.72f * ClipX + 0.5f);
    const float ChatW = Split - 18.f * U;

    DrawTile(0, Top, ClipX, BottomPanelHeight, Wood);
    for (int32 I = 1; I <= 6; ++I)
        DrawTile(0, Top + I * BottomPanelHeight / 7.f, ClipX, FMath::Max(U, 1.f), Seams);
    DrawTile(0, Top, ClipX, 3.f * U, TopEdge);
    DrawTile(0, Top + 3.f * U, ClipX, 2.f * U, DarkEdge);

    // Chat line: the end of a long line stays visible.
    DrawInsetBox(12.f * U, Top + 15.f * U, ChatW, 40.f * U);
    const float TY = Top + 15.f * U + (40.f * U - L) / 2.f;
    if (PC->bChatOpen) {
        // A copy, so trimming characters from its front leaves the typed text alone. The cursor is
        // counted in the width even while it is blinked off, which keeps the text from jumping.
        FString Buf = PC->ChatBuffer;
        while (Buf.CharLen() > 1 && MeasureText(Buf + "|", F, false).X > ChatW - 26.f * U) Buf = Buf.Mid(1);
        const double Real = GetWorld() ? GetWorld()->GetRealTimeSeconds() : 0.0;
        // The cursor shows for the first 0.55 s of each second.
        if (std::fmod(Real, 1.0) < 0.55) Buf += "|";
        DrawLabel(Buf, 24.f * U, TY, Ink, F, false, false, true);
    } else {
        DrawLabel("Press Enter to chat", 24.f * U, TY, Muted, F, false, false, false);
    }

    // Chat log: the newest lines at the bottom; the top row may continue an older line.
    const float LogTop = Top + 65.f * U;
    const float LogBottom = ClipY - 12.f * U;
    DrawInsetBox(12.f * U, LogTop, ChatW, LogBottom - LogTop);
    const float Step = (LogBottom - LogTop) / LogRows;
    const AJIPenguin* Own = PC->GetPenguin();
    const FString OwnName = Own ? Own->DisplayName : FString();
    // Used both for the wrap width and for placing the text, so the two agree. Bold matches how
    // the name is drawn.
    const auto NameWidth = [&](const FString& Name) {
        return static_cast<float>(MeasureText(Name + "  ", F, true).X);
    };
    TArray<FChatRow> Rows;
    // Goes from the newest line back and puts each line's pieces in front. With 6 rows filled, a
    // line of 3 pieces gives 9; the trim below drops the 2 oldest, and the top row is then a third
    // piece without a name.
    for (int32 I = GS->ChatLines.Num() - 1; I >= 0 && Rows.Num() < LogRows; --I) {
        const FJIChatLine& Line = GS->ChatLines[I];
        // At least 80 scaled units remain for the text, however long the name is.
        const TArray<FString> Pieces =
            WrapText(Line.Text, FMath::Max(ChatW - 54.f * U - NameWidth(Line.Name), 80.f * U), F, false);
        TArray<FChatRow> LineRows;
        for (int32 J = 0; J < Pieces.Num(); ++J)
            LineRows.Add({Line.Name, Pieces[J], J == 0, Line.Name.Equals(OwnName, ESearchCase::IgnoreCase)});
        LineRows.Append(Rows);
        Rows = LineRows;
    }
    while (Rows.Num() > LogRows) Rows.RemoveAt(0);
    // Aligned to the bottom, so a log that is not full leaves its gap at the top.
    float Y = LogBottom - Rows.Num() * Step + (Step - L) / 2.f;
    for (const FChatRow& Row : Rows) {
        const float NameW = NameWidth(Row.Name);
        if (Row.bFirst) {
            if (!Row.bMine) {
                DrawTile(24.f * U, Y + L / 2.f - 7.f * U, 18.f * U, 11.f * U, Ink);
                DrawTile(28.f * U, Y + L / 2.f + 4.f * U, 5.f * U, 3.f * U, Ink);
                DrawTile(28.f * U, Y + L / 2.f + 7.f * U, 2.f * U, 2.f * U, Ink);
            }
            DrawLabel(Row.Name, 54.f * U, Y, Ink, F, true, false, true);
        }
        DrawLabel(Row.Text, 54.f * U + NameW, Y, Ink, F, false, false, true);
        Y += Step;
    }

    // The player's card.
    const float X0 = Split + 12.f * U;
    const float RW = ClipX - X0 - 12.f * U;
    // At U = 1 this happens below a width of about 514; card and key hints are then left out
    // together.
    if (RW < 120.f * U) return;
    DrawInsetBox(X0, Top + 15.f * U, RW, LogBottom - (Top + 15.f * U));
    const float TX = X0 + 14.f * U;
    const float CardY = Top + 25.f * U;
    if (Own) {
        DrawLabel(Own->DisplayName, TX, CardY, Gold, 17.f * U, true, false, true);
        const TArray<FJIWeaponDef>& Weapons = GetWeaponCatalog();
        const TArray<FJIGlowDef>& Glows = GetGlowCatalog();
        // An index outside the catalogue drops the line instead of reading past the array.
        if (Weapons.IsValidIndex(Own->WeaponIndex))
            DrawLabel(Weapons[Own->WeaponIndex].Name, TX, CardY + 32.f * U, Ink, 14.f * U, false, false,
                      true);
        if (Glows.IsValidIndex(Own->GlowIndex))
            DrawLabel(FString::Printf("Glow: %s", Glows[Own->GlowIndex].Name), TX, CardY + 56.f * U, Muted,
                      13.f * U, false, false, true);
        const float D = Own->DashReadyAt - ServerTime(GS);
        FString Status;
        FLinearColor Color = Green;
        // The first case that applies wins: bombs hide the dash state, and a giant ball is tested
        // before ordinary snowballs because CanThrowSnowball holds for both.
        if (PC->CanBombNow()) {
            Status = FString::Printf("Bombs: %d at a time%s", Own->BombMax, Own->bBoot ? "  +  kick" : "");
        } else if (PC->CanThrowSnowball() && Own->bGiantBall) {
            Status = "GIANT SNOWBALL - Space rolls it";
            Color = GiantBall;
        } else if (PC->CanThrowSnowball()) {
            const FString Dash = D > 0.f ? FString::Printf("dash in %.1f s", D) : FString("dash ready");
            Status = FString::Printf("Snowballs: %d    %s", Own->Snowballs, *Dash);
        } else if (D > 0.f) {
            Status = FString::Printf("Dash in %.1f s", D);
            Color = Muted;
        } else {
            Status = "Dash ready";
        }
        DrawLabel(Status, TX, CardY + 86.f * U, Color, 15.f * U, true, false, true);
    }

    const float HY = ClipY - 83.f * U;
    const float H = 12.5f * U;
    // Read from the key in use, so the hint follows a change of the dash key in the settings.
    const FString DashName = PC->DashKey.GetDisplayName(true);
    DrawLabel("Arrows walk    Ctrl hit", TX, HY, Muted, H, false, false, true);
    FString Second;
    // Uses the same order of tests as the status line above, so hint and status describe the same
    // action.
    if (PC->CanBombNow())
        Second = "Space bomb    Enter chat";
    else if (PC->CanThrowSnowball())
        Second = FString::Printf("Space snowball    %s dash", *DashName);
    else
        Second = FString::Printf("%s dash    Enter chat", *DashName);
    DrawLabel(Second, TX, HY + 21.f * U, Muted, H, false, false, true);
    DrawLabel("Tab settings    V watch", TX, HY + 42.f * U, Muted, H, false, false, true);
}
