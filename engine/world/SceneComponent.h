// A component with a place in the scene: a transform relative to its parent, visibility, children.
//
// World transforms are computed on demand through the parent chain and kept until something above
// or at the component moves: every setter marks the component and everything below it stale. What a
// component composed from its parent's rotation and scale is reused until the parent composes a new
// rotation or scale, so a part below a parent that only moved is placed with an addition. A parent
// whose sockets move with state of its own (a spring arm) keeps nothing cached below it; a skeletal
// mesh marks its children stale when its pose changes. A component may take its location, rotation
// or scale as absolute (world) values instead of relative ones.
#pragma once

#include "engine/core/Math.h"
#include "engine/core/Prefetch.h"
#include "engine/world/ActorComponent.h"

enum class EComponentMobility : uint8 { Static, Stationary, Movable };

enum class EAttachmentRule : uint8 { KeepRelative, KeepWorld, SnapToTarget };

struct FAttachmentTransformRules {
    EAttachmentRule LocationRule = EAttachmentRule::KeepRelative;
    EAttachmentRule RotationRule = EAttachmentRule::KeepRelative;
    EAttachmentRule ScaleRule = EAttachmentRule::KeepRelative;

    static const FAttachmentTransformRules KeepRelativeTransform;
    static const FAttachmentTransformRules KeepWorldTransform;
    static const FAttachmentTransformRules SnapToTargetNotIncludingScale;
    static const FAttachmentTransformRules SnapToTargetIncludingScale;
};

class USceneComponent : public UActorComponent {
    DECLARE_CLASS(USceneComponent, UActorComponent)
public:
    USceneComponent() = default;

    // Attachment. SetupAttachment is for constructors; AttachToComponent applies the rules.
    void SetupAttachment(USceneComponent* InParent, const FName& InSocketName = FName());
    bool AttachToComponent(USceneComponent* InParent, const FAttachmentTransformRules& Rules,
                           const FName& InSocketName = FName());
    void DetachFromComponent(
        const FAttachmentTransformRules& Rules = FAttachmentTransformRules::KeepWorldTransform);
    USceneComponent* GetAttachParent() const { return AttachParent; }
    // GetOwner() == Actor, read beside the fields a move touches.
    bool IsOwnedBy(const AActor* Actor) const { return PartsOwner == Actor; }
    const FName& GetAttachSocketName() const { return AttachSocketName; }
    const TArray<USceneComponent*>& GetAttachChildren() const { return AttachChildren; }
    // Every component below this one, depth first, in attachment order.
    void GetChildrenComponents(bool bIncludeAllDescendants, TArray<USceneComponent*>& Out) const;

    // Relative placement.
    const FVector& GetRelativeLocation() const { return RelativeLocation; }
    const FRotator& GetRelativeRotation() const;
    // The relative rotation as the transform uses it.
    const FQuat& GetRelativeQuat() const { return RelativeQuat; }
    const FVector& GetRelativeScale3D() const { return RelativeScale3D; }
    FTransform GetRelativeTransform() const;
    // Setting the value a component already has moves nothing, so nothing below it goes stale.
    void SetRelativeLocation(const FVector& V) {
        if (V == RelativeLocation) return;
        RelativeLocation = V;
        bComposedOffset = false;
        MarkTransformDirty();
    }
    void SetRelativeRotation(const FRotator& R) { SetRotationValue(R); }
    void SetRelativeRotation(const FQuat& Q) { SetRotationQuat(Q); }
    void SetRelativeScale3D(const FVector& S) {
        if (S == RelativeScale3D) return;
        RelativeScale3D = S;
        ForgetComposition();
        MarkTransformDirty();
    }
    void SetRelativeLocationAndRotation(const FVector& V, const FRotator& R) {
        SetRelativeLocation(V);
        SetRotationValue(R);
    }
    void SetRelativeTransform(const FTransform& T);
    void AddRelativeLocation(const FVector& Delta) { SetRelativeLocation(RelativeLocation + Delta); }
    void AddRelativeRotation(const FRotator& Delta) { SetRotationValue(GetRelativeRotation() + Delta); }

    // Absolute flags: the relative value is read as a world value.
    void SetUsingAbsoluteLocation(bool b) {
        bAbsoluteLocation = b;
        ForgetComposition();
        MarkTransformDirty();
    }
    void SetUsingAbsoluteRotation(bool b) {
        bAbsoluteRotation = b;
        ForgetComposition();
        MarkTransformDirty();
    }
    void SetUsingAbsoluteScale(bool b) {
        bAbsoluteScale = b;
        ForgetComposition();
        MarkTransformDirty();
    }
    bool IsUsingAbsoluteLocation() const { return bAbsoluteLocation; }
    bool IsUsingAbsoluteRotation() const { return bAbsoluteRotation; }
    bool IsUsingAbsoluteScale() const { return bAbsoluteScale; }

    // World placement.
    // A kept place that is not stale is read inline; composing one is out of line.
    FTransform GetComponentTransform() const {
        if (bCachesTransform) return CachedTransform();
        return ComposedTransform();
    }
    // Parts of the world placement, read where a component that keeps it keeps it.
    FVector GetComponentLocation() const {
        return bCachesTransform ? CachedTransform().GetLocation() : GetComponentTransform().GetLocation();
    }
    FRotator GetComponentRotation() const {
        return bCachesTransform ? CachedTransform().Rotator() : GetComponentTransform().Rotator();
    }
    FQuat GetComponentQuat() const {
        return bCachesTransform ? CachedTransform().GetRotation() : GetComponentTransform().GetRotation();
    }
    FVector GetComponentScale() const {
        return bCachesTransform ? CachedTransform().GetScale3D() : GetComponentTransform().GetScale3D();
    }
    FVector GetForwardVector() const { return GetComponentQuat().RotateVector(FVector::ForwardVector()); }
    FVector GetRightVector() const { return GetComponentQuat().RotateVector(FVector::RightVector()); }
    FVector GetUpVector() const { return GetComponentQuat().RotateVector(FVector::UpVector()); }
    void SetWorldLocation(const FVector& V);
    void SetWorldRotation(const FRotator& R) { SetWorldRotation(R.Quaternion()); }
    void SetWorldRotation(const FQuat& Q);
    void SetWorldScale3D(const FVector& S);
    void SetWorldLocationAndRotation(const FVector& V, const FRotator& R) {
        SetWorldRotation(R);
        SetWorldLocation(V);
    }
    void SetWorldLocationAndRotation(const FVector& V, const FQuat& Q) {
        SetWorldRotation(Q);
        SetWorldLocation(V);
    }
    void SetWorldTransform(const FTransform& T);
    // Starts loading the fields that a move or a read of the world place touches, for a caller that
    // will soon do one: the loads of several components then overlap instead of waiting in turn.
    void PrefetchTransform() const { PrefetchRange(&AttachParent, &RelativeRotation + 1); }

    // Where children attached to SocketName sit, in world space; the component itself when unknown.
    // A class that overrides it says so with HasOwnSockets.
    virtual FTransform GetSocketTransform(const FName& SocketName) const;
    virtual bool DoesSocketExist(const FName& SocketName) const { return false; }
    FVector GetSocketLocation(const FName& SocketName) const {
        return GetSocketTransform(SocketName).GetLocation();
    }
    FRotator GetSocketRotation(const FName& SocketName) const {
        return GetSocketTransform(SocketName).Rotator();
    }

    // Visibility: bVisible is this component's own flag; hidden-in-game hides it while playing.
    void SetVisibility(bool bNewVisibility, bool bPropagateToChildren = false);
    bool IsVisible() const { return bVisible; }
    void SetHiddenInGame(bool bNewHidden, bool bPropagateToChildren = false);
    bool bHiddenInGame = false;

private:
    bool bVisible = true;  // here, in the room left before the hot fields below

public:
    // True when a renderer should draw it: registered, visible, not hidden, its actor not hidden.
    bool ShouldRender() const;

    void SetMobility(EComponentMobility M) { Mobility = M; }
    EComponentMobility Mobility = EComponentMobility::Movable;

    // Children move to this component's parent when promoted; otherwise they are detached and kept.
    void DestroyComponent(bool bPromoteChildren = false) override;

protected:
    void PostInitProperties() override;
    // Counts a change of what this component shows or where it is on its owner.
    void NoteChanged() const {
        if (PartsOwner) NoteOwnerChanged(PartsOwner);
    }
    // The parent's world transform at this component's socket, or identity at the root.
    FTransform GetParentTransform() const;
    // False for a component whose sockets move with state of its own, which no setter here sees:
    // whatever hangs below it is recomputed on every read.
    virtual bool KeepsChildTransforms() const { return true; }
    // True for a component whose sockets are not simply its own place (bones, an arm's end): the
    // children of every other parent read the parent's place without a virtual call.
    virtual bool HasOwnSockets() const { return false; }
    // The places of the children (and everything below them) are stale: the sockets moved.
    void MarkChildTransformsDirty();

private:
    static void NoteOwnerChanged(AActor* Owner);
    void MarkTransformDirty();
    // The kept world transform, composed first when stale; only for a component that keeps it.
    const FTransform& CachedTransform() const {
        if (bTransformDirty) RefreshCachedTransform();
        return CachedComponentTransform;
    }
    // Composes the stale kept transform and lists this component among its parent's fresh children.
    void RefreshCachedTransform() const;
    // The world transform of a component that does not keep it, composed afresh.
    FTransform ComposedTransform() const;
    // The world transform from the parent's (the identity at the root), written into Out.
    void ComposeWorld(FTransform& Out) const;
    void ComposeOver(const FTransform& Parent, FTransform& Out) const;
    // The rotation and scale of ComposeOver alone.
    void ComposeFrame(const FTransform& Parent, FTransform& Out) const;
    // Composes the kept transform, reusing what the last composition worked out while the parent
    // kept its rotation and scale: a parent that only moved costs an addition.
    void ComposeKept() const;
    void ForgetComposition() { bComposedFrom = bComposedOffset = false; }
    // The parent's world transform: where the parent keeps it, else worked out into Scratch.
    const FTransform& ParentPlace(FTransform& Scratch) const;
    void SetRotationValue(const FRotator& R);
    // A rotation set as a quaternion is kept as given (normalised); its rotator is made when read.
    void SetRotationQuat(const FQuat& Q);
    // Leaves the parent's lists of children; AttachParent itself is the caller's to change.
    void LeaveParent();
    // Whether this component may keep its world transform: no parent above it recomputes its sockets
    // on its own. Set on attaching, for the whole subtree.
    void UpdateTransformCaching();

    // Hot fields first, in the order a move, a read of the world place and the marking of the
    // children touch them, so that those need the fewest cache lines of a component; the fields of
    // attaching and detaching follow.
    USceneComponent* AttachParent = nullptr;
    // The children read since this component was last marked stale, linked through their
    // NextFresh: the only ones that marking it must visit, so the children nobody reads (hidden
    // parts, say) are never touched, and the visit reads nothing but the children themselves.
    mutable USceneComponent* FirstFresh = nullptr;
    mutable USceneComponent* NextFresh = nullptr;
    // The owner, kept beside the fields a move touches: every change is counted on it.
    AActor* PartsOwner = nullptr;
    mutable bool bTransformDirty = true;
    mutable bool bListedFresh = false;  // this component is in its parent's list of fresh children
    bool bCachesTransform = true;
    bool bParentHasSockets = false;  // the parent's HasOwnSockets, kept on attaching
    bool bAbsoluteLocation = false;
    bool bAbsoluteRotation = false;
    bool bAbsoluteScale = false;
    mutable bool bRotatorStale = false;
    // The kept rotation and scale were composed from the parent's frame ParentFrame, with this
    // component's rotation, scale and flags as they are now.
    mutable bool bComposedFrom = false;
    // ComposedOffset, the relative location turned and scaled by that frame, holds as well.
    mutable bool bComposedOffset = false;
    mutable FTransform CachedComponentTransform;
    // Counts the kept rotations and scales composed here, each a new frame for the children.
    mutable uint64 FrameVersion = 0;
    mutable uint64 ParentFrame = 0;
    mutable FVector ComposedOffset;
    FVector RelativeLocation;
    FQuat RelativeQuat;  // the rotation the transform uses
    FVector RelativeScale3D = FVector::OneVector();
    mutable FRotator RelativeRotation;  // stale while bRotatorStale: RelativeQuat holds the rotation
    FName AttachSocketName;
    TArray<USceneComponent*> AttachChildren;
};
