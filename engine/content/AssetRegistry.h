// The asset registry: every object the game loads by path ("/Engine/BasicShapes/Cube.Cube",
// "/Game/Jolly/Materials/M_JI_Color.M_JI_Color"), found by path or listed by folder and class.
//
// Paths compare without regard to case. An entry is either an object already made or a builder that
// makes it on first load (so catalogues of many assets cost nothing until used). A path nobody
// registered is missing: loading it gives null and listing its folder gives nothing, which is how
// the game expects a missing asset to behave (its part stays empty).
//
// What fills the registry: the built-in basic shapes and engine materials (BasicShapes.cpp), the
// stand-in catalogue of the game's content when the program has one (StandInCatalog.cpp, which
// defines RegisterStandInCatalog), and tests through FAssetRegistry::AddAsset or the helpers below.
// Game thread only.
#pragma once

#include <functional>

#include "engine/core/Math.h"
#include "engine/world/Object.h"

class UStaticMesh;
class UMaterial;

struct FAssetData {
    FName PackageName;  // "/Game/Jolly/Props/Tree"
    FName PackagePath;  // "/Game/Jolly/Props"
    FName AssetName;    // "Tree"
    UClass* AssetClass = nullptr;

    bool IsValid() const { return AssetClass != nullptr; }
    FString GetObjectPathString() const { return PackageName.ToString() + "." + AssetName.ToString(); }
    // Loads the asset (null when its builder fails).
    UObject* GetAsset() const;
};

// What GetAssets matches: any of the package paths (and their sub-folders when recursive) and any of
// the classes (exactly, or with subclasses when bRecursiveClasses). Empty lists match everything.
struct FARFilter {
    TArray<FName> PackagePaths;
    TArray<UClass*> ClassPaths;
    bool bRecursivePaths = false;
    bool bRecursiveClasses = false;
};

class FAssetRegistry {
public:
    static FAssetRegistry& Get();

    using FBuilder = std::function<UObject*()>;
    // Registers a made object under the path; the registry owns it and keeps it for the program's life.
    // An earlier entry of the same path is replaced.
    void AddAsset(const FString& ObjectPath, UObject* Asset);
    // Registers a builder of an object of the class, called once on first load; the registry owns
    // what it returns (null counts as missing).
    void AddLazyAsset(const FString& ObjectPath, UClass* Class, FBuilder Builder);
    // Forgets an entry (tests); objects already handed out stay alive.
    void RemoveAsset(const FString& ObjectPath);
    bool Contains(const FString& ObjectPath) const;

    // The object at the path, loaded on demand; null when missing.
    UObject* Load(const FString& ObjectPath);
    bool GetAssets(const FARFilter& Filter, TArray<FAssetData>& OutAssets, bool bSkipARFilteredAssets = true) const;

    // "/Game/A/B.B" and "/Game/A/B" both name the asset B in package /Game/A/B.
    static FString NormalizePath(const FString& ObjectPath);

private:
    FAssetRegistry();
    struct FEntry {
        FAssetData Data;
        FBuilder Builder;
        UObject* Object = nullptr;
        bool bBuilt = false;
    };
    TMap<FName, FEntry> Entries;
    UObject Owner;  // owns every registered object
};

// The registry as the game's code reaches it through the module manager.
class FAssetRegistryModule {
public:
    FAssetRegistry& Get() const { return FAssetRegistry::Get(); }
    static FAssetRegistryModule& GetModule();
};

// Helpers for catalogues and tests.
namespace AssetContent {
// A static mesh with the bounds and number of material slots given, each slot holding Material.
UStaticMesh* MakeMesh(const FBox& Bounds, int32 NumMaterialSlots = 1, UMaterial* Material = nullptr);
// A material whose parameters start at the given values.
UMaterial* MakeMaterial(const TArray<std::pair<FName, FLinearColor>>& Vectors,
                        const TArray<std::pair<FName, float>>& Scalars);
// Registers a mesh with the bounds under the path and returns it (tests choose their own bounds).
UStaticMesh* RegisterTestMesh(const FString& ObjectPath, const FBox& Bounds, int32 NumMaterialSlots = 1);
// The engine's default material: plain white, lit.
UMaterial* GetDefaultMaterial();
}  // namespace AssetContent

// Fills the registry with the stand-in content of the program (defined in StandInCatalog.cpp when the
// project has one; the registry calls it once, on first use). It registers builders and made objects;
// it must not load through the registry while it registers.
void RegisterStandInCatalog(FAssetRegistry& Registry);
