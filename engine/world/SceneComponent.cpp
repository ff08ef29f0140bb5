/*
 * Links components into a tree and works out their world placement lazily. Setters write relative
 * values, drop the composed parts they invalidate and pass staleness down. A read of a kept place
 * goes the other way: it refreshes the parent first, then enters the component in the parent's
 * list of fresh children, which the next marking walks. Attaching and detaching read the old world
 * place before unlinking, then set the caching flags again for the whole subtree. World setters
 * convert against the parent and end in the relative setters.
 */
#include "engine/world/SceneComponent.h"

#include "engine/world/Actor.h"

const FAttachmentTransformRules FAttachmentTransformRules::KeepRelativeTransform{
    EAttachmentRule::KeepRelative, EAttachmentRule::KeepRelative, EAttachmentRule::KeepRelative};
const FAttachmentTransformRules FAttachmentTransformRules::KeepWorldTransform{
    EAttachmentRule::KeepWorld, EAttachmentRule::KeepWorld, EAttachmentRule::KeepWorld};
// The order is location, rotation, scale. Keeping the world scale means that a part of world scale
// 2 under a parent of scale 4 gets a relative scale of 0.5.
const FAttachmentTransformRules FAttachmentTransformRules::SnapToTargetNotIncludingScale{
    EAttachmentRule::SnapToTarget, EAttachmentRule::SnapToTarget, EAttachmentRule::KeepWorld};
const FAttachmentTransformRules FAttachmentTransformRules::SnapToTargetIncludingScale{
    EAttachmentRule::SnapToTarget, EAttachmentRule::SnapToTarget, EAttachmentRule::SnapToTarget};

void USceneComponent::PostInitProperties() {
    Super::PostInitProperties();
    // Until this runs PartsOwner is null and NoteChanged counts nothing.
    PartsOwner = GetOwner();
}

void USceneComponent::NoteOwnerChanged(AActor* Owner) { Owner->NotePartsChanged(); }

void USceneComponent::SetupAttachment(USceneComponent* InParent, const FName& InSocketName) {
    AttachToComponent(InParent, FAttachmentTransformRules::KeepRelativeTransform, InSocketName);
}

bool USceneComponent::AttachToComponent(USceneComponent* InParent, const FAttachmentTransformRules& Rules,
                                        const FName& InSocketName) {
    // Refuse cycles: the new parent may not sit below this component.
    for (USceneComponent* P = InParent; P; P = P->AttachParent)
        if (P == this) return false;
    // Read while the old parent is still linked, because the kept world values below come from it.
    const FTransform World = GetComponentTransform();
    LeaveParent();
    AttachParent = InParent;
    AttachSocketName = InSocketName;
    if (InParent) {
        InParent->AttachChildren.Add(this);
        InParent->NoteChanged();
    }
    UpdateTransformCaching();  // also marks this and all below it stale

    // Needs the bParentHasSockets that UpdateTransformCaching has just set, which decides between
    // the parent's place and its socket. With no parent this is the identity, so kept world values
    // become the relative ones.
    const FTransform Parent = GetParentTransform();
    const FTransform KeptWorld = World.GetRelativeTransform(Parent);
    auto Apply = [](EAttachmentRule Rule, auto& Value, const auto& Kept, const auto& Snapped) {
        if (Rule == EAttachmentRule::KeepWorld)
            Value = Kept;
        else if (Rule == EAttachmentRule::SnapToTarget)
            Value = Snapped;
    };
    // An absolute part is stored in world terms, so it takes the world value unconverted.
    Apply(Rules.LocationRule, RelativeLocation,
          bAbsoluteLocation ? World.GetLocation() : KeptWorld.GetLocation(), FVector::ZeroVector());
    // A kept relative rotation stays exactly as it was set.
    if (Rules.RotationRule != EAttachmentRule::KeepRelative) {
        FQuat Rotation = RelativeQuat;
        Apply(Rules.RotationRule, Rotation, bAbsoluteRotation ? World.GetRotation() : KeptWorld.GetRotation(),
              FQuat::Identity());
        SetRotationQuat(Rotation);
    }
    Apply(Rules.ScaleRule, RelativeScale3D, bAbsoluteScale ? World.GetScale3D() : KeptWorld.GetScale3D(),
          FVector::OneVector());
    ForgetComposition();
    MarkTransformDirty();
    return true;
}

void USceneComponent::UpdateTransformCaching() {
    NoteChanged();
    // False spreads downwards: below a parent whose KeepsChildTransforms is false, neither child
    // nor grandchild keeps its place, though that parent itself still may. The children are
    // visited last because they read this flag.
    bCachesTransform =
        !AttachParent || (AttachParent->bCachesTransform && AttachParent->KeepsChildTransforms());
    bParentHasSockets = AttachParent && AttachParent->HasOwnSockets();
    bTransformDirty = true;
    // Frame versions are counted per component, so a new parent's number could match the stored
    // ParentFrame by chance; clearing the flags forces a fresh composition.
    ForgetComposition();
    for (USceneComponent* Child : AttachChildren) Child->UpdateTransformCaching();
}

void USceneComponent::MarkTransformDirty() {
    NoteChanged();
    // A stale component has nothing fresh below it: whatever read its place since made it fresh.
    if (bTransformDirty) return;
    bTransformDirty = true;
    MarkChildTransformsDirty();
}

void USceneComponent::MarkChildTransformsDirty() {
    NoteChanged();  // the sockets moved: a skeletal mesh's pose, say
    // Children that nobody read since the last marking are stale already: they need no visit.
    USceneComponent* Child = FirstFresh;
    // The list is emptied first, and each Next is saved before its link is cleared, so marking a
    // child can't disturb the walk.
    FirstFresh = nullptr;
    while (Child) {
        USceneComponent* Next = Child->NextFresh;
        Child->NextFresh = nullptr;
        Child->bListedFresh = false;
        Child->MarkTransformDirty();
        Child = Next;
    }
}

void USceneComponent::LeaveParent() {
    if (!AttachParent) return;
    AttachParent->NoteChanged();
    // Found from the newest end: the part made last mostly goes first. Each child is listed once.
    AttachParent->AttachChildren.RemoveSingleFromEnd(this);
    if (bListedFresh) {
        // The walk has no end test: bListedFresh guarantees that this component is in the list.
        USceneComponent** Link = &AttachParent->FirstFresh;
        while (*Link != this) Link = &(*Link)->NextFresh;
        *Link = NextFresh;
        NextFresh = nullptr;
    }
    bListedFresh = false;
}

const FRotator& USceneComponent::GetRelativeRotation() const {
    if (bRotatorStale) {
        RelativeRotation = RelativeQuat.Rotator();
        bRotatorStale = false;
    }
    return RelativeRotation;
}

void USceneComponent::SetRotationValue(const FRotator& R) {
    // A stale rotator no longer describes the rotation, so it can't be used to detect an unchanged
    // value.
    if (!bRotatorStale && R == RelativeRotation) return;
    RelativeRotation = R;
    bRotatorStale = false;
    RelativeQuat = R.Quaternion();
    ForgetComposition();
    MarkTransformDirty();
}

void USceneComponent::SetRotationQuat(const FQuat& Q) {
    const FQuat N = Q.GetNormalized();
    if (N == RelativeQuat) return;
    RelativeQuat = N;
    bRotatorStale = true;
    ForgetComposition();
    MarkTransformDirty();
}

void USceneComponent::DetachFromComponent(const FAttachmentTransformRules& Rules) {
    if (!AttachParent) return;
    // Read before unlinking, as in AttachToComponent. Rules other than KeepWorld, SnapToTarget
    // included, leave the relative value as it is.
    const FTransform World = GetComponentTransform();
    LeaveParent();
    AttachParent = nullptr;
    AttachSocketName = FName();
    if (Rules.LocationRule == EAttachmentRule::KeepWorld) RelativeLocation = World.GetLocation();
    if (Rules.RotationRule == EAttachmentRule::KeepWorld) SetRotationQuat(World.GetRotation());
    if (Rules.ScaleRule == EAttachmentRule::KeepWorld) RelativeScale3D = World.GetScale3D();
    UpdateTransformCaching();
}

void USceneComponent::GetChildrenComponents(bool bIncludeAllDescendants,
                                            TArray<USceneComponent*>& Out) const {
    for (USceneComponent* Child : AttachChildren) {
        Out.Add(Child);
        if (bIncludeAllDescendants) Child->GetChildrenComponents(true, Out);
    }
}

FTransform USceneComponent::GetRelativeTransform() const {
    return FTransform(RelativeQuat, RelativeLocation, RelativeScale3D);
}

void USceneComponent::SetRelativeTransform(const FTransform& T) {
    SetRelativeLocation(T.GetLocation());
    SetRelativeScale3D(T.GetScale3D());
    SetRotationQuat(T.GetRotation());
}

FTransform USceneComponent::GetParentTransform() const {
    // A root component is placed in the world directly.
    if (!AttachParent) return FTransform();
    if (!bParentHasSockets) return AttachParent->GetComponentTransform();
    return AttachParent->GetSocketTransform(AttachSocketName);
}

FTransform USceneComponent::GetSocketTransform(const FName& SocketName) const {
    return GetComponentTransform();
}

FTransform USceneComponent::ComposedTransform() const {
    FTransform Out;
    ComposeWorld(Out);
    return Out;
}

void USceneComponent::RefreshCachedTransform() const {
    ComposeKept();
    bTransformDirty = false;
    // The flag keeps a component from being linked twice, which would corrupt the list. One still
    // listed from an earlier read stays where it is.
    if (AttachParent && !bListedFresh) {
        NextFresh = AttachParent->FirstFresh;
        AttachParent->FirstFresh = const_cast<USceneComponent*>(this);
        bListedFresh = true;
    }
}

void USceneComponent::ComposeWorld(FTransform& Out) const {
    if (!AttachParent) {
        Out = GetRelativeTransform();
        return;
    }
    FTransform Scratch;
    ComposeOver(ParentPlace(Scratch), Out);
}

// Requires a parent. The result refers either to the parent's cache or to Scratch, so Scratch must
// outlive its use.
const FTransform& USceneComponent::ParentPlace(FTransform& Scratch) const {
    // A parent that keeps its place is read where it keeps it: the chain up is not copied out.
    if (!bParentHasSockets && AttachParent->bCachesTransform) return AttachParent->CachedTransform();
    Scratch = GetParentTransform();
    return Scratch;
}

void USceneComponent::ComposeOver(const FTransform& Parent, FTransform& Out) const {
    // The product of the relative transform and the parent's, as FTransform's operator* forms it;
    // an absolute part is taken as it is.
    ComposeFrame(Parent, Out);
    Out.Translation = bAbsoluteLocation ? RelativeLocation : Parent.TransformPosition(RelativeLocation);
}

void USceneComponent::ComposeFrame(const FTransform& Parent, FTransform& Out) const {
    // The parent's rotation stands on the left, so the relative one is applied first; normalising
    // stops rounding errors from growing down a long chain.
    Out.Rotation = bAbsoluteRotation ? RelativeQuat : (Parent.Rotation * RelativeQuat).GetNormalized();
    Out.Scale3D = bAbsoluteScale ? RelativeScale3D : RelativeScale3D * Parent.Scale3D;
}

// Reached only through CachedTransform, hence only when bCachesTransform is set. That in turn
// means the parent keeps its place too, so its cache can be read without a check.
void USceneComponent::ComposeKept() const {
    FTransform& Out = CachedComponentTransform;
    if (!AttachParent) {
        // A root's rotation and scale are its relative ones: setting them starts a new frame.
        if (!bComposedFrom) {
            ++FrameVersion;
            bComposedFrom = true;
        }
        Out = GetRelativeTransform();
        return;
    }
    if (bParentHasSockets) {
        // A socket's place is worked out afresh on every read: nothing from it is kept.
        ComposeWorld(Out);
        // Counts as a new frame each time, so children can't reuse a rotation or scale from an
        // earlier socket position.
        ++FrameVersion;
        bComposedFrom = false;
        return;
    }
    // The same sums as ComposeOver; the rotation, scale and turned offset are kept while the parent
    // composes no new rotation or scale.
    const FTransform& Parent = AttachParent->CachedTransform();
    // The version is compared after the parent's CachedTransform call, since refreshing the parent
    // may raise it.
    if (!bComposedFrom || ParentFrame != AttachParent->FrameVersion) {
        ComposeFrame(Parent, Out);
        ParentFrame = AttachParent->FrameVersion;
        ++FrameVersion;
        bComposedFrom = true;
        bComposedOffset = false;
    }
    if (bAbsoluteLocation) {
        Out.Translation = RelativeLocation;
        return;
    }
    if (!bComposedOffset) {
        ComposedOffset = Parent.TransformVector(RelativeLocation);
        bComposedOffset = true;
    }
    // If an unrotated, unscaled parent moves from X 10 to 12, a child with offset 5 goes from 15
    // to 17 without its offset being turned again.
    Out.Translation = ComposedOffset + Parent.Translation;
}

void USceneComponent::SetWorldLocation(const FVector& V) {
    if (!AttachParent || bAbsoluteLocation) {
        SetRelativeLocation(V);
        return;
    }
    FTransform Scratch;
    SetRelativeLocation(ParentPlace(Scratch).InverseTransformPosition(V));
}

void USceneComponent::SetWorldRotation(const FQuat& Q) {
    if (!AttachParent || bAbsoluteRotation) {
        SetRotationQuat(Q);
        return;
    }
    FTransform Scratch;
    // Undoes ComposeFrame: under a parent yawed 90 degrees, a wanted yaw of 120 is stored as 30.
    SetRotationQuat(ParentPlace(Scratch).GetRotation().Inverse() * Q);
}

void USceneComponent::SetWorldScale3D(const FVector& S) {
    if (!AttachParent || bAbsoluteScale) {
        SetRelativeScale3D(S);
        return;
    }
    FTransform Scratch;
    const FVector P = ParentPlace(Scratch).GetScale3D();
    // A world scale of 6 under a parent scale of 2 gives 3. On an axis where the parent's scale is
    // zero, 0 is stored instead of dividing.
    auto SafeDiv = [](double A, double B) { return B == 0 ? 0.0 : A / B; };
    SetRelativeScale3D(FVector(SafeDiv(S.X, P.X), SafeDiv(S.Y, P.Y), SafeDiv(S.Z, P.Z)));
}

void USceneComponent::SetWorldTransform(const FTransform& T) {
    // Each part is solved against the parent alone, so none depends on the other two.
    SetWorldScale3D(T.GetScale3D());
    SetWorldRotation(T.GetRotation());
    SetWorldLocation(T.GetLocation());
}

void USceneComponent::SetVisibility(bool bNewVisibility, bool bPropagateToChildren) {
    if (bVisible != bNewVisibility) {
        bVisible = bNewVisibility;
        NoteChanged();
    }
    // Children are visited even when this component's flag already matched, since theirs may
    // differ.
    if (bPropagateToChildren)
        for (USceneComponent* Child : AttachChildren) Child->SetVisibility(bNewVisibility, true);
}

void USceneComponent::SetHiddenInGame(bool bNewHidden, bool bPropagateToChildren) {
    if (bHiddenInGame != bNewHidden) {
        bHiddenInGame = bNewHidden;
        NoteChanged();
    }
    if (bPropagateToChildren)
        for (USceneComponent* Child : AttachChildren) Child->SetHiddenInGame(bNewHidden, true);
}

// Looks at this component's own flags and its actor, not at its parents: hiding a parent without
// propagation leaves the children drawable.
bool USceneComponent::ShouldRender() const {
    if (!IsRegistered() || IsPendingKill() || !bVisible || bHiddenInGame) return false;
    return !GetOwner() || !GetOwner()->IsHidden();
}

void USceneComponent::DestroyComponent(bool bPromoteChildren) {
    if (IsPendingKill()) return;
    USceneComponent* Parent = AttachParent;
    // A copy, because each attach or detach below removes the child from AttachChildren.
    const TArray<USceneComponent*> Children = AttachChildren;
    for (USceneComponent* Child : Children) {
        if (bPromoteChildren && Parent)
            Child->AttachToComponent(Parent, FAttachmentTransformRules::KeepWorldTransform);
        else
            Child->DetachFromComponent(FAttachmentTransformRules::KeepWorldTransform);
    }
    DetachFromComponent(FAttachmentTransformRules::KeepRelativeTransform);
    UActorComponent::DestroyComponent(bPromoteChildren);
}
