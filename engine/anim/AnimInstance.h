// Animation instances and their proxies.
//
// Threading: the instance lives on the game thread (NativeUpdateAnimation); its proxy copies what it
// needs in PreUpdate (game thread) and computes the pose in Evaluate, which reads only the proxy's
// copies and may run on another thread. The frame's animation step (AnimationUpdate.h) always runs
// every PreUpdate before any Evaluate of the same frame.
#pragma once

#include "engine/anim/AnimPose.h"
#include "engine/world/Object.h"

class AActor;
class UAnimInstance;
class UAnimSequence;
class USkeletalMeshComponent;

class FAnimInstanceProxy {
public:
    explicit FAnimInstanceProxy(UAnimInstance* InInstance) : Instance(InInstance) {}
    virtual ~FAnimInstanceProxy() = default;

    // Game thread, before the evaluation: copy what Evaluate needs.
    virtual void PreUpdate(UAnimInstance* InAnimInstance, float DeltaSeconds) {}
    virtual void Update(float DeltaSeconds) {}
    // Writes the pose; false when it could not (the reference pose is kept then).
    virtual bool Evaluate(FPoseContext& Output);

    UAnimInstance* GetAnimInstanceObject() const { return Instance; }

private:
    UAnimInstance* Instance;
};

class UAnimInstance : public UObject {
    DECLARE_CLASS(UAnimInstance, UObject)
public:
    UAnimInstance() = default;
    ~UAnimInstance() override;

    virtual void NativeInitializeAnimation() {}
    virtual void NativeUpdateAnimation(float DeltaSeconds) {}
    virtual FAnimInstanceProxy* CreateAnimInstanceProxy() { return new FAnimInstanceProxy(this); }
    virtual void DestroyAnimInstanceProxy(FAnimInstanceProxy* InProxy) { delete InProxy; }

    USkeletalMeshComponent* GetSkelMeshComponent() const;
    AActor* GetOwningActor() const;
    FAnimInstanceProxy* GetProxy();

private:
    FAnimInstanceProxy* Proxy = nullptr;
};
