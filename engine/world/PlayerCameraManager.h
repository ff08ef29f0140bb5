// Chooses each frame what the local player sees: the view target's camera, blended when asked.
#pragma once

#include "engine/world/Actor.h"
#include "engine/world/CameraComponent.h"

class APlayerController;

enum EViewTargetBlendFunction { VTBlend_Linear, VTBlend_Cubic, VTBlend_EaseIn, VTBlend_EaseOut, VTBlend_EaseInOut };

struct FViewTargetTransitionParams {
    float BlendTime = 0.f;
    EViewTargetBlendFunction BlendFunction = VTBlend_Cubic;
    float BlendExp = 2.f;
    bool bLockOutgoing = false;
    // 0..1 progress mapped through the blend function.
    float GetBlendAlpha(float TimePct) const;
};

struct FTViewTarget {
    AActor* Target = nullptr;
    FMinimalViewInfo POV;
};

class APlayerCameraManager : public AActor {
    DECLARE_CLASS(APlayerCameraManager, AActor)
public:
    APlayerCameraManager() = default;

    APlayerController* GetOwningPlayerController() const { return PCOwner; }
    void InitializeFor(APlayerController* PC);

    void SetViewTarget(AActor* NewTarget, const FViewTargetTransitionParams& Params = {});
    AActor* GetViewTarget() const { return ViewTarget.Target; }
    // The target being blended to, or null.
    AActor* GetPendingViewTarget() const { return BlendTimeToGo > 0.f ? PendingViewTarget.Target : nullptr; }

    // Works out this frame's view (the player controller calls it after the world's actors ticked).
    virtual void UpdateCamera(float DeltaTime);
    // Fills OutVT.POV from OutVT.Target: its active camera component, else its location and rotation.
    virtual void UpdateViewTarget(FTViewTarget& OutVT, float DeltaTime);

    const FMinimalViewInfo& GetCameraCachePOV() const { return CameraCachePOV; }
    FVector GetCameraLocation() const { return CameraCachePOV.Location; }
    FRotator GetCameraRotation() const { return CameraCachePOV.Rotation; }

    float DefaultFOV = 90.f;
    FTViewTarget ViewTarget;
    FTViewTarget PendingViewTarget;

private:
    APlayerController* PCOwner = nullptr;
    FViewTargetTransitionParams BlendParams;
    float BlendTimeToGo = 0.f;
    FMinimalViewInfo CameraCachePOV;
};
