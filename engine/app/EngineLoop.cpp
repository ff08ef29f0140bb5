/*
 * Owns the engine, the network layer, the renderer and the one current world, and drives them from
 * start-up to shutdown. Init prepares the services before it opens the first map, each Tick runs
 * one Step and then limits the frame rate, and Exit takes things down in order of dependency.
 * CreateWorld ends the old world before making a new one, so a World pointer must not be kept
 * across a step that may travel. Travel requests wait in the world context until ProcessTravel
 * handles them, once per frame.
 */
#include "engine/app/EngineLoop.h"

#include "engine/anim/AnimationUpdate.h"
#include "engine/anim/SkeletalStandIns.h"
#include "engine/core/App.h"
#include "engine/core/CommandLine.h"
#include "engine/core/ConsoleManager.h"
#include "engine/core/Log.h"
#include "engine/core/ModuleManager.h"
#include "engine/core/Parse.h"
#include "engine/core/Ticker.h"
#include "engine/stream/StreamingModule.h"
#include "engine/world/GameInstance.h"
#include "engine/world/GameModeBase.h"
#include "engine/world/HUD.h"
#include "engine/world/PlayerController.h"
#include "engine/world/World.h"

FEngineLoop::FEngineLoop() = default;

FEngineLoop::~FEngineLoop() { Exit(); }

// Takes the first token that is neither an option nor the project: "Game.uproject /Maps/Arena
// -server" gives "/Maps/Arena". An empty result makes Init open the default map.
FString FEngineLoop::GetStartURL(const char* CommandLine, const FString& ProjectName) {
    for (const FString& Token : FParse::Tokens(CommandLine)) {
        if (Token.StartsWith("-")) continue;
        if (Token.Equals(ProjectName, ESearchCase::IgnoreCase) ||
            Token.EndsWith(".uproject", ESearchCase::IgnoreCase))
            continue;
        return Token;
    }
    return FString();
}

bool FEngineLoop::Init(FEngineLoopParams InParams) {
    Params = std::move(InParams);
    if (!Params.UpdateAnimation) Params.UpdateAnimation = &FAnimationUpdate::UpdateWorld;
    const char* Cmd = FCommandLine::Get();
    Clock = FFrameClock::FromCommandLine(Cmd);
    // The parameter replaces only the mode; the fixed step from the command line is kept.
    if (Params.ClockMode) Clock = FFrameClock(*Params.ClockMode, Clock.GetFixedDelta());
    int32 Frames = -1;
    if (FParse::Value(Cmd, "ExitAfterFrames=", Frames)) ExitAfterFrames = Frames;
    bDedicated = FParse::Param(Cmd, "server");
    // -ExecCmds="t.MaxFPS 60, scalability 1": console lines run before anything starts.
    FString ExecCmds;
    if (FParse::Value(Cmd, "ExecCmds=", ExecCmds, false))
        for (const FString& Line : ExecCmds.ParseIntoArray(",", true))
            IConsoleManager::Get().Exec(*Line.TrimStartAndEnd());
    // A player controller's console lines ("t.MaxFPS 60") run in the engine's console.
    APlayerController::SetConsoleCommandHandler([](const FString& Line) {
        IConsoleManager::Get().Exec(*Line);
        return FString();
    });

    RegisterSkeletalStandIns();
    Engine = std::make_unique<UEngine>();
    GEngine = Engine.get();
    Engine->DefaultMapURL = Params.Project.GameDefaultMap;

    if (Params.MakeNet) Net = Params.MakeNet();
    if (Net) {
        Net->Init(*this);
        Engine->CancelPendingHook = [this](UWorld*) { Net->CancelJoin(); };
    }
    // Made before any world, because CreateWorld tells the world whether it renders, and the
    // default animation step skips one that does not. A renderer that fails to start is dropped
    // and the run goes on without it.
    if (Params.MakeRenderer && !FParse::Param(Cmd, "nullrhi") && !bDedicated) {
        Renderer = Params.MakeRenderer();
        FString Error;
        if (Renderer && !Renderer->Init(*this, Error)) {
            UE_LOG(LogInit, Warning, "No rendering: %s", *Error);
            Renderer.reset();
        }
    }
    FStreamingModule::LoadFromCommandLine(Cmd);

    UClass* GIClass =
        Params.Project.GameInstanceClass ? Params.Project.GameInstanceClass : UGameInstance::StaticClass();
    GameInstance = NewObject<UGameInstance>(Engine.get(), GIClass);
    if (!GameInstance) GameInstance = NewObject<UGameInstance>(Engine.get());
    GameInstance->Init();
    // Set before the map is opened, so that Exit still cleans up when Init returns false below.
    bInitialized = true;

    const FString Start = GetStartURL(Cmd, Params.Project.ProjectName);
    const FURL URL(Start.IsEmpty() ? Params.Project.GameDefaultMap : Start);
    FString Error;
    if (URL.IsHost()) {
        // LoadMap turns down host URLs, so the default map opens first and there is a world to run
        // until the join completes.
        if (!LoadMap(FURL(Params.Project.GameDefaultMap), Error)) return false;
        Engine->SetClientTravel(World.get(), Start, TRAVEL_Absolute);
        return true;
    }
    if (!LoadMap(URL, Error)) {
        UE_LOG(LogInit, Error, "Could not open %s: %s", *URL.ToString(), *Error);
        return false;
    }
    return true;
}

UWorld* FEngineLoop::CreateWorld(const FString& MapName, const FString& Options, ENetMode Mode) {
    DestroyWorld();
    World = std::make_unique<UWorld>();
    World->SetMapName(MapName);
    World->URLOptions = Options;
    World->SetNetMode(Mode);
    World->SetRendering(Renderer != nullptr);
    World->SetGameInstance(GameInstance);
    GameInstance->SetWorld(World.get());
    Engine->GetWorldContext().World = World.get();
    return World.get();
}

void FEngineLoop::DestroyWorld() {
    if (!World) return;
    // The network layer and the actors let go while the world is still alive, and the pointers to
    // it are cleared before it is deleted.
    if (Net) Net->OnWorldCleanup(World.get());
    World->CleanupWorld(EEndPlayReason::LevelTransition);
    GameInstance->SetWorld(nullptr);
    Engine->GetWorldContext().World = nullptr;
    World.reset();
}

bool FEngineLoop::LoadMap(const FURL& URL, FString& Error) {
    // Checked before CreateWorld, so a bad URL leaves the current world running.
    if (!URL.bValid || URL.IsHost() || URL.Map.IsEmpty()) {
        Error = "Not a map: " + URL.ToString();
        return false;
    }
    const bool bListen = bDedicated || URL.HasOption("listen");
    UWorld* W = CreateWorld(URL.Map, URL.OptionsString(), bDedicated ? NM_DedicatedServer : NM_Standalone);
    if (bListen) {
        FString ListenError = Net ? FString() : FString("no network layer");
        if (Net && Net->Listen(W, URL, ListenError)) {
            W->SetNetMode(bDedicated ? NM_DedicatedServer : NM_ListenServer);
        } else {
            UE_LOG(LogNet, Error, "Could not listen on %s: %s", *URL.ToString(), *ListenError);
            // A failed listen does not fail the load: the map goes on as standalone.
            W->SetNetMode(NM_Standalone);
            Engine->BroadcastNetworkFailure(W, nullptr, ENetworkFailure::NetDriverListenFailure, ListenError);
        }
    }

    UClass* ModeClass =
        Params.Project.GameModeClass ? Params.Project.GameModeClass : AGameModeBase::StaticClass();
    AGameModeBase* Mode = W->SpawnActor<AGameModeBase>(ModeClass);
    if (!Mode) Mode = W->SpawnActor<AGameModeBase>(FTransform());
    FString InitError;
    // The game mode is initialized before the login, and the login comes before BeginPlay, so the
    // local player can be there when play begins.
    Mode->InitGame(URL.Map, URL.OptionsString(), InitError);
    if (!InitError.IsEmpty()) UE_LOG(LogInit, Warning, "InitGame: %s", *InitError);

    if (W->GetNetMode() != NM_DedicatedServer) {
        FString LoginError;
        APlayerController* Local = Mode->LoginPlayer(
            URL.OptionsString(), FString(), FUniqueNetIdRepl(),
            [](APlayerController* PC) { PC->SetAsLocalPlayerController(); }, LoginError);
        // A refused login is only logged; the map still opens.
        if (!Local) UE_LOG(LogInit, Warning, "The local player could not log in: %s", *LoginError);
    }
    W->BeginPlay();
    UE_LOG(LogInit, Log, "Opened %s (net mode %d)", *URL.ToString(), static_cast<int>(W->GetNetMode()));
    return true;
}

UWorld* FEngineLoop::OpenClientWorld(const FString& MapName, const FString& Options) {
    // Unlike LoadMap, this spawns no game mode and logs nobody in.
    UWorld* W = CreateWorld(MapName, Options, NM_Client);
    Engine->GetWorldContext().bPendingNetGame = false;
    W->BeginPlay();
    return W;
}

UClass* FEngineLoop::GetHUDClass() const {
    UClass* ModeClass =
        Params.Project.GameModeClass ? Params.Project.GameModeClass : AGameModeBase::StaticClass();
    // Read from the class defaults, so it also works in a client world, where OpenClientWorld
    // spawns no game mode.
    const AGameModeBase* Defaults = Cast<AGameModeBase>(ModeClass->GetDefaultObject());
    return Defaults && Defaults->HUDClass ? Defaults->HUDClass : AHUD::StaticClass();
}

void FEngineLoop::ProcessTravel() {
    FWorldContext& Context = Engine->GetWorldContext();
    if (Context.TravelURL.IsEmpty()) return;
    const FString Target = Context.TravelURL;
    // Cleared before it is acted on, so a failed request is not repeated every frame and a failure
    // handler can ask for new travel.
    Context.TravelURL.Empty();
    const FURL URL(Target);
    if (!URL.bValid) {
        Engine->BroadcastTravelFailure(World.get(), ETravelFailure::InvalidURL, "Invalid URL: " + Target);
        return;
    }
    if (URL.IsHost()) {
        if (!Net) {
            Engine->BroadcastTravelFailure(World.get(), ETravelFailure::PendingNetGameCreateFailure,
                                           "no network layer");
            return;
        }
        if (Net->IsJoining()) Net->CancelJoin();
        // The current world is left running while the join is pending.
        Context.bPendingNetGame = true;
        Net->BeginJoin(URL);
        return;
    }
    if (Net && Net->IsJoining()) Net->CancelJoin();
    Context.bPendingNetGame = false;
    FString Error;
    // LoadMap fails only before it touches the world, so World is still the old one when the
    // failure is broadcast.
    if (!LoadMap(URL, Error))
        Engine->BroadcastTravelFailure(World.get(), ETravelFailure::LoadMapFailure, Error);
}

// The order matters. Travel comes before World->Tick, so a world is not destroyed in the middle of
// its own tick; animation follows the tick, so poses use this frame's state; drawing comes after
// both. World is tested again at each stage because an earlier one may have replaced it.
void FEngineLoop::Step(double DeltaSeconds) {
    const float Delta = static_cast<float>(DeltaSeconds);
    if (Renderer && World) Renderer->ProcessInput(World.get());
    FTSTicker::GetCoreTicker().Tick(Delta);
    ProcessTravel();
    if (World) World->Tick(DeltaSeconds);
    if (World && Params.UpdateAnimation) Params.UpdateAnimation(World.get(), Delta);
    if (Net && World) {
        Net->TickReceive(World.get(), Delta);
        Net->TickSend(World.get(), Delta);
    }
    if (Renderer && World) Renderer->Draw(World.get());
    if (World) World->EndFrame();
    ++FrameCount;
    // With a limit of 3 the third step asks for the exit; a negative limit means none.
    if (ExitAfterFrames >= 0 && static_cast<int64>(FrameCount) >= ExitAfterFrames)
        RequestEngineExit("frame count reached");
}

bool FEngineLoop::Tick() {
    if (IsEngineExitRequested()) return false;
    Step(Clock.BeginFrame());
    // Variables are never removed, so the cap's is looked up once.
    if (!MaxFPSVariable) MaxFPSVariable = IConsoleManager::Get().FindConsoleVariable("t.MaxFPS");
    // Read every frame, so a changed value counts from the next limit on; without the variable, 0
    // is passed.
    const float MaxFPS = MaxFPSVariable ? MaxFPSVariable->GetFloat() : 0.f;
    Clock.LimitFrame(MaxFPS);
    // Asked again, so that an exit requested during this step ends Run without another frame.
    return !IsEngineExitRequested();
}

int32 FEngineLoop::Run() {
    while (Tick()) {
    }
    Exit();
    return 0;
}

void FEngineLoop::Exit() {
    // Run and the destructor both call this, and the second call does nothing.
    if (bExited || !bInitialized) return;
    bExited = true;
    if (Net && Net->IsJoining()) Net->CancelJoin();
    // DestroyWorld uses Net and GameInstance, so the world goes before either is shut down.
    DestroyWorld();
    if (GameInstance) GameInstance->Shutdown();
    if (Net) Net->Shutdown();
    Net.reset();
    FModuleManager::Get().UnloadAllModules();
    // The renderer's destructor releases its GL objects while the window still exists.
    Renderer.reset();
    // Cleared only while it still points at this loop's engine.
    if (GEngine == Engine.get()) GEngine = nullptr;
    Engine.reset();
    GameInstance = nullptr;
}
