// The seams of the main loop (engine/app): the renderer and the network layer plug in through these
// interfaces, declared here at the bottom so that engine/render and engine/net can implement them
// and engine/app can drive them. All calls come on the game thread, in the frame order that
// engine/app/EngineLoop.h documents.
#pragma once

#include "engine/core/URL.h"
#include "engine/world/Object.h"

class UGameInstance;
class UWorld;

// What the loop offers its back ends.
class IEngineHost {
public:
    virtual ~IEngineHost() = default;
    virtual UWorld* GetWorld() const = 0;
    virtual UGameInstance* GetGameInstance() const = 0;
    // Replaces the current world with an empty client world of that map, already playing; the net
    // layer then attaches its driver and spawns what the server replicates.
    virtual UWorld* OpenClientWorld(const FString& MapName, const FString& Options) = 0;
    // The HUD class of a local player in a client world (the project's game mode names it).
    virtual UClass* GetHUDClass() const = 0;
    // False under "-nullrhi" or when no window could be opened.
    virtual bool IsRendering() const = 0;
};

class IRenderBackend {
public:
    virtual ~IRenderBackend() = default;
    // Opens the window. False (with Error) when no display is available: the program then runs
    // without rendering.
    virtual bool Init(IEngineHost& Host, FString& Error) = 0;
    // Input step: window events become InputKey calls and the mouse position of the world's local
    // player controller; closing the window requests exit.
    virtual void ProcessInput(UWorld* World) = 0;
    // Render step: the world's scene from the local player's view, then its HUD.
    virtual void Draw(UWorld* World) = 0;
    // Releases the window early; the main loop does not call it at exit, it destroys the back end,
    // whose destructor must release everything in order.
    virtual void Shutdown() = 0;
};

class INetBackend {
public:
    virtual ~INetBackend() = default;
    virtual void Init(IEngineHost& Host) = 0;
    // Opens the world as a listen server on URL's port. False (with Error) when it cannot listen.
    virtual bool Listen(UWorld* World, const FURL& URL, FString& Error) = 0;
    // Starts a pending join of the server at URL. It ends in Host.OpenClientWorld on success, or in
    // GEngine's travel or network failure event.
    virtual void BeginJoin(const FURL& URL) = 0;
    virtual void CancelJoin() = 0;
    virtual bool IsJoining() const = 0;
    // The net step of a frame: receive first, then send.
    virtual void TickReceive(UWorld* World, float DeltaSeconds) = 0;
    virtual void TickSend(UWorld* World, float DeltaSeconds) = 0;
    // The world is about to end (travel or exit): close its driver and connections.
    virtual void OnWorldCleanup(UWorld* World) = 0;
    virtual void Shutdown() = 0;
};
