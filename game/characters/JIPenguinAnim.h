// The penguin mesh's animation instance: one clip at a time with a procedural pose laid over it,
// a ribcage twist and one arm turned toward a target direction, which together swing the weapon.
//
// Threading: PlayClip, SetArmPose, NativeUpdateAnimation and the proxy's PreUpdate run on the game
// thread; the proxy's Evaluate may run on an animation worker and reads only the proxy's copies.
#pragma once

#include "engine/anim/AnimInstance.h"
#include "engine/core/Math.h"

class UJIPenguinAnim : public UAnimInstance {
    DECLARE_CLASS(UJIPenguinAnim, UAnimInstance)
public:
    void NativeUpdateAnimation(float DeltaSeconds) override;
    FAnimInstanceProxy* CreateAnimInstanceProxy() override;
    void DestroyAnimInstanceProxy(FAnimInstanceProxy* InProxy) override;

    // A looping clip asked for again keeps its position; anything else starts from the beginning.
    void PlayClip(UAnimSequence* NewClip, bool bNewLoop, float Rate);
    void SetArmPose(float Alpha, const FVector& Target, float Twist, bool bRight);
    // Starts loading the clip and arm fields that the penguin's frame reads and writes.
    void PrefetchPose() const {
        __builtin_prefetch(&Clip);
        __builtin_prefetch(&bRightArm);
    }

    UAnimSequence* Clip = nullptr;
    float Time = 0.f;
    float PlayRate = 1.f;
    bool bLoop = true;
    bool bFinished = false;  // a one-shot clip reached its end
    float ArmAlpha = 0.f;    // 0.001 or less switches the procedural pose off
    FVector ArmTarget;       // in the mesh's component space
    float TwistDeg = 0.f;
    bool bRightArm = true;
};

class FJIPenguinAnimProxy : public FAnimInstanceProxy {
public:
    using FAnimInstanceProxy::FAnimInstanceProxy;
    void PreUpdate(UAnimInstance* InAnimInstance, float DeltaSeconds) override;
    bool Evaluate(FPoseContext& Output) override;

    UAnimSequence* Clip = nullptr;
    float Time = 0.f;
    float ArmAlpha = 0.f;
    FVector ArmTarget;
    float TwistDeg = 0.f;
    bool bRightArm = true;
};
