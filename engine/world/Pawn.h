// A pawn: an actor that a controller possesses.
#pragma once

#include "engine/world/Actor.h"

class APawn : public AActor {
    DECLARE_CLASS(APawn, AActor)
public:
    APawn() = default;

    AController* GetController() const { return Controller.Get(); }
    template <class T>
    T* GetController() const {
        return Cast<T>(GetController());
    }
    // The controller that drives this pawn on this machine (set by possession, or by the net layer
    // on the owning client).
    void SetController(AController* InController) { Controller = InController; }
    bool IsLocallyControlled() const;
    bool IsPlayerControlled() const;

    virtual void PossessedBy(AController* NewController);
    virtual void UnPossessed();

    void EndPlay(EEndPlayReason Reason) override;

private:
    TWeakObjectPtr<AController> Controller;
};
