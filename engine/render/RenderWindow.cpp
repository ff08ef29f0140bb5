/*
 * Owns the SDL video subsystem, the window and its GL context as one unit. Create builds them in
 * that order and then loads the GL functions; Destroy takes them down in reverse and copes with
 * any step not having happened. That lets Create use it both to clear an earlier window and to
 * clean up after a failure.
 */
#include "engine/render/RenderWindow.h"

#include <SDL2/SDL.h>

#include <cstdlib>

#include "engine/render/GL.h"

namespace {
// Picks the offscreen driver when there is nothing to show a window on, and keeps Mesa from writing a
// shader cache into the home folder.
void PrepareVideoEnvironment() {
    // The final 0 keeps a value the user has already set.
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    const bool bHasDisplay = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    if (!bHasDisplay && !std::getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
}
}  // namespace

FRenderWindow::~FRenderWindow() { Destroy(); }

bool FRenderWindow::Create(const FWindowSettings& Settings) {
    // Makes a second Create start from nothing instead of leaking the first window.
    Destroy();
    PrepareVideoEnvironment();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Error = FString::Printf("video init failed: %s", SDL_GetError());
        return false;
    }
    // Set after success alone, since SDL counts subsystem users and each quit has to match one
    // successful init.
    bVideoInit = true;
    // The attributes must be set before the window is made: SDL chooses the window's pixel format
    // and the context version from them.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    Uint32 Flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE;
    Flags |= Settings.bVisible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    Window = SDL_CreateWindow(*Settings.Title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, Settings.Width,
                              Settings.Height, Flags);
    if (!Window) {
        // The message is formatted before Destroy, whose SDL calls could replace the error text.
        Error = FString::Printf("window creation failed: %s", SDL_GetError());
        Destroy();
        return false;
    }
    Context = SDL_GL_CreateContext(Window);
    if (!Context) {
        Error = FString::Printf("no OpenGL 3.3 core context: %s", SDL_GetError());
        Destroy();
        return false;
    }
    const char* Missing = nullptr;
    // Needs the context that SDL_GL_CreateContext has just made current.
    if (!LoadGL(&Missing)) {
        Error = FString::Printf("OpenGL function %s is missing", Missing);
        Destroy();
        return false;
    }
    // The swap interval belongs to the current context, so it cannot be set earlier.
    SDL_GL_SetSwapInterval(Settings.bVSync ? 1 : 0);
    return true;
}

// The context goes before its window and the window before the subsystem. Each member is cleared
// on the way, so a second call, such as the destructor's, does nothing.
void FRenderWindow::Destroy() {
    if (Context) SDL_GL_DeleteContext(Context);
    Context = nullptr;
    if (Window) SDL_DestroyWindow(Window);
    Window = nullptr;
    if (bVideoInit) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    bVideoInit = false;
}

void FRenderWindow::MakeCurrent() {
    if (Window && Context) SDL_GL_MakeCurrent(Window, Context);
}

void FRenderWindow::Swap() {
    if (Window) SDL_GL_SwapWindow(Window);
}

// Asks SDL on each call instead of storing a size; 0 when no window is open.
int32 FRenderWindow::GetWidth() const {
    int W = 0, H = 0;
    if (Window) SDL_GL_GetDrawableSize(Window, &W, &H);
    return W;
}

int32 FRenderWindow::GetHeight() const {
    int W = 0, H = 0;
    if (Window) SDL_GL_GetDrawableSize(Window, &W, &H);
    return H;
}
