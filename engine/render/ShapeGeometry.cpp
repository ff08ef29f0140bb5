/*
 * Generates the vertex and index arrays of the basic shapes, each 100 units wide and centred on
 * the origin. The Make functions place vertices through an FBuilder, which hands back the indices
 * that its triangle calls then take. GetShapeGeometry runs them all on its first call and
 * afterwards returns references into the same static array, so callers share one copy. Every shape
 * has to wind its triangles outward, or face culling would drop the visible side.
 */
#include "engine/render/ShapeGeometry.h"

#include <cmath>

namespace {
// Few vertices: a software renderer shades every vertex of every instance on one thread.
constexpr int32 Segments = 12;
constexpr int32 Rings = 8;
constexpr double R = 50.0;

struct FBuilder {
    FShapeGeometry G;
    // Returns the new vertex's index: six floats make one vertex, so after the second call Num is
    // 12 and the result is 12 / 6 - 1 = 1. N may have any length but zero.
    uint32 Vertex(const FVector& P, const FVector& N) {
        const FVector U = N.GetSafeNormal();
        for (double V : {P.X, P.Y, P.Z, U.X, U.Y, U.Z}) G.Vertices.Add(float(V));
        return uint32(G.Vertices.Num() / 6 - 1);
    }
    void Tri(uint32 A, uint32 B, uint32 C) {
        G.Indices.Add(A);
        G.Indices.Add(B);
        G.Indices.Add(C);
    }
    // Two triangles per cell of a grid of (Cols + 1) x (Rows + 1) vertices added from First on.
    void Grid(uint32 First, int32 Cols, int32 Rows) {
        for (int32 Row = 0; Row < Rows; ++Row)
            for (int32 Col = 0; Col < Cols; ++Col) {
                // C lies one row after A. With 12 columns a row holds 13 vertices, so First 0, row
                // 1 and column 2 give A = 15 and C = 28.
                const uint32 A = First + uint32(Row * (Cols + 1) + Col), C = A + uint32(Cols) + 1;
                Tri(A, C, A + 1);
                Tri(A + 1, C, C + 1);
            }
    }
    // The corners are not shared with other quads, so each cube face keeps its own flat normal.
    void Quad(const FVector& A, const FVector& B, const FVector& C, const FVector& D, const FVector& N) {
        const uint32 I = Vertex(A, N), J = Vertex(B, N), K = Vertex(C, N), L = Vertex(D, N);
        Tri(I, J, K);
        Tri(I, K, L);
    }
    // A disc of radius R at height Z facing along NormalZ (+1 or -1), wound like every other face (the
    // turn from its first edge to its second points out), so face culling keeps its outer side.
    void Disc(double Z, double NormalZ) {
        const uint32 Centre = Vertex({0, 0, Z}, {0, 0, NormalZ});
        for (int32 S = 0; S <= Segments; ++S) {
            const double A = 2 * PI * S / Segments;
            const uint32 V = Vertex({R * std::cos(A), R * std::sin(A), Z}, {0, 0, NormalZ});
            // The first rim vertex has no neighbour yet: V - 1 would be the centre.
            if (S == 0) continue;
            if (NormalZ > 0)
                Tri(Centre, V - 1, V);
            else
                Tri(Centre, V, V - 1);
        }
    }
};

FShapeGeometry MakeCube() {
    FBuilder B;
    const double H = 50;
    B.Quad({H, -H, -H}, {H, H, -H}, {H, H, H}, {H, -H, H}, {1, 0, 0});
    B.Quad({-H, H, -H}, {-H, -H, -H}, {-H, -H, H}, {-H, H, H}, {-1, 0, 0});
    B.Quad({H, H, -H}, {-H, H, -H}, {-H, H, H}, {H, H, H}, {0, 1, 0});
    B.Quad({-H, -H, -H}, {H, -H, -H}, {H, -H, H}, {-H, -H, H}, {0, -1, 0});
    B.Quad({-H, -H, H}, {H, -H, H}, {H, H, H}, {-H, H, H}, {0, 0, 1});
    B.Quad({-H, H, -H}, {H, H, -H}, {H, -H, -H}, {-H, -H, -H}, {0, 0, -1});
    return B.G;
}

FShapeGeometry MakePlane() {
    FBuilder B;
    B.Quad({-50, -50, 0}, {50, -50, 0}, {50, 50, 0}, {-50, 50, 0}, {0, 0, 1});
    return B.G;
}

FShapeGeometry MakeSphere() {
    FBuilder B;
    for (int32 Ring = 0; Ring <= Rings; ++Ring) {
        const double Theta = PI * Ring / Rings;
        // Runs to Segments inclusive: the last column repeats the place of the first, so Grid
        // needs no wrap-around.
        for (int32 S = 0; S <= Segments; ++S) {
            const double Phi = 2 * PI * S / Segments;
            const FVector N(std::sin(Theta) * std::cos(Phi), std::sin(Theta) * std::sin(Phi),
                            std::cos(Theta));
            B.Vertex(N * R, N);
        }
    }
    B.Grid(0, Segments, Rings);
    return B.G;
}

FShapeGeometry MakeCylinder() {
    FBuilder B;
    for (int32 S = 0; S <= Segments; ++S) {
        const double A = 2 * PI * S / Segments;
        const FVector N(std::cos(A), std::sin(A), 0);
        const uint32 Low = B.Vertex({N.X * R, N.Y * R, -50}, N);
        B.Vertex({N.X * R, N.Y * R, 50}, N);
        if (S > 0) {
            // Vertices alternate low and high, so Low - 2 and Low - 1 are the previous pair.
            B.Tri(Low - 2, Low, Low - 1);
            B.Tri(Low - 1, Low, Low + 1);
        }
    }
    B.Disc(50, 1);
    B.Disc(-50, -1);
    return B.G;
}

FShapeGeometry MakeCone() {
    FBuilder B;
    // Side normals lean up by the slope (radius 50 over height 100).
    for (int32 S = 0; S <= Segments; ++S) {
        const double A = 2 * PI * S / Segments;
        const FVector N(std::cos(A), std::sin(A), 0.5);
        const uint32 Base = B.Vertex({std::cos(A) * R, std::sin(A) * R, -50}, N);
        // The tip is added again for each side, as every copy carries a different normal.
        B.Vertex({0, 0, 50}, N);
        if (S > 0) B.Tri(Base - 2, Base, Base + 1);
    }
    B.Disc(-50, -1);
    return B.G;
}
}  // namespace

const FShapeGeometry& GetShapeGeometry(EDrawShape Shape) {
    // The order must follow the values of EDrawShape, which index this array.
    static const FShapeGeometry Shapes[DrawShapeCount] = {MakeCube(), MakeSphere(), MakeCylinder(),
                                                          MakePlane(), MakeCone()};
    return Shapes[FMath::Clamp(int32(Shape), 0, DrawShapeCount - 1)];
}
