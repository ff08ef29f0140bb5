// The render back end of the main loop. Per frame the app calls PumpInput (window events to the local
// player controller) at the input step and RenderFrame at the render step: the scene through the player's
// camera, then the HUD on its canvas, a pending screenshot, and the frame shown. "-nullrhi" and headless
// runs make no FRenderer at all.
#pragma once

#include "engine/render/Canvas.h"
#include "engine/render/RenderContext.h"
#include "engine/render/SceneCollector.h"
#include "engine/render/SceneDrawList.h"

class UWorld;
class APlayerController;
class AHUD;

// Runs one HUD frame on a canvas: the canvas takes the view's size, the HUD projects through the view,
// and DrawHUD draws into the canvas's sink (the GL canvas, or a recording canvas in tests).
void DrawHUDOnCanvas(AHUD& HUD, UCanvas& Canvas, const FSceneViewInfo& View, ICanvasSink& Sink);

class FRenderer {
public:
    // Opens the window and GL context and gives the engine its HUD fonts. False with GetError() when
    // no context can be made.
    bool Init(const FWindowSettings& Settings);
    bool IsReady() const { return Context.IsReady(); }
    const FString& GetError() const { return Context.GetError(); }

    // Hands the window's pending events to the controller (may be null); false once the window was
    // asked to close.
    bool PumpInput(APlayerController* Controller);
    // Draws the world through the controller's camera (a default view without one) and its HUD. With
    // bPresent false the frame stays in the back buffer for ReadPixels.
    void RenderFrame(const UWorld& World, APlayerController* Controller, bool bPresent = true);
    // The frame drawn last, rows from the top; valid before it was presented.
    TArray<FColor> ReadPixels() const;

    int32 GetWidth() const { return Context.Window.GetWidth(); }
    int32 GetHeight() const { return Context.Window.GetHeight(); }
    const FSceneDrawList& GetDrawList() const { return DrawList; }
    FRenderContext& GetContext() { return Context; }

private:
    void WriteScreenshot();

    FRenderContext Context;
    FSceneCollector Collector;
    FSceneDrawList DrawList;
    UCanvas Canvas;
};
