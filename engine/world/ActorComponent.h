// The base of every component: data owned by an actor, optionally ticked after it.
#pragma once

#include "engine/world/Object.h"

class AActor;

struct FActorComponentTickFunction {
    bool bCanEverTick = false;
    bool bStartWithTickEnabled = true;
};

class UActorComponent : public UObject {
    DECLARE_CLASS(UActorComponent, UObject)
public:
    UActorComponent() = default;

    AActor* GetOwner() const { return Owner; }
    UWorld* GetWorld() const override;

    // Run-time components take part in drawing and ticking once registered; default subobjects are
    // registered when their actor is spawned, and every component is unregistered when it or its
    // actor is destroyed.
    void RegisterComponent();
    void UnregisterComponent() { SetRegistered(false); }
    bool IsRegistered() const { return bRegistered; }

    // Removes the component from its actor at once; the memory goes at the world's end of frame.
    virtual void DestroyComponent(bool bPromoteChildren = false);
    bool IsBeingDestroyed() const { return IsPendingKill(); }

    virtual void TickComponent(float DeltaTime) {}
    // The component's own tick switch (a skeletal mesh's tick is its animation); it starts as
    // PrimaryComponentTick.bStartWithTickEnabled says.
    void SetComponentTickEnabled(bool bEnabled) { bTickEnabled = bEnabled; }
    bool IsComponentTickEnabled() const { return bTickEnabled; }
    virtual void BeginPlay() { bHasBegunPlay = true; }
    bool HasBegunPlay() const { return bHasBegunPlay; }

    void SetActive(bool bNewActive) { bIsActive = bNewActive; }
    bool IsActive() const { return bIsActive; }

    FActorComponentTickFunction PrimaryComponentTick;

protected:
    void PostInitProperties() override;
    // The component joined or left its actor's world: the world's lists of what ticks and what
    // animates are kept here, so a frame visits only those. Overrides call the base.
    virtual void OnRegister();
    virtual void OnUnregister();

private:
    friend class AActor;
    friend class UWorld;
    void SetRegistered(bool bNewRegistered);
    AActor* Owner = nullptr;
    bool bRegistered = false;
    bool bHasBegunPlay = false;
    bool bIsActive = true;
    bool bTickEnabled = true;
};
