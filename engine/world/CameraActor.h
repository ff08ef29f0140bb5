// An actor that is only a camera (intro and watch views).
#pragma once

#include "engine/world/Actor.h"
#include "engine/world/CameraComponent.h"

class ACameraActor : public AActor {
    DECLARE_CLASS(ACameraActor, AActor)
public:
    ACameraActor() {
        CameraComponent = CreateDefaultSubobject<UCameraComponent>("CameraComponent");
        SetRootComponent(CameraComponent);
    }
    UCameraComponent* GetCameraComponent() const { return CameraComponent; }

private:
    UCameraComponent* CameraComponent = nullptr;
};
