/*
 * Works out the view the local player sees and caches it in CameraCachePOV. InitializeFor comes
 * first, because its controller is the fallback for a missing or destroyed target. SetViewTarget
 * either cuts or starts a timed blend, and UpdateCamera then refreshes the targets' views through
 * UpdateViewTarget and mixes them until the time runs out.
 */
#include "engine/world/PlayerCameraManager.h"

#include <cmath>

#include "engine/world/PlayerController.h"

float FViewTargetTransitionParams::GetBlendAlpha(float TimePct) const {
    const float T = std::fmax(0.f, std::fmin(1.f, TimePct));
    // A zero or negative exponent becomes 1, which turns the ease curves linear.
    const float Exp = BlendExp > 0.f ? BlendExp : 1.f;
    switch (BlendFunction) {
        case VTBlend_Linear: return T;
        case VTBlend_Cubic: return T * T * (3.f - 2.f * T);
        case VTBlend_EaseIn: return std::pow(T, Exp);
        case VTBlend_EaseOut: return 1.f - std::pow(1.f - T, Exp);
        case VTBlend_EaseInOut:
            // The two halves mirror each other and meet at 0.5: with Exp 2, T 0.25 gives 0.125 and
            // T 0.75 gives 0.875.
            return T < 0.5f ? 0.5f * std::pow(2.f * T, Exp) : 1.f - 0.5f * std::pow(2.f * (1.f - T), Exp);
    }
    return T;
}

void APlayerCameraManager::InitializeFor(APlayerController* PC) {
    PCOwner = PC;
    SetOwner(PC);
    ViewTarget.Target = PC;
}

void APlayerCameraManager::SetViewTarget(AActor* NewTarget, const FViewTargetTransitionParams& Params) {
    if (!IsValid(NewTarget)) NewTarget = PCOwner;
    if (Params.BlendTime <= 0.f) {
        ViewTarget.Target = NewTarget;
        PendingViewTarget.Target = nullptr;
        BlendTimeToGo = 0.f;
        return;
    }
    if (NewTarget == ViewTarget.Target && BlendTimeToGo <= 0.f) return;
    // A new blend starts from what is seen now.
    ViewTarget.POV = CameraCachePOV;
    PendingViewTarget.Target = NewTarget;
    BlendParams = Params;
    BlendTimeToGo = Params.BlendTime;
}

void APlayerCameraManager::UpdateViewTarget(FTViewTarget& OutVT, float DeltaTime) {
    AActor* Target = IsValid(OutVT.Target) ? OutVT.Target : PCOwner;
    if (!Target) return;
    // Reset before any camera is asked, because the fallback below sets only location and rotation
    // and would otherwise keep stale values.
    OutVT.POV.FOV = DefaultFOV;
    OutVT.POV.OffCenterProjectionOffset = FVector2D();
    for (UCameraComponent* Camera : Target->GetComponents<UCameraComponent>()) {
        if (Camera->IsActive()) {
            Camera->GetCameraView(DeltaTime, OutVT.POV);
            return;
        }
    }
    OutVT.POV.Location = Target->GetActorLocation();
    OutVT.POV.Rotation = Target->GetActorRotation();
}

void APlayerCameraManager::UpdateCamera(float DeltaTime) {
    if (!IsValid(ViewTarget.Target)) ViewTarget.Target = PCOwner;
    if (BlendTimeToGo > 0.f && IsValid(PendingViewTarget.Target)) {
        BlendTimeToGo -= DeltaTime;
        // When locked, the outgoing view stays as SetViewTarget captured it; otherwise it follows
        // the old target.
        if (!BlendParams.bLockOutgoing) UpdateViewTarget(ViewTarget, DeltaTime);
        UpdateViewTarget(PendingViewTarget, DeltaTime);
        if (BlendTimeToGo <= 0.f) {
            ViewTarget = PendingViewTarget;
            PendingViewTarget.Target = nullptr;
            BlendTimeToGo = 0.f;
            CameraCachePOV = ViewTarget.POV;
            return;
        }
        // With BlendTime 2 and 0.5 left, progress is 0.75, which the cubic curve maps to about
        // 0.84. BlendTime is above zero here, since SetViewTarget cuts at once otherwise.
        const float Alpha = BlendParams.GetBlendAlpha(1.f - BlendTimeToGo / BlendParams.BlendTime);
        const FMinimalViewInfo& A = ViewTarget.POV;
        const FMinimalViewInfo& B = PendingViewTarget.POV;
        // Fields not mixed below, such as the projection offset, come straight from the incoming
        // view.
        CameraCachePOV = B;
        CameraCachePOV.Location = A.Location + (B.Location - A.Location) * Alpha;
        CameraCachePOV.Rotation = FQuat::Slerp(A.Rotation.Quaternion(), B.Rotation.Quaternion(), Alpha).Rotator();
        CameraCachePOV.FOV = A.FOV + (B.FOV - A.FOV) * Alpha;
        return;
    }
    // Also reached when the incoming target dies during a blend: the blend is dropped and the view
    // returns to the current target.
    BlendTimeToGo = 0.f;
    PendingViewTarget.Target = nullptr;
    UpdateViewTarget(ViewTarget, DeltaTime);
    CameraCachePOV = ViewTarget.POV;
}
