// The penguin's animation instance (clip playback and the procedural arm pose) and the swing
// pose curve that drives it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/anim/AnimSequence.h"
#include "engine/anim/AnimationUpdate.h"
#include "engine/anim/SkeletalMeshComponent.h"
#include "engine/world/Material.h"
#include "engine/world/SpringArmComponent.h"
#include "engine/world/StaticMeshComponent.h"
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

// A penguin whose inputs and parts stay the same leaves its parts alone from frame to frame. Its
// twin places every part every frame: after each change, to the penguin or to its parts from
// outside, both must show the same, bit for bit.
class PenguinPartsHold : public ::testing::Test {
protected:
    void SetUp() override {
        World.SetRendering(true);  // the held balls and the snow coat exist; the pose stays put
        World.BeginPlay();
        for (AJIPenguin*& Each : Pair) {
            Each = World.SpawnActor<AJIPenguin>(FTransform());
            Each->SetRole(ROLE_SimulatedProxy);  // drawn as a client draws it, from the values set here
        }
        for (int32 I = 0; I < 5; ++I) Frame();
    }
    void Frame() {
        Pair[1]->PlacePartsAfresh();
        World.Tick(1.f / 60.f);
        ExpectSame();
    }
    float Now() const { return static_cast<float>(World.GetTimeSeconds()); }
    // Which of the penguin's own materials M is, so the pair compare alike.
    static int32 MaterialOf(const AJIPenguin* P, const UMaterialInterface* M) {
        const UMaterialInterface* Own[] = {nullptr, P->GlowMID, P->StarMID, P->SnowCoatMID};
        for (int32 I = 0; I < 4; ++I)
            if (M == Own[I]) return I;
        return -1;
    }
    void ExpectSame() {
        const AJIPenguin* A = Pair[0];
        const AJIPenguin* B = Pair[1];
        const TArray<UActorComponent*>& CA = A->GetComponents();
        const TArray<UActorComponent*>& CB = B->GetComponents();
        ASSERT_EQ(CA.Num(), CB.Num());
        for (int32 I = 0; I < CA.Num(); ++I) {
            const USceneComponent* SA = Cast<USceneComponent>(CA[I]);
            const USceneComponent* SB = Cast<USceneComponent>(CB[I]);
            if (!SA || !SB) continue;
            EXPECT_EQ(SA->GetRelativeLocation(), SB->GetRelativeLocation()) << Case << ", part " << I;
            EXPECT_EQ(SA->GetRelativeQuat(), SB->GetRelativeQuat()) << Case << ", part " << I;
            EXPECT_EQ(SA->IsVisible(), SB->IsVisible()) << Case << ", part " << I;
        }
        EXPECT_EQ(MaterialOf(A, A->Mesh->GetOverlayMaterial()), MaterialOf(B, B->Mesh->GetOverlayMaterial()))
            << Case;
        const UJIPenguinAnim* AA = Pair[0]->GetPenguinAnim();
        const UJIPenguinAnim* AB = Pair[1]->GetPenguinAnim();
        EXPECT_EQ(AA->ArmAlpha, AB->ArmAlpha) << Case;
        EXPECT_EQ(AA->ArmTarget, AB->ArmTarget) << Case;
        EXPECT_EQ(AA->TwistDeg, AB->TwistDeg) << Case;
        EXPECT_EQ(AA->bRightArm, AB->bRightArm) << Case;
        EXPECT_EQ(AA->Clip, AB->Clip) << Case;
        EXPECT_EQ(A->ArmSide, B->ArmSide) << Case;
        EXPECT_EQ(A->bGhostsMayShow, B->bGhostsMayShow) << Case;
        for (const char* Name : {"Opacity"}) {
            float OA = -1.f, OB = -1.f;
            A->SnowCoatMID->GetScalarParameterValue(Name, OA);
            B->SnowCoatMID->GetScalarParameterValue(Name, OB);
            EXPECT_EQ(OA, OB) << Case;
        }
    }
    UWorld World;
    AJIPenguin* Pair[2] = {};
    const char* Case = "settling";
};

TEST_F(PenguinPartsHold, EveryChangeOfAnInputOrAPartIsShown) {
    UStaticMeshComponent* Anchors[2] = {};
    struct FCase {
        const char* Name;
        std::function<void(AJIPenguin*, int32)> Change;
    };
    const FCase Cases[] = {
        {"walks to the next tile",
         [](AJIPenguin* P, int32) { P->StartVisual(FIntPoint(1, 0), EJIMoveKind::Walk, 0.2f); }},
        {"turns", [](AJIPenguin* P, int32) { P->Move.Facing = EJIDir::Up; }},
        // Exactly on its tile (a walk's hop ends a hair above it), so that a slide on the spot
        // leaves its place as it is.
        {"is put on its tile",
         [](AJIPenguin* P, int32) { P->StartVisual(FIntPoint(1, 0), EJIMoveKind::Teleport, 0.f); }},
        {"is knocked down", [this](AJIPenguin* P, int32) { P->KnockedUntil = Now() + 3.f; }},
        // Lying flat where it slides to, a knocked penguin only turns.
        {"slides lying on the spot",
         [](AJIPenguin* P, int32) { P->StartVisual(FIntPoint(1, 0), EJIMoveKind::Slide, 0.3f); }},
        // Sliding on the spot, an upright penguin only leans.
        {"slides on the spot",
         [](AJIPenguin* P, int32) { P->StartVisual(FIntPoint(1, 0), EJIMoveKind::Slide, 0.3f); }},
        {"throws", [this](AJIPenguin* P, int32) { P->ThrowAt = Now(); }},
        {"scoops", [this](AJIPenguin* P, int32) { P->ScoopAt = Now(); }},
        {"swings", [this](AJIPenguin* P, int32) { P->SwingStartedAt = Now(); }},
        {"carries snowballs", [](AJIPenguin* P, int32) { P->Snowballs = 2; }},
        {"runs a star", [this](AJIPenguin* P, int32) { P->StarUntil = Now() + 0.3f; }},
        {"is hit by snow", [](AJIPenguin* P, int32) { P->SnowHits = 2; }},
        {"is frozen",
         [](AJIPenguin* P, int32) {
             P->bFrozen = true;
             P->OnRep_Frozen();
         }},
        {"swings while frozen", [this](AJIPenguin* P, int32) { P->SwingStartedAt = Now(); }},
        {"thaws",
         [](AJIPenguin* P, int32) {
             P->bFrozen = false;
             P->OnRep_Frozen();
         }},
        {"its arm side is flipped", [](AJIPenguin* P, int32) { P->ArmSide = -P->ArmSide; }},
        {"may show a ghost", [](AJIPenguin* P, int32) { P->bGhostsMayShow = true; }},
        {"its root is moved",
         [](AJIPenguin* P, int32) { P->GetRootComponent()->SetRelativeLocation(FVector(5.0, 0.0, 0.0)); }},
        {"its body is turned",
         [](AJIPenguin* P, int32) { P->Body->SetRelativeRotation(FRotator(0.0, 33.0, 0.0)); }},
        {"its weapon is moved",
         [](AJIPenguin* P, int32) { P->WeaponPivot->SetRelativeLocation(FVector(1.0, 2.0, 3.0)); }},
        {"its held ball is shown", [](AJIPenguin* P, int32) { P->HeldBall->SetVisibility(true); }},
        {"its overlay is set", [](AJIPenguin* P, int32) { P->Mesh->SetOverlayMaterial(P->GlowMID); }},
        {"the clip moves its hands",
         [this](AJIPenguin*, int32 Which) {
             if (Which == 1) FAnimationUpdate::UpdateWorld(&World, 0.3f);
         }},
        // Now nothing reads where the root is in the world.
        {"its mesh loses its bones and its camera arm goes",
         [](AJIPenguin* P, int32) {
             P->Mesh->SetSkeletalMesh(nullptr);
             P->Arm->DestroyComponent();
             P->Arm = nullptr;
         }},
        {"its root hangs from a part of another actor",
         [&](AJIPenguin* P, int32 Which) {
             AActor* Other = World.SpawnActor<AActor>(FTransform());
             Anchors[Which] = NewObject<UStaticMeshComponent>(Other);
             Anchors[Which]->RegisterComponent();
             P->GetRootComponent()->AttachToComponent(Anchors[Which],
                                                      FAttachmentTransformRules::KeepRelativeTransform);
         }},
        {"that part moves",
         [&](AJIPenguin*, int32 Which) { Anchors[Which]->SetRelativeLocation(FVector(0.0, 40.0, 0.0)); }},
    };
    for (const FCase& C : Cases) {
        Case = C.Name;
        for (int32 Which = 0; Which < 2; ++Which) C.Change(Pair[Which], Which);
        for (int32 I = 0; I < 150; ++I) Frame();  // the change shows, settles and holds
    }
}

}  // namespace
