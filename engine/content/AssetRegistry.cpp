/*
 * Keeps one table of assets keyed by normalised object path and hands out the object behind a
 * path, building it on first request. Registration fills entries with a builder or a finished
 * object; Load runs the builder once, moves the result under Owner, renames it after its path and
 * roots it. The table is filled while the single registry is being created, so the registering
 * functions work on the reference they are given and must not call Get.
 */
#include "engine/content/AssetRegistry.h"

#include "engine/world/Material.h"
#include "engine/world/StaticMesh.h"

void RegisterBasicShapes(FAssetRegistry& Registry);  // BasicShapes.cpp

namespace {

// "/Game/A/B.C" -> package "/Game/A/B", asset "C"; "/Game/A/B" -> asset "B".
void SplitPath(const FString& ObjectPath, FString& Package, FString& Asset) {
    FString Path = ObjectPath.TrimStartAndEnd();
    const int32 Slash = static_cast<int32>(Path.rfind('/'));
    // The search starts at the last slash, so a dot in a folder name does not split the path:
    // "/Game/v1.2/B" stays whole as the package and names the asset B.
    const int32 Dot = Path.Find(".", ESearchCase::CaseSensitive, Slash == INDEX_NONE ? 0 : Slash);
    if (Dot != INDEX_NONE) {
        Package = Path.Left(Dot);
        Asset = Path.Mid(Dot + 1);
    } else {
        Package = Path;
        Asset = Slash == INDEX_NONE ? Path : Path.Mid(Slash + 1);
    }
}

FString ParentFolder(const FString& Package) {
    const size_t Slash = Package.rfind('/');
    return Slash == std::string::npos ? FString() : Package.Left(static_cast<int32>(Slash));
}

bool IsInFolder(const FString& Package, const FString& Folder, bool bRecursive) {
    FString Wanted = Folder;
    while (Wanted.Len() > 1 && Wanted.EndsWith("/")) Wanted = Wanted.LeftChop(1);
    const FString Parent = ParentFolder(Package);
    if (Parent.Equals(Wanted, ESearchCase::IgnoreCase)) return true;
    // The added slash keeps the match on whole folder names: with the folder "/Game/A", a parent
    // "/Game/A/C" is inside but "/Game/AB" is not.
    return bRecursive && Parent.StartsWith(Wanted + "/", ESearchCase::IgnoreCase);
}

}  // namespace

UObject* FAssetData::GetAsset() const { return FAssetRegistry::Get().Load(GetObjectPathString()); }

FAssetRegistry& FAssetRegistry::Get() {
    // The registry is allocated once and never deleted, so objects it handed out are not destroyed
    // with it when the program's static objects are torn down.
    static FAssetRegistry* Registry = [] {
        FAssetRegistry* R = new FAssetRegistry();
        RegisterBasicShapes(*R);
#if ICEBOUND_HAS_STAND_IN_CATALOG
        RegisterStandInCatalog(*R);
#endif
        return R;
    }();
    return *Registry;
}

FAssetRegistry::FAssetRegistry() { Owner.AddToRoot(); }

FString FAssetRegistry::NormalizePath(const FString& ObjectPath) {
    FString Package, Asset;
    SplitPath(ObjectPath, Package, Asset);
    return Package + "." + Asset;
}

void FAssetRegistry::AddLazyAsset(const FString& ObjectPath, UClass* Class, FBuilder Builder) {
    FString Package, Asset;
    SplitPath(ObjectPath, Package, Asset);
    FEntry Entry;
    Entry.Data.PackageName = FName(Package);
    Entry.Data.PackagePath = FName(ParentFolder(Package));
    Entry.Data.AssetName = FName(Asset);
    Entry.Data.AssetClass = Class;
    Entry.Builder = std::move(Builder);
    Entries.Add(FName(Package + "." + Asset), std::move(Entry));
}

void FAssetRegistry::AddAsset(const FString& ObjectPath, UObject* Asset) {
    if (!Asset) return;
    if (Asset->GetOuter() != &Owner) {
        // Take the object over from whoever made it, so it lives as long as the registry.
        std::unique_ptr<UObject> Held = Asset->GetOuter() ? Asset->GetOuter()->ReleaseOwned(Asset) : nullptr;
        if (Held) Owner.AdoptOwned(Held.release());
    }
    AddLazyAsset(ObjectPath, Asset->GetClass(), nullptr);
    // AddLazyAsset has just stored a fresh entry with no builder; marking it built with its object
    // makes Load return the object at once.
    FEntry* Entry = Entries.Find(FName(NormalizePath(ObjectPath)));
    Entry->Object = Asset;
    Entry->bBuilt = true;
    Asset->Rename(Entry->Data.AssetName.ToString());
    Asset->AddToRoot();
}

void FAssetRegistry::RemoveAsset(const FString& ObjectPath) { Entries.Remove(FName(NormalizePath(ObjectPath))); }

bool FAssetRegistry::Contains(const FString& ObjectPath) const {
    return Entries.Contains(FName(NormalizePath(ObjectPath)));
}

UObject* FAssetRegistry::Load(const FString& ObjectPath) {
    FEntry* Entry = Entries.Find(FName(NormalizePath(ObjectPath)));
    if (!Entry) return nullptr;
    if (!Entry->bBuilt) {
        // Set before the builder runs, so a builder is tried only once: a null result stays null,
        // and a builder that loads its own path gets null instead of recursing without end.
        Entry->bBuilt = true;
        if (Entry->Builder) {
            UObject* Made = Entry->Builder();
            if (Made) {
                if (Made->GetOuter()) {
                    // ReleaseOwned gives up the old outer's ownership before Owner adopts the
                    // object, so it never has two owners.
                    if (std::unique_ptr<UObject> Held = Made->GetOuter()->ReleaseOwned(Made))
                        Owner.AdoptOwned(Held.release());
                }
                Made->Rename(Entry->Data.AssetName.ToString());
                Made->AddToRoot();
            }
            Entry->Object = Made;
        }
    }
    return Entry->Object;
}

// An asset must pass both the folder and the class test. The entries are read without building
// anything, and matches are appended to whatever OutAssets already holds.
bool FAssetRegistry::GetAssets(const FARFilter& Filter, TArray<FAssetData>& OutAssets, bool) const {
    for (const auto& Pair : Entries) {
        const FAssetData& Data = Pair.Value.Data;
        const FString Package = Data.PackageName.ToString();
        const bool bPathOk =
            Filter.PackagePaths.IsEmpty() || Filter.PackagePaths.ContainsByPredicate([&](const FName& Folder) {
                return IsInFolder(Package, Folder.ToString(), Filter.bRecursivePaths);
            });
        const bool bClassOk =
            Filter.ClassPaths.IsEmpty() || Filter.ClassPaths.ContainsByPredicate([&](const UClass* C) {
                return Filter.bRecursiveClasses ? Data.AssetClass->IsChildOf(C) : Data.AssetClass == C;
            });
        if (bPathOk && bClassOk) OutAssets.Add(Data);
    }
    return true;
}

FAssetRegistryModule& FAssetRegistryModule::GetModule() {
    static FAssetRegistryModule Module;
    return Module;
}

namespace AssetContent {

UStaticMesh* MakeMesh(const FBox& Bounds, int32 NumMaterialSlots, UMaterial* Material) {
    UStaticMesh* Mesh = NewObject<UStaticMesh>();
    Mesh->Bounds = Bounds;
    for (int32 I = 0; I < NumMaterialSlots; ++I)
        Mesh->StaticMaterials.Add(FStaticMaterial{FName(), Material ? Material : GetDefaultMaterial()});
    return Mesh;
}

UMaterial* MakeMaterial(const TArray<std::pair<FName, FLinearColor>>& Vectors,
                        const TArray<std::pair<FName, float>>& Scalars) {
    UMaterial* M = NewObject<UMaterial>();
    for (const auto& [Name, Value] : Vectors) M->VectorParameters.Add(Name, Value);
    for (const auto& [Name, Value] : Scalars) M->ScalarParameters.Add(Name, Value);
    return M;
}

UStaticMesh* RegisterTestMesh(const FString& ObjectPath, const FBox& Bounds, int32 NumMaterialSlots) {
    UStaticMesh* Mesh = MakeMesh(Bounds, NumMaterialSlots);
    // The basic cube is 100 units wide, so dividing by 100 turns a size into a scale: bounds of
    // 200 x 100 x 50 give a scale of 2, 1, 0.5, placed at the centre of the bounds.
    Mesh->Parts.Add(FMeshShapePart{EBasicShape::Cube,
                                   FTransform(FRotator(), Bounds.GetCenter(), Bounds.GetSize() / 100.0), 0});
    FAssetRegistry::Get().AddAsset(ObjectPath, Mesh);
    return Mesh;
}

UMaterial* GetDefaultMaterial() {
    // Made apart from the registry, so catalogues may build meshes while they register.
    static UMaterial* Default = [] {
        UMaterial* M = MakeMaterial({{"Color", FLinearColor::White()}}, {{"Roughness", 0.5f}});
        M->Rename("DefaultMaterial");
        M->AddToRoot();
        return M;
    }();
    return Default;
}

}  // namespace AssetContent
