// The penguin's animation instance (clip playback and the procedural arm pose) and the swing
// pose curve that drives it.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/AnimSequence.h"
#include "engine/anim/AnimationUpdate.h"
#include "engine/anim/SkeletalMeshComponent.h"
#include "engine/world/SpringArmComponent.h"
#include "engine/world/World.h"
#include "game/characters/JIPenguin.h"
#include "game/characters/JIPenguinAnim.h"

namespace {

TEST(PenguinAnim, LoopingClipKeepsItsPlaceAndOneShotsRestartAndStopAtTheirEnd) {
    UAnimSequence Clip;
    Clip.SequenceLength = 1.f;
    UJIPenguinAnim Anim;
    Anim.PlayClip(&Clip, true, 1.f);
    Anim.NativeUpdateAnimation(0.4f);
    Anim.PlayClip(&Clip, true, 2.f);
    EXPECT_FLOAT_EQ(Anim.Time, 0.4f) << "asking again for the running loop only changes its rate";
    Anim.NativeUpdateAnimation(0.4f);
    EXPECT_NEAR(Anim.Time, 0.2f, 1e-5) << "a loop wraps";

    Anim.PlayClip(&Clip, false, 1.f);
    EXPECT_EQ(Anim.Time, 0.f);
    Anim.NativeUpdateAnimation(0.7f);
    Anim.NativeUpdateAnimation(0.7f);
    EXPECT_FLOAT_EQ(Anim.Time, 1.f);
    EXPECT_TRUE(Anim.bFinished);
    Anim.NativeUpdateAnimation(0.7f);
    EXPECT_FLOAT_EQ(Anim.Time, 1.f);
    Anim.PlayClip(&Clip, true, 1.f);
    EXPECT_EQ(Anim.Time, 0.f) << "a finished clip starts over";
}

// Ribcage at the origin, the right arm reaching out along +Y: shoulder at 20, palm at 50.
FReferenceSkeleton ArmSkeleton(bool bWithRibcage) {
    FReferenceSkeleton S;
    const int32 Root = S.AddBone(bWithRibcage ? "AlienRibcage" : "AlienSpine", INDEX_NONE, FTransform());
    const int32 Upper = S.AddBone("AlienRArm1", Root, FTransform(FVector(0.0, 20.0, 0.0)));
    S.AddBone("AlienRArmPalm", Upper, FTransform(FVector(0.0, 30.0, 0.0)));
    return S;
}

FVector PalmAt(const FReferenceSkeleton& S, float Alpha, const FVector& Target) {
    FJIPenguinAnimProxy Proxy(nullptr);
    Proxy.ArmAlpha = Alpha;
    Proxy.ArmTarget = Target;
    Proxy.bRightArm = true;
    FPoseContext Out(&S);
    EXPECT_TRUE(Proxy.Evaluate(Out));
    return FComponentSpacePose(Out.Pose)
        .GetComponentSpaceTransform(S.FindBoneIndex("AlienRArmPalm"))
        .GetLocation();
}

TEST(PenguinAnim, ArmTurnsTowardTheTargetOnlyWithWeightAndBones) {
    const FReferenceSkeleton S = ArmSkeleton(true);
    const FVector Up(0.0, 0.0, 5.0);
    const FVector Raised = PalmAt(S, 1.f, Up);
    EXPECT_NEAR(Raised.Y, 20.0, 1e-3);
    EXPECT_NEAR(Raised.Z, 30.0, 1e-3) << "the whole arm points along the target from the shoulder";
    const FVector Rest(0.0, 50.0, 0.0);
    EXPECT_LT((PalmAt(S, 0.001f, Up) - Rest).Size(), 1e-6) << "a weight of 0.001 leaves the clip's pose";
    EXPECT_LT((PalmAt(ArmSkeleton(false), 1.f, Up) - Rest).Size(), 1e-6) << "no ribcage, no procedural pose";
}

TEST(PenguinAnim, SwingPoseCurveKeysAndEnds) {
    const FJISwingPose K1 = AJIPenguin::SwingPoseCurve(0.26f);
    EXPECT_NEAR(K1.ArmYaw, 135.f, 1e-3);
    EXPECT_NEAR(K1.ArmAlpha, 1.f, 1e-5);
    EXPECT_NEAR(K1.Lunge, -0.2f, 1e-5);
    const FJISwingPose Mid = AJIPenguin::SwingPoseCurve(0.38f);  // halfway through the wind-up segment
    EXPECT_NEAR(Mid.Lunge, -0.2f + 1.2f * std::pow(0.5f, 2.2f), 1e-4);
    for (float T : {0.f, 1.f, 1.5f, -0.3f}) {
        const FJISwingPose Z = AJIPenguin::SwingPoseCurve(T);
        EXPECT_EQ(Z.ArmAlpha, 0.f);
        EXPECT_EQ(Z.ArmYaw, 0.f);
    }
}

TEST(PenguinAnim, PenguinHasItsInstanceFromPlayAndTheJumpClipPlaysOut) {
    UWorld World;
    World.SetRendering(true);
    AJIPenguin* P = World.SpawnActor<AJIPenguin>(FTransform());
    EXPECT_EQ(P->GetPenguinAnim(), nullptr) << "none before play begins";
    World.BeginPlay();
    UJIPenguinAnim* Anim = P->GetPenguinAnim();
    ASSERT_NE(Anim, nullptr);
    ASSERT_NE(P->AnimJump, nullptr);
    EXPECT_EQ(Anim->Clip, P->AnimIdle);

    P->StartVisual(FIntPoint(0, 2), EJIMoveKind::Dash, 0.26f);
    EXPECT_EQ(Anim->Clip, P->AnimJump);
    EXPECT_FALSE(Anim->bLoop);
    const float Length = P->AnimJump->GetPlayLength();
    auto Frame = [&](float Dt) {  // the world's tick, then the animation step, as the main loop runs them
        World.Tick(Dt);
        FAnimationUpdate::UpdateWorld(&World, Dt);
    };
    for (float T = 0.f; T < 0.5f; T += 0.05f) Frame(0.05f);
    ASSERT_GT(Length, 0.55f);
    EXPECT_EQ(Anim->Clip, P->AnimJump) << "the base clip waits for the jump to end, though the dash is over";
    for (float T = 0.5f; T < Length + 0.2f; T += 0.05f) Frame(0.05f);
    EXPECT_EQ(Anim->Clip, P->AnimIdle);
    EXPECT_TRUE(Anim->bLoop);
}

TEST(PenguinPresentation, ZoomStaysInRange) {
    UWorld World;
    AJIPenguin* P = World.SpawnActor<AJIPenguin>(FTransform());
    P->AddZoom(-5000.f);
    EXPECT_FLOAT_EQ(P->Arm->TargetArmLength, 900.f);
    P->AddZoom(100.f);
    EXPECT_FLOAT_EQ(P->Arm->TargetArmLength, 1000.f);
    P->AddZoom(9000.f);
    EXPECT_FLOAT_EQ(P->Arm->TargetArmLength, 3200.f);
}

TEST(PenguinPresentation, KnockedDownSpinsOnlyWhileTheSlideMovesIt) {
    UWorld World;
    World.BeginPlay();
    AJIPenguin* P = World.SpawnActor<AJIPenguin>(FTransform());
    P->KnockedUntil = 100.f;
    P->StartVisual(FIntPoint(1, 0), EJIMoveKind::Slide, 0.14f);
    World.Tick(0.1f);
    EXPECT_NEAR(P->SpinYaw, 60.f, 1e-3);
    for (int32 I = 0; I < 10; ++I) World.Tick(0.1f);
    const float Stopped = P->SpinYaw;
    World.Tick(0.1f);
    EXPECT_FLOAT_EQ(P->SpinYaw, Stopped) << "still lying, no longer spinning";
    EXPECT_GT(P->KnockLean, 0.9f);
    P->KnockedUntil = 0.f;
    World.Tick(0.1f);
    EXPECT_EQ(P->SpinYaw, 0.f);
}

TEST(PenguinPresentation, TurnRecordOnlyTurnsTheBody) {
    UWorld World;
    World.BeginPlay();
    AJIPenguin* P = World.SpawnActor<AJIPenguin>(FTransform());
    P->StartVisual(FIntPoint(1, 0), EJIMoveKind::Walk, 0.3f);
    World.Tick(0.1f);
    const FVector From = P->VisFrom;
    P->Move.Kind = EJIMoveKind::Turn;
    P->Move.Facing = EJIDir::Up;
    P->OnRep_Move();
    EXPECT_EQ(P->VisFrom, From);
    EXPECT_FLOAT_EQ(P->VisDuration, 0.3f);
    World.Tick(0.01f);
    EXPECT_DOUBLE_EQ(P->Body->GetRelativeRotation().Yaw, -90.0);
}

// The arm's target direction and the resting weapon's place are kept from frame to frame while
// their inputs stay the same; each input that changes must still move them.
class PenguinPresentationFollows : public ::testing::Test {
protected:
    void SetUp() override {
        World.SetRendering(true);  // the pose is evaluated, so the hands move with the clip
        World.BeginPlay();
        P = World.SpawnActor<AJIPenguin>(FTransform());
        Anim = P->GetPenguinAnim();
        ASSERT_NE(Anim, nullptr);
    }
    // The world's tick (the penguin's presentation), checked against its rules, then the pose.
    void Frame(float Dt = 1.f / 60.f) {
        World.Tick(Dt);
        ExpectPlaced();
        FAnimationUpdate::UpdateWorld(&World, Dt);
    }
    void ExpectPlaced() {
        const float Now = static_cast<float>(World.GetTimeSeconds());
        const FJISwingPose Pose = AJIPenguin::SwingPoseCurve((Now - P->SwingStartedAt) * 2.3809524f);
        const double Yaw = FMath::DegreesToRadians(Pose.ArmYaw * P->ArmSide);
        const double Pitch = FMath::DegreesToRadians(Pose.ArmPitch);
        const FVector Dir(-std::sin(Yaw) * std::cos(Pitch), std::cos(Yaw) * std::cos(Pitch), std::sin(Pitch));
        EXPECT_EQ(Anim->ArmTarget, Dir) << "at " << Now;
        if (Pose.ArmAlpha > 0.f) return;
        const bool bRight = P->ArmSide > 0.f;
        const FVector Hand =
            P->Mesh->GetBoneLocation(P->Mesh->GetBoneIndex(bRight ? "AlienRArmPalm" : "AlienLArmPalm"));
        EXPECT_LT((P->WeaponPivot->GetComponentLocation() - (Hand + FVector(0.0, 0.0, 4.0))).Size(), 1e-9)
            << "at " << Now;
        const FQuat Rest =
            (P->Body->GetComponentQuat() * FRotator(-20.0, 0.0, 0.0).Quaternion()).GetNormalized();
        EXPECT_TRUE(P->WeaponPivot->GetComponentQuat().Equals(Rest, 1e-9)) << "at " << Now;
        // Exactly the relative values that placing it afresh from the body gives.
        const FTransform BodyPlace = P->Body->GetComponentTransform();
        EXPECT_EQ(P->WeaponPivot->GetRelativeLocation(),
                  BodyPlace.InverseTransformPosition(Hand + FVector(0.0, 0.0, 4.0)))
            << "at " << Now;
        EXPECT_EQ(P->WeaponPivot->GetRelativeQuat(),
                  (BodyPlace.GetRotation().Inverse() * Rest).GetNormalized())
            << "at " << Now;
    }
    UWorld World;
    AJIPenguin* P = nullptr;
    UJIPenguinAnim* Anim = nullptr;
};

TEST_F(PenguinPresentationFollows, EveryInputOfTheKeptPlacesMovesThem) {
    for (int32 I = 0; I < 5; ++I) Frame();  // standing still: the kept places hold
    const FVector Held = P->WeaponPivot->GetComponentLocation();

    // The body's place: the penguin walks, then turns.
    P->StartVisual(FIntPoint(1, 0), EJIMoveKind::Walk, 0.2f);
    for (int32 I = 0; I < 15; ++I) Frame();
    EXPECT_GT((P->WeaponPivot->GetComponentLocation() - Held).Size(), 50.0) << "the weapon went along";
    P->Move.Facing = EJIDir::Up;
    for (int32 I = 0; I < 3; ++I) Frame();
    // The body's tilt alone: a throw leans it while it stands.
    P->ThrowAt = static_cast<float>(World.GetTimeSeconds());
    for (int32 I = 0; I < 15; ++I) Frame();

    // The hand alone: the clip moves it while the body stands still.
    const FVector Before = P->WeaponPivot->GetComponentLocation();
    for (int32 I = 0; I < 20; ++I) Frame();
    EXPECT_NE(P->WeaponPivot->GetComponentLocation(), Before) << "the idle clip moves the hand";

    // Something else moved the pivot while body and hand hold still: the next frame puts it back.
    P->Mesh->bPauseAnims = true;
    for (int32 I = 0; I < 3; ++I) Frame();
    P->WeaponPivot->SetRelativeLocation(FVector(1.0, 2.0, 3.0));
    Frame();
    P->WeaponPivot->SetRelativeRotation(FRotator(10.0, 20.0, 30.0));
    Frame();

    // The body's place alone: a mesh placed in the world stays while the body walks away.
    P->Mesh->SetUsingAbsoluteLocation(true);
    P->Mesh->SetUsingAbsoluteRotation(true);
    Frame();
    const FVector Kept = P->WeaponPivot->GetRelativeLocation();
    P->StartVisual(FIntPoint(2, 0), EJIMoveKind::Walk, 0.2f);
    for (int32 I = 0; I < 15; ++I) Frame();
    EXPECT_NE(P->WeaponPivot->GetRelativeLocation(), Kept) << "the hand stayed, the body left";
    P->Mesh->SetUsingAbsoluteLocation(false);
    P->Mesh->SetUsingAbsoluteRotation(false);
    P->Mesh->bPauseAnims = false;

    // The swing's yaw and pitch change the arm's target every frame; the side flips its yaw.
    P->SwingStartedAt = static_cast<float>(World.GetTimeSeconds());
    for (int32 I = 0; I < 8; ++I) Frame();
    P->ArmSide = -P->ArmSide;
    for (int32 I = 0; I < 30; ++I) Frame();  // to the swing's end and the rest after it
}

}  // namespace
