/*
 * Derives a mesh's bounds by growing an empty box over its transformed parts; planes add no
 * thickness.
 */
#include "engine/world/StaticMesh.h"

void UStaticMesh::ComputeBoundsFromParts() {
    Bounds = FBox();
    for (const FMeshShapePart& Part : Parts) {
        const double Half = 50.0;
        const double Depth = Part.Shape == EBasicShape::Plane ? 0.0 : Half;
        Bounds += FBox(FVector(-Half, -Half, -Depth), FVector(Half, Half, Depth)).TransformBy(Part.Transform);
    }
}
