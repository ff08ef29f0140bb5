/*
 * Advances one animation clip on the game thread and lays a procedural arm swing over its pose.
 * PlayClip and SetArmPose store the request in the instance, and NativeUpdateAnimation moves the
 * clip time. The proxy's PreUpdate then copies those fields, so that Evaluate can build the pose
 * from the copies alone. Evaluate samples the clip, or takes the reference pose without one, then
 * twists the ribcage and turns one upper arm toward the target.
 */
#include "game/characters/JIPenguinAnim.h"

#include <cmath>

#include "engine/anim/AnimSequence.h"

namespace {
// Keeps the length used by fmod above zero, since a zero length would turn Time into NaN.
constexpr float MinClipLength = 0.01f;

// A unit vector as the pose needs it: kept when already of length 1, zero when about zero.
FVector PoseUnit(const FVector& V) {
    const double S = V.SizeSquared();
    if (S == 1.0) return V;
    if (S < 1e-8) return FVector();
    return V / std::sqrt(S);
}

// Turns a bone in component space; its children follow.
void TurnBone(FComponentSpacePose& Pose, int32 Bone, const FQuat& Turn) {
    FTransform T = Pose.GetComponentSpaceTransform(Bone);
    T.SetRotation(Turn * T.GetRotation());
    Pose.SetComponentSpaceTransform(Bone, T);
}
}  // namespace

// A one-shot goes back to time 0 on every call, so asking for it each frame would hold it at its
// start.
void UJIPenguinAnim::PlayClip(UAnimSequence* NewClip, bool bNewLoop, float Rate) {
    if (NewClip != Clip || !bNewLoop || bFinished) Time = 0.f;
    Clip = NewClip;
    PlayRate = Rate;
    bLoop = bNewLoop;
    bFinished = false;
}

void UJIPenguinAnim::SetArmPose(float Alpha, const FVector& Target, float Twist, bool bRight) {
    ArmAlpha = Alpha;
    ArmTarget = Target;
    TwistDeg = Twist;
    bRightArm = bRight;
}

void UJIPenguinAnim::NativeUpdateAnimation(float DeltaSeconds) {
    Super::NativeUpdateAnimation(DeltaSeconds);
    // A finished one-shot stays on its last frame until PlayClip clears bFinished.
    if (!Clip || bFinished) return;
    Time += DeltaSeconds * PlayRate;
    const float Length = std::max(Clip->GetPlayLength(), MinClipLength);
    if (bLoop) {
        Time = std::fmod(Time, Length);
        // fmod keeps the sign, so a negative rate needs this: at length 0.8, a time of -0.1
        // becomes 0.7.
        if (Time < 0.f) Time += Length;
    } else if (Time >= Length) {
        Time = Length;
        bFinished = true;
    }
}

FAnimInstanceProxy* UJIPenguinAnim::CreateAnimInstanceProxy() { return new FJIPenguinAnimProxy(this); }

void UJIPenguinAnim::DestroyAnimInstanceProxy(FAnimInstanceProxy* InProxy) { delete InProxy; }

void FJIPenguinAnimProxy::PreUpdate(UAnimInstance* InAnimInstance, float DeltaSeconds) {
    FAnimInstanceProxy::PreUpdate(InAnimInstance, DeltaSeconds);
    const UJIPenguinAnim* A = Cast<UJIPenguinAnim>(InAnimInstance);
    if (!A) return;
    Clip = A->Clip;
    Time = A->Time;
    ArmAlpha = A->ArmAlpha;
    ArmTarget = A->ArmTarget;
    TwistDeg = A->TwistDeg;
    bRightArm = A->bRightArm;
}

bool FJIPenguinAnimProxy::Evaluate(FPoseContext& Output) {
    static const FName Ribcage("AlienRibcage");
    static const FName UpperArm[2] = {FName("AlienLArm1"), FName("AlienRArm1")};
    static const FName Palm[2] = {FName("AlienLArmPalm"), FName("AlienRArmPalm")};

    if (Clip) {
        Clip->GetAnimationPose(Output.Pose, Time);
    } else {
        Output.ResetToRefPose();
    }
    // One component above 1e-4 puts the squared length above PoseUnit's 1e-8 cut-off, so the
    // target's direction below is not zero.
    const bool bHasTarget =
        std::abs(ArmTarget.X) > 1e-4 || std::abs(ArmTarget.Y) > 1e-4 || std::abs(ArmTarget.Z) > 1e-4;
    if (ArmAlpha <= 0.001f || !bHasTarget) return true;
    const int32 Side = bRightArm ? 1 : 0;
    const int32 Rib = Output.Pose.FindBoneIndex(Ribcage);
    const int32 Upper = Output.Pose.FindBoneIndex(UpperArm[Side]);
    const int32 Hand = Output.Pose.FindBoneIndex(Palm[Side]);
    if (Rib == INDEX_NONE || Upper == INDEX_NONE || Hand == INDEX_NONE) return true;

    FComponentSpacePose CS(Output.Pose);
    if (std::abs(TwistDeg) > 1e-8f) {
        // Alpha scales the twist: 30 degrees at 0.5 turns the ribcage by 15.
        TurnBone(CS, Rib, FQuat(FVector(0.0, 0.0, 1.0), FMath::DegreesToRadians(TwistDeg * ArmAlpha)));
    }
    // Measured after the twist, which may have carried the arm along, so the turn covers only the
    // angle still left to the target.
    const FVector D = PoseUnit(CS.GetComponentSpaceTransform(Hand).GetLocation() -
                               CS.GetComponentSpaceTransform(Upper).GetLocation());
    const FVector T = PoseUnit(ArmTarget);
    const FQuat Turn =
        FQuat::Slerp(FQuat::Identity(), FQuat::FindBetweenNormals(D, T), ArmAlpha).GetNormalized();
    TurnBone(CS, Upper, Turn);
    CS.ConvertToLocalPoses(Output.Pose);
    Output.Pose.NormalizeRotations();
    return true;
}
