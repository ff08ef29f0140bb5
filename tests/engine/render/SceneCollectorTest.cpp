/*
 * Builds small worlds of components and checks the draw list that FSceneCollector makes of them
 * for a given view. A test adds components to a holder actor, calls Collect and reads the buckets,
 * which are keyed by blend and shape, or the mirrored instances, texts and quads. The checks cover
 * materials, visibility, culling and placement, all on plain data without a GL context. Each
 * Collect refills the same list, so a reference into it has to be read before the next call.
 */
#include <gtest/gtest.h>

#include "engine/anim/AnimSequence.h"
#include "engine/anim/SkeletalMeshComponent.h"
#include "engine/content/LoadObject.h"
#include "engine/render/SceneCollector.h"
#include "engine/world/InstancedStaticMeshComponent.h"
#include "engine/world/MaterialBillboardComponent.h"
#include "engine/world/TextRenderComponent.h"
#include "engine/world/Texture.h"
#include "engine/world/World.h"

namespace {
class AHolder : public AActor {
    DECLARE_CLASS(AHolder, AActor)
public:
    AHolder() {
        Root = CreateDefaultSubobject<USceneComponent>("Root");
        SetRootComponent(Root);
    }
    // The holder becomes the component's outer object, and the component is attached and placed
    // before it is registered. Callers set meshes, texts and materials afterwards, so what counts
    // is the state at the time of Collect.
    template <class T>
    T* Add(const FVector& At) {
        T* C = NewObject<T>(this);
        C->SetupAttachment(Root);
        C->SetRelativeLocation(At);
        C->RegisterComponent();
        return C;
    }
    USceneComponent* Root;
};

struct FCollectorFixture {
    UWorld World;
    UStaticMesh* Cube = NewObject<UStaticMesh>();
    UMaterial* Opaque = NewObject<UMaterial>();
    UMaterial* Glass = NewObject<UMaterial>();
    AHolder* Holder = nullptr;
    FSceneViewInfo View;
    FSceneCollector Collector;
    FSceneDrawList List;

    FCollectorFixture() {
        World.BeginPlay();
        // A mesh added through AddCube yields two instances, a cube with slot 0 and a sphere 100
        // units above it with slot 1. Counting the instances of one shape therefore counts the
        // meshes.
        Cube->Parts.Add({EBasicShape::Cube, FTransform(), 0});
        Cube->Parts.Add({EBasicShape::Sphere, FTransform(FVector(0, 0, 100)), 1});
        Cube->ComputeBoundsFromParts();
        Cube->StaticMaterials.Add({"Body", Opaque});
        Cube->StaticMaterials.Add({"Top", Opaque});
        Opaque->VectorParameters.Add("Color", FLinearColor(0.5f, 0.5f, 0.5f));
        // Set although this material is not translucent, so that a test can see it being ignored.
        Opaque->ScalarParameters.Add("Opacity", 0.3f);
        Glass->BlendMode = "Translucent";
        Glass->ScalarParameters.Add("Opacity", 0.4f);
        Holder = World.SpawnActor<AHolder>(FTransform());
        // The camera looks along +X at the origin. At that distance a 90 degree view reaches 1000
        // units to either side.
        View.Location = FVector(-1000, 0, 0);
        View.FOV = 90;
        View.Width = 400;
        View.Height = 300;
    }
    UStaticMeshComponent* AddCube(const FVector& At) {
        auto* C = Holder->Add<UStaticMeshComponent>(At);
        C->SetStaticMesh(Cube);
        return C;
    }
    void Collect() { Collector.Collect(World, View, nullptr, List); }
    int32 Count(EDrawBlend Blend, EDrawShape Shape) { return List.Bucket(Blend, Shape).Num(); }
};
}  // namespace

TEST(SceneCollector, MeshPartsBecomeShapeInstancesWithTheirSlotMaterials) {
    FCollectorFixture F;
    UStaticMeshComponent* C = F.AddCube(FVector(0, 0, 0));
    auto* Tinted = UMaterialInstanceDynamic::Create(F.Opaque, F.Holder);
    Tinted->SetVectorParameterValue("Color", FLinearColor(1, 0.5f, 0.25f));
    Tinted->SetVectorParameterValue("Tint", FLinearColor(0.5f, 1, 1));
    Tinted->SetScalarParameterValue("Glow", 2.f);
    Tinted->SetScalarParameterValue("Roughness", 0.1f);
    // Only slot 1 is replaced: the sphere changes, and the cube keeps the mesh's own material.
    C->SetMaterial(1, Tinted);
    F.Collect();

    ASSERT_EQ(F.Count(EDrawBlend::Opaque, EDrawShape::Cube), 1);
    ASSERT_EQ(F.Count(EDrawBlend::Opaque, EDrawShape::Sphere), 1);
    const FDrawInstance& Body = F.List.Bucket(EDrawBlend::Opaque, EDrawShape::Cube)[0];
    EXPECT_FLOAT_EQ(Body.Color.R, 0.5f);
    EXPECT_FLOAT_EQ(Body.Opacity, 1.f) << "an opaque material ignores Opacity";
    const FDrawInstance& Top = F.List.Bucket(EDrawBlend::Opaque, EDrawShape::Sphere)[0];
    // Channel by channel, 1 * 0.5 and 0.5 * 1 both give 0.5 for red and green.
    EXPECT_FLOAT_EQ(Top.Color.R, 0.5f) << "Color times Tint";
    EXPECT_FLOAT_EQ(Top.Color.G, 0.5f);
    EXPECT_FLOAT_EQ(Top.Glow, 2.f);
    EXPECT_FLOAT_EQ(Top.Roughness, 0.1f);
    // Column 3 of the matrix holds the translation, and row 2 is its Z.
    EXPECT_NEAR(Top.Model.At(2, 3), 100, 1e-4) << "the part's offset is applied";

    // A translucent override moves the part to the translucent pass with its opacity; an overlay
    // draws every part once more over the component's own materials.
    C->SetMaterial(0, UMaterialInstanceDynamic::Create(F.Glass, F.Holder));
    C->SetOverlayMaterial(F.Glass);
    F.Collect();
    EXPECT_EQ(F.Count(EDrawBlend::Opaque, EDrawShape::Cube), 0);
    // One is the cube part with its own glass material, the other is the overlay's copy of it.
    ASSERT_EQ(F.Count(EDrawBlend::Translucent, EDrawShape::Cube), 2);
    EXPECT_FLOAT_EQ(F.List.Bucket(EDrawBlend::Translucent, EDrawShape::Cube)[0].Opacity, 0.4f);
    // Slot 1 still has the opaque tinted material, so this sphere comes from the overlay alone.
    EXPECT_EQ(F.Count(EDrawBlend::Translucent, EDrawShape::Sphere), 1);
}

TEST(SceneCollector, SkipsHiddenAndOffScreenAndKeepsMirroredApart) {
    FCollectorFixture F;
    F.AddCube(FVector(0, 0, 0));
    F.AddCube(FVector(-3000, 0, 0));  // behind the camera
    F.AddCube(FVector(0, 5000, 0));   // far to the right, outside the 90 degree view
    // Either of the two flags is enough to keep a component out of the list.
    F.AddCube(FVector(0, 0, 0))->SetVisibility(false);
    F.AddCube(FVector(0, 0, 0))->SetHiddenInGame(true);
    UStaticMeshComponent* Mirror = F.AddCube(FVector(0, 200, 0));
    // A negative scale on one axis reverses the winding of the triangles, so such an instance goes
    // into a list of its own and is not counted in the opaque bucket.
    Mirror->SetRelativeScale3D(FVector(-1, 1, 1));
    auto* Ism = F.Holder->Add<UInstancedStaticMeshComponent>(FVector(0, 0, 0));
    Ism->SetStaticMesh(F.Cube);
    Ism->AddInstance(FTransform(FVector(0, -200, 0)));
    Ism->AddInstance(FTransform(FVector(0, -400, 0)));
    Ism->AddInstance(FTransform(FVector(-5000, 0, 0)));  // behind
    F.Collect();
    // Instances are culled one by one: the third lies behind the camera and is dropped without
    // taking the other two with it.
    EXPECT_EQ(F.Count(EDrawBlend::Opaque, EDrawShape::Cube), 3) << "one component and two instances";
    EXPECT_EQ(F.List.Mirrored[int32(EDrawShape::Cube)].Num(), 1);

    // Hiding the actor hides its components too, although their own flags are unchanged.
    F.Holder->SetActorHiddenInGame(true);
    F.Collect();
    EXPECT_EQ(F.List.NumInstances(), 0);
}

TEST(SceneCollector, TextsAndBillboardsFaceTheirViewers) {
    FCollectorFixture F;
    auto* Text = F.Holder->Add<UTextRenderComponent>(FVector(0, 0, 50));
    Text->SetText("RANKINGS");
    Text->SetWorldSize(30);
    Text->SetHorizontalAlignment(EHTA_Center);
    Text->SetRelativeRotation(FRotator(0, 180, 0));  // facing the camera at -X
    auto* Board = F.Holder->Add<UMaterialBillboardComponent>(FVector(0, 100, 0));
    UTexture2D* Icon = NewObject<UTexture2D>();
    auto* IconMat = UMaterialInstanceDynamic::Create(F.Glass, F.Holder);
    IconMat->SetTextureParameterValue("Icon", Icon);
    IconMat->SetScalarParameterValue("Glow", 1.15f);
    Board->AddElement(IconMat, nullptr, false, 48, 48, nullptr);
    F.Collect();

    ASSERT_EQ(F.List.Texts.Num(), 1);
    const FDrawText& T = F.List.Texts[0];
    EXPECT_FLOAT_EQ(T.WorldSize, 30);
    // The list keeps the alignment as a plain number, here 1 for EHTA_Center.
    EXPECT_EQ(T.HAlign, 1);
    // Read from the camera (at -X, looking along +X) the text runs to the camera's right, +Y.
    EXPECT_NEAR(T.Right.Y, 1, 1e-9);
    EXPECT_NEAR(T.Up.Z, 1, 1e-9);

    ASSERT_EQ(F.List.Quads.Num(), 1);
    const FDrawQuad& Q = F.List.Quads[0];
    // HalfX runs from the centre to the edge, so a width of 48 gives a length of 24.
    EXPECT_NEAR(Q.HalfX.Size(), 24, 1e-9);
    // The full length lies along Y although the board stands 100 units to the side. It is parallel
    // to the view plane; turned towards the camera's position instead, it would have only about
    // 23.9 here.
    EXPECT_NEAR(Q.HalfX.Y, 24, 1e-9) << "a billboard lies across the view";
    EXPECT_NE(Q.Texture, nullptr) << "the Icon parameter's texture";
    EXPECT_FLOAT_EQ(Q.Glow, 1.15f);
}

TEST(SceneCollector, SkeletalPartsFollowTheirBones) {
    FCollectorFixture F;
    auto* Mesh = F.Holder->Add<USkeletalMeshComponent>(FVector(0, 0, 0));
    USkeletalMesh* Penguin =
        LoadObject<USkeletalMesh>(nullptr, "/Game/Animal_pack_ultra_2/Meshes/Penguin/SK_penguin.SK_penguin");
    ASSERT_NE(Penguin, nullptr);
    Mesh->SetSkeletalMesh(Penguin);
    Mesh->SetRelativeScale3D(FVector(1.4));
    F.Collect();
    // The counts agree only while the whole penguin is in view, because parts outside it would be
    // culled.
    EXPECT_EQ(F.List.NumInstances(), Penguin->Parts.Num()) << "every part in the rest pose";
    // The head stands above the body, scaled with the component.
    double Top = 0;
    // Instances is indexed by blend and then by shape, so this finds the greatest height of a part
    // origin over all opaque shapes.
    for (const auto& List : F.List.Instances[int32(EDrawBlend::Opaque)])
        for (const FDrawInstance& I : List) Top = FMath::Max(Top, double(I.Model.At(2, 3)));
    // The expected height is 76 * 1.4 = 106.4.
    EXPECT_NEAR(Top, 76 * 1.4, 1.0) << "the eyes on the head bone";

    // A clip moves the parts on its bones.
    Mesh->PlayAnimation(
        LoadObject<UAnimSequence>(nullptr,
                                  "/Game/Animal_pack_ultra_2/Animations/penguin_run_anim.penguin_run_anim"),
        true);
    // The order matters: the tick moves the clip's time on, evaluating turns that time into a
    // pose, and Collect then reads the pose.
    Mesh->TickAnimation(0.15f);
    Mesh->EvaluatePose();
    // This has to be a copy. Collect refills the bucket, so a reference would compare the new list
    // with itself.
    const TArray<FDrawInstance> Before = F.List.Bucket(EDrawBlend::Opaque, EDrawShape::Sphere);
    F.Collect();
    const TArray<FDrawInstance>& After = F.List.Bucket(EDrawBlend::Opaque, EDrawShape::Sphere);
    ASSERT_EQ(Before.Num(), After.Num());
    int32 Moved = 0;
    // The comparison is made after the sums, so each sphere adds 1 when its X, its Y and its first
    // matrix entry together changed by more than 0.001. Spheres are paired by index, which relies
    // on both lists having the same order.
    for (int32 I = 0; I < After.Num(); ++I)
        Moved += std::abs(After[I].Model.At(0, 3) - Before[I].Model.At(0, 3)) +
                     std::abs(After[I].Model.At(1, 3) - Before[I].Model.At(1, 3)) +
                     std::abs(After[I].Model.At(0, 0) - Before[I].Model.At(0, 0)) >
                 1e-3;
    EXPECT_GT(Moved, 0);
}

TEST(SceneCollector, AMeshWhosePartsLieFarFromItsOriginIsKeptWhereThePartsAreSeen) {
    // The origins stand out of view to the right; scaled twice and turned a quarter to the left, the
    // part 1500 units ahead of each origin lands in front of the camera.
    FCollectorFixture F;
    UStaticMesh* Far = NewObject<UStaticMesh>();
    Far->Parts.Add({EBasicShape::Cube, FTransform(FVector(1500, 0, 0)), 0});
    Far->ComputeBoundsFromParts();
    Far->StaticMaterials.Add({"Body", F.Opaque});
    // The part's 1500 units are doubled to 3000 and turned from +X to -Y, which puts it at (1000,
    // 3000 - 3000, 0) = (1000, 0, 0). The origin, 2000 units ahead of the camera and 3000 to the
    // side, is outside the view.
    const FTransform Turned(FRotator(0, -90, 0), FVector(1000, 3000, 0), FVector(2));
    auto* Single = F.Holder->Add<UStaticMeshComponent>(FVector());
    Single->SetStaticMesh(Far);
    Single->SetRelativeTransform(Turned);
    auto* Ism = F.Holder->Add<UInstancedStaticMeshComponent>(FVector());
    Ism->SetStaticMesh(Far);
    Ism->AddInstance(Turned);
    // The opposite turn puts the part at Y 3000 + 3000 = 6000, so this instance has to be culled.
    Ism->AddInstance(FTransform(FRotator(0, 90, 0), FVector(1000, 3000, 0), FVector(2)));  // swings away
    F.Collect();
    const TArray<FDrawInstance>& Cubes = F.List.Bucket(EDrawBlend::Opaque, EDrawShape::Cube);
    // Testing the origins alone would drop both of these, so the bounds have to be scaled and
    // turned with the mesh.
    ASSERT_EQ(Cubes.Num(), 2) << "the component and its turned-in instance";
    for (const FDrawInstance& C : Cubes) {
        EXPECT_NEAR(C.Model.At(0, 3), 1000, 1e-3);
        EXPECT_NEAR(C.Model.At(1, 3), 0, 1e-3);
    }
}

TEST(SceneCollector, LargePlanesAreDrawnAsTilesAndOnlyTheSeenOnes) {
    FCollectorFixture F;
    UStaticMesh* Plane = NewObject<UStaticMesh>();
    Plane->Parts.Add({EBasicShape::Plane, FTransform(), 0});
    Plane->ComputeBoundsFromParts();
    Plane->StaticMaterials.Add({"Ground", F.Opaque});
    auto* Ground = F.Holder->Add<UStaticMeshComponent>(FVector(0, 0, -3));
    Ground->SetStaticMesh(Plane);
    Ground->SetRelativeScale3D(FVector(800, 800, 800));  // 80000 units across
    F.View.Location = FVector(-1000, 0, 1000);
    F.View.Rotation = FRotator(-40, 0, 0);
    F.Collect();
    const TArray<FDrawInstance>& Tiles = F.List.Bucket(EDrawBlend::Opaque, EDrawShape::Plane);
    // More than one instance shows that the single plane part was split and that some of it is in
    // view.
    ASSERT_GT(Tiles.Num(), 1);
    // The 80000 units make 40 by 40 tiles of 2000, 1600 in all, so fewer than 400 may be kept.
    EXPECT_LT(Tiles.Num(), 40 * 40 / 4) << "most tiles lie out of view";
    for (const FDrawInstance& T : Tiles) {
        // A scale of 20 on the 100-unit basic plane gives the 2000.
        EXPECT_NEAR(T.Model.At(0, 0), 20, 1e-3) << "each tile is 2000 units wide";
        EXPECT_NEAR(T.Model.At(2, 3), -3, 1e-3);
    }
}
