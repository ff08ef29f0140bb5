// The view a frame is drawn from: camera placement, field of view and the off-centre projection offset,
// with the matrices for GL and the projection of world points to canvas pixels.
//
// World space is X forward, Y right, Z up (left-handed). Camera space used for GL is X right, Y up and
// -Z forward. FOV is horizontal, in degrees. The off-centre offset moves the projection window in
// normalised device units (2 = the whole screen): an offset of (0, -f) shows the picture f/2 of the
// screen height higher, so the centre sits in the middle of the area above a panel of height f.
#pragma once

#include "engine/core/Math.h"

// Column-major 4x4 matrix, laid out as GL expects.
struct FRenderMatrix {
    float M[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    float& At(int Row, int Col) { return M[Col * 4 + Row]; }
    float At(int Row, int Col) const { return M[Col * 4 + Row]; }
    FRenderMatrix operator*(const FRenderMatrix& B) const;
    // (x, y, z, 1) times this matrix; W receives the fourth component.
    FVector TransformPoint(const FVector& P, double* W = nullptr) const;
    // The model matrix of a transform: scale, then rotation, then translation.
    static FRenderMatrix FromTransform(const FTransform& T);
};

struct FSceneViewInfo {
    FVector Location;
    FRotator Rotation;
    float FOV = 90.f;
    // Width over height; <= 0 means the size of the viewport.
    float AspectRatio = 0.f;
    FVector2D OffCenterProjectionOffset;
    float NearClip = 10.f;
    float FarClip = 200000.f;
    // The viewport in pixels.
    int32 Width = 1280;
    int32 Height = 720;

    FVector GetForward() const { return Rotation.Vector(); }
    FRenderMatrix GetViewMatrix() const;
    FRenderMatrix GetProjectionMatrix() const;
    FRenderMatrix GetViewProjectionMatrix() const { return GetProjectionMatrix() * GetViewMatrix(); }
    // Canvas pixels (origin top left) of a world point, and in Z its depth along the view direction:
    // positive in front of the camera. Points behind the camera get X and Y mirrored, as a projection
    // without clamping gives them; callers test Z.
    FVector Project(const FVector& World) const;
    // The world direction through a canvas pixel.
    FVector Deproject(const FVector2D& Pixel) const;
};
