// The engine's built-in content: the four basic shapes (100 units, centred on their origin, one
// material slot with the default material) and the default material itself.
#include "engine/content/AssetRegistry.h"
#include "engine/world/Material.h"
#include "engine/world/StaticMesh.h"

namespace {

struct FBasicShapeRow {
    const char* Path;
    EBasicShape Shape;
    double HalfHeight;  // the plane is flat
};

const FBasicShapeRow BasicShapes[] = {
    {"/Engine/BasicShapes/Cube.Cube", EBasicShape::Cube, 50},
    {"/Engine/BasicShapes/Sphere.Sphere", EBasicShape::Sphere, 50},
    {"/Engine/BasicShapes/Cylinder.Cylinder", EBasicShape::Cylinder, 50},
    {"/Engine/BasicShapes/Plane.Plane", EBasicShape::Plane, 0},
    {"/Engine/BasicShapes/Cone.Cone", EBasicShape::Cone, 50},
};

}  // namespace

void RegisterBasicShapes(FAssetRegistry& Registry) {
    Registry.AddLazyAsset("/Engine/EngineMaterials/DefaultMaterial.DefaultMaterial", UMaterial::StaticClass(),
                          [] { return AssetContent::GetDefaultMaterial(); });
    for (const FBasicShapeRow& Row : BasicShapes) {
        Registry.AddLazyAsset(Row.Path, UStaticMesh::StaticClass(), [Row] {
            UStaticMesh* Mesh =
                AssetContent::MakeMesh(FBox(FVector(-50, -50, -Row.HalfHeight), FVector(50, 50, Row.HalfHeight)));
            Mesh->Parts.Add(FMeshShapePart{Row.Shape, FTransform(), 0});
            return Mesh;
        });
    }
}
