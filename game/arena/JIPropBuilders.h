// Builders that fit a model made of static-mesh parts to a target height and/or width over a new
// pivot: the model stands centred over the pivot, its lowest point at the pivot's height. The arena
// props, the hats on the lobby pads and the hats on penguins use them.
#pragma once

#include "engine/core/Math.h"
#include "engine/core/String.h"

class AActor;
class UMaterialInterface;
class USceneComponent;
class UStaticMesh;

// A target of 0 or less means no target; with both, the smaller scale wins. Null meshes are
// skipped; with no mesh that has bounds the pivot stays empty. The owner owns the new components.
USceneComponent* BuildPartsProp(AActor* Owner, USceneComponent* Parent, const TArray<UStaticMesh*>& Meshes,
                                float HeightTarget, float WidthTarget, UMaterialInterface* Material,
                                const FQuat& PartRotation);
USceneComponent* BuildMeshProp(AActor* Owner, USceneComponent* Parent, UStaticMesh* Mesh, float HeightTarget,
                               float WidthTarget);
// The parts are the static meshes of a content folder, sorted by name.
USceneComponent* BuildFolderProp(AActor* Owner, USceneComponent* Parent, const FString& Folder,
                                 float HeightTarget, float WidthTarget, UMaterialInterface* Material,
                                 const FQuat& PartRotation);

// Destroys every component attached below Root, at any depth, then Root itself; null does nothing.
void DestroyComponentTree(USceneComponent* Root);
