// A controller possesses at most one pawn.
#pragma once

#include "engine/world/Pawn.h"

class AController : public AActor {
    DECLARE_CLASS(AController, AActor)
public:
    AController() = default;

    // Takes over the pawn (releasing any earlier one, and the pawn's earlier controller).
    void Possess(APawn* InPawn);
    void UnPossess();
    APawn* GetPawn() const { return Pawn.Get(); }
    template <class T>
    T* GetPawn() const {
        return Cast<T>(GetPawn());
    }
    // Sets the pawn without possession hooks (the net layer mirrors the server's possession).
    void SetPawn(APawn* InPawn) { Pawn = InPawn; }

    virtual bool IsLocalController() const;
    bool IsPlayerController() const;

    FRotator GetControlRotation() const { return ControlRotation; }
    virtual void SetControlRotation(const FRotator& R) { ControlRotation = R; }

protected:
    virtual void OnPossess(APawn* InPawn);
    virtual void OnUnPossess();

private:
    TWeakObjectPtr<APawn> Pawn;
    FRotator ControlRotation;
};
