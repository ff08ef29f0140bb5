/*
 * Checks skeletal animation from bone transforms up to whole worlds, using a three-bone mesh small
 * enough to work out by hand. The first tests pose the skeleton and sample a clip directly; the
 * later ones spawn an actor in a world and drive it through FAnimationUpdate::UpdateWorld, then
 * read the result back as positions, sockets and attached components. A probe animation instance
 * and its proxy write their calls to one shared list, which shows both the order of the steps and
 * how many meshes were visited. That list and the probe's twist outlive a single test, so a test
 * that uses them sets them first.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/AnimSequence.h"
#include "engine/anim/AnimationUpdate.h"
#include "engine/anim/SkeletalMeshComponent.h"
#include "engine/anim/SkeletalStandIns.h"
#include "engine/content/AssetRegistry.h"
#include "engine/world/World.h"

namespace {

// Compares each axis on its own, so a failure names the axis that is off. The default tolerance
// absorbs the rounding of rotations.
void ExpectNear(const FVector& A, const FVector& B, double Tol = 1e-4) {
    EXPECT_NEAR(A.X, B.X, Tol);
    EXPECT_NEAR(A.Y, B.Y, Tol);
    EXPECT_NEAR(A.Z, B.Z, Tol);
}

// Root at the origin, "Spine" 50 up, "Arm" 20 along +X from the spine.
USkeletalMesh* MakeMesh() {
    // Parents are given by index, so each bone follows its parent. The tests rely on the resulting
    // indices: Root 0, Spine 1, Arm 2.
    USkeletalMesh* Mesh = NewObject<USkeletalMesh>();
    FReferenceSkeleton& S = Mesh->RefSkeleton;
    S.AddBone("Root", INDEX_NONE, FTransform());
    S.AddBone("Spine", 0, FTransform(FVector(0, 0, 50)));
    S.AddBone("Arm", 1, FTransform(FVector(20, 0, 0)));
    return Mesh;
}

// The probes append to this from inside the update, so a test empties it just before the update it
// wants to observe.
TArray<FString> Order;

// Turns the spine by an angle that travels the way real animation data should: PreUpdate copies it
// from the game side, and Evaluate reads only the copy. If Evaluate ran before PreUpdate, the pose
// would show the old angle.
class FProbeProxy : public FAnimInstanceProxy {
public:
    using FAnimInstanceProxy::FAnimInstanceProxy;
    void PreUpdate(UAnimInstance*, float) override {
        Order.Add("PreUpdate");
        Copy = Twist;
    }
    bool Evaluate(FPoseContext& Output) override {
        Order.Add("Evaluate");
        Output.ResetToRefPose();
        const int32 Spine = Output.Pose.FindBoneIndex("Spine");
        // A skeleton without this bone keeps the reference pose set above, and the evaluation
        // still counts as done.
        if (Spine == INDEX_NONE) return true;
        FComponentSpacePose CS(Output.Pose);
        FTransform T = CS.GetComponentSpaceTransform(Spine);
        // The yaw is multiplied on the left, so it turns the bone about the component's vertical
        // axis rather than the bone's own.
        T.SetRotation(FRotator(0, Copy, 0).Quaternion() * T.GetRotation());
        CS.SetComponentSpaceTransform(Spine, T);
        // The change was made in component space, while the output holds transforms relative to
        // the parent, so it has to be converted back.
        CS.ConvertToLocalPoses(Output.Pose);
        return true;
    }
    float Copy = 0;
    // Static, so a test can set the angle without getting hold of the proxy, which the animation
    // instance creates itself.
    static inline float Twist = 0;
};

// Connects the probe proxy to a mesh component and logs the game-side update, which is the first
// of the three entries each visit leaves in Order.
class UProbeAnim : public UAnimInstance {
    DECLARE_CLASS(UProbeAnim, UAnimInstance)
public:
    void NativeUpdateAnimation(float) override { Order.Add("NativeUpdate"); }
    FAnimInstanceProxy* CreateAnimInstanceProxy() override { return new FProbeProxy(this); }
};

class AMeshActor : public AActor {
    DECLARE_CLASS(AMeshActor, AActor)
public:
    AMeshActor() {
        Mesh = CreateDefaultSubobject<USkeletalMeshComponent>("Mesh");
        SetRootComponent(Mesh);
        Hat = CreateDefaultSubobject<USceneComponent>("Hat");
        // The hat hangs on the bone rather than on the component's origin, so its location shows
        // whether attached components follow the pose.
        Hat->SetupAttachment(Mesh, "Arm");
        Hat->SetRelativeLocation(FVector(0, 0, 5));
    }
    USkeletalMeshComponent* Mesh;
    USceneComponent* Hat;
};

}  // namespace

TEST(SkeletalMesh, ReferencePoseInComponentSpace) {
    USkeletalMesh* Mesh = MakeMesh();
    // The arm's own offset (20, 0, 0) is added to the spine's height of 50.
    ExpectNear(Mesh->GetRefSkeleton().GetComponentSpaceRefTransform(2).GetLocation(), FVector(20, 0, 50));
    // Bone lookup ignores case: "arm" finds "Arm". An unknown name gives INDEX_NONE.
    EXPECT_EQ(Mesh->GetRefSkeleton().FindBoneIndex("arm"), 2);
    EXPECT_EQ(Mesh->GetRefSkeleton().FindBoneIndex("AlienHead5"), INDEX_NONE);
}

TEST(SkeletalMesh, TurningABoneInComponentSpaceCarriesItsChildren) {
    USkeletalMesh* Mesh = MakeMesh();
    FCompactPose Pose;
    Pose.Skeleton = &Mesh->GetRefSkeleton();
    Pose.ResetToRefPose();
    FComponentSpacePose CS(Pose);
    FTransform Spine = CS.GetComponentSpaceTransform(1);
    // A yaw of 90 degrees turns +X into +Y, so the arm's offset (20, 0, 0) from the spine becomes
    // (0, 20, 0). Only bone 1 is set; the arm has to move through its parent.
    Spine.SetRotation(FRotator(0, 90, 0).Quaternion());
    CS.SetComponentSpaceTransform(1, Spine);
    ExpectNear(CS.GetComponentSpaceTransform(2).GetLocation(), FVector(0, 20, 50));
    CS.ConvertToLocalPoses(Pose);
    // Building a new component-space pose from the converted local one proves that the turn
    // survived the conversion.
    ExpectNear(FComponentSpacePose(Pose).GetComponentSpaceTransform(2).GetLocation(), FVector(0, 20, 50));
}

TEST(AnimSequence, SamplesKeysBetweenTimesAndIgnoresUnknownBones) {
    USkeletalMesh* Mesh = MakeMesh();
    UAnimSequence* Clip = NewObject<UAnimSequence>();
    Clip->SequenceLength = 1.f;
    Clip->Tracks.Add(
        FBoneTrack{"Spine", {0.f, 1.f}, {FTransform(FVector(0, 0, 50)), FTransform(FVector(0, 0, 70))}});
    // This track names a bone the skeleton lacks. Sampling has to skip it without disturbing the
    // other bones.
    Clip->Tracks.Add(FBoneTrack{"NoSuchBone", {0.f}, {FTransform(FVector(9, 9, 9))}});
    FCompactPose Pose;
    Pose.Skeleton = &Mesh->GetRefSkeleton();
    // A quarter of the way between the keys at 50 and 70 gives 50 + 0.25 * 20 = 55.
    Clip->GetAnimationPose(Pose, 0.25);
    ExpectNear(Pose.Bones[1].GetLocation(), FVector(0, 0, 55));
    // A time past the end holds the last key instead of wrapping or extrapolating.
    Clip->GetAnimationPose(Pose, 5.0);
    ExpectNear(Pose.Bones[1].GetLocation(), FVector(0, 0, 70));
    // The arm has no track, so it comes out at its reference transform although the test never
    // reset the pose.
    ExpectNear(Pose.Bones[2].GetLocation(), FVector(20, 0, 0));
}

TEST(SkeletalMeshComponent, ProxyRunsAfterTheGameThreadCopyAndSocketsFollowThePose) {
    UWorld World;
    // UpdateWorld visits no meshes in a world that does not render, so without this the proxy
    // would never run.
    World.SetRendering(true);
    World.BeginPlay();
    AMeshActor* A = World.SpawnActor<AMeshActor>(FVector(100, 0, 0));
    A->Mesh->SetSkeletalMesh(MakeMesh());
    // Before any evaluation, sockets sit at the reference pose.
    ExpectNear(A->Mesh->GetSocketLocation("Arm"), FVector(120, 0, 50));
    ExpectNear(A->Hat->GetComponentLocation(), FVector(120, 0, 55));
    // An unknown socket name falls back to the component's own location.
    ExpectNear(A->Mesh->GetSocketLocation("NoSuchBone"), FVector(100, 0, 0));

    A->Mesh->SetAnimInstanceClass(UProbeAnim::StaticClass());
    ASSERT_NE(Cast<UProbeAnim>(A->Mesh->GetAnimInstance()), nullptr);
    // Drops whatever earlier steps or tests logged, so the comparison below sees this one update
    // only.
    Order.Empty();
    FProbeProxy::Twist = 90;
    FAnimationUpdate::UpdateWorld(&World, 0.1f);
    EXPECT_EQ(Order, (TArray<FString>{"NativeUpdate", "PreUpdate", "Evaluate"}));
    // The twist of 90 swings the arm from (20, 0, 50) to (0, 20, 50), to which the actor's X of
    // 100 is added. The value also proves that Twist was copied before Evaluate used it.
    ExpectNear(A->Mesh->GetSocketLocation("Arm"), FVector(100, 20, 50));
    ExpectNear(A->Hat->GetComponentLocation(), FVector(100, 20, 55));
}

// A mesh actor with a one-second clip that lifts the spine from 50 to 150.
class SingleClipTest : public ::testing::Test {
protected:
    void SetUp() override {
        World.SetRendering(true);
        World.BeginPlay();
        A = World.SpawnActor<AMeshActor>();
        A->Mesh->SetSkeletalMesh(MakeMesh());
        Clip = NewObject<UAnimSequence>();
        Clip->SequenceLength = 1.f;
        // The two keys make height a direct reading of the clip's position: at position p the
        // spine stands at 50 + 100 * p, which the tests below use to compare pose and position.
        Clip->Tracks.Add(
            FBoneTrack{"Spine", {0.f, 1.f}, {FTransform(FVector(0, 0, 50)), FTransform(FVector(0, 0, 150))}});
    }
    UWorld World;
    AMeshActor* A = nullptr;
    UAnimSequence* Clip = nullptr;
};

TEST_F(SingleClipTest, PlayAnimationLoopsOrHoldsTheEnd) {
    for (bool bLoop : {true, false}) {
        // Playing the clip again starts it from the beginning, so the second pass does not
        // continue from the first one's 1.25 s.
        A->Mesh->PlayAnimation(Clip, bLoop);
        for (int I = 0; I < 5; ++I) FAnimationUpdate::UpdateWorld(&World, 0.25f);
        // 1.25 s: a loop is a quarter in, a one-shot holds its last key.
        ExpectNear(A->Mesh->GetSocketLocation("Spine"), FVector(0, 0, bLoop ? 75 : 150));
    }
}

TEST_F(SingleClipTest, PlayRatePauseAndTickSwitch) {
    // Each step is 0.1 s, so the position moves by 0.1 times the play rate, before wrapping or
    // stopping.
    auto Step = [&](int32 N) {
        for (int32 I = 0; I < N; ++I) FAnimationUpdate::UpdateWorld(&World, 0.1f);
    };
    // Position and bPlaying are what is expected after Steps. For example, rate 2 over 6 steps
    // covers 1.2 s: a loop wraps to 0.2, and a one-shot stops at 1. Rate -1 over 3 steps reaches
    // -0.3, which wraps to 0.7.
    struct FCase {
        bool bLoop;
        float Rate;
        int32 Steps;
        float Position;
        bool bPlaying;
    } Cases[] = {
        {true, 2.f, 3, 0.6f, true},    // twice as fast
        {true, 2.f, 6, 0.2f, true},    // wraps
        {true, -1.f, 3, 0.7f, true},   // backwards from the start wraps to the end
        {false, 2.f, 6, 1.f, false},   // a one-shot stops at its end
        {false, -1.f, 2, 0.f, false},  // and backwards at its start
    };
    for (const FCase& C : Cases) {
        A->Mesh->PlayAnimation(Clip, C.bLoop);
        EXPECT_FLOAT_EQ(A->Mesh->GetPlayRate(), 1.f) << "a new clip starts at rate 1";
        // The rate has to be set after PlayAnimation, which puts it back to 1.
        A->Mesh->SetPlayRate(C.Rate);
        Step(C.Steps);
        EXPECT_NEAR(A->Mesh->GetPosition(), C.Position, 1e-5) << C.bLoop << " " << C.Rate << " " << C.Steps;
        EXPECT_EQ(A->Mesh->IsPlaying(), C.bPlaying) << C.bLoop << " " << C.Rate << " " << C.Steps;
        ExpectNear(A->Mesh->GetSocketLocation("Spine"), FVector(0, 0, 50 + 100 * C.Position), 1e-3);
    }

    // Paused, neither the clip nor the pose moves; a clip played while paused shows its first pose.
    A->Mesh->PlayAnimation(Clip, true);
    Step(2);
    // The pause comes at position 0.2, and five further steps must leave it there. A paused clip
    // still reports that it is playing, unlike a one-shot that has reached its end.
    A->Mesh->bPauseAnims = true;
    Step(5);
    EXPECT_NEAR(A->Mesh->GetPosition(), 0.2f, 1e-5);
    EXPECT_TRUE(A->Mesh->IsPlaying());
    // Setting the position by hand works during a pause: the pose moves to 50 + 100 * 0.5 = 100,
    // while the steps add nothing.
    A->Mesh->SetPosition(0.5f);
    Step(3);
    ExpectNear(A->Mesh->GetSocketLocation("Spine"), FVector(0, 0, 100), 1e-3);
    A->Mesh->bPauseAnims = false;
    // Playback goes on from the position set during the pause, so one step gives 0.6.
    Step(1);
    EXPECT_NEAR(A->Mesh->GetPosition(), 0.6f, 1e-5);

    // A mesh whose tick is off is left out of the animation pass.
    A->Mesh->SetComponentTickEnabled(false);
    // Without a tick the component keeps both its position and its last pose, 50 + 100 * 0.6 =
    // 110.
    Step(3);
    EXPECT_NEAR(A->Mesh->GetPosition(), 0.6f, 1e-5);
    ExpectNear(A->Mesh->GetSocketLocation("Spine"), FVector(0, 0, 110), 1e-3);
}

TEST(AnimationUpdate, VisitsTheRegisteredMeshesOfAWorldThatRenders) {
    UWorld World;
    World.BeginPlay();
    AMeshActor* A = World.SpawnActor<AMeshActor>();
    A->Mesh->SetSkeletalMesh(MakeMesh());
    A->Mesh->SetAnimInstanceClass(UProbeAnim::StaticClass());
    // Every visited probe logs three entries, so the length of Order divided by three is the
    // number of meshes visited.
    auto Visited = [&] {
        Order.Empty();
        FAnimationUpdate::UpdateWorld(&World, 0.1f);
        return Order.Num() / 3;
    };
    // The component is already listed although the world does not render; it is the update that
    // holds back.
    EXPECT_EQ(World.GetAnimatedComponents(), (TArray<UActorComponent*>{A->Mesh}));
    EXPECT_EQ(Visited(), 0) << "nothing is animated where nothing is drawn";

    World.SetRendering(true);
    EXPECT_EQ(Visited(), 1);
    // Being created with the actor as its outer does not add the component to the pass. It joins
    // on RegisterComponent and leaves on DestroyComponent.
    USkeletalMeshComponent* Extra = NewObject<USkeletalMeshComponent>(A);
    Extra->SetSkeletalMesh(MakeMesh());
    Extra->SetAnimInstanceClass(UProbeAnim::StaticClass());
    EXPECT_EQ(Visited(), 1) << "not registered yet";
    Extra->RegisterComponent();
    EXPECT_EQ(Visited(), 2);
    Extra->DestroyComponent();
    EXPECT_EQ(Visited(), 1);
    // Destroying the actor must also take its mesh out of the world's list, or the next update
    // would visit a dead component.
    A->Destroy();
    EXPECT_TRUE(World.GetAnimatedComponents().IsEmpty());
    EXPECT_EQ(Visited(), 0);
}

TEST(SkeletalStandIns, PenguinHasTheNamedBonesAndItsClipsMoveThem) {
    // Has to come before the loads below, which expect the registry to know these paths.
    RegisterSkeletalStandIns();
    auto* Penguin = Cast<USkeletalMesh>(
        FAssetRegistry::Get().Load("/Game/Animal_pack_ultra_2/Meshes/Penguin/SK_penguin.SK_penguin"));
    ASSERT_NE(Penguin, nullptr);
    for (const char* Bone : {"AlienHead5", "AlienRibcage", "AlienRArm1", "AlienRArm2", "AlienRArmPalm",
                             "AlienLArm1", "AlienLArm2", "AlienLArmPalm"})
        EXPECT_NE(Penguin->GetRefSkeleton().FindBoneIndex(Bone), INDEX_NONE) << Bone;
    EXPECT_TRUE(Penguin->GetBounds().bIsValid);
    EXPECT_GT(Penguin->GetBounds().GetSize().Z, 50);

    auto* Run = Cast<UAnimSequence>(
        FAssetRegistry::Get().Load("/Game/Animal_pack_ultra_2/Animations/penguin_run_anim.penguin_run_anim"));
    ASSERT_NE(Run, nullptr);
    EXPECT_FLOAT_EQ(Run->GetPlayLength(), 0.6f);
    FCompactPose Pose;
    Pose.Skeleton = &Penguin->GetRefSkeleton();
    // The clip lasts 0.6 s, so 0.15 s is a quarter of it.
    Run->GetAnimationPose(Pose, 0.15);  // a quarter cycle: the swings are at their peak
    const int32 Arm = Pose.FindBoneIndex("AlienRArm1");
    // The absolute value lets the arm swing either way; only the size of the swing matters.
    EXPECT_GT(std::fabs(Pose.Bones[Arm].Rotator().Roll), 20.0);
    // The clip may turn the arm but not shift it, so the location is compared exactly with the
    // reference pose.
    EXPECT_EQ(Pose.Bones[Arm].GetLocation(), Penguin->GetRefSkeleton().GetRefBonePose()[Arm].GetLocation());
}
