// The program's main loop: start-up from the command line, the frame, travel and shutdown.
//
// Start-up (Init): the engine object (GEngine), the game instance of the project's class and its
// Init, then the first world: the map or address named by the first command-line token that is not
// a switch, the project name or a ".uproject" path; else the project's default map. A map URL with
// "?listen" opens a listen server; "-server" a dedicated one; an address opens the default map and
// starts a pending join. A standalone or listen world logs its local player in before play begins.
//
// Frame (Step), in this order; a change of this order is made here and nowhere else:
//   1. input events (the renderer's window)
//   2. core ticker
//   3. travel requests (GEngine's world context)
//   4. world tick: the game mode first, then the other actors in spawn order, then local cameras
//   5. animation update (copy to proxies, then evaluate)
//   6. net driver: receive, then send
//   7. render and HUD
//   8. end of frame: destroyed actors leave, then the frame limit ("t.MaxFPS", real-time clock only)
//
// "-nullrhi" runs no renderer. "-ExitAfterFrames=N" ends the loop after N frames (scripts and CI).
// "-ExecCmds=" runs console lines at start-up, separated by commas ("t.MaxFPS 30").
// "PixelStreamingID=" loads the streaming module after the back ends (engine/stream/StreamingModule.h).
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "engine/app/FrameClock.h"
#include "engine/app/ProjectConfig.h"
#include "engine/world/Engine.h"
#include "engine/world/EngineBackends.h"

class IConsoleVariable;
class UGameInstance;
class UWorld;

struct FEngineLoopParams {
    FProjectConfig Project;
    // Back ends the program provides; a missing one means no rendering or no networking.
    std::function<std::unique_ptr<IRenderBackend>()> MakeRenderer;
    std::function<std::unique_ptr<INetBackend>()> MakeNet;
    // Animation step of the frame; engine/anim's FAnimationUpdate::UpdateWorld when left empty.
    std::function<void(UWorld*, float)> UpdateAnimation;
    // Overrides the clock the command line asks for (tests use Manual).
    std::optional<EClockMode> ClockMode;
};

class FEngineLoop : public IEngineHost {
public:
    FEngineLoop();
    ~FEngineLoop() override;
    FEngineLoop(const FEngineLoop&) = delete;
    FEngineLoop& operator=(const FEngineLoop&) = delete;

    // Starts the engine from the current command line (FCommandLine). False when the first world
    // could not be opened.
    bool Init(FEngineLoopParams Params);
    // Runs frames until exit is requested; returns the process exit code.
    int32 Run();
    // One frame with the clock's delta (then the frame limit). False once exit was requested.
    bool Tick();
    // One frame with the given delta and no waiting (the manual clock).
    void Step(double DeltaSeconds);
    // Ends play, shuts the game instance and the back ends down. Safe to call twice.
    void Exit();

    // IEngineHost
    UWorld* GetWorld() const override { return World.get(); }
    UGameInstance* GetGameInstance() const override { return GameInstance; }
    UWorld* OpenClientWorld(const FString& MapName, const FString& Options) override;
    UClass* GetHUDClass() const override;
    bool IsRendering() const override { return Renderer != nullptr; }

    // Opens a map as a standalone or listen world (per URL), replacing the current world.
    bool LoadMap(const FURL& URL, FString& Error);
    // The URL the command line asks for (its first plain token), or empty for the default map.
    static FString GetStartURL(const char* CommandLine, const FString& ProjectName);

    const FProjectConfig& GetProjectConfig() const { return Params.Project; }
    UEngine* GetEngine() const { return Engine.get(); }
    INetBackend* GetNetBackend() const { return Net.get(); }
    const FFrameClock& GetClock() const { return Clock; }
    uint64 GetFrameCount() const { return FrameCount; }

private:
    void ProcessTravel();
    void DestroyWorld();
    UWorld* CreateWorld(const FString& MapName, const FString& Options, ENetMode Mode);

    FEngineLoopParams Params;
    std::unique_ptr<UEngine> Engine;
    UGameInstance* GameInstance = nullptr;
    std::unique_ptr<UWorld> World;
    std::unique_ptr<IRenderBackend> Renderer;
    std::unique_ptr<INetBackend> Net;
    FFrameClock Clock;
    IConsoleVariable* MaxFPSVariable = nullptr;
    uint64 FrameCount = 0;
    int64 ExitAfterFrames = -1;
    bool bInitialized = false;
    bool bExited = false;
    bool bDedicated = false;
};
