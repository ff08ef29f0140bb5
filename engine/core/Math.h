// Math types of the platform layer: world units are centimetres, Z is up, angles in degrees.
// X is forward, Y right, Z up. Rotations follow one convention everywhere: positive Yaw turns +X
// towards +Y, positive Pitch lifts the nose (+X towards +Z), positive Roll tilts the right side
// down (+Y towards -Z); applied roll, then pitch, then yaw.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>

#include "engine/core/Containers.h"

// Single precision; the degree conversions spell out the double value instead.
inline constexpr float PI = 3.14159265358979323846f;
// Mostly a guard for divisors. Against a squared length it stands for a length of 0.0001.
inline constexpr float SMALL_NUMBER = 1.e-8f;
// The usual closeness for vectors and quaternions; as a distance it is one micrometre.
inline constexpr float KINDA_SMALL_NUMBER = 1.e-4f;

// A pair of whole numbers with exact equality and a hash, so it can be a key in hashed containers.
// Sums and products must stay within int32.
struct FIntPoint {
    int32 X = 0;
    int32 Y = 0;

    constexpr FIntPoint() = default;
    constexpr FIntPoint(int32 InX, int32 InY) : X(InX), Y(InY) {}

    constexpr FIntPoint operator+(const FIntPoint& O) const { return {X + O.X, Y + O.Y}; }
    constexpr FIntPoint operator-(const FIntPoint& O) const { return {X - O.X, Y - O.Y}; }
    constexpr FIntPoint operator*(int32 S) const { return {X * S, Y * S}; }
    FIntPoint& operator+=(const FIntPoint& O) {
        X += O.X;
        Y += O.Y;
        return *this;
    }
    constexpr bool operator==(const FIntPoint& O) const { return X == O.X && Y == O.Y; }
    constexpr bool operator!=(const FIntPoint& O) const { return !(*this == O); }
    static constexpr FIntPoint ZeroValue() { return {0, 0}; }
};

// Works in uint32, where overflow wraps by definition, so negative coordinates are fine. X and Y
// are mixed differently so that swapped pairs do not hash alike as a rule.
inline uint32 GetTypeHash(const FIntPoint& P) {
    return static_cast<uint32>(P.X) * 0x9E3779B1u ^
           (static_cast<uint32>(P.Y) + 0x7F4A7C15u + (static_cast<uint32>(P.X) << 6));
}

// Lets the standard unordered containers take FIntPoint as a key without naming a hasher.
template <>
struct std::hash<FIntPoint> {
    size_t operator()(const FIntPoint& P) const noexcept { return GetTypeHash(P); }
};

struct FVector2D {
    double X = 0;
    double Y = 0;

    constexpr FVector2D() = default;
    constexpr FVector2D(double InX, double InY) : X(InX), Y(InY) {}

    FVector2D operator+(const FVector2D& O) const { return {X + O.X, Y + O.Y}; }
    FVector2D operator-(const FVector2D& O) const { return {X - O.X, Y - O.Y}; }
    FVector2D operator*(double S) const { return {X * S, Y * S}; }
    // Divides unchecked: S must not be zero, or the result holds infinities or NaN.
    FVector2D operator/(double S) const { return {X / S, Y / S}; }
    bool operator==(const FVector2D& O) const { return X == O.X && Y == O.Y; }
    double Size() const { return std::sqrt(X * X + Y * Y); }
    static FVector2D ZeroVector() { return {0, 0}; }
};

// Serves as point, direction and per-axis scale alike; the type does not say which, so the caller
// must pick the matching transform method.
struct FVector {
    double X = 0;
    double Y = 0;
    double Z = 0;

    constexpr FVector() = default;
    constexpr FVector(double InX, double InY, double InZ) : X(InX), Y(InY), Z(InZ) {}
    // Explicit, so a bare number passed where a vector is expected does not compile.
    explicit constexpr FVector(double V) : X(V), Y(V), Z(V) {}

    FVector operator+(const FVector& O) const { return {X + O.X, Y + O.Y, Z + O.Z}; }
    FVector operator-(const FVector& O) const { return {X - O.X, Y - O.Y, Z - O.Z}; }
    FVector operator-() const { return {-X, -Y, -Z}; }
    FVector operator*(double S) const { return {X * S, Y * S, Z * S}; }
    // Multiplies axis by axis, as scaling needs; it is neither the dot nor the cross product.
    FVector operator*(const FVector& O) const { return {X * O.X, Y * O.Y, Z * O.Z}; }
    FVector operator/(double S) const { return {X / S, Y / S, Z / S}; }
    // Has no zero check; the inverse transforms use their own SafeDiv for scales that may be zero.
    FVector operator/(const FVector& O) const { return {X / O.X, Y / O.Y, Z / O.Z}; }
    FVector& operator+=(const FVector& O) {
        X += O.X;
        Y += O.Y;
        Z += O.Z;
        return *this;
    }
    FVector& operator-=(const FVector& O) {
        X -= O.X;
        Y -= O.Y;
        Z -= O.Z;
        return *this;
    }
    FVector& operator*=(double S) {
        X *= S;
        Y *= S;
        Z *= S;
        return *this;
    }
    // Exact comparison. For computed values, test the difference with IsNearlyZero.
    bool operator==(const FVector& O) const { return X == O.X && Y == O.Y && Z == O.Z; }
    bool operator!=(const FVector& O) const { return !(*this == O); }

    double Size() const { return std::sqrt(X * X + Y * Y + Z * Z); }
    // Saves the square root when only comparing; the limit must then be squared too.
    double SizeSquared() const { return X * X + Y * Y + Z * Z; }
    // Ignores height: (3, 4, 100) gives 5.
    double Size2D() const { return std::sqrt(X * X + Y * Y); }
    // Tolerance is compared with the squared length, so by default a vector shorter than 0.0001
    // returns zero instead of being divided by almost nothing. Callers must expect length 1 or 0.
    FVector GetSafeNormal(double Tolerance = SMALL_NUMBER) const {
        const double S = SizeSquared();
        if (S < Tolerance) return FVector();
        return *this / std::sqrt(S);
    }
    bool IsNearlyZero(double Tolerance = KINDA_SMALL_NUMBER) const {
        // Each axis is tested alone, so the accepted region is a cube, not a sphere.
        return std::abs(X) <= Tolerance && std::abs(Y) <= Tolerance && std::abs(Z) <= Tolerance;
    }
    // Compares signed values, not magnitudes: (-5, 1, 2) gives 2.
    double GetMax() const { return std::fmax(X, std::fmax(Y, Z)); }
    double GetMin() const { return std::fmin(X, std::fmin(Y, Z)); }
    // For unit vectors this is the cosine of the angle between them: 1 when aligned, 0 at right
    // angles, -1 when opposite.
    static double DotProduct(const FVector& A, const FVector& B) { return A.X * B.X + A.Y * B.Y + A.Z * B.Z; }
    // Order matters, as swapping the arguments negates the result: +X with +Y gives +Z. Parallel
    // vectors give zero.
    static FVector CrossProduct(const FVector& A, const FVector& B) {
        return {A.Y * B.Z - A.Z * B.Y, A.Z * B.X - A.X * B.Z, A.X * B.Y - A.Y * B.X};
    }
    static double Dist(const FVector& A, const FVector& B) { return (A - B).Size(); }
    static double Dist2D(const FVector& A, const FVector& B) { return (A - B).Size2D(); }

    static constexpr FVector ZeroVector() { return {0, 0, 0}; }
    static constexpr FVector OneVector() { return {1, 1, 1}; }
    static constexpr FVector UpVector() { return {0, 0, 1}; }
    static constexpr FVector ForwardVector() { return {1, 0, 0}; }
    static constexpr FVector RightVector() { return {0, 1, 0}; }
};

inline FVector operator*(double S, const FVector& V) { return V * S; }

// A vector that the network sends rounded to whole units.
using FVector_NetQuantize = FVector;

// Declared early because FRotator's conversion returns it by value while its definition comes
// further down.
struct FQuat;

// Three angles, easy to read and edit. Turning vectors goes through FQuat, and so should combining
// rotations, since adding angles is not the same as applying one rotation after another.
struct FRotator {
    double Pitch = 0;
    double Yaw = 0;
    double Roll = 0;

    constexpr FRotator() = default;
    constexpr FRotator(double InPitch, double InYaw, double InRoll)
        : Pitch(InPitch), Yaw(InYaw), Roll(InRoll) {}

    // Works angle by angle without wrapping: 170 + 20 stays 190 until GetNormalized makes it -170.
    FRotator operator+(const FRotator& O) const { return {Pitch + O.Pitch, Yaw + O.Yaw, Roll + O.Roll}; }
    FRotator operator-(const FRotator& O) const { return {Pitch - O.Pitch, Yaw - O.Yaw, Roll - O.Roll}; }
    FRotator operator*(double S) const { return {Pitch * S, Yaw * S, Roll * S}; }
    // Compares the stored numbers, so 190 and -170 differ although they face the same way.
    bool operator==(const FRotator& O) const { return Pitch == O.Pitch && Yaw == O.Yaw && Roll == O.Roll; }

    FQuat Quaternion() const;
    FVector Vector() const;  // unit forward direction
    FVector RotateVector(const FVector& V) const;
    FVector UnrotateVector(const FVector& V) const;
    // Angles wrapped into (-180, 180].
    FRotator GetNormalized() const;
    static double NormalizeAxis(double Angle);
    static constexpr FRotator ZeroRotator() { return {0, 0, 0}; }
};

// A rotation held as a unit quaternion, the identity by default. RotateVector and Inverse rely on
// unit length, but the four-number constructor stores what it is given, so normalize values that
// may be off.
struct FQuat {
    double X = 0;
    double Y = 0;
    double Z = 0;
    double W = 1;

    constexpr FQuat() = default;
    constexpr FQuat(double InX, double InY, double InZ, double InW) : X(InX), Y(InY), Z(InZ), W(InW) {}
    FQuat(const FVector& Axis, double AngleRad);

    // Inline: the scene's every move and read of a place composes and turns with these.
    FQuat operator*(const FQuat& O) const {  // apply O first, then this
        return {W * O.X + X * O.W + Y * O.Z - Z * O.Y, W * O.Y - X * O.Z + Y * O.W + Z * O.X,
                W * O.Z + X * O.Y - Y * O.X + Z * O.W, W * O.W - X * O.X - Y * O.Y - Z * O.Z};
    }
    FVector RotateVector(const FVector& V) const {
        const FVector Q(X, Y, Z);
        // The product q * V * inverse(q), reduced to two cross products. For a 90 degree yaw and V
        // = (1, 0, 0), T is (0, 1.414, 0), the W term adds (0, 1, 0) and the last term (-1, 0, 0),
        // which gives (0, 1, 0).
        const FVector T = FVector::CrossProduct(Q, V) * 2.0;
        return V + T * W + FVector::CrossProduct(Q, T);
    }
    FVector UnrotateVector(const FVector& V) const { return Inverse().RotateVector(V); }
    // Flipping the vector part inverts the rotation only at unit length, which saves a division.
    FQuat Inverse() const { return {-X, -Y, -Z, W}; }
    FQuat GetNormalized() const {
        const double S = std::sqrt(X * X + Y * Y + Z * Z + W * W);
        // A quaternion of almost no length has no direction to keep, so it becomes the identity
        // instead of NaN.
        if (S < SMALL_NUMBER) return Identity();
        return {X / S, Y / S, Z / S, W / S};
    }
    FRotator Rotator() const;
    bool Equals(const FQuat& O, double Tolerance = KINDA_SMALL_NUMBER) const;

    // The shortest rotation that turns unit vector A onto unit vector B.
    static FQuat FindBetweenNormals(const FVector& A, const FVector& B);
    // Turns at an even rate from A at Alpha 0 to B at Alpha 1. The end may come out as -B, the
    // same rotation, so compare with Equals.
    static FQuat Slerp(const FQuat& A, const FQuat& B, double Alpha);
    // Exact and sensitive to sign, unlike Equals, which accepts a negated quaternion.
    bool operator==(const FQuat& O) const { return X == O.X && Y == O.Y && Z == O.Z && W == O.W; }
    static constexpr FQuat Identity() { return {0, 0, 0, 1}; }
};

// Scale, then rotation, then translation, in that order. The inverse methods and the composition
// rely on it, so a change to one must be made in all of them.
struct FTransform {
    FQuat Rotation;
    FVector Translation;
    FVector Scale3D = FVector::OneVector();

    FTransform() = default;
    explicit FTransform(const FVector& InTranslation) : Translation(InTranslation) {}
    FTransform(const FRotator& R, const FVector& T, const FVector& S = FVector::OneVector())
        : Rotation(R.Quaternion()), Translation(T), Scale3D(S) {}
    // Stores the rotation unchanged, so it must already have unit length; the rotator form gets a
    // normalized one from Quaternion.
    FTransform(const FQuat& R, const FVector& T, const FVector& S = FVector::OneVector())
        : Rotation(R), Translation(T), Scale3D(S) {}

    FVector GetLocation() const { return Translation; }
    FRotator Rotator() const { return Rotation.Rotator(); }
    FQuat GetRotation() const { return Rotation; }
    FVector GetScale3D() const { return Scale3D; }
    void SetLocation(const FVector& V) { Translation = V; }
    void SetRotation(const FQuat& Q) { Rotation = Q; }
    void SetScale3D(const FVector& S) { Scale3D = S; }

    FVector TransformPosition(const FVector& V) const {
        // With scale 2, yaw 90 and translation (10, 0, 0), the point (1, 0, 0) goes to (2, 0, 0),
        // then (0, 2, 0), then (10, 2, 0).
        return Rotation.RotateVector(V * Scale3D) + Translation;
    }
    // For offsets and directions: translation is left out, but scale still applies, so a unit
    // vector may not stay one.
    FVector TransformVector(const FVector& V) const { return Rotation.RotateVector(V * Scale3D); }
    FVector InverseTransformPosition(const FVector& V) const {
        // Undoes the steps in reverse: (10, 2, 0) goes back to (0, 2, 0), then (2, 0, 0), and the
        // division by scale gives (1, 0, 0).
        const FVector Unrotated = Rotation.UnrotateVector(V - Translation);
        // A zero scale has flattened that axis and its coordinate cannot be recovered, so 0 is
        // returned.
        auto SafeDiv = [](double A, double B) { return std::abs(B) < SMALL_NUMBER ? 0.0 : A / B; };
        return {SafeDiv(Unrotated.X, Scale3D.X), SafeDiv(Unrotated.Y, Scale3D.Y),
                SafeDiv(Unrotated.Z, Scale3D.Z)};
    }
    // Child * Parent: the child's transform expressed in the parent's space, placed in world space.
    FTransform operator*(const FTransform& Parent) const;
    // The counterpart of operator*: the result times Parent gives this transform back, as long as
    // no axis of the parent's scale is near zero.
    FTransform GetRelativeTransform(const FTransform& Parent) const;
    static FTransform Identity() { return FTransform(); }
};

// An axis-aligned box that grows by adding points or boxes. While bIsValid is false it is empty
// and its zero corners mean nothing; GetCenter, GetSize and GetExtent do not check this.
struct FBox {
    FVector Min;
    FVector Max;
    bool bIsValid = false;

    FBox() = default;
    // Takes the corners as given, so InMin must not exceed InMax on any axis.
    FBox(const FVector& InMin, const FVector& InMax) : Min(InMin), Max(InMax), bIsValid(true) {}

    FBox& operator+=(const FVector& P);
    FBox& operator+=(const FBox& Other);
    FVector GetCenter() const { return (Min + Max) * 0.5; }
    FVector GetSize() const { return Max - Min; }
    // Half the size, measured from the centre: a side from 0 to 10 has centre 5 and extent 5.
    FVector GetExtent() const { return (Max - Min) * 0.5; }
    bool IsInside(const FVector& P) const {
        // Strict on each side, so a point on a face is outside, and an empty box with its default
        // corners contains nothing.
        return P.X > Min.X && P.X < Max.X && P.Y > Min.Y && P.Y < Max.Y && P.Z > Min.Z && P.Z < Max.Z;
    }
    // Bounding box of this box's eight corners after the transform.
    FBox TransformBy(const FTransform& T) const;
};

// The two colour types refer to each other, so one has to be declared first.
struct FColor;

// Colour in linear light, where adding and scaling behave like light itself. Channels may leave
// 0..1 during calculations; they are clamped on conversion to bytes.
struct FLinearColor {
    float R = 0;
    float G = 0;
    float B = 0;
    float A = 1;

    constexpr FLinearColor() = default;
    constexpr FLinearColor(float InR, float InG, float InB, float InA = 1.f)
        : R(InR), G(InG), B(InB), A(InA) {}
    explicit FLinearColor(const FColor& C);  // sRGB to linear

    FLinearColor operator+(const FLinearColor& O) const { return {R + O.R, G + O.G, B + O.B, A + O.A}; }
    FLinearColor operator-(const FLinearColor& O) const { return {R - O.R, G - O.G, B - O.B, A - O.A}; }
    // Scales alpha along with the colour: halving white also makes it half transparent.
    // CopyWithNewOpacity can set alpha again.
    FLinearColor operator*(float S) const { return {R * S, G * S, B * S, A * S}; }
    FLinearColor operator*(const FLinearColor& O) const { return {R * O.R, G * O.G, B * O.B, A * O.A}; }
    bool operator==(const FLinearColor& O) const { return R == O.R && G == O.G && B == O.B && A == O.A; }
    bool operator!=(const FLinearColor& O) const { return !(*this == O); }

    FColor ToFColor(bool bSRGB) const;
    FColor ToFColorSRGB() const;
    FLinearColor CopyWithNewOpacity(float NewA) const { return {R, G, B, NewA}; }
    static FLinearColor LerpUsingHSV(const FLinearColor& A, const FLinearColor& B, float Alpha);
    static FLinearColor FromSRGBColor(const FColor& C);
    // Hue, saturation and value as bytes (hue 0..255 spans the whole circle), opaque.
    static FLinearColor MakeFromHSV8(uint8 H, uint8 S, uint8 V);

    static constexpr FLinearColor White() { return {1, 1, 1, 1}; }
    static constexpr FLinearColor Black() { return {0, 0, 0, 1}; }
    static constexpr FLinearColor Transparent() { return {0, 0, 0, 0}; }
    static constexpr FLinearColor Red() { return {1, 0, 0, 1}; }
    static constexpr FLinearColor Green() { return {0, 1, 0, 1}; }
    static constexpr FLinearColor Blue() { return {0, 0, 1, 1}; }
    static constexpr FLinearColor Yellow() { return {1, 1, 0, 1}; }
    static constexpr FLinearColor Gray() { return {0.5f, 0.5f, 0.5f, 1}; }
};

inline FLinearColor operator*(float S, const FLinearColor& C) { return C * S; }

// Colour as four bytes, opaque by default. The bytes do not record whether they are sRGB or
// linear, so the caller has to choose the matching conversion.
struct FColor {
    uint8 R = 0;
    uint8 G = 0;
    uint8 B = 0;
    uint8 A = 255;

    constexpr FColor() = default;
    constexpr FColor(uint8 InR, uint8 InG, uint8 InB, uint8 InA = 255) : R(InR), G(InG), B(InB), A(InA) {}
    bool operator==(const FColor& O) const { return R == O.R && G == O.G && B == O.B && A == O.A; }
    bool operator!=(const FColor& O) const { return !(*this == O); }
    // Only rescales to 0..1: byte 128 gives 0.502, where the FLinearColor constructor removes the
    // sRGB curve and gives 0.216.
    FLinearColor ReinterpretAsLinear() const { return {R / 255.f, G / 255.f, B / 255.f, A / 255.f}; }

    static constexpr FColor White() { return {255, 255, 255, 255}; }
    static constexpr FColor Black() { return {0, 0, 0, 255}; }
};

namespace FMath {
// Both arguments must have the same type, so mixing int and float needs a cast. Needs just
// operator<, and a tie returns A.
template <typename T>
constexpr T Min(T A, T B) {
    return B < A ? B : A;
}
template <typename T>
constexpr T Max(T A, T B) {
    return A < B ? B : A;
}
template <typename T>
constexpr T Clamp(T V, T Lo, T Hi) {
    // Lo must not exceed Hi. A NaN fails both comparisons and comes back unchanged.
    return V < Lo ? Lo : (Hi < V ? Hi : V);
}
template <typename T>
constexpr T Abs(T V) {
    return V < T(0) ? -V : V;
}
template <typename T>
constexpr T Square(T V) {
    return V * V;
}
template <typename T>
constexpr T Sign(T V) {
    // Zero gives 0, not 1, so a product with the sign vanishes there.
    return V > T(0) ? T(1) : (V < T(0) ? T(-1) : T(0));
}
template <typename T, typename U>
constexpr T Lerp(const T& A, const T& B, const U& Alpha) {
    // Alpha is not clamped: 1.5 between 10 and 20 gives 25. It has its own type so that vectors
    // can be blended by a plain number.
    return A + (B - A) * Alpha;
}

// Rounds towards minus infinity, so -1.5 gives -2 where TruncToInt gives -1. For this whole group
// the result must fit in int32.
inline int32 FloorToInt(double V) { return static_cast<int32>(std::floor(V)); }
inline int32 CeilToInt(double V) { return static_cast<int32>(std::ceil(V)); }
// Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2.
inline int32 RoundToInt(double V) { return static_cast<int32>(std::floor(V + 0.5)); }
inline int32 TruncToInt(double V) { return static_cast<int32>(V); }
// A zero divisor gives 0 instead of NaN. Otherwise the result takes the sign of X: -1 by 3 stays
// -1.
inline float Fmod(float X, float Y) { return Y == 0.f ? 0.f : std::fmod(X, Y); }
inline double Fmod(double X, double Y) { return Y == 0.0 ? 0.0 : std::fmod(X, Y); }
// Measured from the floor, so negative input counts upwards too: -0.25 gives 0.75.
inline float Frac(float V) { return V - std::floor(V); }
// The tolerance is absolute. Neighbouring floats near 1000 are about 0.00006 apart, so at that
// size the default accepts only equal floats.
inline bool IsNearlyEqual(double A, double B, double Tolerance = SMALL_NUMBER) {
    return std::abs(A - B) <= Tolerance;
}
inline bool IsNearlyZero(double V, double Tolerance = SMALL_NUMBER) { return std::abs(V) <= Tolerance; }
inline double DegreesToRadians(double D) { return D * (3.14159265358979323846 / 180.0); }
inline double RadiansToDegrees(double R) { return R * (180.0 / 3.14159265358979323846); }
// The trigonometric wrappers work in radians, while rotators hold degrees; convert first.
inline float Sin(float V) { return std::sin(V); }
inline float Cos(float V) { return std::cos(V); }
inline float Sqrt(float V) { return std::sqrt(V); }
inline float Pow(float A, float B) { return std::pow(A, B); }
// Y comes first. Using both signs gives the full circle, and X may be zero.
inline float Atan2(float Y, float X) { return std::atan2(Y, X); }
// Eases Alpha (0..1) in and out with the given exponent.
float InterpEaseInOut(float A, float B, float Alpha, float Exp);
// Moves Current towards Target at a rate proportional to the remaining distance.
float FInterpTo(float Current, float Target, float DeltaTime, float Speed);
// Treats a gap shorter than 0.01 units as arrived and returns Target itself, so the approach does
// end.
FVector VInterpTo(const FVector& Current, const FVector& Target, float DeltaTime, float Speed);
// Moves Current towards Target by at most Speed * DeltaTime (at once when Speed <= 0).
float FInterpConstantTo(float Current, float Target, float DeltaTime, float Speed);
// Shortest signed difference B - A between two angles in degrees, in (-180, 180].
float FindDeltaAngleDegrees(float A, float B);
// Maps Value from the input range to the output range, clamped to the output range.
float GetMappedRangeValueClamped(float InA, float InB, float OutA, float OutB, float Value);
}  // namespace FMath
