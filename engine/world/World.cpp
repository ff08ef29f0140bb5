/*
 * Runs the life of a world's actors: spawning, beginning play, ticking and freeing. A spawn
 * constructs the actor, registers its components and initialises it, then begins its play or
 * queues it for BeginPlay, unless the caller defers that. Destruction only marks an actor;
 * EndFrame later takes it off the lists and moves it to the graveyard, which keeps its memory for
 * some frames more. Each change of Actors must raise ActorsVersion, because the cached class lists
 * are rebuilt only when it differs.
 */
#include "engine/world/World.h"

#include "engine/core/CommandLine.h"
#include "engine/core/Parse.h"
#include "engine/core/Prefetch.h"
#include "engine/world/GameModeBase.h"
#include "engine/world/GameStateBase.h"
#include "engine/world/PlayerController.h"

namespace {
// Null outside a spawn, and separate for each thread, so worlds spawning on two threads don't
// overwrite each other's value.
thread_local UWorld* GSpawningWorld = nullptr;
// Frames a destroyed object's memory is kept before it is freed.
constexpr uint64 GraveFrames = 300;

// Spawn order: a new actor goes last; an older one that joins the list later goes between.
template <typename T>
void InsertInSpawnOrder(TArray<T*>& List, T* Actor) {
    // The scan starts at the end because a new actor has the highest index and stops at once. If 5
    // joins a list of 1, 4, 7, it passes 7, stops at 4 and goes in at position 2.
    int32 At = List.Num();
    while (At > 0 && List[At - 1]->GetSpawnIndex() > Actor->GetSpawnIndex()) --At;
    List.Insert(Actor, At);
}
}  // namespace

UWorld* UWorld::GetSpawningWorld() { return GSpawningWorld; }

UWorld::UWorld() = default;

UWorld::~UWorld() {
    CleanupWorld(EEndPlayReason::Quit);
    // No EndFrame follows to age the graves, so they are freed here, while the world's other
    // members still exist.
    Graveyard.Empty();
}

AActor* UWorld::SpawnActor(UClass* Class, const FTransform& Transform, const FActorSpawnParameters& Params) {
    if (!Class || !Class->IsChildOf(AActor::StaticClass()) || !Class->CanCreate()) return nullptr;
    return SpawnActorOf(Class, nullptr, Transform, Params);
}

AActor* UWorld::SpawnActorOf(UClass* Class, AActor* (*Make)(), const FTransform& Transform,
                             const FActorSpawnParameters& Params) {
    // Saved and restored rather than cleared: a constructor that spawns another actor would
    // otherwise leave null for the rest of its own construction.
    UWorld* const Previous = GSpawningWorld;
    GSpawningWorld = this;
    AActor* Actor = Make ? Make() : static_cast<AActor*>(Class->CreateInstance());
    GSpawningWorld = Previous;

    // World and SpawnIndex are set before the components register, since AddTickingActor refuses
    // an actor of another world and sorts by the index.
    Actor->World = this;
    Actor->SpawnIndex = NextSpawnIndex++;
    InitObjectOuter(Actor, this, Params.Name.ToString());
    Actor->RemoteRole = Actor->bReplicates ? ROLE_SimulatedProxy : ROLE_None;
    if (Params.Owner) Actor->SetOwner(Params.Owner);
    if (USceneComponent* Root = Actor->GetRootComponent()) Root->SetWorldTransform(Transform);
    Actors.Add(Actor);
    ++ActorsVersion;
    for (UActorComponent* C : TArray<UActorComponent*>(Actor->OwnedComponents)) C->SetRegistered(true);

    Actor->PreInitializeComponents();
    // Initialising code may destroy the actor, so this is checked after each of the two steps.
    if (Actor->IsPendingKill()) return nullptr;
    Actor->PostInitializeComponents();
    Actor->bActorInitialized = true;
    if (Actor->IsPendingKill()) return nullptr;
    if (Actor->PrimaryActorTick.bCanEverTick) AddTickingActor(Actor);
    // Listeners hear of the actor before this call begins its play. The copy lets a handler add or
    // remove handlers; one removed during the walk is still called.
    for (const FHandlerEntry& H : TArray<FHandlerEntry>(Handlers))
        if (H.bSpawn) H.Fn(Actor);
    if (!Params.bDeferConstruction) FinishSpawning(Actor);
    return Actor->IsPendingKill() ? nullptr : Actor;
}

void UWorld::FinishSpawning(AActor* Actor) {
    if (!IsValid(Actor) || Actor->HasActorBegunPlay()) return;
    QueueBeginPlay(Actor);
}

// While the world waits, AddUnique keeps an actor that is finished twice from being queued twice.
void UWorld::QueueBeginPlay(AActor* Actor) {
    if (bBegunPlay)
        DispatchBeginPlay(Actor);
    else
        PendingBeginPlay.AddUnique(Actor);
}

void UWorld::DispatchBeginPlay(AActor* Actor) {
    // BeginPlay walks a local queue that DestroyActor cannot reach, so an actor destroyed by an
    // earlier one's BeginPlay is caught here.
    if (Actor->IsPendingKill() || Actor->HasActorBegunPlay()) return;
    Actor->BeginPlay();
    Actor->bActorHasBegunPlay = true;
}

void UWorld::BeginPlay() {
    if (bBegunPlay) return;
    // Set before the queue runs, so an actor spawned by one of these BeginPlay calls begins at
    // once instead of joining a queue already taken.
    bBegunPlay = true;
    double Ahead = 0.0;
    if (FParse::Value(FCommandLine::Get(), "worldtimeahead=", Ahead) && Ahead > 0.0) {
        // A value of 3600 starts both clocks an hour on before any queued actor begins play;
        // RealTimeSeconds is left alone.
        TimeSeconds += Ahead;
        UptimeSeconds += Ahead;
    }
    TArray<AActor*> Queue = std::move(PendingBeginPlay);
    PendingBeginPlay.Empty();
    // The game mode begins play last, once the local player has logged in and its world stands.
    AGameModeBase* Mode = GameMode.Get();
    for (AActor* A : Queue)
        if (A != Mode) DispatchBeginPlay(A);
    if (Mode && Queue.Contains(Mode)) DispatchBeginPlay(Mode);
}

bool UWorld::DestroyActor(AActor* Actor) {
    if (!Actor || Actor->IsPendingKill()) return true;
    if (Actor->bEndPlayCalled) return true;  // already on its way out
    // Set before the callbacks below, so a nested destroy of the same actor returns at once.
    Actor->bEndPlayCalled = true;
    Actor->Destroyed();
    if (Actor->HasActorBegunPlay()) Actor->EndPlay(EEndPlayReason::Destroyed);
    for (const FHandlerEntry& H : TArray<FHandlerEntry>(Handlers))
        if (!H.bSpawn) H.Fn(Actor);
    // Components go only after EndPlay and the listeners, which still find them registered. The
    // actor itself stays in Actors until EndFrame.
    UnregisterComponents(Actor);
    Actor->MarkPendingKill();
    PendingBeginPlay.RemoveSingle(Actor);
    return true;
}

void UWorld::UnregisterComponents(AActor* Actor) {
    for (UActorComponent* C : TArray<UActorComponent*>(Actor->OwnedComponents)) {
        C->SetRegistered(false);
        C->MarkPendingKill();
    }
}

void UWorld::AddTickingActor(AActor* Actor) {
    // bInTickList makes a repeated call do nothing without searching the list.
    if (!Actor || Actor->bInTickList || Actor->IsPendingKill() || Actor->World != this) return;
    Actor->bInTickList = true;
    InsertInSpawnOrder(TickingActors, Actor);
}

void UWorld::DeferFree(UObject* Object) {
    if (!Object || !Object->GetOuter()) return;
    // The outer hands over ownership, and nothing is buried if it has none to give. An object
    // deferred in frame 1000 is freed by the EndFrame of frame 1300.
    if (std::unique_ptr<UObject> Owned = Object->GetOuter()->ReleaseOwned(Object))
        Graveyard.Add(FGrave{std::move(Owned), FrameNumber + GraveFrames});
}

const TArray<AActor*>& UWorld::ActorsOfClass(const UClass* Class) const {
    // A new list has version 0 while ActorsVersion starts at 1, so the first lookup fills it.
    std::unique_ptr<FClassActors>& Slot = ClassActors.FindOrAdd(Class);
    if (!Slot) Slot = std::make_unique<FClassActors>();
    FClassActors& List = *Slot;
    if (List.Version != ActorsVersion) {
        List.Actors.Reset();
        for (AActor* A : Actors)
            if (A->IsA(Class)) List.Actors.Add(A);
        List.Version = ActorsVersion;
    }
    return List.Actors;
}

void UWorld::EndFrame() {
    bool bAnyGone = false;
    for (int32 I = 0; I < Actors.Num();) {
        AActor* A = Actors[I];
        if (!A->IsPendingKill()) {
            ++I;
            continue;
        }
        // The next actor moves into position I, so the index stays where it is.
        Actors.RemoveAt(I);
        DeferFree(A);
        bAnyGone = true;
    }
    if (bAnyGone) {
        ++ActorsVersion;
        // These checks read actors that were just buried, which works because their memory is kept
        // for 300 more frames.
        TickingActors.RemoveAll([](const AActor* A) { return A->IsPendingKill(); });
        LocalPlayerControllers.RemoveAll([](const AActor* A) { return A->IsPendingKill(); });
    }
    Graveyard.RemoveAll([this](const FGrave& G) { return G.FreeAtFrame <= FrameNumber; });
}

void UWorld::AddLocalPlayerController(APlayerController* Controller) {
    if (!Controller || Controller->IsPendingKill() || Controller->GetWorld() != this ||
        LocalPlayerControllers.Contains(Controller))
        return;
    InsertInSpawnOrder(LocalPlayerControllers, Controller);
}

void UWorld::TickActor(AActor* A, float DeltaSeconds) {
    if (A->IsPendingKill() || !A->HasActorBegunPlay()) return;
    if (A->PrimaryActorTick.bCanEverTick && A->bTickEnabled) {
        const float Interval = A->PrimaryActorTick.TickInterval;
        if (Interval <= 0.f || UptimeSeconds >= A->NextTickAt) {
            // The next time counts from the actual tick: at uptime 10.02 an interval of 0.5 gives
            // 10.52. Uptime is used because RestartClock would set TimeSeconds back and stall the
            // schedule.
            if (Interval > 0.f) A->NextTickAt = UptimeSeconds + Interval;
            A->Tick(DeltaSeconds);
        }
    }
    // Tick may have destroyed the actor, so it is checked again. Components still get their turn
    // when the actor's own tick is off or not yet due.
    if (A->IsPendingKill() || A->TickingComponents.IsEmpty()) return;
    // What ticks is fixed before the first component ticks: one added meanwhile waits for the next
    // frame, one taken away is skipped by the checks. An actor has a few at most, copied onto the
    // stack; only a longer list takes the kept array.
    const TArray<UActorComponent*>& Live = A->TickingComponents;
    constexpr int32 OnStack = 8;
    UActorComponent* Few[OnStack];
    UActorComponent* const* Snapshot = Few;
    const int32 Count = Live.Num();
    if (Count <= OnStack) {
        for (int32 I = 0; I < Count; ++I) Few[I] = Live[I];
    } else {
        ComponentSnapshot = Live;
        Snapshot = ComponentSnapshot.data();
    }
    for (int32 I = 0; I < Count; ++I) {
        UActorComponent* C = Snapshot[I];
        if (!C->IsPendingKill() && C->IsRegistered() && C->IsActive() && C->IsComponentTickEnabled())
            C->TickComponent(DeltaSeconds);
    }
}

void UWorld::Tick(double InDeltaSeconds) {
    // Raised first, so whatever is destroyed during this tick is dated with the same frame that
    // EndFrame compares against.
    ++FrameNumber;
    DeltaSeconds = static_cast<float>(InDeltaSeconds);
    TimeSeconds += InDeltaSeconds;
    UptimeSeconds += InDeltaSeconds;
    RealTimeSeconds += InDeltaSeconds;

    // Actors spawned during this tick start ticking next frame.
    TickSnapshot = TickingActors;
    AGameModeBase* Mode = GameMode.Get();
    if (Mode) TickActor(Mode, DeltaSeconds);
    // A frame starts cold. While one actor ticks, what the next ones read first is loaded, in
    // stages so that each stage's address is already at hand: the actor three ahead, the list of
    // ticking components of the one two ahead, the first of them of the next one. (A destroyed
    // actor's memory is kept for a while, so every address stays good.)
    const int32 Count = TickSnapshot.Num();
    for (int32 I = 0; I < Count; ++I) {
        // Each stage has its own bound: with 5 actors, I = 2 has none three ahead but still loads
        // for two and one ahead.
        if (I + 3 < Count) {
            PrefetchBytes(TickSnapshot[I + 3], sizeof(AActor));
        }
        if (I + 2 < Count && !TickSnapshot[I + 2]->TickingComponents.IsEmpty())
            __builtin_prefetch(TickSnapshot[I + 2]->TickingComponents.data());
        if (I + 1 < Count && !TickSnapshot[I + 1]->TickingComponents.IsEmpty())
            __builtin_prefetch(TickSnapshot[I + 1]->TickingComponents[0]);
        AActor* A = TickSnapshot[I];
        // The mode has already ticked above. Actors destroyed since the snapshot are turned away
        // inside TickActor.
        if (A != Mode) TickActor(A, DeltaSeconds);
    }

    // Cameras update after the actors have ticked, so they see this frame's positions. Num() is
    // read afresh each round because a controller may join meanwhile.
    for (int32 I = 0; I < LocalPlayerControllers.Num(); ++I) {
        APlayerController* PC = LocalPlayerControllers[I];
        if (!PC->IsPendingKill()) PC->UpdateCameraManager(DeltaSeconds);
    }
}

void UWorld::CleanupWorld(EEndPlayReason Reason) {
    // Walks a copy, as an EndPlay may spawn and grow Actors. Unlike DestroyActor, this calls
    // neither Destroyed nor the destroy listeners.
    for (AActor* A : TArray<AActor*>(Actors)) {
        if (A->IsPendingKill()) continue;
        A->bEndPlayCalled = true;
        if (A->HasActorBegunPlay()) A->EndPlay(Reason);
        UnregisterComponents(A);
        A->MarkPendingKill();
    }
    // A second pass, so that no actor is released while another's EndPlay may still look at it.
    for (AActor* A : Actors) DeferFree(A);
    Actors.Empty();
    ++ActorsVersion;
    TickingActors.Empty();
    LocalPlayerControllers.Empty();
    AnimatedComponents.Empty();
    PendingBeginPlay.Empty();
}

// Both framework pointers are weak: the world does not keep the objects alive through them, and
// the getters return null once they are gone.
AGameModeBase* UWorld::GetAuthGameMode() const { return GameMode.Get(); }
void UWorld::SetAuthGameMode(AGameModeBase* Mode) { GameMode = Mode; }
AGameStateBase* UWorld::GetGameState() const { return GameState.Get(); }
void UWorld::SetGameState(AGameStateBase* State) { GameState = State; }

TArray<APlayerController*> UWorld::GetPlayerControllers() const {
    return GetActorsOfClass<APlayerController>();
}

// A local controller wins over remote ones spawned earlier; without one, the first spawned is
// returned, or null if there are none.
APlayerController* UWorld::GetFirstPlayerController() const {
    const TArray<APlayerController*> All = GetPlayerControllers();
    for (APlayerController* PC : All)
        if (PC->IsLocalController()) return PC;
    return All.IsEmpty() ? nullptr : All[0];
}

int32 UWorld::AddOnActorSpawnedHandler(FActorHandler Handler) {
    // Both kinds of listener draw from one counter, so a handle alone tells RemoveActorHandler
    // which entry to drop.
    Handlers.Add(FHandlerEntry{NextHandle, true, std::move(Handler)});
    return NextHandle++;
}

int32 UWorld::AddOnActorDestroyedHandler(FActorHandler Handler) {
    Handlers.Add(FHandlerEntry{NextHandle, false, std::move(Handler)});
    return NextHandle++;
}

void UWorld::RemoveActorHandler(int32 Handle) {
    Handlers.RemoveAll([Handle](const FHandlerEntry& H) { return H.Handle == Handle; });
}
