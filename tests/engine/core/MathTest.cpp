/*
 * Pins down the conventions of the math types with small cases worked out by hand: axis
 * directions, the order of composition, angle ranges, colour conversion and interpolation.
 * Rotations are mostly compared by their effect on vectors or as quaternions, because different
 * angles can describe the same rotation. Edge inputs such as opposite normals, empty ranges and
 * zero divisors must give defined results.
 */
#include <gtest/gtest.h>

#include "engine/core/Math.h"

namespace {
// Compares component by component, so a failure names the axis that is off. Tol is an absolute
// difference.
void ExpectNear(const FVector& A, const FVector& B, double Tol = 1e-6) {
    EXPECT_NEAR(A.X, B.X, Tol);
    EXPECT_NEAR(A.Y, B.Y, Tol);
    EXPECT_NEAR(A.Z, B.Z, Tol);
}
}  // namespace

TEST(FRotator, AxesFollowTheConvention) {
    // Yaw turns +X to +Y, pitch lifts the nose to +Z, roll takes the right side (+Y) down.
    ExpectNear(FRotator(0, 90, 0).RotateVector({1, 0, 0}), {0, 1, 0});
    // The constructor takes pitch, yaw, roll in that order, so this is a pure pitch of 90.
    ExpectNear(FRotator(90, 0, 0).RotateVector({1, 0, 0}), {0, 0, 1});
    ExpectNear(FRotator(0, 0, 90).RotateVector({0, 1, 0}), {0, 0, -1});
    ExpectNear(FRotator(30, 45, 0).Vector(), FRotator(30, 45, 0).RotateVector({1, 0, 0}));
    // Roll first, then pitch, then yaw.
    const FQuat Composed = FRotator(0, 90, 0).Quaternion() * FRotator(20, 0, 0).Quaternion() *
                           FRotator(0, 0, 10).Quaternion();
    EXPECT_TRUE(Composed.Equals(FRotator(20, 90, 10).Quaternion()));
}

TEST(FRotator, QuaternionRoundTrip) {
    // No case has a pitch of exactly 90 or -90, because yaw and roll are not unique there and the
    // angle comparison below would fail.
    const FRotator Cases[] = {{0, 0, 0},    {10, 20, 30},   {-45, 170, -60}, {80, -90, 179},
                              {0, 180, 0},  {-89, 5, 5},    {45, -135, 90},  {12.5, 359, -1}};
    for (const FRotator& R : Cases) {
        const FRotator Back = R.Quaternion().Rotator();
        // Same rotation, and the same angles once normalised.
        EXPECT_TRUE(Back.Quaternion().Equals(R.Quaternion(), 1e-6)) << R.Pitch << " " << R.Yaw << " " << R.Roll;
        const FRotator N = R.GetNormalized();
        EXPECT_NEAR(Back.Pitch, N.Pitch, 1e-6);
        // Subtracting before normalising makes 180 and -180 count as the same angle: their
        // difference of 360 comes out as 0.
        EXPECT_NEAR(FRotator::NormalizeAxis(Back.Yaw - N.Yaw), 0, 1e-6);
        EXPECT_NEAR(FRotator::NormalizeAxis(Back.Roll - N.Roll), 0, 1e-6);
    }
    // Straight up the yaw and roll fold together, but the rotation survives.
    const FRotator Up(90, 30, 20);
    // Angles are not compared here, just the rotation they produce, and with a wider tolerance
    // than above.
    EXPECT_TRUE(Up.Quaternion().Rotator().Quaternion().Equals(Up.Quaternion(), 1e-5));
}

TEST(FQuat, FindBetweenNormals) {
    // Equal and opposite pairs are the hard ones, since their cross product is zero and gives no
    // axis. For opposite normals many half turns are right, so the loop checks just that the
    // result has unit length and carries the first normal onto the second.
    const FVector Cases[][2] = {
        {{1, 0, 0}, {0, 1, 0}},  {{0, 0, 1}, {1, 0, 0}},   {{1, 0, 0}, {1, 0, 0}},
        {{1, 0, 0}, {-1, 0, 0}}, {{0, 0, 1}, {0, 0, -1}},  {{0, 1, 0}, {0, -1, 0}},
        {FVector(1, 2, 3).GetSafeNormal(), FVector(-1, -2, -3).GetSafeNormal()},
        {FVector(1, 1, 0).GetSafeNormal(), FVector(0, 1, 1).GetSafeNormal()},
    };
    for (const auto& C : Cases) {
        const FQuat Q = FQuat::FindBetweenNormals(C[0], C[1]);
        EXPECT_NEAR(Q.X * Q.X + Q.Y * Q.Y + Q.Z * Q.Z + Q.W * Q.W, 1.0, 1e-9);
        ExpectNear(Q.RotateVector(C[0]), C[1]);
    }
    // The shortest turn: a quarter turn stays a quarter turn.
    const FQuat Quarter = FQuat::FindBetweenNormals({1, 0, 0}, {0, 1, 0});
    EXPECT_TRUE(Quarter.Equals(FQuat(FVector(0, 0, 1), PI / 2), 1e-6));
}

TEST(FTransform, CompositionAndRelative) {
    const FTransform Parent(FRotator(0, 90, 0), FVector(100, 0, 0), FVector(2, 2, 2));
    const FTransform Child(FRotator(0, 0, 0), FVector(10, 0, 5), FVector(1, 1, 1));
    // Transforms compose left to right, child first. The quaternion product above is the other way
    // round, with the rightmost factor acting first.
    const FTransform World = Child * Parent;
    // The child's local (10, 0, 5) is scaled by 2, turned to +Y, then moved by the parent.
    ExpectNear(World.GetLocation(), {100, 20, 10});
    ExpectNear(World.TransformPosition({1, 0, 0}), Parent.TransformPosition(Child.TransformPosition({1, 0, 0})));
    ExpectNear(World.GetScale3D(), {2, 2, 2});

    // Undoes the parent in reverse order: (100, 20, 10) less the parent's location is (0, 20, 10),
    // turned back it is (20, 0, 10), and divided by the scale of 2 it is the child's (10, 0, 5).
    const FTransform Back = World.GetRelativeTransform(Parent);
    ExpectNear(Back.GetLocation(), Child.GetLocation());
    EXPECT_TRUE(Back.GetRotation().Equals(Child.GetRotation()));
    ExpectNear(Parent.InverseTransformPosition(Parent.TransformPosition({3, -4, 5})), {3, -4, 5});

    const FBox Unit({-1, -1, -1}, {1, 1, 1});
    // The result is the axis-aligned box around the turned corners, so it grows: corner (1, 1)
    // lands at distance sqrt(2) on an axis. In Z there is just the shift, -1 + 10 = 9.
    const FBox Turned = Unit.TransformBy(FTransform(FRotator(0, 45, 0), FVector(0, 0, 10)));
    EXPECT_NEAR(Turned.Max.X, std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(Turned.Min.Z, 9, 1e-9);
    // An empty box must stay invalid, not become a point at the parent's location.
    EXPECT_FALSE(FBox().TransformBy(Parent).bIsValid);
}

TEST(FLinearColor, SrgbRoundTripAndKnownPoints) {
    // V and 255 - V take red and green through all 256 byte values, so the conversion to linear
    // and back must be exact for each.
    for (int32 V = 0; V < 256; ++V) {
        const FColor C(static_cast<uint8>(V), static_cast<uint8>(255 - V), static_cast<uint8>(V / 2), 77);
        ASSERT_EQ(FLinearColor(C).ToFColor(true), C) << V;
    }
    EXPECT_NEAR(FLinearColor(FColor(128, 128, 128)).R, 0.2158605, 1e-5);
    // The flag chooses the sRGB curve: linear 0.5 encodes to 188 with it, while without it 127.5
    // rounds to 128.
    EXPECT_EQ(FLinearColor(0.5f, 0.5f, 0.5f).ToFColor(true), FColor(188, 188, 188));
    EXPECT_EQ(FLinearColor(0.5f, 0.5f, 0.5f).ToFColor(false), FColor(128, 128, 128));
    EXPECT_EQ(FLinearColor(2.f, -1.f, 0.f, 1.5f).ToFColor(true), FColor(255, 0, 0, 255)) << "out of range clamps";

    // Hue goes the short way: red to blue passes magenta, not green.
    const FLinearColor Mid = FLinearColor::LerpUsingHSV(FLinearColor::Red(), FLinearColor::Blue(), 0.5f);
    // Red has hue 0, which is also 360, and blue 240. Half of the short way is 300, magenta; the
    // long way would pass 120, green.
    EXPECT_NEAR(Mid.R, 1.f, 1e-5f);
    EXPECT_NEAR(Mid.G, 0.f, 1e-5f);
    EXPECT_NEAR(Mid.B, 1.f, 1e-5f);
    // Gray has no hue of its own, so progress 0 has to hand back the start colour exactly, alpha
    // included.
    const FLinearColor Gray(0.5f, 0.5f, 0.5f, 0.f);
    EXPECT_EQ(FLinearColor::LerpUsingHSV(Gray, FLinearColor::White(), 0.f), Gray);
}

TEST(FMath, Helpers) {
    // Halves round up, towards positive infinity, so -2.5 gives -2 and not -3.
    EXPECT_EQ(FMath::RoundToInt(2.5), 3);
    EXPECT_EQ(FMath::RoundToInt(-2.5), -2);
    EXPECT_EQ(FMath::FloorToInt(-0.5), -1);
    EXPECT_FLOAT_EQ(FMath::Fmod(5.5f, 4.f), 1.5f);
    EXPECT_FLOAT_EQ(FMath::Fmod(-1.f, 4.f), -1.f);
    // A zero divisor yields 0 instead of the NaN that std::fmod would return.
    EXPECT_FLOAT_EQ(FMath::Fmod(3.f, 0.f), 0.f);
    EXPECT_FLOAT_EQ(FMath::FindDeltaAngleDegrees(350.f, 10.f), 20.f);
    EXPECT_FLOAT_EQ(FMath::FindDeltaAngleDegrees(10.f, 350.f), -20.f);
    EXPECT_DOUBLE_EQ(FRotator::NormalizeAxis(540.0), 180.0);
    // The normalised range leaves out -180 and includes 180, so each direction has one value.
    EXPECT_DOUBLE_EQ(FRotator::NormalizeAxis(-180.0), 180.0);
    EXPECT_FLOAT_EQ(FMath::GetMappedRangeValueClamped(0.f, 10.f, 100.f, 200.f, 5.f), 150.f);
    EXPECT_FLOAT_EQ(FMath::GetMappedRangeValueClamped(0.f, 10.f, 100.f, 200.f, 50.f), 200.f);
    // The input range 3 to 3 is empty. A value above it takes the upper output instead of a
    // division by zero.
    EXPECT_FLOAT_EQ(FMath::GetMappedRangeValueClamped(3.f, 3.f, 0.f, 1.f, 4.f), 1.f);
    // The step is speed times delta, 4 * 0.5 = 2. From 9 that step would pass 10, so it ends on
    // the target.
    EXPECT_FLOAT_EQ(FMath::FInterpConstantTo(0.f, 10.f, 0.5f, 4.f), 2.f);
    EXPECT_FLOAT_EQ(FMath::FInterpConstantTo(9.f, 10.f, 0.5f, 4.f), 10.f);
    EXPECT_FLOAT_EQ(FMath::FInterpConstantTo(0.f, 10.f, 0.5f, -4.f), 10.f) << "never moves away";
    // Here the step is a share of the remaining distance: 10 * 0.1 * 5 = 5.
    EXPECT_FLOAT_EQ(FMath::FInterpTo(0.f, 10.f, 0.1f, 5.f), 5.f);
    EXPECT_FLOAT_EQ(FMath::InterpEaseInOut(0.f, 1.f, 0.5f, 2.f), 0.5f);
    // The first half follows 0.5 * (2 * 0.25)^2 = 0.125, and the curve meets its mirror image at
    // 0.5.
    EXPECT_FLOAT_EQ(FMath::InterpEaseInOut(0.f, 1.f, 0.25f, 2.f), 0.125f);
    EXPECT_NE(GetTypeHash(FIntPoint(1, 2)), GetTypeHash(FIntPoint(2, 1)));
}
