/*
 * Checks object identity and lifetime: what weak pointers, the class registry, component lists and
 * the set of live addresses report before and after an object goes away. Destroying an object
 * makes it invalid at once, and several checks ask again after frames have ended to show that the
 * answer does not change. The last test works without a world and frees objects through their
 * owner.
 */
#include <gtest/gtest.h>

#include "engine/world/Actor.h"
#include "engine/world/StaticMeshComponent.h"
#include "engine/world/World.h"

namespace {
class AProbe : public AActor {
    DECLARE_CLASS(AProbe, AActor)
public:
    AProbe() {
        Root = CreateDefaultSubobject<USceneComponent>("Root");
        SetRootComponent(Root);
    }
    USceneComponent* Root;
};
}  // namespace

TEST(WeakObjectPtr, ReadsEmptyFromTheMomentOfDestroyAndAfterTheMemoryIsGone) {
    UWorld World;
    AProbe* A = World.SpawnActor<AProbe>();
    TWeakObjectPtr<AProbe> Weak(A);
    // Watches the root as well, to show that destroying an actor also invalidates the component it
    // owns.
    TWeakObjectPtr<USceneComponent> WeakRoot(A->Root);
    ASSERT_TRUE(Weak.IsValid());
    EXPECT_EQ(Weak.Get(), A);

    A->Destroy();
    EXPECT_FALSE(Weak.IsValid());
    EXPECT_EQ(Weak.Get(), nullptr);
    EXPECT_FALSE(WeakRoot.IsValid());
    EXPECT_FALSE(IsValid(A));
    EXPECT_TRUE(Weak.IsStale());

    // A new object may take the slot; the old weak pointer must not start pointing at it.
    for (int I = 0; I < 400; ++I) World.EndFrame(), World.Tick(0.01f);
    AProbe* B = World.SpawnActor<AProbe>();
    EXPECT_EQ(Weak.Get(), nullptr);
    EXPECT_TRUE(TWeakObjectPtr<AProbe>(B).IsValid());
}

TEST(WeakObjectPtr, EqualityAndHashFollowIdentityEvenWhenGone) {
    UWorld World;
    AProbe* A = World.SpawnActor<AProbe>();
    AProbe* B = World.SpawnActor<AProbe>();
    // WA and WA2 are built separately from the same actor, so their equality comes from the object
    // and not from copying.
    TWeakObjectPtr<AProbe> WA(A), WA2(A), WB(B);
    EXPECT_TRUE(WA == WA2);
    EXPECT_FALSE(WA == WB);
    A->Destroy();
    B->Destroy();
    // Two gone objects stay different keys, so maps keyed by weak pointers keep their entries apart.
    EXPECT_FALSE(WA == WB);
    EXPECT_TRUE(WA == WA2);
    // Equal keys must hash alike even when the object is gone, or a map entry could no longer be
    // found to remove it.
    EXPECT_EQ(std::hash<TWeakObjectPtr<AProbe>>()(WA), std::hash<TWeakObjectPtr<AProbe>>()(WA2));
}

TEST(Object, ClassRegistryCreatesByNameAndKnowsTheHierarchy) {
    RegisterClass<AProbe>();
    // The class can be looked up by name once registered, and the lookup ignores case.
    UClass* C = UClass::FindClass("aprobe");
    ASSERT_EQ(C, AProbe::StaticClass());
    EXPECT_TRUE(C->IsChildOf(AActor::StaticClass()));
    EXPECT_FALSE(AActor::StaticClass()->IsChildOf(C));
    EXPECT_EQ(UClass::FindClass("NoSuchClass"), nullptr);

    UWorld World;
    // With a class known only at run time the result is a plain AActor, so the test casts it to
    // prove the real type.
    AActor* Spawned = World.SpawnActor(C, FTransform(FVector(5, 0, 0)));
    ASSERT_NE(Cast<AProbe>(Spawned), nullptr);
    EXPECT_EQ(Spawned->GetActorLocation(), FVector(5, 0, 0));
    // A class of another branch is refused rather than cast wrongly.
    EXPECT_EQ(World.SpawnActor<AProbe>(AActor::StaticClass()), nullptr);
}

TEST(Object, DestroyedComponentLeavesItsActorAndParent) {
    UWorld World;
    AProbe* A = World.SpawnActor<AProbe>();
    UStaticMeshComponent* Mesh = NewObject<UStaticMeshComponent>(A);
    Mesh->SetupAttachment(A->Root);
    Mesh->RegisterComponent();
    USceneComponent* Below = NewObject<USceneComponent>(A);
    // Builds the chain Root, Mesh, Below. Destroying the middle link shows that it leaves its
    // parent's list and lets go of its child.
    Below->SetupAttachment(Mesh);
    EXPECT_EQ(A->GetComponents<UStaticMeshComponent>().Num(), 1);

    Mesh->DestroyComponent();
    EXPECT_FALSE(IsValid(Mesh));
    EXPECT_EQ(A->GetComponents<UStaticMeshComponent>().Num(), 0);
    EXPECT_TRUE(A->Root->GetAttachChildren().IsEmpty());
    EXPECT_EQ(Below->GetAttachParent(), nullptr);  // detached, not destroyed
    EXPECT_TRUE(IsValid(Below));
    World.EndFrame();
    EXPECT_FALSE(IsValid(Mesh));
}

TEST(Object, LiveAddressesStayExactThroughGrowthAndFreesInAnyOrder) {
    // Enough objects to grow the set several times; freed in an order unlike their creation, so
    // removals land in the middle of probe runs.
    UObject* Outer = NewObject<UObject>();
    TArray<UObject*> Objects;
    for (int32 I = 0; I < 5000; ++I) Objects.Add(NewObject<UObject>(Outer));
    TArray<UObject*> Freed, Kept;
    // 7919 leaves 2 when divided by 3, so the test is true just for multiples of 3: of 5000
    // objects 1667 are freed and 3333 kept. The largest product, 4999 * 7919, still fits an int32.
    for (int32 I = 0; I < Objects.Num(); ++I) (((I * 7919) % 3) == 0 ? Freed : Kept).Add(Objects[I]);
    // Walks back in steps of two, and the next loop takes the indices left out: 1666, 1664 down to
    // 0, then 1665 down to 1. ReleaseOwned gives up ownership and reset() frees the object.
    for (int32 I = Freed.Num() - 1; I >= 0; I -= 2) Outer->ReleaseOwned(Freed[I]).reset();
    for (int32 I = Freed.Num() - 2; I >= 0; I -= 2) Outer->ReleaseOwned(Freed[I]).reset();
    for (UObject* P : Kept) EXPECT_TRUE(UObject::IsLiveAddress(P));
    // These pointers dangle and are used only as addresses. No object is created after the frees,
    // since it could take over one of these addresses and count as live.
    for (UObject* P : Freed) EXPECT_FALSE(UObject::IsLiveAddress(P));
    EXPECT_FALSE(UObject::IsLiveAddress(nullptr));
    EXPECT_TRUE(UObject::IsLiveAddress(Outer));
}
