// The GL side of drawing a frame: window, scene renderer and canvas renderer, set up together.
// Tests and the renderer back end use it; one per process is enough.
#pragma once

#include "engine/render/CanvasRenderer.h"
#include "engine/render/RenderWindow.h"
#include "engine/render/SceneRenderer.h"

class FRenderContext {
public:
    // False with the reason in GetError() when no window or GL context can be made.
    bool Init(const FWindowSettings& Settings);
    bool IsReady() const { return bReady; }
    const FString& GetError() const { return Error; }

    FRenderWindow Window;
    FSceneRenderer Scene;
    FCanvasRenderer Canvas;

private:
    bool bReady = false;
    FString Error;
};
