/*
 * Turns a world into a flat draw list for one view. Collect sets up the view's side planes, then
 * walks the actors' components, sorts each by class and appends shapes, texts, quads or lighting
 * values to the list. Meshes break down into basic shapes on the way: AddMesh multiplies out the
 * part matrices, AddPlane cuts large planes into tiles, and AddPart picks the bucket for each
 * shape. Bounding spheres are tested from coarse to fine, so that most work is skipped early.
 * Class kinds and part matrices are cached across frames, while resolved materials last for one
 * Collect.
 */
#include "engine/render/SceneCollector.h"

#include <cmath>

#include "engine/anim/SkeletalMeshComponent.h"
#include "engine/render/TextureResources.h"
#include "engine/world/CameraComponent.h"
#include "engine/world/InstancedStaticMeshComponent.h"
#include "engine/world/LightComponents.h"
#include "engine/world/MaterialBillboardComponent.h"
#include "engine/world/TextRenderComponent.h"
#include "engine/world/Texture.h"
#include "engine/world/World.h"

namespace {
// Half the diagonal of a 100-unit cube: a bounding radius that holds every basic shape.
constexpr double ShapeRadius = 86.7;

EDrawShape ToDrawShape(EBasicShape Shape) {
    switch (Shape) {
        case EBasicShape::Cube:
            return EDrawShape::Cube;
        case EBasicShape::Sphere:
            return EDrawShape::Sphere;
        case EBasicShape::Cylinder:
            return EDrawShape::Cylinder;
        case EBasicShape::Plane:
            return EDrawShape::Plane;
        case EBasicShape::Cone:
            return EDrawShape::Cone;
    }
    // Reached for a value outside the enumeration; without it such a value would leave the
    // function with no result.
    return EDrawShape::Cube;
}

// Columns 0 to 2 hold where the local X, Y and Z axes end up, scale included; column 3 holds the
// position.
FVector Column(const FRenderMatrix& M, int C) { return {M.At(0, C), M.At(1, C), M.At(2, C)}; }

// The triple product of the axes: its sign turns negative when the matrix mirrors, for example
// with a scale of (-1, 1, 1).
double Determinant3(const FRenderMatrix& M) {
    return FVector::DotProduct(Column(M, 0), FVector::CrossProduct(Column(M, 1), Column(M, 2)));
}

// Used on scales, where a negative factor mirrors but enlarges as much as a positive one.
double MaxAbs(const FVector& V) {
    return FMath::Max(std::abs(V.X), FMath::Max(std::abs(V.Y), std::abs(V.Z)));
}

// The radius round a mesh's origin that holds the sphere its bounds are tested with, at unit scale; -1
// when the mesh has no bounds (then only its parts are tested).
double MeshReach(const UStaticMesh& Mesh) {
    const FBox Bounds = Mesh.GetBoundingBox();
    // Distance to the box centre plus half the box diagonal. A centre of (0, 0, 50) and an extent
    // of (50, 50, 50) give 50 + 86.6 = 136.6, which holds however the mesh is turned round its
    // origin.
    return Bounds.bIsValid ? Bounds.GetCenter().Size() + Bounds.GetExtent().Size() : -1.0;
}

// The length of the longest axis column. While the axes are at right angles, no direction is
// stretched by more than this, so it can safely scale a bounding radius.
double MaxAxisScale(const FRenderMatrix& M) {
    return std::sqrt(FMath::Max(Column(M, 0).SizeSquared(),
                                FMath::Max(Column(M, 1).SizeSquared(), Column(M, 2).SizeSquared())));
}
}  // namespace

// Finds what a component class is drawn as and remembers the answer, so the inheritance tests run
// once per class and not per component and frame.
FSceneCollector::EKind FSceneCollector::KindOf(const UClass* Class) {
    auto It = Kinds.find(Class);
    if (It != Kinds.end()) return It->second;
    // Most derived first: an instanced mesh is a mesh, every drawn kind is a primitive.
    const std::pair<UClass*, EKind> Order[] = {
        {USkeletalMeshComponent::StaticClass(), EKind::Skeletal},
        {UInstancedStaticMeshComponent::StaticClass(), EKind::Instanced},
        {UStaticMeshComponent::StaticClass(), EKind::Mesh},
        {UTextRenderComponent::StaticClass(), EKind::Text},
        {UMaterialBillboardComponent::StaticClass(), EKind::Billboard},
        {UDirectionalLightComponent::StaticClass(), EKind::Sun},
        {USkyLightComponent::StaticClass(), EKind::SkyLight},
        {USkyAtmosphereComponent::StaticClass(), EKind::Atmosphere},
        {UExponentialHeightFogComponent::StaticClass(), EKind::Fog},
    };
    // Classes that match no row are cached as None too; they are the common case of components
    // that draw nothing.
    EKind Kind = EKind::None;
    for (const auto& [Base, K] : Order)
        if (Class && Class->IsChildOf(Base)) {
            Kind = K;
            break;
        }
    Kinds.emplace(Class, Kind);
    return Kind;
}

FSceneViewInfo MakeSceneView(const FMinimalViewInfo& POV, int32 Width, int32 Height) {
    FSceneViewInfo View;
    View.Location = POV.Location;
    View.Rotation = POV.Rotation;
    View.FOV = POV.FOV;
    // 0 tells Collect to work the aspect ratio out from the width and height.
    View.AspectRatio = POV.bConstrainAspectRatio ? POV.AspectRatio : 0.f;
    View.OffCenterProjectionOffset = POV.OffCenterProjectionOffset;
    View.Width = Width;
    View.Height = Height;
    return View;
}

// Reads the parameters the renderer understands from a material, by name, into a plain struct. An
// invalid material gives the struct's defaults, so callers need no null test.
FResolvedMaterial ResolveMaterial(const UMaterialInterface* M) {
    FResolvedMaterial R;
    if (!IsValid(M)) return R;
    // White is the neutral factor: multiplying by it leaves the colour as it is.
    FLinearColor Tint = FLinearColor::White();
    M->GetVectorParameterValue("Color", R.Color);
    M->GetVectorParameterValue("Tint", Tint);
    // A Color of (0.8, 0.4, 0.2) with a Tint of (0.5, 1, 1) becomes (0.4, 0.4, 0.2). Alpha is
    // fixed at 1 because opacity is carried in its own field.
    R.Color = FLinearColor(R.Color.R * Tint.R, R.Color.G * Tint.G, R.Color.B * Tint.B, 1.f);
    M->GetScalarParameterValue("Glow", R.Glow);
    M->GetScalarParameterValue("Opacity", R.Opacity);
    M->GetScalarParameterValue("Roughness", R.Roughness);
    UTexture* Icon = nullptr;
    if (M->GetTextureParameterValue("Icon", Icon)) R.Icon = Icon;
    if (const UMaterial* Base = const_cast<UMaterialInterface*>(M)->GetMaterial()) {
        R.bUnlit = Base->ShadingModel == FName("Unlit");
        if (Base->BlendMode == FName("Translucent"))
            R.Blend = EDrawBlend::Translucent;
        else if (Base->BlendMode == FName("Additive"))
            R.Blend = EDrawBlend::Additive;
    }
    // Comes after the blend mode is known: an Opacity parameter of 0.3 on an opaque material must
    // have no effect.
    if (R.Blend == EDrawBlend::Opaque) R.Opacity = 1.f;
    return R;
}

// Tests a sphere against planes that pass through the eye with normals pointing inward. With a
// radius of 50, a centre 30 behind a plane is kept and one 60 behind is dropped. Some spheres near
// the edges pass although they are out of view, which costs a draw but loses nothing. Distance
// ahead is not limited.
bool FSceneCollector::FFrustum::Contains(const FVector& Centre, double Radius) const {
    const FVector D = Centre - Eye;
    for (const FVector& N : Normals)
        if (FVector::DotProduct(D, N) < -Radius) return false;
    return true;
}

// Resolves each material once per Collect, which clears this cache at its start so that parameters
// changed between frames take effect.
const FResolvedMaterial& FSceneCollector::Material(const UMaterialInterface* M) {
    auto It = Materials.find(M);
    if (It != Materials.end()) return It->second;
    return Materials.emplace(M, ResolveMaterial(M)).first->second;
}

const TArray<FRenderMatrix>& FSceneCollector::PartMatrices(const UStaticMesh& Mesh) {
    TArray<FRenderMatrix>& Cached = Parts[Mesh.GetUniqueID()];
    // The cached matrices are rebuilt when the number of parts changes. Part transforms are
    // otherwise taken as fixed once the mesh has been drawn.
    if (Cached.Num() != Mesh.Parts.Num()) {
        Cached.Empty();
        for (const FMeshShapePart& Part : Mesh.Parts)
            Cached.Add(FRenderMatrix::FromTransform(Part.Transform));
    }
    return Cached;
}

// Adds one basic shape to the list: culled by its own sphere, placed in a bucket by blend mode and
// shape, then perhaps added again as a shadow caster and as an overlay.
void FSceneCollector::AddPart(EBasicShape Shape, int32 Slot, const FRenderMatrix& World,
                              const UPrimitiveComponent& Component, FSceneDrawList& Out) {
    const double Radius = ShapeRadius * MaxAxisScale(World);
    // The basic shapes are centred on their origin, so the matrix position is the sphere's centre.
    if (!Frustum.Contains(Column(World, 3), Radius)) return;
    const FResolvedMaterial& M = Material(Component.GetMaterial(Slot));
    FDrawInstance Inst;
    Inst.Model = World;
    Inst.Color = M.Color;
    Inst.Glow = M.Glow;
    Inst.Opacity = M.Opacity;
    Inst.Roughness = M.Roughness;
    Inst.Unlit = M.bUnlit ? 1.f : 0.f;
    const EDrawShape DrawShape = ToDrawShape(Shape);
    // Mirroring reverses the winding of the triangles, so opaque mirrored shapes are kept apart
    // from those with normal winding.
    if (M.Blend == EDrawBlend::Opaque && Determinant3(World) < 0)
        Out.Mirrored[int32(DrawShape)].Add(Inst);
    else
        Out.Bucket(M.Blend, DrawShape).Add(Inst);
    // Parts that do not rise above the shadow plane (ground, tiles, stones) would only darken the
    // ground under themselves.
    if (Component.CastShadow && M.Blend == EDrawBlend::Opaque) {
        // Half the shape's extent along world Z, taken as a 100-unit box: each axis adds 50 times
        // its Z part. An upright cube gives 50, one tipped by 45 degrees 50 * (0.707 + 0.707) =
        // 70.7. A plane has no thickness, so its own Z axis adds nothing.
        const double HalfHeight = 50.0 * (std::abs(World.At(2, 0)) + std::abs(World.At(2, 1)) +
                                          (Shape == EBasicShape::Plane ? 0.0 : std::abs(World.At(2, 2))));
        // A cube 10 units high centred on the shadow plane rises 5 above it and casts nothing; one
        // 20 high rises 10 and does.
        if (World.At(2, 3) + HalfHeight > FSceneDrawList::ShadowPlaneZ + 8)
            Out.ShadowCasters[int32(DrawShape)].Add(Inst);
    }
    // An overlay draws the part once more over the component's own material.
    const UMaterialInterface* Overlay = Component.GetOverlayMaterial();
    if (!IsValid(Overlay)) return;
    const FResolvedMaterial& O = Material(Overlay);
    // The instance is reused, so this must follow the adds above. Model, roughness and the unlit
    // flag remain those of the component's own material.
    Inst.Color = O.Color;
    Inst.Glow = O.Glow;
    Inst.Opacity = O.Blend == EDrawBlend::Opaque ? 1.f : O.Opacity;
    // An opaque overlay goes to the translucent bucket at full opacity, so it stays out of the
    // opaque bucket that holds the surface it covers.
    Out.Bucket(O.Blend == EDrawBlend::Opaque ? EDrawBlend::Translucent : O.Blend, DrawShape).Add(Inst);
}

void FSceneCollector::AddMesh(const UStaticMesh& Mesh, const UPrimitiveComponent& Component,
                              const FRenderMatrix& ToWorld, FSceneDrawList& Out) {
    // The whole mesh first: most of the arena lies outside the view.
    const FBox Bounds = Mesh.GetBoundingBox();
    // A mesh without valid bounds is not dropped here; AddPart then tests its parts one by one.
    if (Bounds.bIsValid && !Frustum.Contains(ToWorld.TransformPoint(Bounds.GetCenter()),
                                             Bounds.GetExtent().Size() * MaxAxisScale(ToWorld)))
        return;
    const TArray<FRenderMatrix>& Matrices = PartMatrices(Mesh);
    for (int32 I = 0; I < Mesh.Parts.Num(); ++I) {
        // Applied right to left: the part's place within the mesh first, then the mesh's place in
        // the world.
        const FRenderMatrix World = ToWorld * Matrices[I];
        if (Mesh.Parts[I].Shape == EBasicShape::Plane)
            AddPlane(Mesh.Parts[I].MaterialSlot, World, Component, Out);
        else
            AddPart(Mesh.Parts[I].Shape, Mesh.Parts[I].MaterialSlot, World, Component, Out);
    }
}

void FSceneCollector::AddPlane(int32 Slot, const FRenderMatrix& World, const UPrimitiveComponent& Component,
                               FSceneDrawList& Out) {
    // A large plane (the ground under the whole map) becomes tiles of at most PlaneTile units, so that
    // the tiles out of view are dropped and light and fog, worked out per vertex, vary across it.
    constexpr double PlaneTile = 2000.0;
    const FVector AxisX = Column(World, 0), AxisY = Column(World, 1);
    // Shapes are 100 units wide at scale 1, so an X scale of 50 means 5000 units, and 5000 / 2000
    // = 2.5 rounds up to 3 tiles. The lower limit covers a zero scale. The upper one caps a plane
    // at 64 x 64 tiles, so past 128000 units a side the tiles grow instead.
    const int32 NX = FMath::Clamp(FMath::CeilToInt(AxisX.Size() * 100.0 / PlaneTile), 1, 64);
    const int32 NY = FMath::Clamp(FMath::CeilToInt(AxisY.Size() * 100.0 / PlaneTile), 1, 64);
    if (NX == 1 && NY == 1) return AddPart(EBasicShape::Plane, Slot, World, Component, Out);
    for (int32 X = 0; X < NX; ++X)
        for (int32 Y = 0; Y < NY; ++Y) {
            FRenderMatrix Tile = World;
            // Tile centres are spread evenly about the plane's centre. With NX = 3 the factors are
            // -33.3, 0 and 33.3; at a scale of 50 that places them at -1666.7, 0 and 1666.7 units
            // along X.
            const FVector Centre = Column(World, 3) + AxisX * (100.0 * ((X + 0.5) / NX - 0.5)) +
                                   AxisY * (100.0 * ((Y + 0.5) / NY - 0.5));
            // Dividing the axes shrinks each tile to its share, so neighbours meet edge to edge
            // without gaps.
            const FVector TileX = AxisX / NX, TileY = AxisY / NY;
            Tile.At(0, 0) = float(TileX.X);
            Tile.At(1, 0) = float(TileX.Y);
            Tile.At(2, 0) = float(TileX.Z);
            Tile.At(0, 1) = float(TileY.X);
            Tile.At(1, 1) = float(TileY.Y);
            Tile.At(2, 1) = float(TileY.Z);
            // The plane has no thickness: its up axis only orients the normal, so it need not stay as
            // long as the whole plane's (which would make every tile's bounds cover the map).
            const FVector Up = Column(World, 2).GetSafeNormal() * FMath::Max(TileX.Size(), TileY.Size());
            // The up axis keeps its direction, so the sign of the determinant is the whole plane's
            // and AddPart treats each tile's winding alike.
            Tile.At(0, 2) = float(Up.X);
            Tile.At(1, 2) = float(Up.Y);
            Tile.At(2, 2) = float(Up.Z);
            Tile.At(0, 3) = float(Centre.X);
            Tile.At(1, 3) = float(Centre.Y);
            Tile.At(2, 3) = float(Centre.Z);
            // Goes straight to AddPart, where each tile is culled by itself; AddMesh is what
            // routes planes through here.
            AddPart(EBasicShape::Plane, Slot, Tile, Component, Out);
        }
}

// Draws a posed character as rigid shapes attached to bones. There is no test for the mesh as a
// whole: each part is culled by its own sphere in AddPart.
void FSceneCollector::AddSkeletalMesh(const USkeletalMeshComponent& Component, FSceneDrawList& Out) {
    const USkeletalMesh* Mesh = Component.GetSkeletalMeshAsset();
    if (!IsValid(Mesh)) return;
    const TArray<FTransform>& Pose = Component.GetComponentSpaceTransforms();
    const FRenderMatrix ToWorld = FRenderMatrix::FromTransform(Component.GetComponentTransform());
    for (const FSkinnedShapePart& Part : Mesh->Parts) {
        // Each part follows its bone: the bone's posed transform, or the rest pose before the first
        // evaluation.
        const FTransform Bone = Pose.IsValidIndex(Part.BoneIndex)
                                    ? Pose[Part.BoneIndex]
                                    : Mesh->GetRefSkeleton().GetComponentSpaceRefTransform(Part.BoneIndex);
        // Read from the right: the part's offset within its bone, the bone's place in the
        // component, then the component's place in the world.
        AddPart(Part.Shape, Part.MaterialSlot,
                ToWorld * FRenderMatrix::FromTransform(Bone) * FRenderMatrix::FromTransform(Part.Transform),
                Component, Out);
    }
}

void FSceneCollector::Collect(const UWorld& World, const FSceneViewInfo& View, const AActor* ViewTarget,
                              FSceneDrawList& Out) {
    // The caller passes the same list again for the next frame, so what the last one left must go
    // first.
    Out.Reset();
    Out.View = View;
    Materials.clear();
    {
        // Side planes of the view through the eye, widened a little for the off-centre offset.
        const double Aspect = View.AspectRatio > 0
                                  ? View.AspectRatio
                                  : double(FMath::Max(View.Width, 1)) / FMath::Max(View.Height, 1);
        // Half the width of the view at distance 1. An FOV of 90 degrees gives 1.0, and an offset
        // of 0.1 widens it to 1.1 on both sides, though the picture shifts to one side.
        const double TanX = std::tan(FMath::DegreesToRadians(View.FOV) * 0.5) *
                            (1.0 + std::abs(View.OffCenterProjectionOffset.X));
        // The field of view is horizontal, so the height follows from the aspect ratio: 90 degrees
        // at 16:9 gives 0.5625.
        const double TanY = std::tan(FMath::DegreesToRadians(View.FOV) * 0.5) / Aspect *
                            (1.0 + std::abs(View.OffCenterProjectionOffset.Y));
        // The engine's axes are X forward, Y right and Z up, turned here into the view's
        // directions.
        const FVector F = View.Rotation.Vector(), R = View.Rotation.RotateVector({0, 1, 0}),
                      U = View.Rotation.RotateVector({0, 0, 1});
        Frustum.Eye = View.Location;
        // A point on the left edge of the view lies along F - R * TanX; its product with F * TanX
        // + R is TanX - TanX = 0, and points further right come out positive.
        Frustum.Normals[0] = (F * TanX + R).GetSafeNormal();  // left plane: inward normal leans right
        Frustum.Normals[1] = (F * TanX - R).GetSafeNormal();
        Frustum.Normals[2] = (F * TanY + U).GetSafeNormal();
        Frustum.Normals[3] = (F * TanY - U).GetSafeNormal();
    }
    // The list holds one sun, sky light, atmosphere and fog. These flags make the first one met in
    // actor order win.
    bool bSun = false, bSky = false, bAtmosphere = false, bFog = false;
    FSceneLighting& L = Out.Lighting;

    for (AActor* Actor : World.GetActorList()) {
        // Skipping a hidden actor also drops its lights and fog, not just its shapes.
        if (!IsValid(Actor) || Actor->IsHidden()) continue;
        for (UActorComponent* Raw : Actor->GetComponents()) {
            const EKind Kind = KindOf(Raw->GetClass());
            if (Kind == EKind::None) continue;
            // KindOf has matched the class against scene component types, so this cast and those
            // in the branches below need no further check.
            USceneComponent* Comp = static_cast<USceneComponent*>(Raw);
            if (!Comp->ShouldRender()) continue;
            // Depends on the order of EKind: the drawn kinds come up to LastPrimitive and the
            // lighting kinds after it. A new drawn kind placed later would escape the owner tests.
            if (Kind <= EKind::LastPrimitive) {
                auto* Prim = static_cast<UPrimitiveComponent*>(Comp);
                // With no view target, components for their owner's eyes stay hidden and those
                // hidden from their owner show.
                if (Prim->bOnlyOwnerSee && Actor != ViewTarget) continue;
                if (Prim->bOwnerNoSee && Actor == ViewTarget) continue;
            }
            if (Kind == EKind::Skeletal) {
                auto* Skeletal = static_cast<USkeletalMeshComponent*>(Comp);
                AddSkeletalMesh(*Skeletal, Out);
            } else if (Kind == EKind::Instanced) {
                auto* Ism = static_cast<UInstancedStaticMeshComponent*>(Comp);
                const UStaticMesh* Mesh = Ism->GetStaticMesh();
                if (!IsValid(Mesh) || Mesh->Parts.IsEmpty()) continue;
                const FRenderMatrix CompM = FRenderMatrix::FromTransform(Ism->GetComponentTransform());
                // Most instances lie outside the view: a sphere round each instance's origin that holds
                // its mesh's bounds sphere drops them before their matrices are built (as below for
                // single meshes).
                const double Reach = MeshReach(*Mesh), CompScale = MaxAxisScale(CompM);
                for (const FTransform& T : Ism->GetInstances()) {
                    // The scales multiply: a reach of 136.6 with a component scale of 2 and a
                    // largest instance scale of 1.5 gives a radius of 409.8. A reach of -1 skips
                    // the test and leaves the culling to the parts.
                    if (Reach >= 0 && !Frustum.Contains(CompM.TransformPoint(T.GetLocation()),
                                                        Reach * CompScale * MaxAbs(T.GetScale3D())))
                        continue;
                    AddMesh(*Mesh, *Ism, CompM * FRenderMatrix::FromTransform(T), Out);
                }
            } else if (Kind == EKind::Mesh) {
                auto* Smc = static_cast<UStaticMeshComponent*>(Comp);
                const UStaticMesh* Mesh = Smc->GetStaticMesh();
                if (!IsValid(Mesh) || Mesh->Parts.IsEmpty()) continue;
                const FTransform T = Smc->GetComponentTransform();
                const double Reach = MeshReach(*Mesh);
                if (Reach >= 0 && !Frustum.Contains(T.GetLocation(), Reach * MaxAbs(T.GetScale3D())))
                    continue;
                AddMesh(*Mesh, *Smc, FRenderMatrix::FromTransform(T), Out);
            } else if (Kind == EKind::Text) {
                auto* Text = static_cast<UTextRenderComponent*>(Comp);
                if (Text->GetText().IsEmpty()) continue;
                const FTransform T = Text->GetComponentTransform();
                FDrawText D;
                D.Text = Text->GetText();
                D.Origin = T.GetLocation();
                // The text faces along the component's forward axis: read from the front, its right is -Y.
                D.Right = -T.GetRotation().RotateVector(FVector::RightVector());
                D.Up = T.GetRotation().RotateVector(FVector::UpVector());
                // The text's size follows the Z scale alone: a WorldSize of 20 at a Z scale of 3
                // becomes 60.
                D.WorldSize = Text->WorldSize * float(T.GetScale3D().Z);
                D.XScale = Text->XScale;
                D.YScale = Text->YScale;
                // 0 means left, 1 centre and 2 right; an alignment that is not listed counts as
                // left.
                D.HAlign = Text->HorizontalAlignment == EHTA_Center
                               ? 1
                               : (Text->HorizontalAlignment == EHTA_Right ? 2 : 0);
                D.VAlign = Text->VerticalAlignment == EVRTA_TextCenter
                               ? 1
                               : (Text->VerticalAlignment == EVRTA_TextBottom ? 2 : 0);
                D.Color = FLinearColor(Text->TextRenderColor);
                // The radius allows one text height of width for each character and one to spare,
                // in any direction, so it holds for each alignment. Nine characters of size 60
                // give 600.
                if (Frustum.Contains(D.Origin, D.WorldSize * (D.Text.CharLen() + 1))) Out.Texts.Add(D);
            } else if (Kind == EKind::Billboard) {
                auto* Board = static_cast<UMaterialBillboardComponent*>(Comp);
                const FVector Centre = Board->GetComponentLocation();
                // Taken from the view's rotation, not the component's, so the quads stay parallel
                // to the screen.
                const FVector Right = View.Rotation.RotateVector({0, 1, 0}),
                              Up = View.Rotation.RotateVector({0, 0, 1});
                for (const FMaterialSpriteElement& E : Board->Elements) {
                    // Elements sized in screen space are not drawn; the sizes below are taken as
                    // world units.
                    if (E.bSizeIsInScreenSpace) continue;
                    // The larger full side is more than the half diagonal: a 100 x 100 quad
                    // reaches 70.7 from its centre and is tested with 100.
                    if (!Frustum.Contains(Centre, FMath::Max(E.BaseSizeX, E.BaseSizeY))) continue;
                    const FResolvedMaterial& M = Material(E.Material);
                    FDrawQuad Q;
                    Q.Centre = Centre;
                    Q.HalfX = Right * (E.BaseSizeX * 0.5);
                    Q.HalfY = Up * (E.BaseSizeY * 0.5);
                    Q.Color = FLinearColor(M.Color.R, M.Color.G, M.Color.B,
                                           M.Blend == EDrawBlend::Opaque ? 1.f : M.Opacity);
                    Q.Glow = M.Glow;
                    Q.Texture = GetTextureResource(M.Icon);
                    // Quads are blended in either case, so an opaque material counts as
                    // translucent with the alpha of 1 set above.
                    Q.Blend =
                        M.Blend == EDrawBlend::Additive ? EDrawBlend::Additive : EDrawBlend::Translucent;
                    Out.Quads.Add(Q);
                }
            } else if (Kind == EKind::Sun) {
                auto* Sun = static_cast<UDirectionalLightComponent*>(Comp);
                if (bSun) continue;
                bSun = L.bHasSun = true;
                L.SunDirection = Sun->GetForwardVector();
                L.SunColor = Sun->GetLightColor();
                L.SunIntensity = Sun->Intensity;
            } else if (Kind == EKind::SkyLight) {
                auto* Sky = static_cast<USkyLightComponent*>(Comp);
                if (bSky) continue;
                bSky = L.bHasSkyLight = true;
                L.SkyLightColor = Sky->GetLightColor();
                L.SkyLightIntensity = Sky->Intensity;
            } else if (Kind == EKind::Atmosphere) {
                auto* Atmosphere = static_cast<USkyAtmosphereComponent*>(Comp);
                if (bAtmosphere) continue;
                bAtmosphere = L.bHasAtmosphere = true;
                L.Rayleigh = Atmosphere->RayleighScattering;
            } else if (Kind == EKind::Fog) {
                auto* Fog = static_cast<UExponentialHeightFogComponent*>(Comp);
                if (bFog) continue;
                bFog = L.bHasFog = true;
                L.FogDensity = Fog->FogDensity;
                L.FogHeightFalloff = Fog->FogHeightFalloff;
                L.FogStartDistance = Fog->StartDistance;
                L.FogColor = Fog->FogInscatteringColor;
            }
        }
    }
}
