// The object that lives as long as the program runs a game, across worlds.
#pragma once

#include "engine/world/Object.h"

class UWorld;
class APlayerController;

class UGameInstance : public UObject {
    DECLARE_CLASS(UGameInstance, UObject)
public:
    UGameInstance() = default;

    // Called once after the program set up its services, before the first world opens.
    virtual void Init() {}
    // Called once before the program exits; subclasses call the base last.
    virtual void Shutdown() {}

    UWorld* GetWorld() const override { return World; }
    void SetWorld(UWorld* InWorld) { World = InWorld; }
    APlayerController* GetFirstLocalPlayerController() const;

private:
    UWorld* World = nullptr;
};
