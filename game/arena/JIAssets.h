// The catalog's asset loaders: they list, load and keep the static meshes, materials and icons the
// arena and the penguins are built from. Every asset loaded here is rooted and never released;
// missing assets are not reported (null, an empty list or an invalid box). Game thread only.
#pragma once

#include "engine/core/Math.h"
#include "engine/core/String.h"
#include "game/module/JITypes.h"

class UClass;
class UMaterialInterface;
class UObject;
class UStaticMesh;
class UTexture2D;

// The item's icon "/Game/Jolly/Icons/T_Icon_<name>.T_Icon_<name>", loaded once; a failed load is
// remembered and not retried. Null for None or an unknown value, without a load.
UTexture2D* GetItemIcon(EJIItem Item);
// The static meshes under Folder (sub-folders included), sorted by asset name. A folder with
// meshes is cached for good (its name compared without case); an empty result is asked again.
TArray<UStaticMesh*> ListMeshParts(const FString& Folder);
// The union of the bounds of the non-null meshes, each turned by Rotation; invalid when none has any.
FBox UnionMeshBounds(const TArray<UStaticMesh*>& Meshes, const FQuat& Rotation);
// The union of the folder's mesh bounds, each turned by Rotation; invalid when it holds no mesh.
FBox GetMeshPartsBounds(const FString& Folder, const FQuat& Rotation);
// Load by object path and root; not cached (the content keeps loaded objects itself).
UMaterialInterface* LoadRootedMaterial(const char* Path);
UStaticMesh* LoadRootedMesh(const char* Path);

// Loads the object at the path as one of Class, rooted; null when missing or of another class.
UObject* LoadRootedObjectOfClass(UClass* Class, const char* Path);
template <class T>
T* LoadRootedObject(const char* Path) {
    return static_cast<T*>(LoadRootedObjectOfClass(T::StaticClass(), Path));
}
