#include <gtest/gtest.h>

#include "engine/render/ShapeGeometry.h"

// Face culling keeps the outer side of the closed shapes (and the shadow pass draws only one half of
// them), so every face of each must wind the same way: the turn from its first edge to its second
// points away from the shape's centre, which lies inside each of these convex shapes.
TEST(ShapeGeometry, EveryFaceOfTheClosedShapesWindsOutwards) {
    for (const EDrawShape Shape :
         {EDrawShape::Cube, EDrawShape::Sphere, EDrawShape::Cylinder, EDrawShape::Cone}) {
        const FShapeGeometry& G = GetShapeGeometry(Shape);
        auto Pos = [&](uint32 I) {
            return FVector(G.Vertices[I * 6], G.Vertices[I * 6 + 1], G.Vertices[I * 6 + 2]);
        };
        int32 Faces = 0;
        for (int32 T = 0; T + 2 < G.Indices.Num(); T += 3) {
            const FVector A = Pos(G.Indices[T]), B = Pos(G.Indices[T + 1]), C = Pos(G.Indices[T + 2]);
            const FVector Turn = FVector::CrossProduct(B - A, C - A);
            if (Turn.Size() < 1e-3) continue;  // the sphere's poles
            EXPECT_GT(FVector::DotProduct(Turn, (A + B + C) / 3.0), 0)
                << "shape " << int32(Shape) << " face " << T / 3;
            ++Faces;
        }
        EXPECT_GT(Faces, 8) << "shape " << int32(Shape);
    }
}
