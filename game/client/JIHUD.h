// The game's canvas HUD: the whole user interface, drawn each frame with canvas tiles and texts.
//
// Sizes scale with UIScale (ClipY / 1080, at least 0.6). Every frame the HUD reserves the bottom
// panel's height and writes it, as a fraction of the screen height, to the controller's
// ViewOffsetY; the camera manager turns that into the view's off-centre offset. Clickable areas are
// hit boxes registered while their panel is drawn; the base DrawHUD drops them at the next frame.
// Game thread only.
#pragma once

#include "engine/render/Canvas.h"
#include "engine/world/HUD.h"
#include "game/module/JITypes.h"

class AJIGameState;
class AJIPlayerController;

class AJIHUD : public AHUD {
    DECLARE_CLASS(AJIHUD, AHUD)
public:
    AJIHUD() = default;

    void NotifyHitBoxClick(const FName& BoxName) override;
    void DrawHUD() override;

    // --- Drawing helpers ---
    FSlateFontInfo GetFont(float Size, bool bBold) const;
    FVector2D MeasureText(const FString& Text, float Size, bool bBold) const;
    void DrawLabel(const FString& Text, float X, float Y, const FLinearColor& Color, float Size, bool bBold,
                   bool bCentreX, bool bShadow);
    TArray<FString> WrapText(const FString& Text, float MaxWidth, float Size, bool bBold) const;
    void DrawRoundedBox(float X, float Y, float W, float H, float Radius, const FLinearColor& Color);
    void DrawInsetBox(float X, float Y, float W, float H);
    void DrawBubble(const FVector2D& Anchor, const FString& Title, const FLinearColor& TitleColor,
                    const FString& Body);
    // One untextured translucent tile.
    void DrawTile(float X, float Y, float W, float H, const FLinearColor& Color);
    static FLinearColor TeamColor(EJITeam Team);

    float UIScale = 1.f;
    float BottomPanelHeight = 0.f;

private:
    // True while a relay client waits in its start map, before it has joined.
    bool IsWaitingForServer(const AJIPlayerController* PC) const;
    // Over the arena (JIHUDMatchPanels.cpp).
    void DrawWorldLabels(AJIGameState* GS, AJIPlayerController* PC);
    void DrawTopBar(AJIGameState* GS);
    void DrawRoundsPanel(AJIGameState* GS, AJIPlayerController* PC);
    void DrawAvalancheBanner(AJIGameState* GS);
    void DrawResults(AJIGameState* GS);
    void DrawMessageFeed(AJIGameState* GS);
    // The bottom strip (JIHUDBottomPanel.cpp).
    void DrawBottomPanel(AJIGameState* GS, AJIPlayerController* PC);
    // Lobby and menus (JIHUDMenus.cpp).
    void DrawLobbyText(AJIGameState* GS, AJIPlayerController* PC);
    void DrawRankings(AJIGameState* GS, AJIPlayerController* PC);
    void DrawSettingsButton(AJIPlayerController* PC);
    void DrawSettingsPanel(AJIPlayerController* PC);
    void DrawConnectionScreen(AJIPlayerController* PC);
    void DrawNameEntry(AJIPlayerController* PC);
    float ServerTime(const AJIGameState* GS) const;

    const UFont* Font = nullptr;
};
