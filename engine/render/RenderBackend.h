// The main loop's render back end (IRenderBackend) on SDL2 and OpenGL. The program plugs it in with
// Params.MakeRenderer = MakeRenderBackend. The window is 1280 x 720 unless "ResX=" and "ResY=" say
// otherwise; closing it requests exit.
#pragma once

#include <memory>

#include "engine/render/Renderer.h"
#include "engine/world/EngineBackends.h"

class FRenderBackend : public IRenderBackend {
public:
    bool Init(IEngineHost& Host, FString& Error) override;
    void ProcessInput(UWorld* World) override;
    void Draw(UWorld* World) override;
    void Shutdown() override;
    FRenderer& GetRenderer() { return Renderer; }

private:
    FRenderer Renderer;
};

std::unique_ptr<IRenderBackend> MakeRenderBackend();
// The world's local player controller, or null (a dedicated server's or a client's remote ones).
APlayerController* FindLocalPlayerController(const UWorld* World);
