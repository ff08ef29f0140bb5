// The window and its OpenGL 3.3 core context. Without a display (no DISPLAY or WAYLAND_DISPLAY and no
// SDL_VIDEODRIVER chosen) SDL's offscreen driver is used, which still gives a real software GL context.
#pragma once

#include "engine/core/String.h"

struct SDL_Window;

struct FWindowSettings {
    int32 Width = 1280;
    int32 Height = 720;
    FString Title = "Icebound";
    bool bVisible = true;
    bool bVSync = false;
};

class FRenderWindow {
public:
    FRenderWindow() = default;
    ~FRenderWindow();
    FRenderWindow(const FRenderWindow&) = delete;
    FRenderWindow& operator=(const FRenderWindow&) = delete;

    // Opens the window, makes its context current and loads the GL functions. On failure the reason is
    // in GetError() and nothing stays open.
    bool Create(const FWindowSettings& Settings);
    void Destroy();
    bool IsOpen() const { return Window != nullptr; }

    void MakeCurrent();
    void Swap();
    // Size of the drawable in pixels (it follows resizes).
    int32 GetWidth() const;
    int32 GetHeight() const;
    const FString& GetError() const { return Error; }
    SDL_Window* GetSDLWindow() const { return Window; }

private:
    SDL_Window* Window = nullptr;
    void* Context = nullptr;
    bool bVideoInit = false;
    FString Error;
};
