// Actors: objects placed in a world, made of components, with a lifecycle and network hooks.
//
// Lifecycle (UWorld::SpawnActor runs it): construct (defaults, components) -> PostInitializeComponents
// -> [client: initial replicated values] -> BeginPlay -> Tick from the next frame on. Destroy() marks
// the actor gone at once (EndPlay, Destroyed, weak pointers read null) and the world frees it at the
// end of the frame.
#pragma once

#include "engine/core/Math.h"
#include "engine/world/NetTypes.h"
#include "engine/world/SceneComponent.h"

class AController;
class APawn;
class UGameInstance;

enum class EEndPlayReason : uint8 { Destroyed, LevelTransition, EndPlayInEditor, RemovedFromWorld, Quit };

struct FActorTickFunction {
    bool bCanEverTick = false;
    bool bStartWithTickEnabled = true;
    // Seconds between ticks; 0 ticks every frame.
    float TickInterval = 0.f;
};

class AActor : public UObject {
    DECLARE_CLASS(AActor, UObject)
public:
    AActor();
    ~AActor() override;

    UWorld* GetWorld() const override { return World; }
    UGameInstance* GetGameInstance() const;

    // Lifecycle hooks; overrides call the base first. PreInitializeComponents runs after the
    // constructor, once the actor stands in its world (the game mode spawns its game state there).
    virtual void PreInitializeComponents() {}
    virtual void PostInitializeComponents();
    virtual void BeginPlay();
    virtual void Tick(float DeltaSeconds) {}
    virtual void EndPlay(EEndPlayReason Reason);
    virtual void Destroyed() {}
    bool HasActorBegunPlay() const { return bActorHasBegunPlay; }
    bool IsActorInitialized() const { return bActorInitialized; }
    bool IsActorBeingDestroyed() const { return IsPendingKill(); }

    // Destroys the actor (see the file comment). Returns true when it is gone or going.
    virtual bool Destroy();

    // Ticking
    FActorTickFunction PrimaryActorTick;
    void SetActorTickEnabled(bool bEnabled) { bTickEnabled = bEnabled; }
    bool IsActorTickEnabled() const { return bTickEnabled; }

    // Components
    template <class T>
    T* CreateDefaultSubobject(const FName& Name) {
        return NewObject<T>(this, Name);
    }
    void SetRootComponent(USceneComponent* NewRoot) {
        RootComponent = NewRoot;
        NotePartsChanged();
    }
    USceneComponent* GetRootComponent() const { return RootComponent; }
    const TArray<UActorComponent*>& GetComponents() const { return OwnedComponents; }
    template <class T>
    TArray<T*> GetComponents() const {
        TArray<T*> Out;
        for (UActorComponent* C : OwnedComponents)
            if (T* Typed = Cast<T>(C)) Out.Add(Typed);
        return Out;
    }
    template <class T>
    void GetComponents(TArray<T*>& Out) const {
        Out = GetComponents<T>();
    }
    template <class T>
    T* FindComponentByClass() const {
        for (UActorComponent* C : OwnedComponents)
            if (T* Typed = Cast<T>(C)) return Typed;
        return nullptr;
    }
    void AddInstanceComponent(UActorComponent* Component) {}

    // Placement (through the root component; an actor without one stands at the origin).
    FVector GetActorLocation() const;
    FRotator GetActorRotation() const;
    FQuat GetActorQuat() const;
    FVector GetActorScale3D() const;
    FTransform GetActorTransform() const;
    FVector GetActorForwardVector() const;
    FVector GetActorRightVector() const;
    bool SetActorLocation(const FVector& NewLocation);
    bool SetActorRotation(const FRotator& NewRotation);
    bool SetActorRotation(const FQuat& NewRotation);
    bool SetActorLocationAndRotation(const FVector& NewLocation, const FRotator& NewRotation);
    bool SetActorTransform(const FTransform& NewTransform);
    void SetActorScale3D(const FVector& NewScale);

    // Visibility of the whole actor.
    void SetActorHiddenInGame(bool bNewHidden) { bHidden = bNewHidden; }
    bool IsHidden() const { return bHidden; }

    // Ownership
    void SetOwner(AActor* NewOwner) { Owner = NewOwner; }
    AActor* GetOwner() const { return Owner.Get(); }
    // The pawn or controller at the top of the owner chain that a player controls, if any.
    AActor* GetNetOwner() const;

    // Networking data; engine/net reads and fills these.
    bool bReplicates = false;
    bool bAlwaysRelevant = false;
    bool bOnlyRelevantToOwner = false;
    float NetUpdateFrequency = 100.f;
    // Asks the net driver to send this actor's changes on its next send.
    void ForceNetUpdate() { bNetUpdateForced = true; }
    bool ConsumeForcedNetUpdate() {
        const bool b = bNetUpdateForced;
        bNetUpdateForced = false;
        return b;
    }
    void SetReplicates(bool b) { bReplicates = b; }
    bool GetIsReplicated() const { return bReplicates; }
    ENetRole GetLocalRole() const { return LocalRole; }
    ENetRole GetRemoteRole() const { return RemoteRole; }
    void SetRole(ENetRole InRole) { LocalRole = InRole; }
    void SetRemoteRole(ENetRole InRole) { RemoteRole = InRole; }
    void SetAutonomousProxy(bool bProxy) { RemoteRole = bProxy ? ROLE_AutonomousProxy : ROLE_SimulatedProxy; }
    bool HasAuthority() const { return LocalRole == ROLE_Authority; }
    ENetMode GetNetMode() const;
    bool IsNetMode(ENetMode Mode) const { return GetNetMode() == Mode; }
    // The id the net driver gave this actor; 0 until it has one.
    uint32 NetId = 0;
    // Properties to replicate, in declaration order (defined by engine/net).
    virtual void GetLifetimeReplicatedProps(FLifetimePropertyList& OutLifetimeProps) const {}

    // The order in which the world spawned this actor (for iteration in spawn order).
    uint64 GetSpawnIndex() const { return SpawnIndex; }

    // Counts every change to what its components show or where they are: a place, an attachment,
    // visibility, the overlay, a mesh's pose or animation instance. Equal counts at two moments
    // tell that none of that changed in between, so a frame may keep what it worked out before.
    uint32 GetPartsVersion() const { return PartsVersion; }
    void NotePartsChanged() { ++PartsVersion; }

private:
    friend class UWorld;
    friend class UActorComponent;
    // A registered component that ticks; kept in creation order, and the actor joins its world's
    // ticking actors.
    void AddTickingComponent(UActorComponent* Component);

    UWorld* World = nullptr;
    USceneComponent* RootComponent = nullptr;
    uint32 PartsVersion = 0;
    TArray<UActorComponent*> OwnedComponents;
    TArray<UActorComponent*> TickingComponents;
    TWeakObjectPtr<AActor> Owner;
    ENetRole LocalRole = ROLE_Authority;
    ENetRole RemoteRole = ROLE_None;
    uint64 SpawnIndex = 0;
    double NextTickAt = 0.0;
    bool bHidden = false;
    bool bTickEnabled = true;
    bool bNetUpdateForced = false;
    bool bActorInitialized = false;
    bool bActorHasBegunPlay = false;
    bool bEndPlayCalled = false;
    bool bInTickList = false;
};
