// A world: the actors of one map, its clock and its net mode.
//
// Spawning runs the actor lifecycle (Actor.h). BeginPlay order: an actor's BeginPlay is queued when
// its PostInitializeComponents returns, so an actor spawned inside another's PostInitializeComponents
// begins play first. Before the world has begun play the queue waits; UWorld::BeginPlay then runs it
// with the game mode last (after the local player's login, which the start-up does first).
// Frame: Tick advances the clock, ticks the game mode, then every other actor in spawn order (actors
// spawned during the tick wait for the next frame), each followed by its ticking components, then
// the local players' cameras; EndFrame frees what was destroyed. Only what can tick is visited: the
// world keeps, as they spawn and register, the actors that tick or own ticking components, and the
// components that animate (skeletal meshes), so a frame's cost does not grow with static scenery.

#pragma once

#include <functional>
#include <memory>

#include "engine/world/Actor.h"

class AGameModeBase;
class AGameStateBase;
class APlayerController;
class UGameInstance;

namespace ESpawnActorCollisionHandlingMethod {
enum Type : uint8 {
    Undefined,
    AlwaysSpawn,
    AdjustIfPossibleButAlwaysSpawn,
    AdjustIfPossibleButDontSpawnIfColliding,
    DontSpawnIfColliding
};
}

struct FActorSpawnParameters {
    FName Name;
    AActor* Owner = nullptr;
    APawn* Instigator = nullptr;
    ESpawnActorCollisionHandlingMethod::Type SpawnCollisionHandlingOverride =
        ESpawnActorCollisionHandlingMethod::Undefined;
    // Stops after PostInitializeComponents; the caller applies values, then calls FinishSpawning.
    bool bDeferConstruction = false;
};

class UWorld : public UObject {
    DECLARE_CLASS(UWorld, UObject)
public:
    UWorld();
    ~UWorld() override;

    UWorld* GetWorld() const override { return const_cast<UWorld*>(this); }

    // Spawning
    AActor* SpawnActor(UClass* Class, const FTransform& Transform, const FActorSpawnParameters& Params = {});
    template <class T>
    T* SpawnActor(const FTransform& Transform, const FActorSpawnParameters& Params = {}) {
        return static_cast<T*>(SpawnActorOf(T::StaticClass(), &MakeActor<T>, Transform, Params));
    }
    template <class T>
    T* SpawnActor(const FVector& Location = FVector::ZeroVector(),
                  const FRotator& Rotation = FRotator::ZeroRotator(),
                  const FActorSpawnParameters& Params = {}) {
        return SpawnActor<T>(FTransform(Rotation, Location), Params);
    }
    template <class T>
    T* SpawnActor(UClass* Class, const FVector& Location = FVector::ZeroVector(),
                  const FRotator& Rotation = FRotator::ZeroRotator(),
                  const FActorSpawnParameters& Params = {}) {
        if (!Class || !Class->IsChildOf(T::StaticClass())) return nullptr;
        return static_cast<T*>(SpawnActor(Class, FTransform(Rotation, Location), Params));
    }
    template <class T>
    T* SpawnActorDeferred(UClass* Class, const FTransform& Transform, AActor* Owner = nullptr) {
        FActorSpawnParameters Params;
        Params.Owner = Owner;
        Params.bDeferConstruction = true;
        if (!Class || !Class->IsChildOf(T::StaticClass())) return nullptr;
        return static_cast<T*>(SpawnActor(Class, Transform, Params));
    }
    // Ends a deferred spawn: BeginPlay (now or when the world begins play).
    void FinishSpawning(AActor* Actor);

    // Destruction (AActor::Destroy calls this).
    bool DestroyActor(AActor* Actor);
    // Frees at the end of the frame an object already marked pending kill (destroyed components).
    void DeferFree(UObject* Object);
    // Frees the actors and objects destroyed so far. The main loop calls it once per frame.
    void EndFrame();

    // Actors in spawn order, including those being destroyed this frame (use the iterators to skip them).
    const TArray<AActor*>& GetActorList() const { return Actors; }
    template <class T>
    TArray<T*> GetActorsOfClass() const {
        const TArray<AActor*>& Of = ActorsOfClass(T::StaticClass());
        TArray<T*> Out;
        Out.Reserve(Of.Num());
        for (AActor* A : Of)
            if (!A->IsPendingKill()) Out.Add(static_cast<T*>(A));
        return Out;
    }
    // The same actors read in place, without a copy. It stays memory-safe if the loop spawns or
    // destroys actors, but may then skip or repeat one: such loops take GetActorsOfClass's copy.
    template <class T>
    class TListedActors {
    public:
        struct FIterator {
            const TArray<AActor*>* List;
            int32 Index;
            T* operator*() const { return static_cast<T*>((*List)[Index]); }
            FIterator& operator++() {
                ++Index;
                Skip();
                return *this;
            }
            bool operator!=(const FIterator&) const { return Index < List->Num(); }
            void Skip() {
                while (Index < List->Num() && (*List)[Index]->IsPendingKill()) ++Index;
            }
        };
        explicit TListedActors(const TArray<AActor*>& InList) : List(&InList) {}
        FIterator begin() const {
            FIterator It{List, 0};
            It.Skip();
            return It;
        }
        FIterator end() const { return FIterator{List, 0}; }

    private:
        const TArray<AActor*>* List;
    };
    template <class T>
    TListedActors<T> ActorsOf() const {
        return TListedActors<T>(ActorsOfClass(T::StaticClass()));
    }

    // Play
    void BeginPlay();
    bool HasBegunPlay() const { return bBegunPlay; }
    void Tick(double DeltaSeconds);
    // Ends play for every actor (reason LevelTransition or Quit) and destroys them.
    void CleanupWorld(EEndPlayReason Reason = EEndPlayReason::LevelTransition);

    // Time (double inside; the game reads floats). TimeSeconds is the world's clock as the game
    // reads it: seconds since the world began, or since RestartClock. A float holds its
    // milliseconds for a few hours only, and a host runs for weeks, so the game restarts the clock
    // at a moment when nothing it keeps depends on it. The engine's own schedules run on
    // UptimeSeconds, which never restarts. "-worldtimeahead=<seconds>" starts both that far ahead
    // at BeginPlay, to try a world that has run for long.
    double GetTimeSeconds() const { return TimeSeconds; }
    double GetUptimeSeconds() const { return UptimeSeconds; }
    double GetRealTimeSeconds() const { return RealTimeSeconds; }
    float GetDeltaSeconds() const { return DeltaSeconds; }
    uint64 GetFrameNumber() const { return FrameNumber; }
    void RestartClock() { TimeSeconds = 0.0; }
    double TimeSeconds = 0.0;
    double UptimeSeconds = 0.0;
    double RealTimeSeconds = 0.0;
    float DeltaSeconds = 0.f;

    // Map and mode
    ENetMode GetNetMode() const { return NetMode; }
    void SetNetMode(ENetMode Mode) { NetMode = Mode; }
    bool IsNetMode(ENetMode Mode) const { return NetMode == Mode; }
    const FString& GetMapName() const { return MapName; }
    void SetMapName(const FString& Name) { MapName = Name; }
    // The options of the URL that opened this world ("?listen?Name=x" ...).
    FString URLOptions;
    // False when nothing is drawn (no renderer, "nullrhi"); set by the start-up.
    bool IsRendering() const { return bRendering; }
    void SetRendering(bool b) { bRendering = b; }

    // Framework
    UGameInstance* GetGameInstance() const { return GameInstance; }
    void SetGameInstance(UGameInstance* GI) { GameInstance = GI; }
    AGameModeBase* GetAuthGameMode() const;
    void SetAuthGameMode(AGameModeBase* Mode);
    AGameStateBase* GetGameState() const;
    void SetGameState(AGameStateBase* State);
    template <class T>
    T* GetGameState() const {
        return Cast<T>(GetGameState());
    }
    APlayerController* GetFirstPlayerController() const;
    // Every player controller of the world in spawn order (on a client: only its own).
    TArray<APlayerController*> GetPlayerControllers() const;

    // Networking slot, filled by engine/net.
    UNetDriver* GetNetDriver() const { return NetDriver; }
    void SetNetDriver(UNetDriver* Driver) { NetDriver = Driver; }

    // Components that animate (engine/anim's skeletal meshes add themselves when registered and
    // leave when unregistered or destroyed); the animation pass walks only these.
    void AddAnimatedComponent(UActorComponent* Component) { AnimatedComponents.AddUnique(Component); }
    void RemoveAnimatedComponent(UActorComponent* Component) { AnimatedComponents.RemoveSingle(Component); }
    const TArray<UActorComponent*>& GetAnimatedComponents() const { return AnimatedComponents; }
    // Actors that tick or own ticking components, in spawn order (spawning and AActor keep it).
    void AddTickingActor(AActor* Actor);
    const TArray<AActor*>& GetTickingActors() const { return TickingActors; }
    // The local players' controllers (each adds itself as it becomes one), in spawn order: the
    // frame updates their cameras without looking at the remote players' controllers.
    void AddLocalPlayerController(APlayerController* Controller);

    // Listeners (the net driver replicates spawns and closes through them). Handles remove them.
    using FActorHandler = std::function<void(AActor*)>;
    int32 AddOnActorSpawnedHandler(FActorHandler Handler);
    int32 AddOnActorDestroyedHandler(FActorHandler Handler);
    void RemoveActorHandler(int32 Handle);

    // The world whose SpawnActor is constructing an actor right now (read by AActor's constructor).
    static UWorld* GetSpawningWorld();

private:
    template <class T>
    static AActor* MakeActor() {
        return new T();
    }
    AActor* SpawnActorOf(UClass* Class, AActor* (*Make)(), const FTransform& Transform,
                         const FActorSpawnParameters& Params);
    void TickActor(AActor* Actor, float DeltaSeconds);
    void QueueBeginPlay(AActor* Actor);
    void DispatchBeginPlay(AActor* Actor);

    void UnregisterComponents(AActor* Actor);

    // The actors of a class or its subclasses in spawn order, destroyed ones included; a list is
    // kept until the actor list changes, so the game's many lookups by class walk only their class.
    const TArray<AActor*>& ActorsOfClass(const UClass* Class) const;
    struct FClassActors {
        uint64 Version = 0;
        TArray<AActor*> Actors;
    };

    TArray<AActor*> Actors;
    uint64 ActorsVersion = 1;  // counts the changes of Actors
    // Boxed, so a range over one class's list outlives the lookup of another class.
    mutable TMap<const UClass*, std::unique_ptr<FClassActors>> ClassActors;
    TArray<AActor*> TickingActors;
    TArray<APlayerController*> LocalPlayerControllers;
    TArray<UActorComponent*> AnimatedComponents;
    // Reused each frame: what ticks this frame, so spawns and destructions during it are safe.
    TArray<AActor*> TickSnapshot;
    TArray<UActorComponent*> ComponentSnapshot;
    TArray<AActor*> PendingBeginPlay;
    struct FGrave {
        std::unique_ptr<UObject> Object;
        uint64 FreeAtFrame;
    };
    // Destroyed objects keep their memory for a while, so a stale raw pointer still reads IsValid false.
    TArray<FGrave> Graveyard;
    uint64 NextSpawnIndex = 1;
    uint64 FrameNumber = 0;
    ENetMode NetMode = NM_Standalone;
    FString MapName;
    bool bRendering = false;
    bool bBegunPlay = false;
    UGameInstance* GameInstance = nullptr;
    TWeakObjectPtr<AGameModeBase> GameMode;
    TWeakObjectPtr<AGameStateBase> GameState;
    UNetDriver* NetDriver = nullptr;
    struct FHandlerEntry {
        int32 Handle;
        bool bSpawn;
        FActorHandler Fn;
    };
    TArray<FHandlerEntry> Handlers;
    int32 NextHandle = 1;
};

// Iterates the live actors of class T in spawn order; actors spawned during the walk are included.
template <class T>
class TActorIterator {
public:
    explicit TActorIterator(const UWorld* InWorld) : World(InWorld) { Advance(); }
    explicit operator bool() const { return Current != nullptr; }
    T* operator*() const { return Current; }
    T* operator->() const { return Current; }
    TActorIterator& operator++() {
        ++Index;
        Advance();
        return *this;
    }

private:
    void Advance() {
        Current = nullptr;
        if (!World) return;
        const TArray<AActor*>& List = World->GetActorList();
        for (; Index < List.Num(); ++Index) {
            if (List[Index]->IsPendingKill()) continue;
            if (T* Typed = Cast<T>(List[Index])) {
                Current = Typed;
                return;
            }
        }
    }
    const UWorld* World;
    int32 Index = 0;
    T* Current = nullptr;
};

// Range-for form of TActorIterator: for (AJIPenguin* P : TActorRange<AJIPenguin>(World)).
template <class T>
class TActorRange {
public:
    explicit TActorRange(const UWorld* InWorld) : World(InWorld) {}
    struct FEnd {};
    struct FIter {
        TActorIterator<T> It;
        T* operator*() const { return *It; }
        FIter& operator++() {
            ++It;
            return *this;
        }
        bool operator!=(FEnd) const { return static_cast<bool>(It); }
    };
    FIter begin() const { return FIter{TActorIterator<T>(World)}; }
    FEnd end() const { return {}; }

private:
    const UWorld* World;
};
