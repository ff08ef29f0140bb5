// The penguin's looks in step with its replicated state: team ring, glow, hat and weapon, the ice
// block or snowman shell of a frozen penguin, and the times the pose code reads.
#include "engine/anim/SkeletalMeshComponent.h"
#include "engine/world/Material.h"
#include "engine/world/StaticMeshComponent.h"
#include "engine/world/World.h"
#include "game/arena/JIAssets.h"
#include "game/arena/JICatalogs.h"
#include "game/arena/JIContentPaths.h"
#include "game/arena/JIGameState.h"
#include "game/arena/JIPropBuilders.h"
#include "game/characters/JIPenguin.h"

namespace {
// Builds the penguin's materials and worn parts, then keeps them matched to the replicated fields.
// BuildLooks comes first, because the ghost materials it creates decide how many trail pivots
// ApplyWeapon makes. OnRep_Look recolours what exists and calls ApplyHat or ApplyWeapon only when
// an index differs from the one last applied. ApplyWeapon ends by calling OnRep_Look again, so
// that fresh parts get their overlay. OnRep_Frozen switches between body, ice block and snowman
// shell, and leaves a flag that PlaceParts reads to hide the trail again.
constexpr int32 NumGhosts = 5;
constexpr float WeaponLength = 100.f;
constexpr float GripFromHandle = 0.12f;  // of the weapon's length
constexpr int32 SnowFortMap = 4;
const FLinearColor PaleGhost(0.75f, 0.92f, 1.f, 1.f);

UMaterialInstanceDynamic* MakeMaterial(AJIPenguin* Owner, const char* Path) {
    return UMaterialInstanceDynamic::Create(LoadRootedMaterial(Path), Owner);
}

UStaticMeshComponent* MakeBall(AJIPenguin* Owner, UStaticMesh* Sphere, UMaterialInterface* Material) {
    UStaticMeshComponent* Ball = NewObject<UStaticMeshComponent>(Owner);
    Ball->SetupAttachment(Owner->Root);
    Ball->SetStaticMesh(Sphere);
    Ball->SetMaterial(0, Material);
    Ball->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    Ball->SetVisibility(false);
    Ball->RegisterComponent();
    return Ball;
}
}  // namespace

void AJIPenguin::BuildLooks() {
    RingMID = MakeMaterial(this, JIContent::GlowMaterial);
    Ring->SetMaterial(0, RingMID);
    UMaterialInstanceDynamic* IceMID = MakeMaterial(this, JIContent::IceMaterial);
    IceMID->SetVectorParameterValue("Color", FLinearColor(0.55f, 0.85f, 1.f, 1.f));
    IceMID->SetScalarParameterValue("Glow", 0.4f);
    IceMID->SetScalarParameterValue("Opacity", 0.5f);
    Ice->SetMaterial(0, IceMID);
    GlowMID = MakeMaterial(this, JIContent::IceMaterial);
    GlowMID->SetScalarParameterValue("Opacity", 0.12f);
    StarMID = MakeMaterial(this, JIContent::IceMaterial);
    StarMID->SetScalarParameterValue("Opacity", 0.32f);
    StarMID->SetScalarParameterValue("Glow", 3.f);
    // Each ghost needs an instance of its own, because PlaceParts fades them separately: the
    // factors run 0.55, 0.46, 0.37, 0.28, 0.19 from the first to the fifth.
    for (int32 I = 0; I < NumGhosts; ++I) {
        UMaterialInstanceDynamic* Ghost = MakeMaterial(this, JIContent::IceMaterial);
        Ghost->SetScalarParameterValue("Glow", 3.f);
        Ghost->SetScalarParameterValue("Opacity", 0.f);
        GhostMIDs.Add(Ghost);
    }

    // Without rendering, the balls and the snow coat are not created, so the code that draws them
    // tests each pointer first.
    if (GetWorld() && GetWorld()->IsRendering()) {
        UMaterialInstanceDynamic* Snow = MakeMaterial(this, JIContent::ColorMaterial);
        Snow->SetVectorParameterValue("Color", FLinearColor(0.96f, 0.98f, 1.f, 1.f));
        UStaticMesh* Sphere = LoadRootedMesh(JIContent::Sphere);
        HeldBall = MakeBall(this, Sphere, Snow);
        HeldBall->SetUsingAbsoluteScale(true);
        HeldBall->SetRelativeScale3D(FVector(0.17, 0.17, 0.17));
        HeldGiant = MakeBall(this, Sphere, Snow);
        // The middle of the bobbing: Present moves the shown ball 6 units either way, between 184
        // and 196.
        HeldGiant->SetRelativeLocation(FVector(0.0, 0.0, 190.0));
        HeldGiant->SetRelativeScale3D(FVector(0.62, 0.62, 0.62));
        SnowCoatMID = MakeMaterial(this, JIContent::IceMaterial);
        SnowCoatMID->SetVectorParameterValue("Color", FLinearColor(0.95f, 0.97f, 1.f, 1.f));
        SnowCoatMID->SetScalarParameterValue("Glow", 0.25f);
        SnowCoatMID->SetScalarParameterValue("Opacity", 0.2f);
    }

    // The hat stands upright 9 units above and 1 behind the head bone, whatever the head's rest pose.
    static const FName HeadBone("AlienHead5");
    const USkeletalMesh* Asset = Mesh ? Mesh->GetSkeletalMeshAsset() : nullptr;
    const int32 Head = Asset ? Asset->GetRefSkeleton().FindBoneIndex(HeadBone) : INDEX_NONE;
    if (Head != INDEX_NONE) {
        const FTransform Ref = Asset->GetRefSkeleton().GetComponentSpaceRefTransform(Head);
        // The inverse cancels the bone's rest rotation, so the two together give no rotation in
        // mesh space.
        const FQuat Undo = Ref.GetRotation().Inverse();
        HatRoot->SetRelativeRotation(Undo);
        // The offset is turned and divided into the bone's own space, since the bone's scale and
        // rotation act on it again. With no rotation and a bone scale of 2, (0, -1, 9) is stored
        // as (0, -0.5, 4.5).
        HatRoot->SetRelativeLocation(Undo.RotateVector(FVector(0.0, -1.0, 9.0)) / Ref.GetScale3D());
        HatRoot->SetUsingAbsoluteScale(true);
        HatRoot->SetRelativeScale3D(FVector::OneVector());
    }
}

void AJIPenguin::OnRep_Look() {
    if (RingMID) {
        RingMID->SetVectorParameterValue("Color", JITeamColor(Team));
        RingMID->SetScalarParameterValue("Glow", Team == EJITeam::None ? 0.6f : 4.f);
    }
    if (HatIndex != AppliedHat) ApplyHat();
    // ApplyWeapon may call back into this method. AppliedWeapon already equals WeaponIndex by
    // then, so the nested call builds nothing and the rest of this one sets the same values again.
    if (WeaponIndex != AppliedWeapon) ApplyWeapon();
    const TArray<FJIGlowDef>& Glows = GetGlowCatalog();
    const bool bValidGlow = Glows.IsValidIndex(GlowIndex);
    // Row 0 means no glow: strength 0 here and no overlay on the weapon below. For the last row,
    // Present replaces the colour every frame.
    if (GlowMID && bValidGlow) {
        GlowMID->SetVectorParameterValue("Color", Glows[GlowIndex].Color);
        GlowMID->SetScalarParameterValue("Glow", GlowIndex == 0 ? 0.f : 2.5f);
    }
    for (UStaticMeshComponent* Part : WeaponParts)
        Part->SetOverlayMaterial(GlowIndex != 0 ? GlowMID : nullptr);
    const FLinearColor GhostColor = bValidGlow && GlowIndex != 0 ? Glows[GlowIndex].Color : PaleGhost;
    for (UMaterialInstanceDynamic* Ghost : GhostMIDs) Ghost->SetVectorParameterValue("Color", GhostColor);
}

void AJIPenguin::ApplyHat() {
    // Recorded before anything can fail, so an index that yields no hat is not tried again on each
    // look change.
    AppliedHat = HatIndex;
    TArray<USceneComponent*> Old;
    HatRoot->GetChildrenComponents(false, Old);
    // Runs before the index is checked, so an invalid index leaves the head bare instead of
    // keeping the old hat.
    for (USceneComponent* C : Old) DestroyComponentTree(C);
    const TArray<FJIHatDef>& Hats = GetHatCatalog();
    if (!Hats.IsValidIndex(HatIndex)) return;
    const FJIHatDef& Hat = Hats[HatIndex];
    const FQuat Axis = GetHatRotation(HatIndex);
    USceneComponent* Pivot = BuildFolderProp(this, HatRoot, Hat.AssetFolder, 0.f, Hat.Width, nullptr, Axis);
    if (!Pivot) return;
    Pivot->SetRelativeRotation(FRotator(0.0, Hat.YawDeg + 90.0, 0.0));
    // Sink the hat into the head by its Lift fraction of its own scaled height.
    const FBox Bounds = GetMeshPartsBounds(Hat.AssetFolder, Axis);
    const FVector Size = Bounds.bIsValid ? Bounds.Max - Bounds.Min : FVector();
    // The larger horizontal side, kept above zero for the division below. A hat 60 by 40 by 50
    // with Width 30 and Lift 0.2 is scaled by 0.5 to a height of 25, and so sinks 5 units.
    const double Extent = std::max({Size.X, Size.Y, 0.01});
    Pivot->SetRelativeLocation(FVector(0.0, Hat.Forward, -(Hat.Width / Extent) * Size.Z * Hat.Lift));
}

void AJIPenguin::ApplyWeapon() {
    AppliedWeapon = WeaponIndex;
    for (UStaticMeshComponent* Part : WeaponParts) Part->DestroyComponent();
    WeaponParts.Empty();
    // The ghosts copy the old weapon's meshes, so they go with it; PlaceParts walks GhostPivots
    // and must not meet a destroyed pivot.
    for (USceneComponent* Ghost : GhostPivots) DestroyComponentTree(Ghost);
    GhostPivots.Empty();
    const TArray<FJIWeaponDef>& Weapons = GetWeaponCatalog();
    // An entry with an empty folder is a penguin without a weapon: the old parts are already gone
    // and no new ones follow.
    if (!Weapons.IsValidIndex(WeaponIndex) || !*Weapons[WeaponIndex].AssetFolder) return;
    const FJIWeaponDef& Weapon = Weapons[WeaponIndex];
    const TArray<UStaticMesh*> Meshes = ListMeshParts(Weapon.AssetFolder);
    const FBox Box = UnionMeshBounds(Meshes, FQuat::Identity());
    if (!Box.bIsValid) return;

    // The blade runs along the box's longest axis, toward the side that reaches farther from the
    // mesh origin; the grip sits 12 % of the length from the other end.
    const FVector Size = Box.Max - Box.Min;
    // On a tie X wins over Y, and Y over Z.
    const int32 Long = Size.X >= Size.Y && Size.X >= Size.Z ? 0 : (Size.Y >= Size.Z ? 1 : 2);
    auto Axis = [](const FVector& V, int32 I) { return I == 0 ? V.X : (I == 1 ? V.Y : V.Z); };
    const double Length = Axis(Size, Long);
    // For a box from -10 to 40 along Z the blade points up, the grip lies at -10 + 0.12 * 50 = -4
    // and the scale is 2. With bFlipBlade the blade points down and the grip moves to 40 - 6 = 34.
    bool bBladeUp = std::abs(Axis(Box.Max, Long)) >= std::abs(Axis(Box.Min, Long));
    if (Weapon.bFlipBlade) bBladeUp = !bBladeUp;
    FVector BladeDir;
    (Long == 0 ? BladeDir.X : (Long == 1 ? BladeDir.Y : BladeDir.Z)) = bBladeUp ? 1.0 : -1.0;
    // Turns the blade onto the pivot's Z axis, the axis that AimAlong points along the arm in a
    // swing.
    const FQuat Q = FQuat::FindBetweenNormals(BladeDir, FVector(0.0, 0.0, 1.0));
    // The centre serves for the two short axes; only the long one is replaced by the grip's place.
    FVector Grip = Box.GetCenter();
    const double GripAlong = bBladeUp ? Axis(Box.Min, Long) + GripFromHandle * Length
                                      : Axis(Box.Max, Long) - GripFromHandle * Length;
    (Long == 0 ? Grip.X : (Long == 1 ? Grip.Y : Grip.Z)) = GripAlong;
    const double Scale = WeaponLength / std::max(Length, 0.01);

    for (UStaticMesh* PartMesh : Meshes) {
        if (!PartMesh) continue;
        UStaticMeshComponent* Part = NewObject<UStaticMeshComponent>(this);
        Part->SetupAttachment(WeaponPivot);
        Part->SetStaticMesh(PartMesh);
        Part->SetCollisionEnabled(ECollisionEnabled::NoCollision);
        Part->SetRelativeRotation(Q);
        Part->SetRelativeScale3D(FVector(Scale, Scale, Scale));
        // Cancels the place of the scaled and turned grip, so it lands on the pivot's origin,
        // which PlaceParts puts at the palm. A grip at Z -4 with scale 2 and no turn gives an
        // offset of +8.
        Part->SetRelativeLocation(Q.RotateVector(Grip * -Scale));
        Part->RegisterComponent();
        WeaponParts.Add(Part);
    }
    // One pivot per ghost material, in the same order, since PlaceParts fades GhostMIDs[I] for
    // GhostPivots[I]. The copies keep the parts' relative transforms, so each ghost also turns
    // about its grip.
    for (UMaterialInstanceDynamic* GhostMID : GhostMIDs) {
        USceneComponent* Ghost = NewObject<USceneComponent>(this);
        Ghost->SetupAttachment(Body);
        Ghost->RegisterComponent();
        for (const UStaticMeshComponent* Part : WeaponParts) {
            UStaticMeshComponent* Copy = NewObject<UStaticMeshComponent>(this);
            Copy->SetupAttachment(Ghost);
            Copy->SetStaticMesh(Part->GetStaticMesh());
            Copy->SetCollisionEnabled(ECollisionEnabled::NoCollision);
            Copy->SetCastShadow(false);
            Copy->SetRelativeTransform(Part->GetRelativeTransform());
            for (int32 Slot = 0; Slot < std::max(Copy->GetNumMaterials(), 1); ++Slot)
                Copy->SetMaterial(Slot, GhostMID);
            Copy->RegisterComponent();
        }
        // Must follow the attaching of the copies: PlaceParts checks only the pivot's visibility
        // and takes the copies to share it.
        Ghost->SetVisibility(false, true);
        GhostPivots.Add(Ghost);
    }
    OnRep_Look();
}

void AJIPenguin::OnRep_Frozen() {
    const AJIGameState* GS = GetJIGameState();
    // The snowman replaces the ice block only in a match on that one map and where the world
    // renders; in other cases, a missing game state included, a frozen penguin gets the ice.
    const bool bSnowman =
        bFrozen && bInMatch && GS && GS->MapIndex == SnowFortMap && GetWorld()->IsRendering();
    if (Ice) Ice->SetVisibility(bFrozen && !bSnowman);
    // Built at the first freeze that needs it, then kept and only shown or hidden.
    if (bSnowman && !SnowmanShell) {
        SnowmanShell = NewObject<USceneComponent>(this);
        SnowmanShell->SetupAttachment(Root);
        SnowmanShell->SetRelativeRotation(FRotator(0.0, 45.0, 0.0));
        SnowmanShell->RegisterComponent();
        BuildMeshProp(this, SnowmanShell, LoadRootedMesh("/Game/Jolly/Props/Cozy/Snowman.Snowman"), 165.f,
                      0.f);
    }
    if (SnowmanShell) SnowmanShell->SetVisibility(bSnowman, true);
    if (Body) {
        // Reaches everything under the body, so showing it also shows the ghost pivots. The flag
        // makes the next PlaceParts hide them unless a swing trail is running; it is part of the
        // key Present compares, so a change in it forces that call.
        Body->SetVisibility(!bSnowman, true);
        bGhostsMayShow = !bSnowman;  // shown with the body
    }
    if (Mesh) Mesh->bPauseAnims = bFrozen;
    // OwnerTick does nothing while frozen, so a flag left set would survive until the thaw and let
    // PredictSlideContinue resume the old slide on ice.
    if (bFrozen) bPredSliding = false;
}
