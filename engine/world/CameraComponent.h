// A camera: where a view is taken from, with its field of view.
#pragma once

#include "engine/world/SceneComponent.h"

// What a camera sees: the POV a renderer draws and the HUD projects with.
struct FMinimalViewInfo {
    FVector Location;
    FRotator Rotation;
    float FOV = 90.f;  // horizontal, degrees
    float AspectRatio = 1.777778f;
    bool bConstrainAspectRatio = false;
    // Moves the picture by this many half-views: a negative Y moves it up, a negative X to the right
    // (the view centre goes the other way), so (0, -f) centres the scene f half-heights higher.
    FVector2D OffCenterProjectionOffset;
};

class UCameraComponent : public USceneComponent {
    DECLARE_CLASS(UCameraComponent, USceneComponent)
public:
    UCameraComponent() = default;
    void SetFieldOfView(float Value) { FieldOfView = Value; }
    void SetConstraintAspectRatio(bool b) { bConstrainAspectRatio = b; }
    void SetAspectRatio(float Value) { AspectRatio = Value; }
    virtual void GetCameraView(float DeltaTime, FMinimalViewInfo& DesiredView);

    float FieldOfView = 90.f;
    float AspectRatio = 1.777778f;
    bool bConstrainAspectRatio = false;
};
