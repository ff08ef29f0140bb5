/*
 * Opens the window first, because the renderers need its GL context, and closes it if either of
 * them fails.
 */
#include "engine/render/RenderContext.h"

bool FRenderContext::Init(const FWindowSettings& Settings) {
    bReady = false;
    if (!Window.Create(Settings)) {
        Error = Window.GetError();
        return false;
    }
    if (!Scene.Init(Error) || !Canvas.Init(Error)) {
        Window.Destroy();
        return false;
    }
    bReady = true;
    return true;
}
