// The penguin drawn every frame on every machine from a few values: the visual move, the swing,
// scoop and throw times, the knock-down, the star, the snowballs carried and the frozen flag.
// Local world time throughout; replicated times are compared with GetServerTime.
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "engine/anim/SkeletalMeshComponent.h"
#include "engine/world/Material.h"
#include "engine/world/SpringArmComponent.h"
#include "engine/world/StaticMeshComponent.h"
#include "engine/world/World.h"
#include "game/arena/JICatalogs.h"
#include "game/characters/JIPenguin.h"
#include "game/characters/JIPenguinAnim.h"

namespace {
constexpr float SwingRate = 2.3809524f;  // 1 / 0.42 s
constexpr float TrailStep = 0.035f;

enum { Palm, Forearm, UpperArm };

// Yaw of a direction's unit step: Down 90, Left 180, Up -90, Right 0.
float FacingYaw(EJIDir Dir) {
    static constexpr float Yaw[4] = {90.f, 180.f, -90.f, 0.f};
    return Yaw[static_cast<uint8>(Dir) & 3];
}

// Moves Value toward Target by a frame's share of the difference; snaps when about there.
void Approach(float& Value, float Target, float Rate, float DeltaSeconds) {
    Value += (Target - Value) * FMath::Clamp(DeltaSeconds * Rate, 0.f, 1.f);
    if ((Target - Value) * (Target - Value) < 1e-8f) Value = Target;
}

float Pulse(float SinceSeconds, float Scale) {
    return FMath::Clamp(1.f - std::abs(SinceSeconds * Scale - 1.f), 0.f, 1.f);
}

// A rotation whose Z axis is Dir and whose X axis points as close to world up as it can.
FQuat AimAlong(const FVector& Dir) {
    const FVector Z = Dir.GetSafeNormal();
    FVector X = FVector(0.0, 0.0, 1.0) - Z * FVector::DotProduct(FVector(0.0, 0.0, 1.0), Z);
    if (X.SizeSquared() < 1e-8) X = FVector(1.0, 0.0, 0.0) - Z * Z.X;
    X = X.GetSafeNormal();
    const FVector Y = FVector::CrossProduct(Z, X);
    // Quaternion of the basis (columns X, Y, Z).
    const double M00 = X.X, M11 = Y.Y, M22 = Z.Z, Trace = M00 + M11 + M22;
    FQuat Q;
    if (Trace > 0.0) {
        const double S = std::sqrt(Trace + 1.0) * 2.0;
        Q = FQuat((Y.Z - Z.Y) / S, (Z.X - X.Z) / S, (X.Y - Y.X) / S, 0.25 * S);
    } else if (M00 > M11 && M00 > M22) {
        const double S = std::sqrt(1.0 + M00 - M11 - M22) * 2.0;
        Q = FQuat(0.25 * S, (Y.X + X.Y) / S, (Z.X + X.Z) / S, (Y.Z - Z.Y) / S);
    } else if (M11 > M22) {
        const double S = std::sqrt(1.0 + M11 - M00 - M22) * 2.0;
        Q = FQuat((Y.X + X.Y) / S, 0.25 * S, (Z.Y + Y.Z) / S, (Z.X - X.Z) / S);
    } else {
        const double S = std::sqrt(1.0 + M22 - M00 - M11) * 2.0;
        Q = FQuat((Z.X + X.Z) / S, (Z.Y + Y.Z) / S, 0.25 * S, (X.Y - Y.X) / S);
    }
    return Q.GetNormalized();
}

// Equal bit for bit: what an exact cache needs (0 and -0 differ, a NaN equals itself). Bytes from
// Size on are left out.
template <class T>
bool SameBits(const T& A, const T& B, size_t Size = sizeof(T)) {
    static_assert(std::is_trivially_copyable_v<T> && sizeof(T) % sizeof(uint64) == 0);
    return std::memcmp(&A, &B, Size) == 0;
}

// Parameter names made once, not on every set.
const FName& OpacityName() {
    static const FName Name("Opacity");
    return Name;
}
const FName& ColorName() {
    static const FName Name("Color");
    return Name;
}

uint8 HueByte(float Now, float Speed) { return static_cast<uint8>(std::fmod(Now * Speed, 255.f)); }

// The colour of every hue byte at one saturation and full value, worked out once per process
// instead of on every frame that cycles a colour.
template <uint8 Saturation>
const FLinearColor& HueColor(uint8 Hue) {
    static const std::array<FLinearColor, 256> Colors = [] {
        std::array<FLinearColor, 256> Out;
        for (int32 H = 0; H < 256; ++H)
            Out[H] = FLinearColor::MakeFromHSV8(static_cast<uint8>(H), Saturation, 255);
        return Out;
    }();
    return Colors[Hue];
}
}  // namespace

const AJIPenguin::FJIArmBones& AJIPenguin::GetArmBones() {
    // Palm, forearm and upper arm, left and right.
    static const FName Names[3][2] = {{FName("AlienLArmPalm"), FName("AlienRArmPalm")},
                                      {FName("AlienLArm2"), FName("AlienRArm2")},
                                      {FName("AlienLArm1"), FName("AlienRArm1")}};
    const USkeletalMesh* Asset = Mesh ? Mesh->GetSkeletalMeshAsset() : nullptr;
    if (!ArmBones.bKnown || ArmBones.Asset != Asset) {
        ArmBones.bKnown = true;
        ArmBones.Asset = Asset;
        for (int32 W = 0; W < 3; ++W)
            for (int32 Side = 0; Side < 2; ++Side)
                ArmBones.Index[W][Side] = Mesh ? Mesh->GetBoneIndex(Names[W][Side]) : INDEX_NONE;
    }
    return ArmBones;
}

void AJIPenguin::Present(float DeltaSeconds, float T) {
    // Position: interpolated, a dash arcs and a walk hops.
    FVector Point = VisTo;
    if (VisDuration > 0.f) {
        const float Alpha = FMath::Clamp((T - VisStartAt) / VisDuration, 0.f, 1.f);
        Point = VisFrom + (VisTo - VisFrom) * Alpha;
        if (VisKind == EJIMoveKind::Dash) {
            const double Flat = FVector(VisTo.X - VisFrom.X, VisTo.Y - VisFrom.Y, 0.0).Size();
            Point.Z += std::sin(PI * Alpha) * std::max(0.4 * Flat, 70.0);
        } else if (VisKind == EJIMoveKind::Walk) {
            Point.Z += std::abs(std::sin(PI * Alpha)) * 6.0;
        }
    }

    const float H = (T - SwingStartedAt) * SwingRate;
    const FJISwingPose Pose = bFrozen ? FJISwingPose() : SwingPoseCurve(H);
    const float ServerNow = GetServerTime();
    const bool bKnocked = ServerNow < KnockedUntil && !bFrozen;
    const bool bSliding = VisDuration > 0.f && T - VisStartAt < VisDuration + 0.06f;
    const bool bSlideMove = bSliding && VisKind == EJIMoveKind::Slide;
    if (!bKnocked && bSlideMove) {
        Approach(SlideLean, 1.f, 16.f, DeltaSeconds);
    } else {
        Approach(SlideLean, 0.f, 9.f, DeltaSeconds);
    }
    Approach(KnockLean, bKnocked ? 1.f : 0.f, bKnocked ? 18.f : 7.f, DeltaSeconds);
    if (!bKnocked) {
        SpinYaw = 0.f;
    } else if (bSlideMove) {
        SpinYaw += DeltaSeconds * 600.f;
    }
    const float Throw = Pulse(T - ThrowAt, 10.f);
    const float Scoop = Pulse(T - ScoopAt, 5.5555553f);
    const float StarLeft = StarUntil - ServerNow;
    const bool bStar = StarLeft > 0.f && !bFrozen;

    // What the parts are moved from this frame. The trail's ghosts follow the swing's clock itself,
    // so a frame inside the trail's window always moves them.
    const bool bTrailWindow = H > 0.3f && H < 0.78f;
    FJIPresentKey Key;
    Key.PartsVersion = GetPartsVersion();
    Key.Rules = static_cast<uint32>(Move.Facing) |
                (Snowballs > 0 && !bFrozen && KnockLean < 0.5f ? 0x100u : 0u) |
                (bGhostsMayShow ? 0x10000u : 0u);
    Key.SpinYaw = SpinYaw;
    Key.KnockLean = KnockLean;
    Key.SlideLean = SlideLean;
    Key.Throw = Throw;
    Key.Scoop = Scoop;
    Key.Lunge = Pose.Lunge;
    Key.ArmAlpha = Pose.ArmAlpha;
    Key.ArmSide = ArmSide;
    Key.Point = Point;
    Key.Overlay = bStar ? StarMID : (SnowHits > 0 && !bFrozen && SnowCoatMID ? SnowCoatMID : nullptr);
    Key.Parts[0] = Body;
    Key.Parts[1] = Mesh;
    Key.Parts[2] = WeaponPivot;
    Key.Parts[3] = HeldBall;
    Key.Parts[4] = StarMID;
    UJIPenguinAnim* Anim = PenguinAnim;
    if (!bPartsSteady || bTrailWindow || !SameBits(PresentKey, Key)) {
        PlaceParts(Key, Pose, H);
        Anim = GetPenguinAnim();
        // Penguin state the moves changed (the arm side, the ghosts' flag) is in the next key.
        bPartsSteady = !bTrailWindow && GetPartsVersion() == Key.PartsVersion && HoldsOwnParts();
        PresentKey = Key;
    }

    // Set every frame: the arm pose, the colours that cycle with the clock, the snow coat, the
    // giant ball and the ice block's wobble, and the base clip.
    const bool bRight = ArmSide > 0.f;
    FJIPresentCache& C = PresentCache;
    if (Anim) {
        // Between swings the yaw and pitch stay the same, and so does the direction.
        const float YawDeg = Pose.ArmYaw * ArmSide;
        const uint32 YawBits = std::bit_cast<uint32>(YawDeg);
        const uint32 PitchBits = std::bit_cast<uint32>(Pose.ArmPitch);
        if (!C.bArmDirKnown || C.YawBits != YawBits || C.PitchBits != PitchBits) {
            const double Yaw = FMath::DegreesToRadians(YawDeg);
            const double Pitch = FMath::DegreesToRadians(Pose.ArmPitch);
            C.bArmDirKnown = true;
            C.YawBits = YawBits;
            C.PitchBits = PitchBits;
            C.ArmDir =
                FVector(-std::sin(Yaw) * std::cos(Pitch), std::cos(Yaw) * std::cos(Pitch), std::sin(Pitch));
        }
        Anim->SetArmPose(Pose.ArmAlpha, C.ArmDir, Pose.TwistDeg * ArmSide, bRight);
    }

    // The catalog is built once and never changes: its last row, the rainbow, is found once.
    static const int32 RainbowGlow = GetGlowCatalog().Num() - 1;
    if (GlowMID && GlowIndex == RainbowGlow)
        GlowMID->SetVectorParameterValue(ColorName(), HueColor<230>(HueByte(T, 120.f)));

    if (Mesh && StarMID) {
        if (bStar) {
            StarMID->SetVectorParameterValue(ColorName(),
                                             HueColor<220>(HueByte(T, StarLeft >= 2.f ? 200.f : 420.f)));
        } else if (Key.Overlay) {
            SnowCoatMID->SetScalarParameterValue(OpacityName(), SnowHits * 0.24f);
        }
    }

    if (HeldGiant) {
        const bool bShow = bGiantBall && !bFrozen && KnockLean < 0.5f;
        HeldGiant->SetVisibility(bShow);
        if (bShow) HeldGiant->SetRelativeLocation(FVector(0.0, 0.0, 190.0 + 6.0 * std::sin(3.0 * T)));
    }
    if (bFrozen && Ice) Ice->SetRelativeRotation(FRotator(0.0, 3.0 * std::sin(1.5 * T), 0.0));

    UpdateBaseClip(T, Anim);
    // What this frame set counts as where the parts stand.
    PresentKey.PartsVersion = GetPartsVersion();
    static_assert(sizeof(FJIPresentKey) == 4 * 10 + sizeof(FVector) + 6 * sizeof(void*), "no padding");
}

bool AJIPenguin::HoldsOwnParts() const {
    // Every change to these, and to the parents they are placed from, is then counted on this actor.
    auto Own = [this](const USceneComponent* Part, const USceneComponent* Parent) {
        return !Part || (Part->IsOwnedBy(this) && Part->GetAttachParent() == Parent);
    };
    const USceneComponent* R = GetRootComponent();
    return R && Own(R, nullptr) && Own(Body, R) && Own(Mesh, Body) && Own(WeaponPivot, Body) &&
           Own(HeldBall, R);
}

void AJIPenguin::PlaceParts(const FJIPresentKey& Key, const FJISwingPose& Pose, float H) {
    SetActorLocation(Key.Point);
    const FIntPoint Step = DirDelta(Move.Facing);
    if (Body) {
        const float Pitch = Key.KnockLean * 82.f -
                            (Key.SlideLean * 68.f + Key.Lunge * 9.f + Key.Throw * 16.f + Key.Scoop * 42.f);
        Body->SetRelativeRotation(FRotator(Pitch, FacingYaw(Move.Facing) + Key.SpinYaw, 0.0));
        const float F = Key.Lunge * 6.f - Key.SlideLean * 40.f + Key.Throw * 10.f - Key.KnockLean * 28.f;
        Body->SetRelativeLocation(
            FVector(Step.X * F, Step.Y * F, Key.KnockLean * 6.f + Key.SlideLean * 10.f));
    }

    // Socket places of the last evaluated pose. Nothing above the mesh moves from here on, so the
    // mesh's place is read once and each socket once, into plain storage with a bit for each one
    // read: most frames read two of the six, and clearing all six first cost more than reading them.
    const FJIArmBones& Bones = GetArmBones();
    FTransform MeshPlace;
    double Sockets[3][2][3];
    uint32 SocketsRead = 0;
    auto SocketAt = [&](int32 Which, bool bRightSide) {
        const int32 Side = bRightSide ? 1 : 0;
        double* S = Sockets[Which][Side];
        const uint32 Bit = 1u << (Which * 2 + Side);
        if (!(SocketsRead & Bit)) {
            if (!SocketsRead) MeshPlace = Mesh->GetComponentTransform();
            SocketsRead |= Bit;
            const FVector At = Mesh->GetBoneLocation(Bones.Index[Which][Side], MeshPlace);
            S[0] = At.X;
            S[1] = At.Y;
            S[2] = At.Z;
        }
        return FVector(S[0], S[1], S[2]);
    };
    FJIPresentCache& C = PresentCache;

    // The arm that swings is chosen between swings: the hand that reaches farther along X + Y.
    const bool bHasArms = Mesh && Bones.Index[Palm][1] != INDEX_NONE;
    if (bHasArms) {
        const TArray<FTransform>& BonePose = Mesh->GetComponentSpaceTransforms();
        for (int32 Side = 0; Side < 2; ++Side)
            ArmBones.PalmPoseAt[Side] =
                BonePose.IsValidIndex(Bones.Index[Palm][Side])
                    ? reinterpret_cast<uintptr_t>(&BonePose[Bones.Index[Palm][Side]].Translation)
                    : 0;
    }
    if (bHasArms && Pose.ArmAlpha <= 0.f) {
        const FVector R = SocketAt(Palm, true);
        const FVector L = SocketAt(Palm, false);
        ArmSide = R.X + R.Y >= L.X + L.Y ? 1.f : -1.f;
    }
    const bool bRight = ArmSide > 0.f;

    if (bHasArms && WeaponPivot && Body) {
        const FVector Hand = SocketAt(Palm, bRight);
        const FVector At = Hand + FVector(0.0, 0.0, (1.f - Pose.ArmAlpha) * 4.f);
        static const FQuat RestTilt = FRotator(-20.0, 0.0, 0.0).Quaternion();
        // Between swings the weapon rests: no aim to blend in.
        if (Pose.ArmAlpha <= 0.f) {
            const FTransform BodyPlace = Body->GetComponentTransform();
            // Placed from the same body place at the same point, and not moved since, the pivot
            // would be given the relative location it has; turned from the same body rotation, the
            // relative rotation it has. A penguin that walks straight on keeps the rotation.
            const bool bFromBody = C.bRestKnown && WeaponPivot->GetAttachParent() == Body &&
                                   !WeaponPivot->IsUsingAbsoluteLocation() &&
                                   !WeaponPivot->IsUsingAbsoluteRotation();
            const bool bRotationHolds = bFromBody && SameBits(C.BodyPlace.Rotation, BodyPlace.Rotation) &&
                                        WeaponPivot->GetRelativeQuat() == C.RestQuat;
            const bool bLocationHolds = bFromBody && SameBits(C.BodyPlace, BodyPlace) &&
                                        SameBits(C.RestAt, At) &&
                                        WeaponPivot->GetRelativeLocation() == C.RestLocation;
            if (!bLocationHolds) WeaponPivot->SetWorldLocation(At);
            if (!bRotationHolds)
                WeaponPivot->SetWorldRotation((BodyPlace.GetRotation() * RestTilt).GetNormalized());
            if (!bLocationHolds || !bRotationHolds) {
                C.bRestKnown = true;
                C.BodyPlace = BodyPlace;
                C.RestAt = At;
                C.RestLocation = WeaponPivot->GetRelativeLocation();
                C.RestQuat = WeaponPivot->GetRelativeQuat();
            }
        } else {
            C.bRestKnown = false;
            WeaponPivot->SetWorldLocation(At);
            const FQuat Rest = Body->GetComponentQuat() * RestTilt;
            const FVector Fore = SocketAt(Forearm, bRight);
            const FVector D = (Hand - Fore).SizeSquared() < 1e-8 ? FVector() : (Hand - Fore).GetSafeNormal();
            const bool bAim = std::abs(D.X) > 1e-4 || std::abs(D.Y) > 1e-4 || std::abs(D.Z) > 1e-4;
            const FQuat Aim = bAim ? AimAlong(D) : Rest;
            WeaponPivot->SetWorldRotation(FQuat::Slerp(Rest, Aim, Pose.ArmAlpha).GetNormalized());
        }
    }

    if (HeldBall) {
        const bool bShow = (Key.Rules & 0x100u) && bHasArms;
        HeldBall->SetVisibility(bShow);
        if (bShow) HeldBall->SetWorldLocation(SocketAt(Palm, !bRight) + FVector(0.0, 0.0, 4.0));
    }

    // Swing trail: ghost copies of the weapon a little behind the arm, fading as the swing ends.
    const bool bTrail = bHasArms && H > 0.3f && H < 0.78f;
    if (!bTrail && bGhostsMayShow) {
        // A hidden pivot was hidden with everything below it (here, at its making or with the body).
        for (USceneComponent* Ghost : GhostPivots)
            if (Ghost->IsVisible()) Ghost->SetVisibility(false, true);
        bGhostsMayShow = false;
    }
    for (int32 I = 0; bTrail && I < GhostPivots.Num(); ++I) {
        USceneComponent* Ghost = GhostPivots[I];
        const FVector Shoulder = SocketAt(UpperArm, bRight);
        const double Reach = (SocketAt(Palm, bRight) - Shoulder).Size();
        const FJISwingPose Past = SwingPoseCurve(H - (I + 1) * TrailStep);
        const double Yaw = FMath::DegreesToRadians(Past.ArmYaw * ArmSide);
        const double Pitch = FMath::DegreesToRadians(Past.ArmPitch);
        const FVector Local(std::cos(Yaw) * std::cos(Pitch), std::sin(Yaw) * std::cos(Pitch),
                            std::sin(Pitch));
        const FVector Dir = Body->GetComponentQuat().RotateVector(Local);
        Ghost->SetWorldLocation(Shoulder + Dir * Reach);
        Ghost->SetWorldRotation(AimAlong(Dir));
        // A shown pivot was shown with everything below it, as a hidden one was hidden.
        if (!Ghost->IsVisible()) Ghost->SetVisibility(true, true);
        bGhostsMayShow = true;
        if (GhostMIDs.IsValidIndex(I)) {
            const float Opacity = FMath::Clamp((0.78f - H) * 5.f, 0.f, 1.f) *
                                  FMath::Clamp(Past.ArmAlpha, 0.f, 1.f) * (0.55f - 0.09f * I);
            GhostMIDs[I]->SetScalarParameterValue(OpacityName(), Opacity);
        }
    }

    if (Mesh && StarMID && Mesh->GetOverlayMaterial() != Key.Overlay)
        Mesh->SetOverlayMaterial(const_cast<UMaterialInterface*>(Key.Overlay));
}

FJISwingPose AJIPenguin::SwingPoseCurve(float T) {
    struct FKey {
        float Time;
        FJISwingPose Pose;
    };
    static constexpr FKey Keys[5] = {
        {0.f, {150.f, 10.f, 0.f, 0.f, 0.f}},   {0.26f, {135.f, 14.f, 28.f, 1.f, -0.2f}},
        {0.5f, {-55.f, 2.f, -30.f, 1.f, 1.f}}, {0.62f, {-72.f, -4.f, -36.f, 1.f, 0.7f}},
        {1.f, {-40.f, -50.f, 0.f, 0.f, 0.f}},
    };
    if (T <= 0.f || T >= 1.f) return FJISwingPose();
    int32 I = 0;
    while (I < 3 && Keys[I + 1].Time < T) ++I;
    const float U = (T - Keys[I].Time) / (Keys[I + 1].Time - Keys[I].Time);
    // Each segment has its own easing: a quick lift, a wind-up that gathers speed, the strike, the settle.
    float E = U;
    if (I == 0) {
        E = 1.f - std::pow(1.f - U, 3.f);
    } else if (I == 1) {
        E = std::pow(U, 2.2f);
    } else if (I == 2) {
        E = std::sin(U * PI * 0.5f);
    } else {
        E = 0.5f - 0.5f * std::cos(PI * U);
    }
    const FJISwingPose& A = Keys[I].Pose;
    const FJISwingPose& B = Keys[I + 1].Pose;
    auto Lerp = [E](float From, float To) { return From + (To - From) * E; };
    return {Lerp(A.ArmYaw, B.ArmYaw), Lerp(A.ArmPitch, B.ArmPitch), Lerp(A.TwistDeg, B.TwistDeg),
            Lerp(A.ArmAlpha, B.ArmAlpha), Lerp(A.Lunge, B.Lunge)};
}

void AJIPenguin::UpdateBaseClip(float NowTime, UJIPenguinAnim* Anim) {
    if (bFrozen || !Anim) return;
    const bool bPlaying = Anim->Clip && Anim->Clip == CurrentAnim && !Anim->bFinished;
    if (CurrentAnim == AnimJump && bPlaying) return;
    const bool bRunning =
        VisDuration > 0.f && NowTime - VisStartAt < VisDuration + 0.05f && VisKind != EJIMoveKind::Slide;
    UAnimSequence* Wanted = bRunning ? AnimRun : AnimIdle;
    if (CurrentAnim == Wanted && bPlaying) return;
    CurrentAnim = Wanted;
    Anim->PlayClip(Wanted, true, Wanted == AnimRun ? 1.6f : 1.f);
}

void AJIPenguin::AddZoom(float Delta) {
    if (Arm) Arm->TargetArmLength = FMath::Clamp(Arm->TargetArmLength + Delta, 900.f, 3200.f);
}
