/*
 * Checks how mesh parts become a prop: a pivot component with one mesh component per part, scaled
 * to target sizes, centred on the pivot and standing on it. FPropTest supplies a world and an
 * owning actor, and its tests build props from meshes made with known bounds, so scale and offset
 * can be worked out by hand. The folder tests and the closing JIAssets tests cover lookups that
 * keep their answers for the process, which is why they use folders of their own or put registry
 * entries back.
 */
#include <gtest/gtest.h>

#include "engine/content/AssetRegistry.h"
#include "engine/world/StaticMeshComponent.h"
#include "engine/world/Texture.h"
#include "engine/world/World.h"
#include "game/arena/JIAssets.h"
#include "game/arena/JIPropBuilders.h"

namespace {
class APropHost : public AActor {
    DECLARE_CLASS(APropHost, AActor)
};

struct FPropTest : ::testing::Test {
    // Must be declared before Host, whose initialiser spawns into it.
    UWorld World;
    APropHost* Host = World.SpawnActor<APropHost>();

    static TArray<UStaticMeshComponent*> Parts(USceneComponent* Pivot) {
        TArray<UStaticMeshComponent*> Out;
        // Walks direct children in attach order, so an index into the result matches the order of
        // the parts given to the builder.
        for (USceneComponent* C : Pivot->GetAttachChildren()) Out.Add(Cast<UStaticMeshComponent>(C));
        return Out;
    }
};

UStaticMesh* Mesh(const FVector& Min, const FVector& Max, int32 Slots = 1) {
    return AssetContent::MakeMesh(FBox(Min, Max), Slots);
}
}  // namespace

TEST_F(FPropTest, ScaleFitsTheTargets) {
    struct FRow {
        const char* What;
        FVector Min, Max;
        float Height, Width;
        double Scale;
    };
    // A target of 0 sets no limit; with two targets the smaller factor wins. The tree gives
    // 100/200 = 0.5 by height and 150/20 = 7.5 by width, so 0.5. The well gives 100/20 = 5 and
    // 50/100 = 0.5, so again 0.5. The flat mesh scales by 100 for a target of 1, as if it were
    // 0.01 high.
    const FRow Rows[] = {
        {"no targets keep scale 1", {0, 0, 0}, {30, 40, 50}, 0, 0, 1.0},
        {"height only", {0, 0, 0}, {30, 40, 50}, 100, 0, 2.0},
        {"width only takes the larger side", {0, 0, 0}, {30, 40, 50}, 0, 80, 2.0},
        {"a tall thin tree is limited by its height", {-10, -10, 0}, {10, 10, 200}, 100, 150, 0.5},
        {"a wide flat well is limited by its width", {-50, -50, 0}, {50, 50, 20}, 100, 50, 0.5},
        {"a flat mesh never divides by zero", {-50, -50, 0}, {50, 50, 0}, 1, 0, 100.0},
    };
    for (const FRow& R : Rows) {
        SCOPED_TRACE(R.What);
        USceneComponent* Pivot = BuildPartsProp(Host, Host->GetRootComponent(), {Mesh(R.Min, R.Max)},
                                                R.Height, R.Width, nullptr, FQuat::Identity());
        ASSERT_EQ(Parts(Pivot).Num(), 1);
        EXPECT_NEAR(Parts(Pivot)[0]->GetRelativeScale3D().X, R.Scale, 1e-9);
        // X and Z are both compared because the scale has to be uniform, or the model would be
        // distorted.
        EXPECT_NEAR(Parts(Pivot)[0]->GetRelativeScale3D().Z, R.Scale, 1e-9);
    }
}

TEST_F(FPropTest, ModelStandsCentredOnThePivot) {
    USceneComponent* Parent = NewObject<USceneComponent>(Host);
    UStaticMesh* A = Mesh({10, 20, 5}, {30, 60, 25});
    UStaticMesh* B = Mesh({-10, 0, 15}, {10, 20, 45});
    USceneComponent* Pivot = BuildPartsProp(Host, Parent, {A, nullptr, B}, 80, 0, nullptr, FQuat::Identity());
    EXPECT_EQ(Pivot->GetAttachParent(), Parent);
    EXPECT_EQ(Pivot->GetRelativeLocation(), FVector::ZeroVector());
    const TArray<UStaticMeshComponent*> P = Parts(Pivot);
    ASSERT_EQ(P.Num(), 2);  // the null mesh is skipped
    EXPECT_EQ(P[0]->GetStaticMesh(), A);
    EXPECT_EQ(P[1]->GetStaticMesh(), B);
    // Union (-10, 0, 5)..(30, 60, 45): 40 high, so s = 2; centre (10, 30), bottom 5.
    EXPECT_EQ(P[0]->GetRelativeLocation(), FVector(-20, -60, -10));
    // Both parts get the same offset, the union's centre and bottom times -2. Centring each mesh
    // by its own bounds would pull the model apart.
    EXPECT_EQ(P[1]->GetRelativeLocation(), FVector(-20, -60, -10));
    EXPECT_EQ(P[0]->GetCollisionEnabled(), ECollisionEnabled::NoCollision);
    // The lowest point sits at the pivot and the model is exactly the target height.
    const FBox World = P[0]->GetWorldBounds();
    // The first part holds the lowest point: 5 * 2 - 10 = 0. The second reaches the top at 45 * 2
    // - 10 = 80, the requested height.
    EXPECT_NEAR(World.Min.Z, 0, 1e-9);
}

TEST_F(FPropTest, PartRotationTurnsTheBoundsFirst) {
    // A long box along X stood up along Y by a quarter turn about Z.
    const FQuat Turn(FVector(0, 0, 1), FMath::DegreesToRadians(90));
    USceneComponent* Pivot =
        BuildPartsProp(Host, nullptr, {Mesh({0, -5, 0}, {100, 5, 10})}, 0, 50, nullptr, Turn);
    UStaticMeshComponent* Part = Parts(Pivot)[0];
    EXPECT_NEAR(Part->GetRelativeScale3D().X, 0.5, 1e-9);  // width 100 (now along Y) -> 50
    // The turned box spans X -5..5 and Y 0..100, so its centre is at Y 50 and the offset is -50 *
    // 0.5 = -25. With unturned bounds the offset would land on X instead.
    EXPECT_NEAR(Part->GetRelativeLocation().Y, -25, 1e-9);
    EXPECT_NEAR(Part->GetRelativeLocation().X, 0, 1e-9);
    EXPECT_TRUE(Part->GetRelativeRotation().Quaternion().Equals(Turn));
}

TEST_F(FPropTest, MaterialGoesOnEverySlotOnlyWhenGiven) {
    UMaterial* Paint = AssetContent::MakeMaterial({}, {});
    UStaticMesh* Three = Mesh({0, 0, 0}, {10, 10, 10}, 3);
    USceneComponent* Painted = BuildPartsProp(Host, nullptr, {Three}, 0, 0, Paint, FQuat::Identity());
    for (int32 S = 0; S < 3; ++S) EXPECT_EQ(Parts(Painted)[0]->GetMaterial(S), Paint);
    // Without a material the mesh keeps what its own slots hold.
    USceneComponent* Plain = BuildMeshProp(Host, nullptr, Three, 0, 0);
    EXPECT_NE(Parts(Plain)[0]->GetMaterial(0), Paint);
}

TEST_F(FPropTest, NoMeshGivesAnEmptyPivot) {
    USceneComponent* Pivot = BuildPartsProp(Host, nullptr, {nullptr}, 100, 100, nullptr, FQuat::Identity());
    // The pivot exists even with nothing to show, so callers can attach or destroy it without a
    // null check.
    ASSERT_NE(Pivot, nullptr);
    EXPECT_TRUE(Pivot->GetAttachChildren().IsEmpty());
    EXPECT_TRUE(BuildFolderProp(Host, nullptr, "/Game/Test/NoSuchFolder", 10, 0, nullptr, FQuat::Identity())
                    ->GetAttachChildren()
                    .IsEmpty());
}

TEST_F(FPropTest, FolderPropsUseTheFolderSortedByName) {
    // A folder of its own on every run: a listed folder stays cached for the process.
    static int32 Run = 0;
    const FString Folder = FString::Printf("/Game/Test/PropFolder%d", Run++);
    // B is registered first and A second, so the order expected below cannot come from
    // registration order.
    UStaticMesh* B =
        AssetContent::RegisterTestMesh(Folder + "/Sub/B_Part.B_Part", FBox({0, 0, 0}, {10, 10, 10}));
    UStaticMesh* A = AssetContent::RegisterTestMesh(Folder + "/A_Part.A_Part", FBox({0, 0, 0}, {10, 10, 30}));
    const TArray<UStaticMesh*> Listed = ListMeshParts(Folder);
    ASSERT_EQ(Listed.Num(), 2);  // sub-folders included
    EXPECT_EQ(Listed[0], A);
    EXPECT_EQ(Listed[1], B);
    // Rooting keeps the garbage collector from freeing a mesh that the cached list still points
    // to.
    EXPECT_TRUE(A->IsRooted());
    // The cache ignores case, and a listed folder is not asked again.
    AssetContent::RegisterTestMesh(Folder + "/C_Part.C_Part", FBox({0, 0, 0}, {1, 1, 1}));
    EXPECT_EQ(ListMeshParts(Folder.ToUpper()), Listed);
    USceneComponent* Pivot = BuildFolderProp(Host, nullptr, Folder, 60, 0, nullptr, FQuat::Identity());
    EXPECT_EQ(Parts(Pivot).Num(), 2);
    // Folder parts are measured together: the taller one is 30 high, so 60 / 30 = 2 applies to
    // both.
    EXPECT_NEAR(Parts(Pivot)[0]->GetRelativeScale3D().Z, 2.0, 1e-9);
    EXPECT_TRUE(ListMeshParts("").IsEmpty());
}

TEST_F(FPropTest, DestroyComponentTreeTakesEveryDescendant) {
    USceneComponent* Pivot =
        BuildPartsProp(Host, nullptr, {Mesh({0, 0, 0}, {1, 1, 1}), Mesh({0, 0, 0}, {2, 2, 2})}, 0, 0, nullptr,
                       FQuat::Identity());
    // Hangs one level below a part, so destroying just the pivot's direct children would leave it
    // alive.
    USceneComponent* Grandchild = NewObject<USceneComponent>(Host);
    Grandchild->SetupAttachment(Parts(Pivot)[0]);
    // Copied before the destruction, because afterwards the pivot's child list can no longer be
    // relied on to find the parts.
    const TArray<UStaticMeshComponent*> P = Parts(Pivot);
    DestroyComponentTree(Pivot);
    EXPECT_FALSE(IsValid(Pivot));
    EXPECT_FALSE(IsValid(P[0]));
    EXPECT_FALSE(IsValid(P[1]));
    EXPECT_FALSE(IsValid(Grandchild));
    // Null must be accepted as nothing to destroy.
    DestroyComponentTree(nullptr);
}

TEST(JIAssets, MeshPartsBoundsAndHatRotation) {
    AssetContent::RegisterTestMesh("/Game/Test/BoundsFolder/Part.Part", FBox({0, -1, 0}, {10, 1, 40}));
    const FQuat Turn(FVector(1, 0, 0), FMath::DegreesToRadians(-90));  // the 40-unit height lies along Y
    // The turn maps Z onto Y and Y onto -Z: height 0..40 becomes Y 0..40 and depth -1..1 stays 2
    // units, now along Z.
    const FBox Box = GetMeshPartsBounds("/Game/Test/BoundsFolder", Turn);
    ASSERT_TRUE(Box.bIsValid);
    EXPECT_NEAR(Box.GetSize().X, 10, 1e-6);
    EXPECT_NEAR(Box.GetSize().Y, 40, 1e-6);
    EXPECT_NEAR(Box.GetSize().Z, 2, 1e-6);
    // No meshes gives an invalid box, which callers can tell apart from a real box of size zero.
    EXPECT_FALSE(GetMeshPartsBounds("/Game/Test/EmptyFolder", FQuat::Identity()).bIsValid);
}

TEST(JIAssets, ItemIconsAreLoadedOnceAndMissesRemembered) {
    EXPECT_EQ(GetItemIcon(EJIItem::None), nullptr);
    FAssetRegistry& Registry = FAssetRegistry::Get();
    const FString StarPath = "/Game/Jolly/Icons/T_Icon_Star.T_Icon_Star";
    // Whatever the content holds for the star icon, a second call gives the same answer without a load.
    UTexture2D* First = GetItemIcon(EJIItem::Star);
    // With the registry entry gone, a non-null answer can come only from the remembered one. The
    // entry is put back afterwards, as the registry is shared by the whole process.
    Registry.RemoveAsset(StarPath);
    EXPECT_EQ(GetItemIcon(EJIItem::Star), First);
    if (First) Registry.AddAsset(StarPath, First);
    // A missing icon stays missing even after it appears.
    const FString DuelPath = "/Game/Jolly/Icons/T_Icon_Swords.T_Icon_Swords";
    Registry.RemoveAsset(DuelPath);
    EXPECT_EQ(GetItemIcon(EJIItem::Swords), nullptr);
    // The first lookup has already stored the miss, so registering a texture now must not change
    // the answer.
    Registry.AddAsset(DuelPath, NewObject<UTexture2D>());
    EXPECT_EQ(GetItemIcon(EJIItem::Swords), nullptr);
}
