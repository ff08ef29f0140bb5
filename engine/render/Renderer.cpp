/*
 * Runs one frame of input and one frame of drawing on the window's GL context. PumpInput gathers
 * window and external events into one list and dispatches them. RenderFrame takes the camera from
 * the controller, collects the world into the draw list, draws it, lays the HUD over it and then
 * serves screenshots and frame listeners before the swap. Both do nothing until Init has
 * succeeded.
 */
#include "engine/render/Renderer.h"

#include <SDL2/SDL.h>

#include "engine/core/Log.h"
#include "engine/render/Font.h"
#include "engine/render/FrameReadback.h"
#include "engine/render/PlatformInput.h"
#include "engine/render/Screenshot.h"
#include "engine/world/Engine.h"
#include "engine/world/HUD.h"
#include "engine/world/PlayerController.h"
#include "engine/world/World.h"

void DrawHUDOnCanvas(AHUD& HUD, UCanvas& Canvas, const FSceneViewInfo& View, ICanvasSink& Sink) {
    Canvas.Init(View.Width, View.Height, View, &Sink);
    HUD.Canvas = &Canvas;
    // The view is captured by copy because the projector stays on the HUD after this function
    // returns.
    HUD.Projector = [View](const FVector& P) { return View.Project(P); };
    HUD.DrawHUD();
    // The canvas is lent for the length of DrawHUD alone, so the HUD holds no pointer to it
    // between frames.
    HUD.Canvas = nullptr;
}

bool FRenderer::Init(const FWindowSettings& Settings) {
    if (!Context.Init(Settings)) {
        UE_LOG(LogRender, Error, "Renderer: %s", *Context.GetError());
        return false;
    }
    if (GEngine) {
        UFont* Font = GetEngineMediumFont();
        // Fonts that are already set are kept; the empty slots share one font.
        if (!GEngine->SmallFont) GEngine->SmallFont = Font;
        if (!GEngine->MediumFont) GEngine->MediumFont = Font;
        if (!GEngine->LargeFont) GEngine->LargeFont = Font;
    }
    return true;
}

bool FRenderer::PumpInput(APlayerController* Controller) {
    // True means keep running, so a renderer without a window does not ask for exit.
    if (!IsReady()) return true;
    int WindowW = 1, WindowH = 1;
    SDL_GetWindowSize(Context.Window.GetSDLWindow(), &WindowW, &WindowH);
    // A 2560-pixel drawable in a 1280-unit window gives a scale of 2, so a click at x = 100
    // arrives as 200. The Max avoids a division by zero.
    const FVector2D Scale(double(GetWidth()) / FMath::Max(WindowW, 1),
                          double(GetHeight()) / FMath::Max(WindowH, 1));
    // The controller decides whether the mouse cursor shows (the HUD's buttons need it).
    const bool bCursor = !IsValid(Controller) || Controller->bShowMouseCursor;
    // SDL is called when the state differs, not on every frame.
    if ((SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE) != bCursor)
        SDL_ShowCursor(bCursor ? SDL_ENABLE : SDL_DISABLE);
    TArray<FPlatformInputEvent> Events;
    SDL_Event Event;
    while (SDL_PollEvent(&Event)) TranslateSDLEvent(Event, Scale, Events);
    // Scale is not applied to these events: their positions must already be in drawable pixels.
    Events.Append(TakeExternalInputEvents());
    return DispatchInputEvents(Events, Controller);
}

void FRenderer::RenderFrame(const UWorld& World, APlayerController* Controller, bool bPresent) {
    if (!IsReady()) return;
    Context.Window.MakeCurrent();
    const int32 W = GetWidth(), H = GetHeight();
    FMinimalViewInfo POV;
    const AActor* ViewTarget = nullptr;
    if (IsValid(Controller) && IsValid(Controller->PlayerCameraManager)) {
        POV = Controller->PlayerCameraManager->GetCameraCachePOV();
        ViewTarget = Controller->PlayerCameraManager->GetViewTarget();
    }
    const FSceneViewInfo View = MakeSceneView(POV, W, H);
    Context.Scene.BeginFrame();
    Collector.Collect(World, View, ViewTarget, DrawList);
    Context.Scene.Draw(DrawList);

    const bool bShot = FScreenshotRequest::IsScreenshotRequested();
    // A shot without UI has to be taken now, before the HUD covers the scene.
    if (bShot && !FScreenshotRequest::ShouldShowUI()) WriteScreenshot();

    AHUD* HUD = IsValid(Controller) ? Controller->GetHUD() : nullptr;
    if (IsValid(HUD) && HUD->bShowHUD) {
        Context.Canvas.BeginFrame(W, H);
        DrawHUDOnCanvas(*HUD, Canvas, View, Context.Canvas);
        Context.Canvas.Flush();
    }
    // WriteScreenshot resets the request, so a shot taken above is not written again here. When
    // none was pending at the first test, one made while the HUD draws waits for the next frame.
    if (bShot && FScreenshotRequest::IsScreenshotRequested()) WriteScreenshot();
    // Comes before the swap, after which the contents of the back buffer are undefined.
    NotifyFrameRendered(W, H);
    if (bPresent) Context.Window.Swap();
}

TArray<FColor> FRenderer::ReadPixels() const { return ReadFramebuffer(GetWidth(), GetHeight()); }

void FRenderer::WriteScreenshot() {
    const FString Path = FScreenshotRequest::GetFilename();
    // The name is read before the reset, and the reset comes before the write, so a failed write
    // is reported once and not retried every frame.
    FScreenshotRequest::Reset();
    if (!WritePNG(Path, GetWidth(), GetHeight(), ReadPixels()))
        UE_LOG(LogRender, Warning, "Screenshot %s could not be written", *Path);
}
