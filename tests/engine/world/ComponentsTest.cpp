/*
 * Checks how scene components work out their world transforms through a chain of attachments, and
 * how visibility, instanced meshes, the spring arm and dynamic materials behave on top of that.
 * Most tests spawn a small actor with a root, a pivot and a leaf in a world of their own, change
 * relative or world values, and compare what the parts report. A component keeps its world
 * transform once it has been read, so the order of moves and reads is part of what is tested:
 * adding or dropping a read can change which path a test covers. Some tests allow a tolerance,
 * while others demand the exact bits of the product.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "engine/world/CameraActor.h"
#include "engine/world/InstancedStaticMeshComponent.h"
#include "engine/world/SpringArmComponent.h"
#include "engine/world/StaticMeshComponent.h"
#include "engine/world/World.h"

namespace {

// Tol applies to each axis on its own, not to the distance. A failure is reported at these lines,
// so the caller has to be found from the test's name and the values.
void ExpectNear(const FVector& A, const FVector& B, double Tol = 1e-6) {
    EXPECT_NEAR(A.X, B.X, Tol);
    EXPECT_NEAR(A.Y, B.Y, Tol);
    EXPECT_NEAR(A.Z, B.Z, Tol);
}

// The chain the tests share: Root holds Pivot and Pivot holds Leaf, so a change to Root has to
// pass through Pivot to reach Leaf. Leaf is a mesh component so that the material and rendering
// tests can use the same actor.
class ARig : public AActor {
    DECLARE_CLASS(ARig, AActor)
public:
    ARig() {
        Root = CreateDefaultSubobject<USceneComponent>("Root");
        SetRootComponent(Root);
        Pivot = CreateDefaultSubobject<USceneComponent>("Pivot");
        Pivot->SetupAttachment(Root);
        Leaf = CreateDefaultSubobject<UStaticMeshComponent>("Leaf");
        Leaf->SetupAttachment(Pivot);
    }
    USceneComponent* Root;
    USceneComponent* Pivot;
    UStaticMeshComponent* Leaf;
};

TEST(Materials, RepeatedSetsFollowTheNameTheValueAndChangesOfTheMap) {
    UWorld World;
    ARig* Rig = World.SpawnActor<ARig>();
    // With no parent material, each value read back below can only come from the instance itself.
    UMaterialInstanceDynamic* MID = UMaterialInstanceDynamic::Create(nullptr, Rig);
    float F = 0;
    FLinearColor C;
    MID->SetScalarParameterValue("Opacity", 0.5f);
    MID->SetScalarParameterValue("Opacity", 0.25f);  // the name just set
    EXPECT_TRUE(MID->GetScalarParameterValue("Opacity", F));
    EXPECT_EQ(F, 0.25f);
    MID->SetScalarParameterValue("opacity", 0.75f);  // another spelling of the same name
    // Names ignore case, so the second spelling has to overwrite the entry; a count of 2 would
    // mean that it had added another.
    EXPECT_EQ(MID->ScalarParameters.Num(), 1);
    EXPECT_TRUE(MID->GetScalarParameterValue("Opacity", F));
    EXPECT_EQ(F, 0.75f);
    MID->SetScalarParameterValue("Glow", 3.f);  // another name, then back
    MID->SetScalarParameterValue("Opacity", 0.f);
    // 0.f == -0.f is true, so a setter that skipped equal values would leave the positive zero in
    // place. Only the sign bit shows that the new value was written.
    MID->SetScalarParameterValue("Opacity", -0.f);  // equal, but not the same bits
    EXPECT_TRUE(MID->GetScalarParameterValue("Opacity", F));
    EXPECT_TRUE(std::signbit(F));
    EXPECT_TRUE(MID->GetScalarParameterValue("Glow", F));
    EXPECT_EQ(F, 3.f);
    // A parameter taken out of the map moves the others: the next set still finds its own.
    MID->ScalarParameters.Remove("Glow");
    MID->SetScalarParameterValue("Opacity", 0.1f);
    // Still one entry: the set after the removal updated Opacity where it now lies and did not add
    // a second one.
    EXPECT_EQ(MID->ScalarParameters.Num(), 1);
    EXPECT_TRUE(MID->GetScalarParameterValue("Opacity", F));
    EXPECT_EQ(F, 0.1f);
    MID->ScalarParameters.Remove("Opacity");
    // The name set last is itself gone from the map now, so this set has to add it again and not
    // write to its former place.
    MID->SetScalarParameterValue("Opacity", 0.2f);
    EXPECT_TRUE(MID->GetScalarParameterValue("Opacity", F));
    EXPECT_EQ(F, 0.2f);
    // Vectors keep their own place.
    MID->SetVectorParameterValue("Color", FLinearColor(1, 0, 0));
    // Color is set twice and then Tint once, so a vector written to the place of the last name
    // would spoil Color.
    MID->SetVectorParameterValue("Color", FLinearColor(0, 0, 1));
    MID->SetVectorParameterValue("Tint", FLinearColor(0, 1, 0));
    ASSERT_TRUE(MID->GetVectorParameterValue("Color", C));
    EXPECT_EQ(C, FLinearColor(0, 0, 1));
    ASSERT_TRUE(MID->GetVectorParameterValue("Tint", C));
    EXPECT_EQ(C, FLinearColor(0, 1, 0));
}

}  // namespace

TEST(SceneComponent, WorldTransformFollowsTheParentChain) {
    UWorld World;
    // Traced: the pivot's (100, 0, 0) turns to (0, 100, 0) and lands at (1000, 100, 0). The leaf's
    // (10, 0, 5) doubles to (20, 0, 10), turns to (0, 20, 10) and lands at (1000, 120, 10).
    ARig* Rig = World.SpawnActor<ARig>(FVector(1000, 0, 0), FRotator(0, 90, 0));
    Rig->Pivot->SetRelativeLocation(FVector(100, 0, 0));
    Rig->Pivot->SetRelativeScale3D(FVector(2, 2, 2));
    Rig->Leaf->SetRelativeLocation(FVector(10, 0, 5));

    // Yaw 90 turns +X onto +Y; the pivot's scale doubles the leaf's offset.
    ExpectNear(Rig->Pivot->GetComponentLocation(), FVector(1000, 100, 0));
    ExpectNear(Rig->Leaf->GetComponentLocation(), FVector(1000, 120, 10));
    ExpectNear(Rig->Leaf->GetComponentScale(), FVector(2, 2, 2));
    EXPECT_NEAR(Rig->Leaf->GetComponentRotation().Yaw, 90, 1e-6);

    // Setting a world value writes the relative one that gives it.
    Rig->Leaf->SetWorldLocation(FVector(1000, 100, 40));
    // The target is (0, 0, 40) away from the pivot at (1000, 100, 0); dividing by the pivot's
    // scale of 2 leaves 20. The yaw does not touch Z.
    ExpectNear(Rig->Leaf->GetRelativeLocation(), FVector(0, 0, 20));
    ExpectNear(Rig->Leaf->GetComponentLocation(), FVector(1000, 100, 40));

    // Moving the actor moves everything below it.
    Rig->SetActorLocation(FVector(0, 0, 0));
    // The root went from X 1000 to 0 and kept its yaw, so the leaf loses just those 1000.
    ExpectNear(Rig->Leaf->GetComponentLocation(), FVector(0, 100, 40));
}

// The kept places are exactly the products of the relative transforms, however the chain is read.
TEST(SceneComponent, WorldTransformIsTheProductOfTheChainBitForBit) {
    UWorld World;
    // Odd angles and an uneven scale make rounding show: with round numbers, a product worked out
    // in another order could still come out equal.
    ARig* Rig = World.SpawnActor<ARig>(FVector(103.7, -41.3, 7.1), FRotator(3.3, 97.1, -1.9));
    Rig->Pivot->SetRelativeLocation(FVector(12.3, 4.5, -6.7));
    Rig->Pivot->SetRelativeRotation(FRotator(-20.0, 33.3, 5.0));
    Rig->Pivot->SetRelativeScale3D(FVector(1.4, 1.3, 0.7));
    Rig->Leaf->SetRelativeLocation(FVector(0.1, -50.0, 62.0));
    Rig->Leaf->SetRelativeRotation(FRotator(11.0, -90.0, 0.5));
    // Exact equality without a tolerance, which holds only if the component does the same
    // arithmetic in the same order as the test.
    auto Same = [](const FTransform& A, const FTransform& B) {
        return A.Rotation == B.Rotation && A.Translation == B.Translation && A.Scale3D == B.Scale3D;
    };
    // Builds the chain from the top down, child on the left and parent on the right. The grouping
    // matters: Leaf * (Pivot * Top) may differ in the last bits from (Leaf * Pivot) * Top. The
    // leaf is asked before the pivot, so its read has to bring a stale pivot up to date by itself.
    auto Expect = [&](const char* When) {
        // The root has no parent, so its relative transform is its world transform.
        const FTransform Top = Rig->GetRootComponent()->GetRelativeTransform();
        const FTransform Mid = Rig->Pivot->GetRelativeTransform() * Top;
        EXPECT_TRUE(Same(Rig->Leaf->GetComponentTransform(), Rig->Leaf->GetRelativeTransform() * Mid))
            << When;
        EXPECT_TRUE(Same(Rig->Pivot->GetComponentTransform(), Mid)) << When;
    };
    Expect("read from the leaf first");
    Rig->Pivot->SetRelativeLocation(FVector(-3.0, 8.0, 1.0));
    Expect("after the middle moved");
    Rig->SetActorRotation(FRotator(0.0, -12.5, 0.0));
    Expect("after the top turned");

    // A world setter writes what the parent's kept place gives.
    const FTransform Parent = Rig->Pivot->GetComponentTransform();
    Rig->Leaf->SetWorldLocation(FVector(90.0, 10.0, 33.0));
    // The setter must store what the inverse of the parent's transform gives, again to the last
    // bit.
    EXPECT_EQ(Rig->Leaf->GetRelativeLocation(), Parent.InverseTransformPosition(FVector(90.0, 10.0, 33.0)));
    const FQuat Q = FRotator(-38.0, 225.0, 0.0).Quaternion();
    Rig->Leaf->SetWorldRotation(Q);
    // Undoes the parent's rotation on the left of Q and then normalizes. Without the normalizing
    // step the stored quaternion could differ in its last bits.
    EXPECT_EQ(Rig->Leaf->GetRelativeQuat(), (Parent.GetRotation().Inverse() * Q).GetNormalized());
    Expect("after the world setters");
}

// A part keeps what it worked out from its parent's rotation and scale while those stay the same:
// each change below, of the part, its parent or its attachment, still gives the exact product.
TEST(SceneComponent, APlaceReusedFromAnUnturnedParentIsStillTheExactProduct) {
    UWorld World;
    ARig* Rig = World.SpawnActor<ARig>(FVector(103.7, -41.3, 7.1), FRotator(3.3, 97.1, -1.9));
    // Same rotation and scale as Rig but another place, so that a later step can move the leaf
    // between parents that differ only in location.
    ARig* Other = World.SpawnActor<ARig>(FVector(-5.0, 9.0, 2.0), FRotator(3.3, 97.1, -1.9));
    Rig->Pivot->SetRelativeLocation(FVector(12.3, 4.5, -6.7));
    Rig->Pivot->SetRelativeRotation(FRotator(-20.0, 33.3, 5.0));
    Rig->Pivot->SetRelativeScale3D(FVector(1.4, 1.3, 0.7));
    Rig->Leaf->SetRelativeLocation(FVector(0.1, -50.0, 62.0));
    Rig->Leaf->SetRelativeRotation(FRotator(11.0, -90.0, 0.5));
    USceneComponent* Pivot = Rig->Pivot;
    USceneComponent* Leaf = Rig->Leaf;
    // Stricter than ==, which takes 0.0 and -0.0 as equal. The three parts are compared one by
    // one, so any padding between them in FTransform does not count.
    auto Bits = [](const FTransform& A, const FTransform& B) {
        return std::memcmp(&A.Rotation, &B.Rotation, sizeof(FQuat)) == 0 &&
               std::memcmp(&A.Translation, &B.Translation, sizeof(FVector)) == 0 &&
               std::memcmp(&A.Scale3D, &B.Scale3D, sizeof(FVector)) == 0;
    };
    // What the chain gives, worked out from the relative transforms alone.
    auto Product = [](const USceneComponent* C, const FTransform& Parent) {
        // Multiplies as if nothing were absolute and then puts the component's own value in place
        // of each absolute part, so the parent cannot influence that part.
        FTransform Out = C->GetRelativeTransform() * Parent;
        if (C->IsUsingAbsoluteLocation()) Out.Translation = C->GetRelativeLocation();
        if (C->IsUsingAbsoluteRotation()) Out.Rotation = C->GetRelativeQuat();
        if (C->IsUsingAbsoluteScale()) Out.Scale3D = C->GetRelativeScale3D();
        return Out;
    };
    // The steps run in order and each starts from the state the last one left, so moving or
    // removing one changes what the later ones test. The name in What is printed when a check
    // fails.
    const struct {
        const char* What;
        std::function<void()> Change;
    } Steps[] = {
        {"the top moves", [&] { Rig->SetActorLocation(FVector(90.0, 10.0, 33.0)); }},
        {"the top moves again", [&] { Rig->SetActorLocation(FVector(91.5, 10.0, 33.0)); }},
        {"the middle moves", [&] { Pivot->SetRelativeLocation(FVector(-3.0, 8.0, 1.0)); }},
        {"the leaf moves as the top moves",
         [&] {
             // The part and its parent both change before the next read, so neither the old local
             // place nor the old parent's place may be used again.
             Leaf->SetRelativeLocation(FVector(4.0, 4.0, 4.0));
             Rig->SetActorLocation(FVector(0.0, 0.0, 0.0));
         }},
        {"the leaf turns", [&] { Leaf->SetRelativeRotation(FRotator(0.0, 45.0, 0.0)); }},
        {"the leaf grows", [&] { Leaf->SetRelativeScale3D(FVector(2.0, 1.0, 0.5)); }},
        {"the middle turns", [&] { Pivot->SetRelativeRotation(FRotator(0.0, 12.0, 0.0)); }},
        {"the middle grows", [&] { Pivot->SetRelativeScale3D(FVector(0.9, 0.9, 0.9)); }},
        {"the top turns", [&] { Rig->SetActorRotation(FRotator(0.0, -12.5, 0.0)); }},
        {"the leaf's place turns absolute", [&] { Leaf->SetUsingAbsoluteLocation(true); }},
        {"the top moves under an absolute place", [&] { Rig->SetActorLocation(FVector(7.0, 7.0, 7.0)); }},
        {"the leaf's rotation and scale turn absolute",
         [&] {
             // Location goes back to relative in the same step that makes the other two absolute,
             // so one read has to take in three changed flags.
             Leaf->SetUsingAbsoluteLocation(false);
             Leaf->SetUsingAbsoluteRotation(true);
             Leaf->SetUsingAbsoluteScale(true);
         }},
        {"the top moves under an absolute rotation", [&] { Rig->SetActorLocation(FVector(8.0, 7.0, 7.0)); }},
        {"the leaf's flags are cleared",
         [&] {
             Leaf->SetUsingAbsoluteRotation(false);
             Leaf->SetUsingAbsoluteScale(false);
         }},
        // The other rig's root has the same rotation and scale as this one's: only the relative
        // transform the rules keep tells the leaf's places apart.
        {"the leaf goes to a parent turned alike, keeping its world place",
         [&] {
             // Earlier steps turned this rig. Its first rotation is restored so that it matches
             // Other's again.
             Rig->SetActorRotation(FRotator(3.3, 97.1, -1.9));
             // Stops at this rig's own root first, so the next attachment goes from one root to
             // another with equal rotation and scale but a different location.
             Leaf->AttachToComponent(Rig->GetRootComponent(),
                                     FAttachmentTransformRules::KeepRelativeTransform);
             Leaf->AttachToComponent(Other->GetRootComponent(),
                                     FAttachmentTransformRules::KeepWorldTransform);
         }},
        {"the leaf comes back keeping its relative place",
         [&] { Leaf->AttachToComponent(Pivot, FAttachmentTransformRules::KeepRelativeTransform); }},
        {"the leaf is let go, keeping its world place", [&] { Leaf->DetachFromComponent(); }},
        {"the leaf comes back snapped",
         [&] { Leaf->AttachToComponent(Pivot, FAttachmentTransformRules::SnapToTargetIncludingScale); }},
        {"the top moves once more", [&] { Rig->SetActorLocation(FVector(-1.0, 2.0, -3.0)); }},
    };
    // The second round does not reset anything: it begins with the leaf snapped to the pivot and
    // the rig where the last step put it, so the same changes meet other starting values.
    for (int32 Round = 0; Round < 2; ++Round) {
        for (const auto& Step : Steps) {
            Step.Change();
            // Read from the leaf first in one round and from the middle first in the other.
            if (Round == 0) Leaf->GetComponentTransform();
            const FTransform Top = Rig->GetRootComponent()->GetRelativeTransform();
            const FTransform Mid = Product(Pivot, Top);
            EXPECT_TRUE(Bits(Pivot->GetComponentTransform(), Mid)) << Step.What;
            // Under the pivot the parent's transform is the product just built. Otherwise the
            // parent is one of the two roots, whose relative transform is its world one. The
            // identity for a detached leaf is only a filler, since the next statement does not use
            // it.
            const FTransform LeafParent = Leaf->GetAttachParent() == Pivot ? Mid
                                          : Leaf->GetAttachParent()
                                              ? Leaf->GetAttachParent()->GetRelativeTransform()
                                              : FTransform();
            // A detached leaf is compared with its relative transform as it stands. Even a product
            // with the identity could change bits, such as the sign of a zero.
            const FTransform Expected =
                Leaf->GetAttachParent() ? Product(Leaf, LeafParent) : Leaf->GetRelativeTransform();
            EXPECT_TRUE(Bits(Leaf->GetComponentTransform(), Expected)) << Step.What;
        }
    }
}

TEST(SceneComponent, EverySetterThatChangesAPartMovesWhatHangsBelow) {
    UWorld World;
    ARig* Rig = World.SpawnActor<ARig>(FVector::ZeroVector(), FRotator::ZeroRotator());
    Rig->Leaf->SetRelativeLocation(FVector(10, 0, 0));
    ExpectNear(Rig->Leaf->GetComponentLocation(), FVector(10, 0, 0));  // read, so kept
    // Each setter changes one part and repeats the others' values, which alone move nothing.
    Rig->Pivot->SetRelativeTransform(FTransform(FRotator::ZeroRotator(), FVector(0, 50, 0)));
    ExpectNear(Rig->Leaf->GetComponentLocation(), FVector(10, 50, 0));
    Rig->Pivot->SetRelativeTransform(
        FTransform(FRotator::ZeroRotator().Quaternion(), FVector(0, 50, 0), FVector(3, 3, 3)));
    // The pivot's scale of 3 takes the leaf's offset from 10 to 30; the pivot itself stays at Y
    // 50.
    ExpectNear(Rig->Leaf->GetComponentLocation(), FVector(30, 50, 0));
    Rig->Pivot->SetRelativeLocationAndRotation(FVector(0, 50, 0), FRotator(0, 90, 0));
    // This setter leaves the scale of 3 alone: the offset (30, 0, 0) turns by yaw 90 to (0, 30,
    // 0), and 50 + 30 = 80.
    ExpectNear(Rig->Leaf->GetComponentLocation(), FVector(0, 80, 0));
    Rig->Pivot->SetRelativeLocationAndRotation(FVector(0, 60, 0), FRotator(0, 90, 0));
    ExpectNear(Rig->Leaf->GetComponentLocation(), FVector(0, 90, 0));
    // Both this and the scale below repeat values already set, so the leaf has to stay at 60 + 30
    // = 90.
    Rig->SetActorLocation(FVector::ZeroVector());
    Rig->Pivot->SetRelativeScale3D(FVector(3, 3, 3));
    ExpectNear(Rig->Leaf->GetComponentLocation(), FVector(0, 90, 0));
}

TEST(SceneComponent, AMoveReachesAPartReadAfterItsParentWasReadAlone) {
    UWorld World;
    ARig* Rig = World.SpawnActor<ARig>(FVector::ZeroVector(), FRotator::ZeroRotator());
    Rig->Leaf->SetRelativeLocation(FVector(10, 0, 0));
    // Each step moves the root or the pivot and then reads some parts, in varying order; the
    // leaf must always be where the chain puts it, however stale or fresh it was before.
    struct FStep {
        FVector Root;
        FVector Pivot;
        // Which parts are read after the moves. A part not read stays stale into the next step.
        bool bReadPivot, bReadLeaf;
    };
    // The second row reads the pivot alone, leaving the leaf stale below a fresh parent, and the
    // third then reads the leaf with nothing moved. The sixth row reads nothing, so two steps of
    // changes have to arrive together in the seventh.
    const FStep Steps[] = {
        {{0, 0, 0}, {0, 0, 0}, false, true},   {{100, 0, 0}, {0, 0, 0}, true, false},
        {{100, 0, 0}, {0, 0, 0}, false, true}, {{200, 0, 0}, {0, 0, 0}, true, true},
        {{200, 0, 0}, {0, 5, 0}, true, false}, {{300, 0, 0}, {0, 5, 0}, false, false},
        {{300, 0, 0}, {0, 7, 0}, false, true}, {{400, 0, 0}, {0, 7, 0}, true, true},
    };
    for (const FStep& Step : Steps) {
        // Both setters run in each step, even where the row repeats a value, so setting an
        // unchanged place must not hide a change still waiting to reach the leaf.
        Rig->SetActorLocation(Step.Root);
        Rig->Pivot->SetRelativeLocation(Step.Pivot);
        if (Step.bReadPivot) ExpectNear(Rig->Pivot->GetComponentLocation(), Step.Root + Step.Pivot);
        if (Step.bReadLeaf)
            ExpectNear(Rig->Leaf->GetComponentLocation(), Step.Root + Step.Pivot + FVector(10, 0, 0));
    }
    // Nothing has moved since the last row read the leaf, so this reads a kept place: 400 + 10 on
    // X and the pivot's 7 on Y.
    ExpectNear(Rig->Leaf->GetComponentLocation(), FVector(410, 7, 0));
}

TEST(SceneComponent, AMoveReachesEveryChildReadSinceThroughItsOwnMovesAndAReattachment) {
    UWorld World;
    ARig* Rig = World.SpawnActor<ARig>(FVector::ZeroVector(), FRotator::ZeroRotator());
    // Made at run time and never registered: its place must follow the chain all the same.
    USceneComponent* Side = NewObject<USceneComponent>(Rig);
    Side->SetupAttachment(Rig->Root);
    Side->SetRelativeLocation(FVector(0, 50, 0));
    // A child read, moved on its own and read again, several frames over: the parent's move still
    // reaches it, and its sibling read once.
    ExpectNear(Side->GetComponentLocation(), FVector(0, 50, 0));
    // Each pass makes the pivot stale and then fresh again while Side, under the same root, is
    // left untouched since its single read.
    for (int32 I = 1; I <= 3; ++I) {
        Rig->Pivot->SetRelativeLocation(FVector(I, 0, 0));
        ExpectNear(Rig->Pivot->GetComponentLocation(), FVector(I, 0, 0));
    }
    Rig->SetActorLocation(FVector(100, 0, 0));
    ExpectNear(Rig->Pivot->GetComponentLocation(), FVector(103, 0, 0));
    ExpectNear(Side->GetComponentLocation(), FVector(100, 50, 0));
    // The first read of the leaf in this test, taken after both the pivot and the root have moved.
    ExpectNear(Rig->Leaf->GetComponentLocation(), FVector(103, 0, 0));

    // Moved under the pivot while fresh: the root's moves reach it through the pivot only.
    ASSERT_TRUE(Side->AttachToComponent(Rig->Pivot, FAttachmentTransformRules::KeepRelativeTransform));
    // The relative (0, 50, 0) is kept, so the world place jumps from X 100 to the pivot's 103.
    ExpectNear(Side->GetComponentLocation(), FVector(103, 50, 0));
    Rig->Pivot->SetRelativeLocation(FVector(0, 0, 0));
    ExpectNear(Side->GetComponentLocation(), FVector(100, 50, 0));
    Rig->SetActorLocation(FVector(200, 0, 0));
    // The new parent, not the root, now has to pass the move on: 200 from the root, 0 from the
    // pivot and 50 from Side.
    ExpectNear(Side->GetComponentLocation(), FVector(200, 50, 0));

    // Detached while fresh: nothing above moves it any more, and a destroyed part leaves no trace.
    Side->DetachFromComponent(FAttachmentTransformRules::KeepWorldTransform);
    Rig->SetActorLocation(FVector(300, 0, 0));
    ExpectNear(Side->GetComponentLocation(), FVector(200, 50, 0));
    ExpectNear(Rig->Leaf->GetComponentLocation(), FVector(300, 0, 0));
    // The leaf was read just above, so it goes while its place is fresh. The root's next move has
    // to run through the pivot without reaching for it.
    Rig->Leaf->DestroyComponent();
    Rig->SetActorLocation(FVector(400, 0, 0));
    ExpectNear(Rig->Pivot->GetComponentLocation(), FVector(400, 0, 0));
}

TEST(SceneComponent, ChildrenReadTogetherAllFollowWhicheverOfThemLeaves) {
    // Three children read since the last move; one leaves (first, middle or last read), and the
    // parent's next moves still reach the other two and no longer the one that left.
    for (int32 Leaving = 0; Leaving < 3; ++Leaving) {
        UWorld World;
        ARig* Rig = World.SpawnActor<ARig>(FVector::ZeroVector(), FRotator::ZeroRotator());
        USceneComponent* Kids[3];
        for (int32 I = 0; I < 3; ++I) {
            Kids[I] = NewObject<USceneComponent>(Rig);
            Kids[I]->SetupAttachment(Rig->Root);
            Kids[I]->SetRelativeLocation(FVector(0, 10.0 * I, 0));
            // The read matters and not only the check: it makes the children fresh one after
            // another, in the order 0, 1, 2.
            ExpectNear(Kids[I]->GetComponentLocation(), FVector(0, 10.0 * I, 0));
        }
        Kids[Leaving]->DetachFromComponent(FAttachmentTransformRules::KeepWorldTransform);
        // Two moves, because the checks after the first read all three children again; the second
        // shows that they still follow after that fresh read.
        for (int32 Step = 1; Step <= 2; ++Step) {
            Rig->SetActorLocation(FVector(100.0 * Step, 0, 0));
            for (int32 I = 0; I < 3; ++I)
                ExpectNear(Kids[I]->GetComponentLocation(),
                           FVector(I == Leaving ? 0 : 100.0 * Step, 10.0 * I, 0));
        }
    }
}

// A part that goes leaves its actor's, its parent's and its owner's lists; the others keep their order.
TEST(SceneComponent, APartThatGoesLeavesEveryListAndTheRestKeepTheirOrder) {
    UWorld World;
    ARig* Rig = World.SpawnActor<ARig>(FVector::ZeroVector(), FRotator::ZeroRotator());
    TArray<USceneComponent*> Parts;
    for (int32 I = 0; I < 5; ++I) {
        USceneComponent* Part = NewObject<USceneComponent>(Rig);
        Part->SetupAttachment(Rig->Pivot);
        Part->RegisterComponent();
        Parts.Add(Part);
    }
    // Compares two lists with the same expectation: the pivot's children and the actor's
    // components. The order has to match as well as the contents.
    auto Order = [&](const TArray<USceneComponent*>& Expected) {
        TArray<USceneComponent*> Children = Rig->Pivot->GetAttachChildren();
        // The actor's constructor attached Leaf to the pivot, so it is taken out of this copy
        // before comparing.
        Children.RemoveSingle(Rig->Leaf);
        EXPECT_EQ(Children, Expected);
        TArray<USceneComponent*> Owned;
        // The actor also owns Root, Pivot and Leaf, so only components found in Parts are
        // collected. Parts still holds the pointers of destroyed components, but they are only
        // compared here and never followed.
        for (UActorComponent* C : Rig->GetComponents())
            if (Parts.Contains(static_cast<USceneComponent*>(C))) Owned.Add(static_cast<USceneComponent*>(C));
        EXPECT_EQ(Owned, Expected);
    };
    Parts[4]->DestroyComponent();  // the newest
    Parts[1]->DestroyComponent();  // one in the middle
    Order({Parts[0], Parts[2], Parts[3]});
    // Ends a frame between removals, so the last one starts from lists that were already shortened
    // in an earlier frame.
    World.EndFrame();
    Parts[0]->DestroyComponent();  // the oldest
    Order({Parts[2], Parts[3]});
}

TEST(SceneComponent, AbsoluteRotationAndScaleIgnoreTheParent) {
    UWorld World;
    ARig* Rig = World.SpawnActor<ARig>(FVector::ZeroVector(), FRotator(0, 90, 0));
    Rig->Pivot->SetRelativeScale3D(FVector(3, 3, 3));
    Rig->Leaf->SetUsingAbsoluteRotation(true);
    Rig->Leaf->SetUsingAbsoluteScale(true);
    // With the absolute flags set first, the world setters store these values as they are and do
    // not divide out the pivot's scale of 3 or the actor's yaw.
    Rig->Leaf->SetWorldRotation(FRotator(-38, 225, 0));
    Rig->Leaf->SetWorldScale3D(FVector(0.17, 0.17, 0.17));
    Rig->SetActorRotation(FRotator(0, 10, 0));
    EXPECT_NEAR(Rig->Leaf->GetComponentRotation().Pitch, -38, 1e-6);
    // 225 and -135 are the same heading; normalizing accepts whichever of the two the component
    // reports.
    EXPECT_NEAR(FRotator::NormalizeAxis(Rig->Leaf->GetComponentRotation().Yaw), -135, 1e-6);
    ExpectNear(Rig->Leaf->GetComponentScale(), FVector(0.17, 0.17, 0.17));
}

TEST(SceneComponent, AttachRulesAndCycles) {
    UWorld World;
    ARig* Rig = World.SpawnActor<ARig>(FVector(50, 0, 0));
    USceneComponent* Loose = NewObject<USceneComponent>(Rig);
    // Still without a parent, so this relative place is also the world place that the first
    // attachment has to keep.
    Loose->SetRelativeLocation(FVector(0, 0, 300));
    Loose->AttachToComponent(Rig->Pivot, FAttachmentTransformRules::KeepWorldTransform);
    ExpectNear(Loose->GetComponentLocation(), FVector(0, 0, 300));
    // Attached again without detaching first: the component has to leave the pivot and take the
    // leaf's place, wherever it was before.
    Loose->AttachToComponent(Rig->Leaf, FAttachmentTransformRules::SnapToTargetNotIncludingScale);
    ExpectNear(Loose->GetComponentLocation(), Rig->Leaf->GetComponentLocation());
    // A component cannot be attached below its own child.
    EXPECT_FALSE(Rig->Pivot->AttachToComponent(Loose, FAttachmentTransformRules::KeepRelativeTransform));
    // A refused attachment must leave the old one as it was.
    EXPECT_EQ(Rig->Pivot->GetAttachParent(), Rig->Root);
}

TEST(SceneComponent, VisibilityPropagatesOnlyWhenAskedAndActorHidingHidesAll) {
    UWorld World;
    ARig* Rig = World.SpawnActor<ARig>();
    Rig->Pivot->SetVisibility(false);
    EXPECT_FALSE(Rig->Pivot->IsVisible());
    // IsVisible tells a component's own flag, so a hidden parent does not show here unless the
    // change was passed down.
    EXPECT_TRUE(Rig->Leaf->IsVisible());
    Rig->Pivot->SetVisibility(false, true);
    EXPECT_FALSE(Rig->Leaf->IsVisible());
    Rig->Pivot->SetVisibility(true, true);
    EXPECT_TRUE(Rig->Leaf->ShouldRender());
    Rig->SetActorHiddenInGame(true);
    // Hiding the actor stops rendering while the component's own visibility flag stays set, which
    // is why clearing it is enough to go on below.
    EXPECT_FALSE(Rig->Leaf->ShouldRender());
    // A run-time component draws only once registered.
    Rig->SetActorHiddenInGame(false);
    UStaticMeshComponent* Late = NewObject<UStaticMeshComponent>(Rig);
    Late->SetupAttachment(Rig->Root);
    EXPECT_FALSE(Late->ShouldRender());
    Late->RegisterComponent();
    EXPECT_TRUE(Late->ShouldRender());
}

TEST(InstancedStaticMesh, InstancesAreRelativeUnlessWorldSpaceIsAsked) {
    UWorld World;
    ARig* Rig = World.SpawnActor<ARig>(FVector(100, 0, 0));
    auto* ISM = NewObject<UInstancedStaticMeshComponent>(Rig);
    ISM->SetupAttachment(Rig->Root);
    EXPECT_EQ(ISM->AddInstance(FTransform(FVector(0, 10, 0))), 0);
    // World space is asked for: (100, 0, 0) is where the component itself lies, so the stored
    // relative place comes out as zero.
    EXPECT_EQ(ISM->AddInstance(FTransform(FVector(100, 0, 0)), true), 1);
    FTransform T;
    ASSERT_TRUE(ISM->GetInstanceTransform(1, T));
    ExpectNear(T.GetLocation(), FVector(0, 0, 0));
    ASSERT_TRUE(ISM->GetInstanceTransform(0, T, true));
    // The first instance was added as relative, so reading it in world space adds the actor's 100
    // on X.
    ExpectNear(T.GetLocation(), FVector(100, 10, 0));
    EXPECT_TRUE(ISM->UpdateInstanceTransform(0, FTransform(FVector(1, 2, 3))));
    // An index outside the list, too high here and negative below, is refused with false.
    EXPECT_FALSE(ISM->UpdateInstanceTransform(5, FTransform()));
    EXPECT_FALSE(ISM->GetInstanceTransform(-1, T));
    ISM->ClearInstances();
    EXPECT_EQ(ISM->GetInstanceCount(), 0);
}

TEST(SpringArm, CameraSitsAtTheArmEndAlongTheAbsoluteRotation) {
    class APenguinRig : public AActor {
    public:
        APenguinRig() {
            Root = CreateDefaultSubobject<USceneComponent>("Root");
            SetRootComponent(Root);
            Arm = CreateDefaultSubobject<USpringArmComponent>("Arm");
            Arm->SetupAttachment(Root);
            Arm->SetRelativeLocation(FVector(0, 0, 60));
            Arm->SetUsingAbsoluteRotation(true);
            // The absolute flag is set just before this, so the actor's yaw of 90 at spawn does
            // not turn the arm away from this direction.
            Arm->SetWorldRotation(FRotator(-38, 225, 0));
            Arm->TargetArmLength = 2100;
            Camera = CreateDefaultSubobject<UCameraComponent>("Camera");
            Camera->SetupAttachment(Arm);
        }
        USceneComponent* Root;
        USpringArmComponent* Arm;
        UCameraComponent* Camera;
    };
    UWorld World;
    World.BeginPlay();
    APenguinRig* P = World.SpawnActor<APenguinRig>(FVector(500, 500, 0), FRotator(0, 90, 0));
    // The arm's forward direction. The camera sits 2100 behind it, measured from the arm's own
    // origin 60 above the actor.
    const FVector Dir = FRotator(-38, 225, 0).Vector();
    ExpectNear(P->Camera->GetComponentLocation(), FVector(500, 500, 60) - Dir * 2100, 1e-3);
    // With lag, the arm end trails a moved actor and closes in over time.
    P->Arm->bEnableCameraLag = true;
    P->Arm->CameraLagSpeed = 9;
    // One tick with lag on at the old place, so the gap measured after the move comes from the
    // move alone.
    World.Tick(0.016f);
    P->SetActorLocation(FVector(600, 500, 0));
    World.Tick(0.016f);
    // The actor jumps 100 units. The camera must still be short of its new place after one tick,
    // which a camera without lag would not be.
    const double Gap1 = FVector::Dist(P->Camera->GetComponentLocation(), FVector(600, 500, 60) - Dir * 2100);
    EXPECT_GT(Gap1, 1.0);
    // 200 ticks of 0.016 are 3.2 seconds, enough at this speed to close the gap to below 0.01.
    for (int I = 0; I < 200; ++I) World.Tick(0.016f);
    EXPECT_LT(FVector::Dist(P->Camera->GetComponentLocation(), FVector(600, 500, 60) - Dir * 2100), 1e-2);
}

TEST(Materials, DynamicInstancesTakeUnknownParametersAndWorkWithoutParent) {
    UMaterial* Base = NewObject<UMaterial>();
    Base->VectorParameters.Add("Color", FLinearColor(1, 0, 0));
    Base->ScalarParameters.Add("Glow", 2.f);

    UWorld World;
    ARig* Rig = World.SpawnActor<ARig>();
    Rig->Leaf->SetMaterial(0, Base);
    // The instance takes Base as its parent and replaces it in slot 0, which the next two checks
    // show.
    UMaterialInstanceDynamic* MID = Rig->Leaf->CreateDynamicMaterialInstance(0);
    ASSERT_NE(MID, nullptr);
    EXPECT_EQ(Rig->Leaf->GetMaterial(0), MID);
    EXPECT_EQ(MID->GetParent(), Base);

    FLinearColor C;
    float F = 0;
    // The instance has no Color of its own yet, so the value comes from the parent.
    ASSERT_TRUE(MID->GetVectorParameterValue("color", C));  // names ignore case
    EXPECT_EQ(C, FLinearColor(1, 0, 0));
    MID->SetScalarParameterValue("NotAParameter", 5.f);
    MID->SetVectorParameterValue("Tint", FLinearColor(0, 1, 0));
    EXPECT_TRUE(MID->GetScalarParameterValue("NotAParameter", F));
    EXPECT_TRUE(MID->GetScalarParameterValue("Glow", F));
    EXPECT_EQ(F, 2.f);
    // Neither the instance nor its parent has this name, so the getter returns false.
    EXPECT_FALSE(MID->GetScalarParameterValue("Opacity", F));

    // No parent at all (a material that failed to load): still an instance that takes values.
    UMaterialInstanceDynamic* Orphan = UMaterialInstanceDynamic::Create(nullptr, Rig);
    ASSERT_NE(Orphan, nullptr);
    Orphan->SetScalarParameterValue("Opacity", 0.45f);
    Orphan->SetTextureParameterValue("Icon", nullptr);
    EXPECT_TRUE(Orphan->GetScalarParameterValue("Opacity", F));
    EXPECT_EQ(Orphan->GetMaterial(), nullptr);
    // A slot past the mesh's slots still yields an instance.
    EXPECT_NE(Rig->Leaf->CreateDynamicMaterialInstance(3), nullptr);
    // Asking for slot 3 made the list grow to hold it, so there are 4 slots, 0 to 3.
    EXPECT_EQ(Rig->Leaf->GetNumMaterials(), 4);
}
