/*
 * Adapts FRenderer to the main loop's back end interface. Init reads the window settings from the
 * command line, and each ProcessInput and Draw looks up the local player controller afresh, so no
 * controller pointer is kept between calls.
 */
#include "engine/render/RenderBackend.h"

#include "engine/core/App.h"
#include "engine/core/CommandLine.h"
#include "engine/core/Parse.h"
#include "engine/world/PlayerController.h"
#include "engine/world/World.h"

bool FRenderBackend::Init(IEngineHost& Host, FString& Error) {
    FWindowSettings Settings;
    FParse::Value(FCommandLine::Get(), "ResX=", Settings.Width);
    FParse::Value(FCommandLine::Get(), "ResY=", Settings.Height);
    // ResX=10 becomes 64 and ResX=20000 becomes 8192, so zero or negative sizes cannot reach
    // window creation.
    Settings.Width = FMath::Clamp(Settings.Width, 64, 8192);
    Settings.Height = FMath::Clamp(Settings.Height, 64, 8192);
    Settings.Title = FApp::GetProjectName().IsEmpty() ? FString("Icebound") : FApp::GetProjectName();
    if (!Renderer.Init(Settings)) {
        Error = Renderer.GetError();
        return false;
    }
    return true;
}

APlayerController* FindLocalPlayerController(const UWorld* World) {
    if (!World) return nullptr;
    // The first valid local controller wins when there are several.
    for (APlayerController* PC : World->GetPlayerControllers())
        if (IsValid(PC) && PC->IsLocalController()) return PC;
    return nullptr;
}

void FRenderBackend::ProcessInput(UWorld* World) {
    // A null controller is fine here, so closing the window also works without a player.
    if (!Renderer.PumpInput(FindLocalPlayerController(World))) RequestEngineExit("window closed");
}

void FRenderBackend::Draw(UWorld* World) {
    if (World) Renderer.RenderFrame(*World, FindLocalPlayerController(World));
}

void FRenderBackend::Shutdown() { Renderer.GetContext().Window.Destroy(); }

std::unique_ptr<IRenderBackend> MakeRenderBackend() { return std::make_unique<FRenderBackend>(); }
