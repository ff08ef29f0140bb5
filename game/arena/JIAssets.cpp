/*
 * Loads art by path or by folder and roots what it returns, so that garbage collection leaves it
 * alone. Single objects go through LoadRootedObjectOfClass, while ListMeshParts asks the asset
 * registry for a folder's meshes and roots them itself. Icons and mesh lists are kept in static
 * maps without a lock, and the bounds functions work on those lists.
 */
#include "game/arena/JIAssets.h"

#include "engine/content/LoadObject.h"
#include "engine/world/Material.h"
#include "engine/world/StaticMesh.h"
#include "engine/world/Texture.h"
#include "game/arena/JICatalogs.h"

namespace {
template <class T>
T* LoadRooted(const FString& Path) {
    return static_cast<T*>(LoadRootedObjectOfClass(T::StaticClass(), *Path));
}

}  // namespace

UTexture2D* GetItemIcon(EJIItem Item) {
    const char* Name = GetItemIconName(Item);
    if (!Name) return nullptr;
    static TMap<EJIItem, UTexture2D*> Cache;
    // Found points to the stored slot, so a null kept from a failed load still counts as a hit.
    if (UTexture2D** Found = Cache.Find(Item)) return *Found;
    return Cache.Add(
        Item, LoadRooted<UTexture2D>(FString::Printf("/Game/Jolly/Icons/T_Icon_%s.T_Icon_%s", Name, Name)));
}

TArray<UStaticMesh*> ListMeshParts(const FString& Folder) {
    // Folder names compare without regard to case.
    static TMap<FString, TArray<UStaticMesh*>> Cache;
    TArray<UStaticMesh*>& Entry = Cache.FindOrAdd(Folder.ToLower());
    // FindOrAdd has already made an entry, so emptiness, not presence, decides whether to search.
    if (!Entry.IsEmpty() || Folder.IsEmpty()) return Entry;

    FARFilter Filter;
    Filter.PackagePaths.Add(FName(Folder));
    Filter.ClassPaths.Add(UStaticMesh::StaticClass());
    Filter.bRecursivePaths = true;
    TArray<FAssetData> Assets;
    FAssetRegistryModule::GetModule().Get().GetAssets(Filter, Assets);
    Assets.Sort(
        [](const FAssetData& A, const FAssetData& B) { return A.AssetName.Compare(B.AssetName) < 0; });
    for (const FAssetData& Asset : Assets) {
        UStaticMesh* Mesh = Cast<UStaticMesh>(Asset.GetAsset());
        if (!Mesh) continue;
        Mesh->AddToRoot();
        Entry.Add(Mesh);
    }
    return Entry;
}

FBox UnionMeshBounds(const TArray<UStaticMesh*>& Meshes, const FQuat& Rotation) {
    const FTransform Turn(Rotation, FVector::ZeroVector());
    FBox Union;
    for (UStaticMesh* Mesh : Meshes) {
        if (!Mesh) continue;
        const FBox Box = Mesh->GetBoundingBox();
        if (Box.bIsValid) Union += Box.TransformBy(Turn);
    }
    return Union;
}

FBox GetMeshPartsBounds(const FString& Folder, const FQuat& Rotation) {
    return UnionMeshBounds(ListMeshParts(Folder), Rotation);
}

UObject* LoadRootedObjectOfClass(UClass* Class, const char* Path) {
    UObject* Object = StaticLoadObject(Class, nullptr, Path);
    // Checked before rooting, so an object of another class is not pinned, and the callers'
    // static_cast to T holds.
    if (Object && !Object->IsA(Class)) return nullptr;
    if (Object) Object->AddToRoot();
    return Object;
}

UMaterialInterface* LoadRootedMaterial(const char* Path) { return LoadRooted<UMaterialInterface>(Path); }

UStaticMesh* LoadRootedMesh(const char* Path) { return LoadRooted<UStaticMesh>(Path); }
