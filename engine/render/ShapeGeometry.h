// Vertices (position, normal) and triangle indices of the basic shapes, generated once.
#pragma once

#include "engine/core/Containers.h"
#include "engine/render/SceneDrawList.h"

struct FShapeGeometry {
    TArray<float> Vertices;  // x, y, z, nx, ny, nz per vertex
    TArray<uint32> Indices;
};

const FShapeGeometry& GetShapeGeometry(EDrawShape Shape);
