// The panels over the arena while the game runs: world labels, top bar, rounds panel, results and
// the feed of system messages.
#include <algorithm>
#include <cmath>

#include "engine/world/Texture.h"
#include "engine/world/World.h"
#include "game/arena/JIAssets.h"
#include "game/arena/JICatalogs.h"
#include "game/arena/JIGameState.h"
#include "game/arena/JIWorld.h"
#include "game/characters/JILeopard.h"
#include "game/characters/JIPenguin.h"
#include "game/client/JIHUD.h"
#include "game/client/JIPlayerController.h"

namespace {
// Changing it alters the "of 5" texts, not how the rounds are counted, which comes from GS->Round.
constexpr int32 RoundsToPlay = 5;

// Rounds up, so 0.2 s left still reads 1 and 0 appears when the time is up.
int32 CeilSeconds(float S) { return static_cast<int32>(std::ceil(S)); }

// These go on the white bubble, where the near-white that DrawWorldLabels uses for players without
// a team could not be read; the default covers that case.
FLinearColor BubbleTitleColor(EJITeam Team) {
    switch (Team) {
        case EJITeam::Red:
            return FLinearColor(FColor(205, 32, 26));
        case EJITeam::Blue:
            return FLinearColor(FColor(28, 92, 215));
        default:
            return FLinearColor(FColor(18, 140, 150));
    }
}

// The one state line under a penguin's name: the first condition that holds.
bool PenguinStateLine(const AJIPenguin& P, const AJIGameState& GS, float ServerNow, FString& Text,
                      FLinearColor& Color) {
    // Order is priority: a frozen penguin that also has a star shows just the frozen text. On map
    // 4 a frozen penguin in the match reads BURIED, one outside it FROZEN.
    if (P.bFrozen) {
        Text = GS.MapIndex == 4 && P.bInMatch ? "BURIED" : "FROZEN";
        Color = FLinearColor(0.5f, 0.9f, 1.f, 1.f);
    } else if (ServerNow < P.KnockedUntil) {
        Text = "DOWN";
        Color = FLinearColor(1.f, 0.95f, 0.8f, 1.f);
    } else if (P.SnowHits > 0) {
        Text = FString::Printf("SNOW %d/%d", P.SnowHits, 3);
        Color = FLinearColor(0.85f, 0.95f, 1.f, 1.f);
    } else if (P.bGiantBall) {
        Text = "GIANT SNOWBALL";
        Color = FLinearColor(1.f, 0.9f, 0.4f, 1.f);
    } else if (ServerNow < P.StarUntil) {
        Text = FString::Printf("STAR %d", CeilSeconds(P.StarUntil - ServerNow));
        Color = FLinearColor(1.f, 0.9f, 0.3f, 1.f);
    } else {
        // Text and Color stay as they were, so callers have to test the result before drawing.
        return false;
    }
    return true;
}

// JIHUD.cpp has its own copy of this test, so a change to the play phases has to be made in both.
bool IsMatchPlayPhase(EJIPhase P) {
    return P == EJIPhase::Starting || P == EJIPhase::Playing || P == EJIPhase::RoundOver;
}

FString WinPlural(int32 N) { return N == 1 ? FString() : FString("s"); }
}  // namespace

// Draws in three stages: penguin names and bubbles in any phase, leopard and pickups on map 3
// during play, then hat and vote labels. An early return guards the last stage, so labels for
// other phases belong before it.
void AJIHUD::DrawWorldLabels(AJIGameState* GS, AJIPlayerController* PC) {
    const float U = UIScale;
    // Penguin, leopard and pickup labels below this would run into the bottom strip and are
    // skipped.
    const float Limit = Canvas->ClipY - BottomPanelHeight - 6.f * U;
    const float ServerNow = ServerTime(GS);
    // Two clocks: knock-down and star deadlines are in server time, SpeechAt in local world time.
    // Mixing them would end bubbles too early or too late.
    const float LocalNow = GetWorld() ? static_cast<float>(GetWorld()->GetTimeSeconds()) : 0.f;

    TArray<AJIPenguin*> Penguins;
    GS->GetPenguins(Penguins);
    // Later drawing covers earlier, so sorting by SpeechAt puts the newest bubble on top.
    std::sort(Penguins.begin(), Penguins.end(),
              [](const AJIPenguin* A, const AJIPenguin* B) { return A->SpeechAt < B->SpeechAt; });
    for (AJIPenguin* P : Penguins) {
        if (!IsValid(P) || P->bAway) continue;
        const FVector At = Project(P->GetLabelLocation(), false);
        const float X = static_cast<float>(At.X), Y = static_cast<float>(At.Y);
        // A depth of 0 or less means the point is not in front of the camera, and its X and Y are
        // of no use.
        if (At.Z <= 0 || Y > Limit) continue;
        FLinearColor NameColor =
            P->Team == EJITeam::None ? FLinearColor(0.95f, 0.95f, 0.95f, 1.f) : TeamColor(P->Team);
        if (P == PC->GetPawn())
            NameColor = FLinearColor::LerpUsingHSV(NameColor, FLinearColor(1.f, 1.f, 0.5f, 1.f), 0.35f);
        // Longer text stays longer, up to 9 s: 20 characters last 5 s, and from 100 characters on
        // the cap applies.
        const float SpeechFor = FMath::Min(4.f + 0.05f * P->SpeechText.CharLen(), 9.f);
        // The bubble carries the name as its title, so the plain name label is drawn just when
        // there is no bubble.
        if (!P->SpeechText.IsEmpty() && LocalNow - P->SpeechAt < SpeechFor)
            DrawBubble(FVector2D(X, Y + 16.f * U), P->DisplayName, BubbleTitleColor(P->Team), P->SpeechText);
        else
            DrawLabel(P->DisplayName, X, Y, NameColor, 14.f * U, true, true, true);
        FString State;
        FLinearColor StateColor;
        if (PenguinStateLine(*P, *GS, ServerNow, State, StateColor))
            DrawLabel(State, X, Y + 22.f * U, StateColor, 12.f * U, true, true, true);
    }

    if (GS->MapIndex == 3 && IsMatchPlayPhase(GS->Phase)) {
        const AJILeopard* Leopard = GS->Leopard.Get();
        if (Leopard && !Leopard->bDead) {
            const USceneComponent* Root = Leopard->GetRootComponent();
            const FVector Base = Root ? Root->GetComponentLocation() : FVector();
            const FVector At = Project(Base + FVector(0, 0, 170), false);
            const float X = static_cast<float>(At.X), Y = static_cast<float>(At.Y);
            if (At.Z > 0 && Y < Limit) {
                DrawLabel("LEOPARD", X, Y, FLinearColor(1.f, 0.62f, 0.25f, 1.f), 14.f * U, true, true, true);
                const FLinearColor Lit(1.f, 0.3f, 0.2f, 0.95f), Unlit(0.1f, 0.1f, 0.12f, 0.7f);
                // One tile per hit point, up to two: HP 1 lights the left tile and HP 2 both.
                DrawTile(X - 26.f * U, Y + 24.f * U, 22.f * U, 7.f * U, Leopard->HP > 0 ? Lit : Unlit);
                DrawTile(X, Y + 24.f * U, 22.f * U, 7.f * U, Leopard->HP > 1 ? Lit : Unlit);
                if (ServerNow < Leopard->StarUntil)
                    DrawLabel("STAR", X, Y + 34.f * U, FLinearColor(1.f, 0.9f, 0.3f, 1.f), 12.f * U, true,
                              true, true);
            }
        }
        for (const FJIPickup& Pickup : GS->Pickups) {
            // Before LandAt the pickup has not reached its tile, so it gets no name yet.
            if (ServerNow < Pickup.LandAt) continue;
            const FVector At = Project(FVector(Pickup.Tile.X * 100.0, Pickup.Tile.Y * 100.0, 8.0), false);
            if (At.Z > 0 && At.Y < Limit)
                DrawLabel(GetItemDisplayName(Pickup.Item), static_cast<float>(At.X), static_cast<float>(At.Y),
                          FLinearColor(1.f, 0.95f, 0.75f, 1.f), 11.f * U, true, true, true);
        }
    }

    if (!GS->World || (GS->Phase != EJIPhase::Lobby && GS->Phase != EJIPhase::Countdown)) return;
    const AJIWorld& Arena = *GS->World;
    // A bot's vote counts only where no human takes part.
    bool bHumanInLobby = false;
    // Filled in a pass of its own, because whether a bot's vote counts depends on all humans,
    // including those later in the list.
    bool bHumanOnSide[3] = {false, false, false};
    for (const AJIPenguin* P : Penguins) {
        if (!IsValid(P) || P->bInMatch || P->bAway || P->bIsBot) continue;
        bHumanInLobby = true;
        // The side comes from the tile the penguin stands on, not from its Team; % 3 keeps the
        // index within the arrays.
        bHumanOnSide[static_cast<uint8>(Arena.TeamOfTile(P->Tile)) % 3] = true;
    }
    int32 HatVotes[3][6] = {};
    int32 MapVotes[5] = {};
    for (const AJIPenguin* P : Penguins) {
        if (!IsValid(P) || P->bInMatch || P->bAway) continue;
        const EJITeam Side = Arena.TeamOfTile(P->Tile);
        const uint8 S = static_cast<uint8>(Side) % 3;
        // Hat votes are judged per side, map votes for the whole lobby. With one human, on the red
        // side, bots on the blue side still vote for their hat, but no bot votes for the map.
        if (P->VoteHat >= 0 && P->VoteHat <= 5 && Side != EJITeam::None && (!P->bIsBot || !bHumanOnSide[S]))
            ++HatVotes[S][P->VoteHat];
        if (P->VoteMap >= 0 && P->VoteMap <= 4 && (!P->bIsBot || !bHumanInLobby)) ++MapVotes[P->VoteMap];
    }
    const FLinearColor PadInk(1.f, 0.92f, 0.6f, 1.f);
    const TArray<FJIHatDef>& Hats = GetHatCatalog();
    for (const EJITeam Side : {EJITeam::Red, EJITeam::Blue}) {
        const TArray<FIntPoint>& Pads = Side == EJITeam::Red ? Arena.RedHatPads : Arena.BlueHatPads;
        for (int32 I = 0; I < Pads.Num() && I < GS->HatChoices.Num(); ++I) {
            const FVector At = Project(FVector(Pads[I].X * 100.0, Pads[I].Y * 100.0, 150.0), false);
            const int32 Hat = GS->HatChoices[I];
            if (At.Z <= 0 || !Hats.IsValidIndex(Hat)) continue;
            const float X = static_cast<float>(At.X), Y = static_cast<float>(At.Y);
            DrawLabel(Hats[Hat].Name, X, Y, PadInk, 8.06f * U, false, true, true);
            // HatVotes has six columns, so further pads show no votes instead of reading past the
            // row.
            const int32 Votes = I < 6 ? HatVotes[static_cast<uint8>(Side)][I] : 0;
            if (Votes > 0)
                DrawLabel(FString::Printf("%d vote(s)", Votes), X, Y + 14.f * U, TeamColor(Side), 8.06f * U,
                          false, true, true);
        }
    }
    // Unlike the hat pads, map pads show their count even at 0. The limit of 5 is the size of
    // MapVotes.
    for (int32 I = 0; I < Arena.MapPads.Num() && I < 5; ++I) {
        const FVector At =
            Project(FVector(Arena.MapPads[I].X * 100.0, Arena.MapPads[I].Y * 100.0, 20.0), false);
        if (At.Z > 0)
            DrawLabel(FString::Printf("%d vote(s)", MapVotes[I]), static_cast<float>(At.X),
                      static_cast<float>(At.Y), PadInk, 10.4f * U, false, true, true);
    }
}

void AJIHUD::DrawTopBar(AJIGameState* GS) {
    const float U = UIScale;
    const float Cx = Canvas->ClipX * 0.5f;
    const float ServerNow = ServerTime(GS);
    TArray<AJIPenguin*> Penguins;
    GS->GetPenguins(Penguins);
    int32 Red = 0, Blue = 0;
    for (const AJIPenguin* P : Penguins) {
        // Frozen penguins are left out, so the two numbers show who is still active on each side.
        if (!IsValid(P) || !P->bInMatch || P->bFrozen) continue;
        if (P->Team == EJITeam::Red) ++Red;
        if (P->Team == EJITeam::Blue) ++Blue;
    }
    const FLinearColor Back(0.1f, 0.1f, 0.12f, 0.55f);
    DrawTile(Cx - 340.f * U, 18.f * U, 300.f * U, 70.f * U, Back);
    DrawTile(Cx + 40.f * U, 18.f * U, 300.f * U, 70.f * U, Back);
    DrawTile(Cx - 340.f * U, 18.f * U, 300.f * U, 4.f * U, TeamColor(EJITeam::Red));
    DrawTile(Cx + 40.f * U, 18.f * U, 300.f * U, 4.f * U, TeamColor(EJITeam::Blue));
    DrawLabel("RED", Cx - 330.f * U, 26.f * U, TeamColor(EJITeam::Red), 10.4f * U, false, false, true);
    DrawLabel("BLUE", Cx + 300.f * U, 26.f * U, TeamColor(EJITeam::Blue), 10.4f * U, false, false, true);
    DrawLabel(FString::FromInt(Red), Cx - 110.f * U, 24.f * U, FLinearColor::White(), 41.6f * U, false, true,
              true);
    DrawLabel(FString::FromInt(Blue), Cx + 110.f * U, 24.f * U, FLinearColor::White(), 41.6f * U, false, true,
              true);
    DrawLabel("vs", Cx, 40.f * U, FLinearColor(0.85f, 0.85f, 0.9f, 1.f), 15.6f * U, false, true, true);

    // Held at 0 in case PhaseEnd passes while the phase still lasts.
    const float Left = FMath::Max(GS->PhaseEnd - ServerNow, 0.f);
    if (GS->Phase == EJIPhase::Playing) {
        // Cut down rather than rounded up: 125.9 s reads 2:05.
        const int32 Secs = static_cast<int32>(Left);
        DrawLabel(FString::Printf("%d:%02d", Secs / 60, Secs % 60), Cx, 92.f * U,
                  FLinearColor(0.9f, 0.95f, 1.f, 1.f), 11.7f * U, false, true, true);
        if (GS->MapIndex == 1) {
            const float K = FMath::Max(GS->NextCannonAt - ServerNow, 0.f);
            const FLinearColor C =
                K >= 3.f ? FLinearColor(0.8f, 0.85f, 0.95f, 1.f) : FLinearColor(1.f, 0.5f, 0.3f, 1.f);
            DrawLabel(FString::Printf("Cannons fire in %d", CeilSeconds(K)), Cx, 114.f * U, C, 10.4f * U,
                      false, true, true);
        }
    } else if (GS->Phase == EJIPhase::Starting) {
        const AJIPlayerController* PC = Cast<AJIPlayerController>(PlayerOwner);
        const AJIPenguin* Own = PC ? PC->GetPenguin() : nullptr;
        // The large countdown is for penguins in the match and for watchers; for others the
        // function ends here. PC and Own may both be null.
        if (!((Own && Own->bInMatch) || (PC && PC->bWatching))) return;
        const float Y = 0.35f * Canvas->ClipY;
        DrawLabel(FString::FromInt(CeilSeconds(Left)), Cx, Y, FLinearColor(1.f, 0.95f, 0.5f, 1.f), 78.f * U,
                  false, true, true);
        const TArray<FString>& Maps = GetMapNames();
        FString Name = Maps.IsValidIndex(GS->MapIndex) ? Maps[GS->MapIndex] : FString();
        if (GS->MapIndex == 3) Name += FString::Printf(" - round %d of %d", GS->Round, RoundsToPlay);
        DrawLabel(Name, Cx, Y + 140.f * U, FLinearColor::White(), 18.2f * U, false, true, true);
    }
}

void AJIHUD::DrawRoundsPanel(AJIGameState* GS, AJIPlayerController* PC) {
    const float U = UIScale;
    const float Cx = Canvas->ClipX * 0.5f;
    const float ClipY = Canvas->ClipY;
    const float ServerNow = ServerTime(GS);
    // Max shows round 1 while GS->Round is still 0.
    DrawLabel(FString::Printf("Round %d of %d     Rounds won:  red %d  -  %d blue", FMath::Max(GS->Round, 1),
                              RoundsToPlay, GS->RedRounds, GS->BlueRounds),
              Cx, 136.f * U, FLinearColor(1.f, 0.92f, 0.6f, 1.f), 11.05f * U, false, true, true);
    const AJILeopard* Leopard = GS->Leopard.Get();
    if (GS->Phase == EJIPhase::Playing) {
        FString Line = FString::Printf("Blasts reach %d tile%s", GS->BombRange, *WinPlural(GS->BombRange));
        // The respawn time is tested too, so the text goes away at RespawnAt even if bDead is
        // still set, and no zero or negative count appears.
        if (Leopard && Leopard->bDead && ServerNow < Leopard->RespawnAt)
            Line += FString::Printf("     The leopard is back in %d",
                                    CeilSeconds(Leopard->RespawnAt - ServerNow));
        // The warning shows during the last 4 s before the seagull; a time of 0 or already past
        // gives none.
        const float Gull = GS->NextSeagullAt - ServerNow;
        if (Gull > 0.f && Gull < 4.f) Line += "     Here comes the seagull!";
        DrawLabel(Line, Cx, 158.f * U, FLinearColor(0.82f, 0.88f, 0.98f, 1.f), 9.75f * U, false, true, true);
    }
    // Not tied to a phase. It uses the same height as the avalanche banner, which cannot be up at
    // the same time: this panel belongs to map 3, that one to map 4.
    if (ServerNow < GS->DuelUntil) {
        DrawLabel("DUEL!", Cx, 0.2f * ClipY, FLinearColor(1.f, 0.55f, 0.25f, 1.f), 41.6f * U, false, true,
                  true);
        DrawLabel(FString::FromInt(CeilSeconds(GS->DuelUntil - ServerNow)), Cx, 0.2f * ClipY + 76.f * U,
                  FLinearColor::White(), 26.f * U, false, true, true);
    }
    if (GS->Phase == EJIPhase::RoundOver) {
        const float Y = 0.26f * ClipY;
        const bool bNobody = GS->RoundWinner == EJITeam::None;
        DrawTile(Cx - 320.f * U, Y, 640.f * U, 150.f * U, FLinearColor(0.04f, 0.06f, 0.11f, 0.82f));
        DrawTile(Cx - 320.f * U, Y, 640.f * U, 4.f * U,
                 bNobody ? FLinearColor(0.7f, 0.85f, 1.f, 1.f) : TeamColor(GS->RoundWinner));
        const FString Title = bNobody ? FString::Printf("ROUND %d: NOBODY", GS->Round)
                                      : FString::Printf("ROUND %d: %s", GS->Round,
                                                        GS->RoundWinner == EJITeam::Red ? "RED" : "BLUE");
        DrawLabel(Title, Cx, Y + 16.f * U,
                  bNobody ? FLinearColor(0.8f, 0.9f, 1.f, 1.f) : TeamColor(GS->RoundWinner), 28.6f * U, false,
                  true, true);
        // Range for round GS->Round + 1, with integer division: after round 1 it is 2/2 + 1 = 2,
        // after round 2 also 2, after round 3 it is 3, the maximum. It is computed here and not
        // read from the game state, so it has to agree with the rule that sets BombRange.
        const int32 NextRange = FMath::Min((GS->Round + 1) / 2 + 1, 3);
        DrawLabel(FString::Printf("red %d  -  %d blue      next round: blasts reach %d tile%s", GS->RedRounds,
                                  GS->BlueRounds, NextRange, *WinPlural(NextRange)),
                  Cx, Y + 92.f * U, FLinearColor(0.9f, 0.93f, 1.f, 1.f), 11.7f * U, false, true, true);
    }

    // The item bar of the own penguin.
    const AJIPenguin* Own = PC->GetPenguin();
    if (!Own || !Own->bInMatch) return;
    struct FEntry {
        EJIItem Item;
        FString Text;
    };
    TArray<FEntry> Entries;
    // Bombs are listed in any case, so the bar has at least one slot; the others appear while
    // their effect is present.
    Entries.Add({EJIItem::BombPlus, FString::FromInt(Own->BombMax)});
    if (Own->SpeedLevel > 0) Entries.Add({EJIItem::Thunder, FString::FromInt(Own->SpeedLevel)});
    if (Own->bBoot) Entries.Add({EJIItem::Boot, FString()});
    if (ServerNow < Own->StarUntil)
        Entries.Add({EJIItem::Star, FString::FromInt(CeilSeconds(Own->StarUntil - ServerNow))});
    const float Y = ClipY - BottomPanelHeight - 58.f * U;
    const int32 N = Entries.Num();
    for (int32 K = 0; K < N; ++K) {
        // Right-aligned in steps of 52 scaled units: at U = 1 three entries start 172, 120 and 68
        // from the right edge.
        const float X = Canvas->ClipX - 16.f * U - N * 52.f * U + K * 52.f * U;
        DrawTile(X - 4.f * U, Y - 4.f * U, 52.f * U, 52.f * U, FLinearColor(0.02f, 0.03f, 0.06f, 0.55f));
        // Without an icon the dark slot and its number still show.
        if (const UTexture2D* Icon = GetItemIcon(Entries[K].Item)) {
            FCanvasTileItem Tile(FVector2D(X, Y), static_cast<const UTexture*>(Icon),
                                 FVector2D(44.f * U, 44.f * U), FLinearColor::White());
            Tile.BlendMode = SE_BLEND_Translucent;
            Canvas->DrawItem(Tile);
        }
        if (!Entries[K].Text.IsEmpty())
            DrawLabel(Entries[K].Text, X + 39.f * U, Y + 24.f * U, FLinearColor::White(), 15.f * U, true,
                      true, true);
    }
}

void AJIHUD::DrawResults(AJIGameState* GS) {
    const float U = UIScale;
    const float Cx = Canvas->ClipX * 0.5f;
    const float W = 560.f * U;
    const float Top = 0.22f * Canvas->ClipY;
    const int32 N = GS->Results.Num();
    // 90 scaled units for title and headings plus 30 per row: four players give 210.
    DrawTile(Cx - W / 2.f, Top, W, (30.f * N + 90.f) * U, FLinearColor(0.05f, 0.07f, 0.12f, 0.8f));
    const bool bDraw = GS->Winner == EJITeam::None;
    const FString Title = bDraw
                              ? FString("DRAW!")
                              : FString::Printf("TEAM %s WINS!", GS->Winner == EJITeam::Red ? "RED" : "BLUE");
    DrawLabel(Title, Cx, Top + 10.f * U, bDraw ? FLinearColor(0.8f, 0.9f, 1.f, 1.f) : TeamColor(GS->Winner),
              23.4f * U, false, true, true);
    const FLinearColor Head(0.7f, 0.7f, 0.75f, 1.f);
    DrawLabel("player", Cx - 0.45f * W, Top + 58.f * U, Head, 9.1f * U, false, false, true);
    DrawLabel("freezes", Cx + 0.12f * W, Top + 58.f * U, Head, 9.1f * U, false, false, true);
    DrawLabel("thaws", Cx + 0.32f * W, Top + 58.f * U, Head, 9.1f * U, false, false, true);
    float Y = Top + 80.f * U;
    for (const FJIResultRow& Row : GS->Results) {
        const FString Name = FString::Printf("%s%s", Row.Team == GS->Winner ? "[cup] " : "", *Row.Name);
        DrawLabel(Name, Cx - 0.45f * W, Y, TeamColor(Row.Team), 12.35f * U, false, false, true);
        DrawLabel(FString::FromInt(Row.Freezes), Cx + 0.16f * W, Y, FLinearColor::White(), 12.35f * U, false,
                  false, true);
        DrawLabel(FString::FromInt(Row.Saves), Cx + 0.35f * W, Y, FLinearColor::White(), 12.35f * U, false,
                  false, true);
        Y += 30.f * U;
    }
}

void AJIHUD::DrawMessageFeed(AJIGameState* GS) {
    const float U = UIScale;
    const float Cx = Canvas->ClipX * 0.5f;
    const float LocalNow = GetWorld() ? static_cast<float>(GetWorld()->GetTimeSeconds()) : 0.f;
    struct FShown {
        FString Text;
        float Alpha;
    };
    TArray<FShown> Lines;
    for (const FJISystemLine& Line : GS->SystemLines) {
        const float Age = LocalNow - Line.Time;
        // Opaque for 4 s, then fading over the fifth: at an age of 4.4 s Alpha is 0.6. Older lines
        // are skipped but stay in the game state.
        if (Age < 5.f) Lines.Add({Line.Text, FMath::Min(5.f - Age, 1.f)});
    }
    while (Lines.Num() > 3) Lines.RemoveAt(0);
    // The banner is a fallback: it shows at full strength when no message is recent enough.
    if (Lines.IsEmpty() && !GS->Banner.IsEmpty()) Lines.Add({GS->Banner, 1.f});
    const int32 N = Lines.Num();
    // The last line stays 52 scaled units above the strip and older ones stack upwards: with three
    // lines the first is at 120, then 86 and 52. The loop above has already cut the list to the
    // last three.
    float Y = Canvas->ClipY - BottomPanelHeight - 52.f * U - (34.f * N - 34.f) * U;
    for (const FShown& Line : Lines) {
        // Size and weight have to match the DrawLabel call below, or the backing would not fit the
        // text.
        const FVector2D Size = MeasureText(Line.Text, 13.f * U, false);
        const float TW = static_cast<float>(Size.X), TH = static_cast<float>(Size.Y);
        const float A = Line.Alpha;
        DrawTile(Cx - TW / 2.f - 40.f * U, Y - 6.f * U, TW + 80.f * U, TH + 12.f * U,
                 FLinearColor(0.02f, 0.03f, 0.06f, 0.75f * A));
        const FLinearColor Accent(0.2f, 0.75f, 1.f, 0.9f * A);
        DrawTile(Cx - TW / 2.f - 40.f * U, Y - 6.f * U, 10.f * U, TH + 12.f * U, Accent);
        DrawTile(Cx + TW / 2.f + 30.f * U, Y - 6.f * U, 10.f * U, TH + 12.f * U, Accent);
        DrawLabel(Line.Text, Cx, Y, FLinearColor(0.92f, 0.96f, 1.f, A), 13.f * U, false, true, true);
        Y += 34.f * U;
    }
}
