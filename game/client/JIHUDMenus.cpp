// The screens that are not about the running match: lobby texts, the rankings table, the settings
// button and panel, and the name box.
#include <cmath>
#include <cstdlib>

#include "engine/world/World.h"
#include "game/arena/JICatalogs.h"
#include "game/arena/JIGameState.h"
#include "game/arena/JIWorld.h"
#include "game/characters/JIPenguin.h"
#include "game/client/JIGameInstance.h"
#include "game/client/JIHUD.h"
#include "game/client/JIPlayerController.h"

namespace {
// Wins as a whole percentage of games, halves up; 0 without games.
int32 WinPercent(int32 Wins, int32 Games) {
    // Multiplying by 100.0 makes the arithmetic floating point before the division, so no
    // whole-number truncation happens. 1 win in 8 games is 12.5, plus 0.5 is 13.0, shown as 13.
    // The games test also keeps the division away from zero.
    return Games > 0 ? static_cast<int32>(std::floor(Wins * 100.0 / Games + 0.5)) : 0;
}

// Every value other than 0 and 1 reads as "Hard". CycleBotLevel in the controller steps through 0,
// 1 and 2 only, so a fourth level would need a case here and a larger modulus there.
const char* BotLevelName(int32 Level) {
    switch (Level) {
        case 0:
            return "Easy";
        case 1:
            return "Normal";
        default:
            return "Hard";
    }
}

// The caret shows for the first 0.55 of each second of real time. Without a world the time counts
// as 0, so the caret stays visible.
bool CaretVisible(const UWorld* World) {
    return std::fmod(World ? World->GetRealTimeSeconds() : 0.0, 1.0) < 0.55;
}
}  // namespace

// Lobby and countdown show the title and instructions to everyone, penguin or not. In every other
// phase the only text is the watch hint, and only for a player whose penguin is not in the match.
void AJIHUD::DrawLobbyText(AJIGameState* GS, AJIPlayerController* PC) {
    // Sizes and offsets in these screens are written in unscaled units and multiplied by U. A bare
    // number added to a position would drift away from its neighbours as the scale changes.
    const float U = UIScale;
    const float Cx = Canvas->ClipX * 0.5f;
    if (GS->Phase == EJIPhase::Lobby || GS->Phase == EJIPhase::Countdown) {
        DrawLabel("ICEBOUND", Cx, 16.f * U, FLinearColor(0.55f, 0.9f, 1.f, 1.f), 26.f * U, false, true, true);
        DrawLabel(
            "Stand on RED or BLUE to join a team.  Step on a hat to vote your team's hat, on a sign to vote "
            "the "
            "map.  Rankings: the board on the left.",
            Cx, 62.f * U, FLinearColor(0.92f, 0.95f, 1.f, 1.f), 10.4f * U, false, true, true);
        return;
    }
    const AJIPenguin* Own = PC->GetPenguin();
    if (!Own || Own->bInMatch) return;
    DrawLabel(PC->bWatching ? "Watching the match - V to go back" : "A match is running - press V to watch",
              Cx, 120.f * U, FLinearColor(1.f, 0.9f, 0.5f, 1.f), 10.4f * U, false, true, true);
}

void AJIHUD::DrawRankings(AJIGameState* GS, AJIPlayerController* PC) {
    const AJIPenguin* Own = PC->GetPenguin();
    // The table belongs to the lobby: it needs a penguin outside the match and a world to find the
    // board in, and it gives way to the open settings panel.
    if (!Own || Own->bInMatch || !GS->World || PC->bMenuOpen) return;
    const FIntPoint Board = GS->World->RankBoardTile;
    // Distance is counted in tiles along both axes together. Two across and one down makes 3 and
    // shows the table; two across and two down makes 4 and hides it.
    if (std::abs(Own->Tile.X - Board.X) + std::abs(Own->Tile.Y - Board.Y) > 3) return;

    const float U = UIScale;
    const TArray<FJIWeaponDef>& Weapons = GetWeaponCatalog();
    // Holds catalog indices rather than names, because both the weapon's name and its unlock text
    // are looked up by index at the end.
    TArray<int32> Locked;
    for (int32 I = 0; I < Weapons.Num(); ++I)
        if (!IsWeaponUnlocked(I, Own->TotalWins, Own->TotalGames)) Locked.Add(I);
    const int32 L = Locked.Num();
    const int32 N = GS->Rankings.Num();
    const float W = 640.f * U;
    // The height must follow the layout below. With 5 rows and 2 locked swords it is 54 + 172 +
    // 150 = 376 units, while the last text line starts at 82 + 150 + 6 + 34 + 54 = 326. An empty
    // table still counts as one row, for the "Nobody has played" line.
    const float H = ((L > 0 ? 27.f * L + 172.f : 140.f) + FMath::Max(N, 1) * 30.f) * U;
    // Centred in the space above the bottom panel, but never closer than 16 units to the top edge.
    // A table too tall for that space therefore grows downwards and keeps its title in view.
    const float Y = FMath::Max((Canvas->ClipY - BottomPanelHeight - H) / 2.f, 16.f * U);
    // Centred on 73% of the screen width unless that would leave less than 12 units at the right.
    // At scale 1, a 1920 wide canvas gives 1401.6 - 320 = 1081.6; a 1000 wide one would give 410
    // and is held at 348.
    const float X = FMath::Min(Canvas->ClipX - W - 12.f * U, 0.73f * Canvas->ClipX - W / 2.f);
    DrawTile(X, Y, W, H, FLinearColor(0.05f, 0.035f, 0.02f, 0.92f));
    DrawTile(X, Y, W, 4.f * U, FLinearColor(FColor(255, 200, 80)));
    DrawLabel("RANKINGS", X + W / 2.f, Y + 12.f * U, FLinearColor(FColor(255, 210, 90)), 19.5f * U, false,
              true, true);

    const FLinearColor Head(0.75f, 0.72f, 0.65f, 1.f);
    // The headings use the same column offsets as the row loop below (70 units, then 0.62, 0.76
    // and 0.9 of the width). Move a column in both places.
    const float HeadY = Y + 56.f * U;
    DrawLabel("player", X + 70.f * U, HeadY, Head, 9.75f * U, false, false, true);
    DrawLabel("wins", X + 0.62f * W, HeadY, Head, 9.75f * U, false, true, true);
    DrawLabel("games", X + 0.76f * W, HeadY, Head, 9.75f * U, false, true, true);
    DrawLabel("win %", X + 0.9f * W, HeadY, Head, 9.75f * U, false, true, true);

    const float S = 12.35f * U;
    const FLinearColor Mine(FColor(255, 220, 120));
    // R is the top of the next line. Each block moves it on, so the player's own summary and the
    // sword list follow however many rows there are.
    float R = Y + 82.f * U;
    if (N == 0) {
        DrawLabel("Nobody has played a match yet.", X + W / 2.f, R, FLinearColor::White(), S, false, true,
                  true);
        R += 30.f * U;
    }
    for (int32 I = 0; I < N; ++I) {
        const FJIRankRow& Row = GS->Rankings[I];
        // The player's own row is recognised by display name, ignoring case, and gets the
        // highlight colour.
        const FLinearColor C =
            Row.Name.Equals(Own->DisplayName, ESearchCase::IgnoreCase) ? Mine : FLinearColor::White();
        DrawLabel(FString::FromInt(I + 1), X + 34.f * U, R, C, S, false, true, true);
        DrawLabel(Row.Name, X + 70.f * U, R, C, S, false, false, true);
        DrawLabel(FString::FromInt(Row.Wins), X + 0.62f * W, R, C, S, false, true, true);
        DrawLabel(FString::FromInt(Row.Games), X + 0.76f * W, R, C, S, false, true, true);
        DrawLabel(FString::Printf("%d%%", WinPercent(Row.Wins, Row.Games)), X + 0.9f * W, R, C, S, false,
                  true, true);
        R += 30.f * U;
    }
    // The summary comes from the penguin's own totals, not from the rankings, so it appears even
    // when the player has no row in the table.
    R += 6.f * U;
    DrawLabel(FString::Printf("You: %d wins in %d games (%d%%)", Own->TotalWins, Own->TotalGames,
                              WinPercent(Own->TotalWins, Own->TotalGames)),
              X + W / 2.f, R, Mine, S, false, true, true);
    if (L == 0) return;
    DrawLabel("Swords you can still unlock:", X + 34.f * U, R + 34.f * U, Head, 10.4f * U, false, false,
              true);
    // The first sword sits 61 units below R and each further one 27 lower, the same 27 per sword
    // that the panel height reserves.
    for (int32 K = 0; K < L; ++K)
        DrawLabel(FString::Printf("%s  -  %s", Weapons[Locked[K]].Name, *WeaponUnlockText(Locked[K])),
                  X + 54.f * U, R + 34.f * U + 27.f * U * (K + 1), FLinearColor(0.88f, 0.88f, 0.92f, 1.f),
                  11.05f * U, false, false, true);
}

// The tile is sized from the measured text plus 14 units at each side and 7 above and below, which
// are the offsets the label is drawn at. A changed caption therefore still fits.
void AJIHUD::DrawSettingsButton(AJIPlayerController* PC) {
    const float U = UIScale;
    const FString Text = "SETTINGS  (Tab / Esc)";
    const FVector2D Size = MeasureText(Text, 10.4f * U, false);
    const float W = static_cast<float>(Size.X) + 28.f * U;
    const float H = static_cast<float>(Size.Y) + 14.f * U;
    const float X = Canvas->ClipX - W - 16.f * U;
    const float Y = 14.f * U;
    const bool bOpen = PC->bMenuOpen;
    DrawTile(X, Y, W, H,
             bOpen ? FLinearColor(0.3f, 0.8f, 1.f, 0.85f) : FLinearColor(0.03f, 0.06f, 0.12f, 0.7f));
    DrawTile(X, Y + H - 3.f * U, W, 3.f * U, FLinearColor(0.3f, 0.8f, 1.f, 0.9f));
    DrawLabel(Text, X + 14.f * U, Y + 7.f * U,
              bOpen ? FLinearColor(0.02f, 0.05f, 0.1f, 1.f) : FLinearColor::White(), 10.4f * U, false, false,
              !bOpen);
    // Covers exactly the drawn tile. While the mouse is over it, the controller's
    // IsMouseOverHitBox is true, so a mouse button chosen as the dash key does not dash.
    AddHitBox(FVector2D(X, Y), FVector2D(W, H), FName("settings"), true, 0);
}

// Does not test bMenuOpen itself, so the caller decides when the panel shows.
void AJIHUD::DrawSettingsPanel(AJIPlayerController* PC) {
    const float U = UIScale;
    const float Cx = Canvas->ClipX * 0.5f;
    const float W = 520.f * U, H = 434.f * U;
    const float X = Cx - W / 2.f, Y = Canvas->ClipY / 2.f - H / 2.f;
    DrawTile(X, Y, W, H, FLinearColor(0.03f, 0.05f, 0.1f, 0.88f));
    DrawTile(X, Y, W, 4.f * U, FLinearColor(0.3f, 0.8f, 1.f, 1.f));
    DrawLabel("SETTINGS", Cx, Y + 12.f * U, FLinearColor(0.6f, 0.9f, 1.f, 1.f), 16.9f * U, false, true, true);

    const AJIGameState* GS = GetWorld() ? GetWorld()->GetGameState<AJIGameState>() : nullptr;
    const AJIPenguin* Own = PC->GetPenguin();
    const TArray<FJIWeaponDef>& Weapons = GetWeaponCatalog();
    const TArray<FJIGlowDef>& Glows = GetGlowCatalog();
    // A spawned penguin's own weapon is shown in preference to the local setting, so the row tells
    // what is really carried. The glow row reads the local setting in both cases.
    const int32 Weapon = Own ? Own->WeaponIndex : PC->WeaponSetting;
    // One row of the panel: hit box name, caption, current value and key hint. The hint is only
    // text; the key itself is handled in the controller's PlayKey, so the two have to be changed
    // together.
    struct FRow {
        const char* Box;
        const char* Label;
        FString Value;
        const char* Key;
    };
    // An index outside its catalog gives an empty value instead of a bad read. Without a game
    // state the bot count shows 0 and the difficulty stays empty.
    const FRow Rows[] = {
        {"name", "Your name", PC->GetShownName(), "click"},
        {"weapon", "Weapon", Weapons.IsValidIndex(Weapon) ? FString(Weapons[Weapon].Name) : FString(), "Q"},
        {"glow", "Weapon glow",
         Glows.IsValidIndex(PC->GlowSetting) ? FString(Glows[PC->GlowSetting].Name) : FString(), "E"},
        {"dash", "Dash key", PC->DashKey.GetDisplayName(true), "F2"},
        {"bots", "Bots (for everyone)", FString::FromInt(GS ? GS->BotTarget : 0), "B"},
        {"botlevel", "Bot difficulty", GS ? FString(BotLevelName(GS->BotLevel)) : FString(), "N"},
    };
    // Rows start 70 units down and are 44 apart, so six of them end at 70 + 264 = 334, where the
    // hints begin. Another row needs a lower hint block and a taller panel.
    float B = Y + 70.f * U;
    for (const FRow& Row : Rows) {
        DrawTile(X + 20.f * U, B - 4.f * U, W - 40.f * U, 36.f * U, FLinearColor(1.f, 1.f, 1.f, 0.06f));
        // The clickable area equals the tile, 36 of the 44 units per row. The 8 units between two
        // rows belong to neither.
        AddHitBox(FVector2D(X + 20.f * U, B - 4.f * U), FVector2D(W - 40.f * U, 36.f * U), FName(Row.Box),
                  true, 0);
        DrawLabel(Row.Label, X + 34.f * U, B + 2.f * U, FLinearColor(0.8f, 0.85f, 0.95f, 1.f), 12.35f * U,
                  false, false, true);
        DrawLabel(FString::Printf("< %s >", *Row.Value), X + 0.62f * W, B + 2.f * U, FLinearColor::White(),
                  12.35f * U, false, true, true);
        DrawLabel(Row.Key, X + W - 50.f * U, B + 2.f * U, FLinearColor(1.f, 0.85f, 0.4f, 1.f), 11.05f * U,
                  false, false, true);
        B += 44.f * U;
    }
    B = Y + 334.f * U;
    const FLinearColor Hint(0.75f, 0.8f, 0.9f, 1.f);
    DrawLabel("Click a row or press its key.", Cx, B + 6.f * U, Hint, 9.36f * U, false, true, true);
    DrawLabel("Mouse wheel zooms.  V watches a running match.  Tab closes.", Cx, B + 26.f * U, Hint,
              9.36f * U, false, true, true);
    DrawLabel("More swords unlock with wins: see the RANKINGS board in the lobby.", Cx, B + 46.f * U,
              FLinearColor(1.f, 0.85f, 0.45f, 1.f), 9.36f * U, false, true, true);
}

// Shown only in a standalone session without a pawn, and only while the game instance has a status
// to report. Once the player has a pawn it disappears.
void AJIHUD::DrawConnectionScreen(AJIPlayerController* PC) {
    const UJIGameInstance* GI = UJIGameInstance::Get(this);
    if (!GI || PC->GetPawn() || GI->StatusText.IsEmpty() || GetNetMode() != NM_Standalone) return;
    const float U = UIScale;
    const float Cx = Canvas->ClipX * 0.5f;
    const float TW = static_cast<float>(MeasureText(GI->StatusText, 13.f * U, false).X);
    const float W = FMath::Max(TW + 60.f * U, 760.f * U);
    const float Y0 = 0.36f * Canvas->ClipY;
    // The button needs an outdated game that can update itself and is not already doing so. The
    // same flag makes the panel 64 units taller to hold it.
    const bool bUpdatable = GI->bOutdated && GI->CanSelfUpdate() && !GI->bUpdating;
    DrawTile(Cx - W / 2.f, Y0, W, (bUpdatable ? 214.f : 150.f) * U, FLinearColor(0.02f, 0.04f, 0.09f, 0.82f));
    DrawLabel("ICEBOUND", Cx, Y0 + 14.f * U, FLinearColor(0.55f, 0.9f, 1.f, 1.f), 26.f * U, false, true,
              true);
    const FLinearColor Hint(0.7f, 0.8f, 0.9f, 1.f);
    if (!GI->bOutdated) {
        const double Real = GetWorld() ? GetWorld()->GetRealTimeSeconds() : 0.0;
        // The opacity climbs from 0.6 towards 1.0 over two seconds, then drops back. At 1.5
        // seconds it is 0.6 + 0.1 * 3 = 0.9, and at 2 seconds it is 0.6 again.
        const float A = 0.6f + 0.1f * static_cast<float>(std::fmod(2.0 * Real, 4.0));
        DrawLabel(GI->StatusText, Cx, Y0 + 70.f * U, FLinearColor(0.92f, 0.96f, 1.f, A), 13.f * U, false,
                  true, true);
        DrawLabel("Arrows walk  |  Ctrl hit  |  F1 dash  |  Enter chat  |  Tab settings", Cx, Y0 + 108.f * U,
                  Hint, 9.75f * U, false, true, true);
        return;
    }
    // From here on the versions differ, so the status is drawn steady in a warning colour and the
    // key help is left out.
    DrawLabel(GI->StatusText, Cx, Y0 + 64.f * U, FLinearColor(1.f, 0.85f, 0.35f, 1.f), 14.95f * U, false,
              true, true);
    if (bUpdatable) {
        const FVector2D Size = MeasureText("UPDATE NOW", 20.f * U, true);
        const float BW = static_cast<float>(Size.X) + 70.f * U;
        const float BH = static_cast<float>(Size.Y) + 22.f * U;
        const float BX = Cx - BW / 2.f;
        const float BY = Y0 + 100.f * U;
        DrawTile(BX, BY, BW, BH, FLinearColor(FColor(70, 190, 110)));
        DrawTile(BX, BY + BH - 4.f * U, BW, 4.f * U, FLinearColor(FColor(30, 110, 60)));
        DrawLabel("UPDATE NOW", Cx, BY + 11.f * U, FLinearColor::White(), 20.f * U, true, true, true);
        // The clickable area is the drawn button. The U key named below it is caught in the
        // controller's InputKey ahead of all typing and play keys.
        AddHitBox(FVector2D(BX, BY), FVector2D(BW, BH), FName("update"), true, 0);
        DrawLabel("or press U  -  it downloads the new version and starts again; your name and settings stay",
                  Cx, BY + BH + 14.f * U, FLinearColor(0.75f, 0.85f, 0.95f, 1.f), 13.f * U, false, true,
                  true);
    } else if (!GI->bUpdating) {
        // Only for a game that cannot update itself. While an update runs, neither the button nor
        // this advice appears and the status text stands alone.
        DrawLabel("Close the game, download the new zip and play - your name and settings stay", Cx,
                  Y0 + 108.f * U, Hint, 9.75f * U, false, true, true);
    }
}

// Draws the state that the controller's TypingKey and SubmitName keep; nothing is changed here. A
// required name gets another title and no mention of Esc, because TypingKey ignores Escape then.
void AJIHUD::DrawNameEntry(AJIPlayerController* PC) {
    if (!PC->bNameEntry) return;
    const float U = UIScale;
    const float Cx = Canvas->ClipX * 0.5f;
    const float W = 620.f * U, H = 190.f * U;
    const float X = Cx - W / 2.f, Y = 0.58f * Canvas->ClipY - H / 2.f;
    DrawTile(X, Y, W, H, FLinearColor(0.03f, 0.05f, 0.1f, 0.94f));
    DrawTile(X, Y, W, 4.f * U, FLinearColor(0.3f, 0.8f, 1.f, 1.f));
    DrawLabel(PC->bNameRequired ? "CHOOSE YOUR NAME" : "YOUR NAME", Cx, Y + 14.f * U,
              FLinearColor(0.6f, 0.9f, 1.f, 1.f), 16.9f * U, false, true, true);
    DrawTile(X + 30.f * U, Y + 62.f * U, W - 60.f * U, 44.f * U, FLinearColor(0.95f, 0.97f, 1.f, 0.95f));
    // The caret is added to the drawn text only and never enters NameBuffer. The text starts at a
    // fixed left edge, so the blinking does not shift it.
    DrawLabel(PC->NameBuffer + (CaretVisible(GetWorld()) ? "|" : ""), X + 44.f * U, Y + 70.f * U,
              FLinearColor(0.05f, 0.06f, 0.1f, 1.f), 15.6f * U, false, false, false);
    // The error takes the place of the hint. It stays while the player types on, until a name is
    // accepted or the box is opened again.
    if (PC->NameError.IsEmpty())
        DrawLabel("Everyone sees this name above your penguin", Cx, Y + 116.f * U,
                  FLinearColor(0.75f, 0.82f, 0.92f, 1.f), 10.4f * U, false, true, true);
    else
        DrawLabel(PC->NameError, Cx, Y + 116.f * U, FLinearColor(1.f, 0.45f, 0.35f, 1.f), 11.05f * U, false,
                  true, true);
    DrawLabel(PC->bNameRequired ? "2-16 letters, numbers, _ or -      Enter = OK"
                                : "2-16 letters, numbers, _ or -      Enter = OK      Esc = cancel",
              Cx, Y + 148.f * U, FLinearColor(0.6f, 0.68f, 0.8f, 1.f), 9.75f * U, false, true, true);
}
