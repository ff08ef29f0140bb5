/*
 * Turns a camera description into the matrices GL needs and maps points between the world and
 * canvas pixels. The view matrix brings the world into camera space and the projection matrix
 * takes that to clip space; Project applies their product and divides by W. Deproject goes back
 * without inverting a matrix: it builds the ray from the same tangents, so the aspect, FOV clamp
 * and offset must stay in step in both places.
 */
#include "engine/render/SceneView.h"

#include <cmath>

// The right operand acts first: in projection * view, a point goes through the view before the
// projection.
FRenderMatrix FRenderMatrix::operator*(const FRenderMatrix& B) const {
    FRenderMatrix R;
    for (int Row = 0; Row < 4; ++Row)
        for (int Col = 0; Col < 4; ++Col) {
            float S = 0;
            for (int K = 0; K < 4; ++K) S += At(Row, K) * B.At(K, Col);
            R.At(Row, Col) = S;
        }
    return R;
}

FVector FRenderMatrix::TransformPoint(const FVector& P, double* W) const {
    const double In[4] = {P.X, P.Y, P.Z, 1.0};
    double Out[4] = {};
    for (int Row = 0; Row < 4; ++Row)
        for (int K = 0; K < 4; ++K) Out[Row] += At(Row, K) * In[K];
    if (W) *W = Out[3];
    return {Out[0], Out[1], Out[2]};
}

// The first three columns are the images of the local unit axes. Scaling an axis before rotating
// it keeps the scale along the object's own axes.
FRenderMatrix FRenderMatrix::FromTransform(const FTransform& T) {
    const FVector X = T.Rotation.RotateVector({T.Scale3D.X, 0, 0});
    const FVector Y = T.Rotation.RotateVector({0, T.Scale3D.Y, 0});
    const FVector Z = T.Rotation.RotateVector({0, 0, T.Scale3D.Z});
    FRenderMatrix R;
    const FVector Cols[4] = {X, Y, Z, T.Translation};
    for (int Col = 0; Col < 4; ++Col) {
        R.At(0, Col) = float(Cols[Col].X);
        R.At(1, Col) = float(Cols[Col].Y);
        R.At(2, Col) = float(Cols[Col].Z);
        R.At(3, Col) = Col == 3 ? 1.f : 0.f;
    }
    return R;
}

FRenderMatrix FSceneViewInfo::GetViewMatrix() const {
    const FVector Forward = Rotation.Vector();
    const FVector Right = Rotation.RotateVector({0, 1, 0});
    const FVector Up = Rotation.RotateVector({0, 0, 1});
    // Rows: camera X = right, camera Y = up, camera Z = -forward.
    const FVector Rows[3] = {Right, Up, -Forward};
    FRenderMatrix R;
    for (int Row = 0; Row < 3; ++Row) {
        R.At(Row, 0) = float(Rows[Row].X);
        R.At(Row, 1) = float(Rows[Row].Y);
        R.At(Row, 2) = float(Rows[Row].Z);
        R.At(Row, 3) = float(-FVector::DotProduct(Rows[Row], Location));
    }
    return R;
}

FRenderMatrix FSceneViewInfo::GetProjectionMatrix() const {
    const double Aspect =
        AspectRatio > 0 ? AspectRatio : double(FMath::Max(Width, 1)) / FMath::Max(Height, 1);
    const double TanX = std::tan(FMath::DegreesToRadians(FMath::Clamp<double>(FOV, 1.0, 170.0)) * 0.5);
    const double TanY = TanX / Aspect;
    const double N = NearClip, F = FarClip;
    FRenderMatrix P;
    for (float& V : P.M) V = 0;
    P.At(0, 0) = float(1.0 / TanX);
    P.At(1, 1) = float(1.0 / TanY);
    // The window moves by the offset, so the picture moves the other way.
    P.At(0, 2) = float(OffCenterProjectionOffset.X);
    P.At(1, 2) = float(OffCenterProjectionOffset.Y);
    // After the divide by W, which the last row sets to the depth, these two terms put NearClip at
    // -1 and FarClip at 1.
    P.At(2, 2) = float(-(F + N) / (F - N));
    P.At(2, 3) = float(-2.0 * F * N / (F - N));
    P.At(3, 2) = -1.f;
    return P;
}

FVector FSceneViewInfo::Project(const FVector& World) const {
    const FRenderMatrix Vp = GetViewProjectionMatrix();
    double W = 0;
    const FVector Clip = Vp.TransformPoint(World, &W);
    const double Depth = FVector::DotProduct(World - Location, Rotation.Vector());
    // A point in the camera's own plane has W near 0; the substitute keeps the division finite.
    const double SafeW = std::abs(W) < 1e-9 ? 1e-9 : W;
    const double NdcX = Clip.X / SafeW, NdcY = Clip.Y / SafeW;
    return {(NdcX + 1.0) * 0.5 * Width, (1.0 - NdcY) * 0.5 * Height, Depth};
}

FVector FSceneViewInfo::Deproject(const FVector2D& Pixel) const {
    const double Aspect =
        AspectRatio > 0 ? AspectRatio : double(FMath::Max(Width, 1)) / FMath::Max(Height, 1);
    const double TanX = std::tan(FMath::DegreesToRadians(FMath::Clamp<double>(FOV, 1.0, 170.0)) * 0.5);
    const double TanY = TanX / Aspect;
    const double NdcX = Pixel.X / FMath::Max(Width, 1) * 2.0 - 1.0 + OffCenterProjectionOffset.X;
    const double NdcY = 1.0 - Pixel.Y / FMath::Max(Height, 1) * 2.0 + OffCenterProjectionOffset.Y;
    // At FOV 90 without an offset, the right edge gives NdcX 1 and TanX 1, so at mid-height the
    // ray is forward + right, 45 degrees off the axis.
    const FVector Dir = Rotation.Vector() + Rotation.RotateVector({0, NdcX * TanX, NdcY * TanY});
    return Dir.GetSafeNormal();
}
