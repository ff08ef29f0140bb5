/*
 * Implements the rotation, transform, box, colour and interpolation code that is too long for the
 * header. Rotators become quaternions to be applied or combined, and FQuat::Rotator reads the
 * angles back under the same sign convention. Transforms build on both, and FBox::TransformBy
 * builds on transforms. Colours pass between sRGB bytes and linear floats through the small
 * helpers at the top. The functions keep no state, so results depend on the arguments and the
 * object alone.
 */
#include "engine/core/Math.h"

#include <algorithm>

namespace {
constexpr double DegToRad = 3.14159265358979323846 / 180.0;
constexpr double RadToDeg = 180.0 / 3.14159265358979323846;

double SrgbToLinear(double C) { return C <= 0.04045 ? C / 12.92 : std::pow((C + 0.055) / 1.055, 2.4); }
double LinearToSrgb(double C) {
    C = std::clamp(C, 0.0, 1.0);
    return C <= 0.0031308 ? C * 12.92 : 1.055 * std::pow(C, 1.0 / 2.4) - 0.055;
}
// Rounds to the nearest byte, halves up: 0.5 gives 127.5 and so 128.
uint8 ToByte(double V) { return static_cast<uint8>(std::clamp(std::floor(V * 255.0 + 0.5), 0.0, 255.0)); }
}  // namespace

FQuat FRotator::Quaternion() const {
    // A quaternion stores the sine and cosine of half its angle, hence the 0.5.
    const double CP = std::cos(Pitch * DegToRad * 0.5), SP = std::sin(Pitch * DegToRad * 0.5);
    const double CY = std::cos(Yaw * DegToRad * 0.5), SY = std::sin(Yaw * DegToRad * 0.5);
    const double CR = std::cos(Roll * DegToRad * 0.5), SR = std::sin(Roll * DegToRad * 0.5);
    // Yaw turns +X towards +Y, pitch turns +X towards +Z, roll turns +Y towards -Z (the right
    // side goes down, a clockwise tilt seen from behind).
    const FQuat QYaw(0, 0, SY, CY);
    // Negated because a positive turn about +Y would carry +X towards -Z, the opposite of positive
    // pitch. Roll about +X is negated for the same kind of reason.
    const FQuat QPitch(0, -SP, 0, CP);
    const FQuat QRoll(-SR, 0, 0, CR);
    return (QYaw * QPitch * QRoll).GetNormalized();
}

// Equals rotating (1, 0, 0), without building a quaternion. Roll plays no part because it turns
// about this very direction.
FVector FRotator::Vector() const {
    const double P = Pitch * DegToRad, Y = Yaw * DegToRad;
    return {std::cos(P) * std::cos(Y), std::cos(P) * std::sin(Y), std::sin(P)};
}

FVector FRotator::RotateVector(const FVector& V) const { return Quaternion().RotateVector(V); }
FVector FRotator::UnrotateVector(const FVector& V) const { return Quaternion().UnrotateVector(V); }

double FRotator::NormalizeAxis(double Angle) {
    // fmod leaves a value strictly between -360 and 360, so one added or removed turn is enough:
    // 270 becomes -90, and -180 becomes 180.
    Angle = std::fmod(Angle, 360.0);
    if (Angle <= -180.0) Angle += 360.0;
    if (Angle > 180.0) Angle -= 360.0;
    return Angle;
}

FRotator FRotator::GetNormalized() const { return {NormalizeAxis(Pitch), NormalizeAxis(Yaw), NormalizeAxis(Roll)}; }

// The axis may have any length. One too short to normalize leaves X, Y and Z at zero, which turns
// nothing.
FQuat::FQuat(const FVector& Axis, double AngleRad) {
    const FVector N = Axis.GetSafeNormal();
    const double S = std::sin(AngleRad * 0.5);
    X = N.X * S;
    Y = N.Y * S;
    Z = N.Z * S;
    W = std::cos(AngleRad * 0.5);
}

FRotator FQuat::Rotator() const {
    // Read the angles back from the rotated axes so the result matches FRotator::Quaternion.
    const FVector Fwd = RotateVector(FVector(1, 0, 0));
    const FVector Right = RotateVector(FVector(0, 1, 0));
    const FVector Up = RotateVector(FVector(0, 0, 1));
    // atan2 against the horizontal length stays within -90..90 and, unlike asin, tolerates a
    // component that rounding pushed past 1.
    const double Pitch = std::atan2(Fwd.Z, std::sqrt(Fwd.X * Fwd.X + Fwd.Y * Fwd.Y)) * RadToDeg;
    double Yaw = 0.0, Roll = 0.0;
    // Close to straight up or down, yaw and roll turn about the same line and cannot be told
    // apart. Roll is then left at 0 and yaw carries the whole turn.
    if (std::abs(Pitch) < 89.999) {
        Yaw = std::atan2(Fwd.Y, Fwd.X) * RadToDeg;
        // Roll: where the rotated Y axis lies about the forward axis, relative to a rollless frame.
        const FRotator NoRoll(Pitch, Yaw, 0);
        const FQuat Base = NoRoll.Quaternion();
        const FVector LocalRight = Base.UnrotateVector(Right);
        // Seen from the rollless frame, the right axis is (0, cos Roll, -sin Roll), hence the
        // minus on Z.
        Roll = std::atan2(-LocalRight.Z, LocalRight.Y) * RadToDeg;
    } else {
        // At pitch +90 the up axis is (-cos Yaw, -sin Yaw, 0); at -90 its signs flip, which the
        // factor undoes.
        Yaw = std::atan2(-Up.Y * (Pitch > 0 ? 1 : -1), -Up.X * (Pitch > 0 ? 1 : -1)) * RadToDeg;
    }
    return {Pitch, Yaw, Roll};
}

bool FQuat::Equals(const FQuat& O, double Tolerance) const {
    const bool Same = std::abs(X - O.X) <= Tolerance && std::abs(Y - O.Y) <= Tolerance &&
                      std::abs(Z - O.Z) <= Tolerance && std::abs(W - O.W) <= Tolerance;
    // A quaternion and its negation describe the same rotation, so either match counts.
    const bool Negated = std::abs(X + O.X) <= Tolerance && std::abs(Y + O.Y) <= Tolerance &&
                         std::abs(Z + O.Z) <= Tolerance && std::abs(W + O.W) <= Tolerance;
    return Same || Negated;
}

FQuat FQuat::FindBetweenNormals(const FVector& A, const FVector& B) {
    const double NormAB = 1.0;
    // The cross product with 1 + cos as W is an unscaled half-angle quaternion, so no trigonometry
    // is needed. +X to +Y gives (0, 0, 1, 1), normalized to a yaw of 90 degrees. Both inputs must
    // have unit length.
    double Wv = NormAB + FVector::DotProduct(A, B);
    FQuat Result;
    if (Wv >= 1e-6 * NormAB) {
        const FVector C = FVector::CrossProduct(A, B);
        Result = FQuat(C.X, C.Y, C.Z, Wv);
    } else {
        // Opposite vectors: turn half a circle about any axis perpendicular to A.
        Wv = 0.0;
        // Building the axis from the larger of X and Y keeps it from having zero length; for A
        // along Z, the second form uses A.Z.
        Result = std::abs(A.X) > std::abs(A.Y) ? FQuat(-A.Z, 0.0, A.X, Wv) : FQuat(0.0, -A.Z, A.Y, Wv);
    }
    return Result.GetNormalized();
}

FQuat FQuat::Slerp(const FQuat& A, const FQuat& B, double Alpha) {
    double Cos = A.X * B.X + A.Y * B.Y + A.Z * B.Z + A.W * B.W;
    FQuat End = B;
    // Negating B keeps its rotation but takes the shorter of the two arcs.
    if (Cos < 0) {
        Cos = -Cos;
        End = {-B.X, -B.Y, -B.Z, -B.W};
    }
    double S0 = 1.0 - Alpha, S1 = Alpha;
    // For nearly equal rotations, about 1.6 degrees apart or less, sin(Omega) nears zero, so the
    // plain linear weights stay and the final normalize corrects the length.
    if (Cos < 0.9999) {
        const double Omega = std::acos(Cos);
        const double InvSin = 1.0 / std::sin(Omega);
        S0 = std::sin((1.0 - Alpha) * Omega) * InvSin;
        S1 = std::sin(Alpha * Omega) * InvSin;
    }
    return FQuat(S0 * A.X + S1 * End.X, S0 * A.Y + S1 * End.Y, S0 * A.Z + S1 * End.Z, S0 * A.W + S1 * End.W)
        .GetNormalized();
}

FTransform FTransform::operator*(const FTransform& Parent) const {
    FTransform Out;
    // The parent's rotation stands on the left because the right-hand factor is applied first.
    Out.Rotation = (Parent.Rotation * Rotation).GetNormalized();
    Out.Scale3D = Scale3D * Parent.Scale3D;
    Out.Translation = Parent.TransformPosition(Translation);
    return Out;
}

FTransform FTransform::GetRelativeTransform(const FTransform& Parent) const {
    FTransform Out;
    Out.Rotation = (Parent.Rotation.Inverse() * Rotation).GetNormalized();
    // An axis that the parent scales to zero gets scale 0 instead of a division by zero.
    auto SafeDiv = [](double A, double B) { return std::abs(B) < SMALL_NUMBER ? 0.0 : A / B; };
    Out.Scale3D = {SafeDiv(Scale3D.X, Parent.Scale3D.X), SafeDiv(Scale3D.Y, Parent.Scale3D.Y),
                   SafeDiv(Scale3D.Z, Parent.Scale3D.Z)};
    Out.Translation = Parent.InverseTransformPosition(Translation);
    return Out;
}

FBox& FBox::operator+=(const FVector& P) {
    // The first point replaces both corners; merging it would pull the box out to the origin held
    // by the default corners.
    if (!bIsValid) {
        Min = Max = P;
        bIsValid = true;
    } else {
        Min = {std::min(Min.X, P.X), std::min(Min.Y, P.Y), std::min(Min.Z, P.Z)};
        Max = {std::max(Max.X, P.X), std::max(Max.Y, P.Y), std::max(Max.Z, P.Z)};
    }
    return *this;
}

FBox& FBox::operator+=(const FBox& Other) {
    if (Other.bIsValid) {
        *this += Other.Min;
        *this += Other.Max;
    }
    return *this;
}

FBox FBox::TransformBy(const FTransform& T) const {
    FBox Out;
    if (!bIsValid) return Out;
    for (int I = 0; I < 8; ++I) {
        const FVector Corner((I & 1) ? Max.X : Min.X, (I & 2) ? Max.Y : Min.Y, (I & 4) ? Max.Z : Min.Z);
        Out += T.TransformPosition(Corner);
    }
    return Out;
}

// Alpha is coverage, not light, so it is scaled without the curve.
FLinearColor::FLinearColor(const FColor& C)
    : R(static_cast<float>(SrgbToLinear(C.R / 255.0))),
      G(static_cast<float>(SrgbToLinear(C.G / 255.0))),
      B(static_cast<float>(SrgbToLinear(C.B / 255.0))),
      A(C.A / 255.f) {}

FLinearColor FLinearColor::FromSRGBColor(const FColor& C) { return FLinearColor(C); }

FColor FLinearColor::ToFColor(bool bSRGB) const {
    if (bSRGB) return ToFColorSRGB();
    // No curve here: 0.5 becomes 128, where the sRGB path gives 188.
    return {ToByte(std::clamp<double>(R, 0, 1)), ToByte(std::clamp<double>(G, 0, 1)),
            ToByte(std::clamp<double>(B, 0, 1)), ToByte(std::clamp<double>(A, 0, 1))};
}

FColor FLinearColor::ToFColorSRGB() const {
    return {ToByte(LinearToSrgb(R)), ToByte(LinearToSrgb(G)), ToByte(LinearToSrgb(B)),
            ToByte(std::clamp<double>(A, 0, 1))};
}

FLinearColor FLinearColor::MakeFromHSV8(uint8 H, uint8 S, uint8 V) {
    const float Hue = H * 360.f / 255.f;
    const float Sat = S / 255.f;
    const float Val = V / 255.f;
    const float Sector = Hue / 60.f;
    const float F = Sector - std::floor(Sector);
    const float P = Val * (1.f - Sat);
    const float Q = Val * (1.f - Sat * F);
    const float T = Val * (1.f - Sat * (1.f - F));
    // H = 85 is 120 degrees, sector 2, pure green at full S and V. H = 255 is 360 degrees, sector
    // 6, which the remainder brings back to red.
    switch (static_cast<int32>(Sector) % 6) {
        case 0: return {Val, T, P, 1.f};
        case 1: return {Q, Val, P, 1.f};
        case 2: return {P, Val, T, 1.f};
        case 3: return {P, Q, Val, 1.f};
        case 4: return {T, P, Val, 1.f};
        default: return {Val, P, Q, 1.f};
    }
}

FLinearColor FLinearColor::LerpUsingHSV(const FLinearColor& A, const FLinearColor& B, float Alpha) {
    // Hue, saturation and value interpolated, hue along the shorter way round.
    auto ToHSV = [](const FLinearColor& C, float& H, float& S, float& V) {
        const float Mx = std::max({C.R, C.G, C.B}), Mn = std::min({C.R, C.G, C.B});
        const float D = Mx - Mn;
        V = Mx;
        S = Mx > 0 ? D / Mx : 0;
        // Greys have no hue and count as 0.
        H = 0;
        if (D > 0) {
            if (Mx == C.R) H = 60.f * std::fmod((C.G - C.B) / D, 6.f);
            else if (Mx == C.G) H = 60.f * ((C.B - C.R) / D + 2.f);
            else H = 60.f * ((C.R - C.G) / D + 4.f);
            if (H < 0) H += 360.f;
        }
    };
    float H1, S1, V1, H2, S2, V2;
    ToHSV(A, H1, S1, V1);
    ToHSV(B, H2, S2, V2);
    float DH = H2 - H1;
    // From 350 to 10 the difference is -340, turned into +20 across the zero mark.
    if (DH > 180.f) DH -= 360.f;
    if (DH < -180.f) DH += 360.f;
    // The added 360 keeps the fmod argument from going negative for Alpha in 0..1.
    float H = std::fmod(H1 + DH * Alpha + 360.f, 360.f);
    const float S = S1 + (S2 - S1) * Alpha, V = V1 + (V2 - V1) * Alpha;
    // C is the spread between the largest and smallest channel, X the middle channel above the
    // smallest, and M the smallest, added to all three at the end.
    const float C = V * S, X = C * (1.f - std::abs(std::fmod(H / 60.f, 2.f) - 1.f)), M = V - C;
    float R = 0, G = 0, Bl = 0;
    if (H < 60) { R = C; G = X; }
    else if (H < 120) { R = X; G = C; }
    else if (H < 180) { G = C; Bl = X; }
    else if (H < 240) { G = X; Bl = C; }
    else if (H < 300) { R = X; Bl = C; }
    else { R = C; Bl = X; }
    return {R + M, G + M, Bl + M, A.A + (B.A - A.A) * Alpha};
}

float FMath::InterpEaseInOut(float A, float B, float Alpha, float Exp) {
    // The second half mirrors the first: with Exp 2, Alpha 0.25 gives 0.125 and 0.75 gives 0.875.
    const float T = Alpha < 0.5f ? 0.5f * std::pow(2.f * Alpha, Exp)
                                  : 1.f - 0.5f * std::pow(2.f * (1.f - Alpha), Exp);
    return A + (B - A) * T;
}

float FMath::FInterpTo(float Current, float Target, float DeltaTime, float Speed) {
    if (Speed <= 0.f) return Target;
    const float Dist = Target - Current;
    if (Dist * Dist < SMALL_NUMBER) return Target;
    // The clamp stops a long frame from overshooting: Speed 10 over 0.2 s lands exactly on Target.
    return Current + Dist * std::clamp(DeltaTime * Speed, 0.f, 1.f);
}

FVector FMath::VInterpTo(const FVector& Current, const FVector& Target, float DeltaTime, float Speed) {
    if (Speed <= 0.f) return Target;
    const FVector Dist = Target - Current;
    if (Dist.SizeSquared() < KINDA_SMALL_NUMBER) return Target;
    return Current + Dist * std::clamp(DeltaTime * Speed, 0.f, 1.f);
}

float FMath::FInterpConstantTo(float Current, float Target, float DeltaTime, float Speed) {
    if (Speed <= 0.f) return Target;
    const float Dist = Target - Current;
    const float Step = Speed * DeltaTime;
    // Also catches a zero distance, so the sign choice below has a real direction.
    if (std::abs(Dist) <= Step) return Target;
    return Current + (Dist > 0 ? Step : -Step);
}

float FMath::FindDeltaAngleDegrees(float A, float B) {
    // From 350 to 10 this gives 20, not -340.
    return static_cast<float>(FRotator::NormalizeAxis(static_cast<double>(B) - A));
}

float FMath::GetMappedRangeValueClamped(float InA, float InB, float OutA, float OutB, float Value) {
    // May be negative: mapping 10..0 with Value 2.5 gives T = 0.75.
    const float Range = InB - InA;
    // An empty input range reads as a step at its one point.
    const float T = std::abs(Range) < SMALL_NUMBER ? (Value >= InB ? 1.f : 0.f) : std::clamp((Value - InA) / Range, 0.f, 1.f);
    return OutA + (OutB - OutA) * T;
}
