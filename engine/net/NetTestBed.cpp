/*
 * Runs a host and its clients as separate machines inside one process, each with its own engine,
 * session, game instance and world. The host is built in the constructor and stays at index 0, so
 * client N lives at index N + 1. Clients open a standalone world first and join later, when
 * StepMachine handles their travel request. Because GEngine is one global shared by the machines,
 * code that runs on a machine's behalf points it at that machine's engine and restores it
 * afterwards. OpenWorld and CloseWorld are the paired steps behind startup, travel and shutdown.
 */
#include "engine/net/NetTestBed.h"

#include "engine/world/PlayerController.h"

bool FNetTestBed::FMachine::IsInGame() const {
    // The world turns NM_Client before CompleteJoin supplies its driver, so the mode alone does
    // not prove a connection; the server connection must also be open.
    return World && World->GetNetMode() == NM_Client && GetDriver() && GetDriver()->GetServerConnection() &&
           GetDriver()->GetServerConnection()->IsOpen();
}

APlayerController* FNetTestBed::FMachine::GetPlayerController() const {
    if (!World) return nullptr;
    for (APlayerController* PC : World->GetPlayerControllers())
        if (PC->IsLocalController()) return PC;
    return nullptr;
}

FNetTestBed::FNetTestBed(const FNetTestBedOptions& InOptions) : Options(InOptions) {
    if (!Options.GameModeClass) Options.GameModeClass = AGameModeBase::StaticClass();
    if (!Options.GameInstanceClass) Options.GameInstanceClass = UGameInstance::StaticClass();
    FMachine& H = NewMachine();
    // NewMachine has already restored GEngine by itself, so it is switched again here for opening
    // the host's world.
    UEngine* Saved = GEngine;
    GEngine = H.GetEngine();
    OpenWorld(H, FURL(Options.Map + "?listen"), NM_ListenServer);
    GEngine = Saved;
}

FNetTestBed::~FNetTestBed() {
    UEngine* Saved = GEngine;
    // Clients first, so the host sees them leave; then the host.
    for (int32 I = Machines.Num() - 1; I >= 0; --I) {
        GEngine = Machines[I]->GetEngine();
        ShutdownMachine(*Machines[I]);
        Machines[I]->GameInstance->Shutdown();
    }
    GEngine = Saved == nullptr ? nullptr : Saved;
    // If the saved pointer was one of these machines' engines, it would dangle once Machines is
    // destroyed, so it is cleared instead.
    for (int32 I = Machines.Num() - 1; I >= 0; --I)
        if (GEngine == Machines[I]->GetEngine()) GEngine = nullptr;
}

FNetTestBed::FMachine& FNetTestBed::NewMachine() {
    auto M = std::make_unique<FMachine>();
    M->Engine = std::make_unique<UEngine>();
    M->Engine->DefaultMapURL = Options.DefaultMap;
    M->Net = std::make_unique<FNetSession>(M->Engine.get());
    M->GameInstance.reset(static_cast<UGameInstance*>(Options.GameInstanceClass->CreateInstance()));
    // The handlers keep a raw pointer to the machine. It stays valid when Machines grows, since
    // the array holds unique_ptrs and the FMachine itself does not move.
    FMachine* Raw = M.get();
    M->Engine->OnNetworkFailure().AddLambda(
        [Raw](UWorld*, UNetDriver*, ENetworkFailure::Type Type, const FString& Text) {
            Raw->NetworkFailures.Add(Type);
            Raw->FailureTexts.Add(Text);
        });
    M->Engine->OnTravelFailure().AddLambda([Raw](UWorld*, ETravelFailure::Type Type, const FString& Text) {
        Raw->TravelFailures.Add(Type);
        Raw->FailureTexts.Add(Text);
    });
    UEngine* Saved = GEngine;
    GEngine = M->Engine.get();
    M->GameInstance->Init();
    GEngine = Saved;
    Machines.Add(std::move(M));
    return *Machines.Last();
}

FNetTestBed::FMachine& FNetTestBed::AddClient(const FString& InOptions, uint32 NetworkVersion) {
    // Port was filled in when the host's world started listening in the constructor.
    return AddClientTo(FString::Printf("127.0.0.1:%u%s", Port, *InOptions), NetworkVersion);
}

FNetTestBed::FMachine& FNetTestBed::AddClientTo(const FString& Address, uint32 NetworkVersion) {
    FMachine& M = NewMachine();
    M.Net->NetworkVersion = NetworkVersion;
    UEngine* Saved = GEngine;
    GEngine = M.GetEngine();
    OpenWorld(M, FURL(Options.DefaultMap), NM_Standalone);
    // No connection is made here; BeginJoin runs in StepMachine once the travel URL is picked up,
    // so the bed has to be stepped.
    M.Engine->SetClientTravel(M.GetWorld(), Address, TRAVEL_Absolute);
    GEngine = Saved;
    return M;
}

void FNetTestBed::OpenWorld(FMachine& M, const FURL& URL, ENetMode Mode) {
    // This closes the old world and driver but leaves a pending join alone, which the welcome path
    // needs: CompleteJoin runs after the new world is open.
    CloseWorld(M);
    M.World = std::make_unique<UWorld>();
    UWorld* W = M.World.get();
    W->SetMapName(URL.Map);
    W->URLOptions = URL.OptionsString();
    W->SetNetMode(Mode);
    W->SetGameInstance(M.GameInstance.get());
    M.GameInstance->SetWorld(W);
    M.Engine->GetWorldContext().World = W;
    // A listen server gets a game mode and a client does not. A standalone world gets one unless
    // it is the default map: with the default options, "TestMap" has one and "Entry" has none.
    const bool bServerSide = Mode != NM_Client && (Mode != NM_Standalone || URL.Map != Options.DefaultMap);
    if (bServerSide) {
        W->SpawnActor<AGameModeBase>(Options.GameModeClass, FVector::ZeroVector(), FRotator::ZeroRotator());
        if (AGameModeBase* GM = W->GetAuthGameMode()) {
            FString Error;
            GM->InitGame(URL.Map, W->URLOptions, Error);
        }
    }
    if (Mode == NM_ListenServer) {
        FNetListenSettings Settings;
        // Binding port 0 lets the system choose a free one, so the real number is read back from
        // the driver below for clients to use.
        Settings.Port = 0;
        Settings.BindAddress = "127.0.0.1";
        M.Net->Listen(W, Settings);
        if (M.GetDriver()) Port = M.GetDriver()->GetListenPort();
        if (Options.bHostHasLocalPlayer)
            if (AGameModeBase* GM = W->GetAuthGameMode()) {
                FString Error;
                // The host's player logs in before BeginPlay, and the callback marks its
                // controller as local, which is what GetPlayerController looks for.
                GM->LoginPlayer(W->URLOptions, FString(), FUniqueNetIdRepl(),
                                [](APlayerController* PC) { PC->SetAsLocalPlayerController(); }, Error);
            }
    }
    W->BeginPlay();
}

void FNetTestBed::CloseWorld(FMachine& M) {
    // The driver is closed while its world still exists; after that the world is cleaned up and
    // the raw pointers to it are nulled.
    M.Net->CloseDriver();
    if (M.World) {
        M.World->CleanupWorld(EEndPlayReason::LevelTransition);
        M.World.reset();
    }
    M.GameInstance->SetWorld(nullptr);
    M.Engine->GetWorldContext().World = nullptr;
}

void FNetTestBed::ShutdownMachine(FMachine& M) {
    // CloseWorld does not touch a pending join, so it has to be cancelled separately.
    M.Net->CancelJoin();
    CloseWorld(M);
}

void FNetTestBed::StepMachine(FMachine& M) {
    const float Dt = static_cast<float>(Options.StepSeconds);
    FWorldContext& Context = M.Engine->GetWorldContext();
    // Travel step: a request names a server (start a join) or a map (open it standalone).
    if (!Context.TravelURL.IsEmpty()) {
        // The request is copied and cleared before it is acted on, so it runs once and a new
        // request raised meanwhile is not wiped.
        const FURL URL(Context.TravelURL);
        Context.TravelURL.Empty();
        if (URL.IsHost()) {
            M.Net->BeginJoin(URL);
        } else {
            M.Net->CancelJoin();
            OpenWorld(M, URL, NM_Standalone);
        }
    }
    FURL MapURL;
    // The client world must be opened first: OpenWorld closes the session's current driver, so a
    // driver made earlier would be lost.
    if (M.Net->TickJoin(MapURL)) {
        OpenWorld(M, MapURL, NM_Client);
        M.Net->CompleteJoin(M.GetWorld());
    }
    // A machine that was shut down has no world, yet it still handles travel requests above and
    // can come back through them.
    if (!M.World) return;
    M.World->Tick(Dt);
    M.Net->TickDispatch(Dt);
    M.Net->TickFlush(Dt);
    M.World->EndFrame();
}

void FNetTestBed::Step(int32 Frames) {
    UEngine* Saved = GEngine;
    for (int32 F = 0; F < Frames; ++F) {
        for (auto& M : Machines) {
            GEngine = M->GetEngine();
            StepMachine(*M);
        }
    }
    GEngine = Saved;
}

void FNetTestBed::StepSeconds(double Seconds) {
    // Rounds to the nearest frame, with at least one: at 1/60 s per step, 0.3 s is 18 frames and
    // 0.001 s is 1.
    const int32 Frames = static_cast<int32>(Seconds / Options.StepSeconds + 0.5);
    Step(Frames < 1 ? 1 : Frames);
}

bool FNetTestBed::StepUntil(const std::function<bool()>& Done, double MaxSeconds) {
    // Done is tested only after a step, so a condition that already holds still costs one frame,
    // and a MaxSeconds of 0 returns false without stepping.
    for (double T = 0; T < MaxSeconds; T += Options.StepSeconds) {
        Step();
        if (Done()) return true;
    }
    return false;
}

bool FNetTestBed::StepUntilAllJoined(double MaxSeconds) {
    return StepUntil(
        [this] {
            // Clients added through AddClientTo count as well, so one aimed at a dead port keeps
            // this false until the time runs out.
            for (int32 I = 0; I < NumClients(); ++I)
                if (!Client(I).IsInGame() || !Client(I).GetPlayerController()) return false;
            return Host().GetDriver() && Host().GetDriver()->GetClientConnections().Num() >= NumClients();
        },
        MaxSeconds);
}
