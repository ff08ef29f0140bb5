/*
 * Checks how object paths turn into assets: built-in shapes, meshes registered by the tests, and
 * assets built on first load. Loading goes through LoadObject or StaticLoadObject, while listing
 * goes through FAssetRegistry::Get() with a filter of folders and classes. The registry is shared,
 * so entries added by one test can still be there for the next; each test therefore works under
 * its own folder below /Game/Test.
 */
#include <gtest/gtest.h>

#include "engine/content/LoadObject.h"
#include "engine/world/Material.h"
#include "engine/world/StaticMesh.h"
#include "engine/world/Texture.h"

TEST(BasicShapes, AreHundredUnitsCentredWithOneSlot) {
    struct FCase {
        const char* Path;
        double HalfZ;
    };
    // HalfZ is half the height. The plane has 0, so its box is flat, with Min.Z equal to Max.Z,
    // and must still count as valid.
    for (const FCase& C : {FCase{"/Engine/BasicShapes/Cube.Cube", 50}, FCase{"/Engine/BasicShapes/Sphere.Sphere", 50},
                           FCase{"/Engine/BasicShapes/Cylinder.Cylinder", 50},
                           FCase{"/Engine/BasicShapes/Plane.Plane", 0}}) {
        UStaticMesh* Mesh = LoadObject<UStaticMesh>(nullptr, C.Path);
        ASSERT_NE(Mesh, nullptr) << C.Path;
        const FBox B = Mesh->GetBoundingBox();
        EXPECT_TRUE(B.bIsValid) << C.Path;
        EXPECT_EQ(B.Min, FVector(-50, -50, -C.HalfZ)) << C.Path;
        EXPECT_EQ(B.Max, FVector(50, 50, C.HalfZ)) << C.Path;
        EXPECT_EQ(Mesh->GetNumMaterials(), 1) << C.Path;
        EXPECT_NE(Mesh->GetMaterial(0), nullptr) << C.Path;
        // The same object comes back on every load.
        EXPECT_EQ(LoadObject<UStaticMesh>(nullptr, C.Path), Mesh);
    }
}

TEST(LoadObject, MissingGamePathsAndWrongClassesGiveNull) {
    const char* Missing[] = {
        "/Game/Jolly/Props/NoSuchThing.NoSuchThing",
        "/Game/Jolly/Materials/M_JI_Nothing.M_JI_Nothing",
        "/Game/",
        "",
        "not a path",
    };
    // The direct load and the constructor-time finder must agree on each path: the first gives
    // null, the second reports that it did not succeed.
    for (const char* Path : Missing) {
        EXPECT_EQ(StaticLoadObject(UObject::StaticClass(), nullptr, Path), nullptr) << Path;
        ConstructorHelpers::FObjectFinder<UStaticMesh> Finder(Path);
        EXPECT_FALSE(Finder.Succeeded()) << Path;
    }
    // An asset of another class than asked for is not handed out.
    EXPECT_EQ(LoadObject<UMaterialInterface>(nullptr, "/Engine/BasicShapes/Cube.Cube"), nullptr);
    EXPECT_EQ(LoadObject<UTexture2D>(nullptr, "/Engine/EngineMaterials/DefaultMaterial.DefaultMaterial"), nullptr);
    // A missing folder lists nothing.
    FARFilter Filter;
    // GetAssets returns true for an unknown folder too, so a caller has to look at the array to
    // learn whether there was a match.
    Filter.PackagePaths.Add("/Game/Jolly/Hats/NoSuchHat");
    Filter.bRecursivePaths = true;
    TArray<FAssetData> Found;
    EXPECT_TRUE(FAssetRegistry::Get().GetAssets(Filter, Found));
    EXPECT_TRUE(Found.IsEmpty());
}

TEST(AssetRegistry, PathsIgnoreCaseAndTheAssetSuffix) {
    // The mesh is registered once under its full path, then asked for in other spellings. Case
    // does not matter and the part after the dot may be left out, but if it is given it must
    // match, so Rock.Other finds nothing. The object's name keeps the case it was registered with.
    UStaticMesh* Mesh = AssetContent::RegisterTestMesh("/Game/Test/Paths/Rock.Rock", FBox(FVector(0), FVector(10)));
    EXPECT_EQ(LoadObject<UStaticMesh>(nullptr, "/game/test/paths/ROCK.rock"), Mesh);
    EXPECT_EQ(LoadObject<UStaticMesh>(nullptr, "/Game/Test/Paths/Rock"), Mesh);
    EXPECT_EQ(LoadObject<UStaticMesh>(nullptr, "/Game/Test/Paths/Rock.Other"), nullptr);
    EXPECT_EQ(Mesh->GetName(), "Rock");
    FAssetRegistry::Get().RemoveAsset("/Game/Test/Paths/Rock.Rock");
    EXPECT_EQ(LoadObject<UStaticMesh>(nullptr, "/Game/Test/Paths/Rock.Rock"), nullptr);
}

TEST(AssetRegistry, ListsStaticMeshesOfAFolderAndItsSubFolders) {
    // The four assets each test one rule of the filter. Top lies in a sub-folder, Hatter only
    // begins with the same letters as Hat, and M_Felt is in the right folder but is no static
    // mesh.
    AssetContent::RegisterTestMesh("/Game/Test/Hat/Brim.Brim", FBox(FVector(-20, -20, 0), FVector(20, 20, 2)));
    AssetContent::RegisterTestMesh("/Game/Test/Hat/Parts/Top.Top", FBox(FVector(-10, -10, 2), FVector(10, 10, 30)));
    AssetContent::RegisterTestMesh("/Game/Test/Hatter/Other.Other", FBox(FVector(0), FVector(1)));
    FAssetRegistry::Get().AddAsset("/Game/Test/Hat/M_Felt.M_Felt", AssetContent::MakeMaterial({}, {}));

    // Returns the names of the static meshes found under a folder. They are sorted so that the
    // expectations do not depend on the order in which the registry lists them.
    auto List = [](const char* Folder, bool bRecursive) {
        FARFilter Filter;
        Filter.PackagePaths.Add(Folder);
        Filter.ClassPaths.Add(UStaticMesh::StaticClass());
        Filter.bRecursivePaths = bRecursive;
        TArray<FAssetData> Found;
        FAssetRegistry::Get().GetAssets(Filter, Found);
        TArray<FString> Names;
        for (const FAssetData& A : Found) Names.Add(A.AssetName.ToString());
        Names.Sort();
        return Names;
    };
    EXPECT_EQ(List("/Game/Test/Hat", true), (TArray<FString>{"Brim", "Top"}));
    EXPECT_EQ(List("/game/test/hat/", true), (TArray<FString>{"Brim", "Top"}));
    EXPECT_EQ(List("/Game/Test/Hat", false), (TArray<FString>{"Brim"}));
    // "/Game/Test/Ha" is the start of a folder name but not a folder, so matching must stop at
    // whole path parts. Plain prefix matching would list Brim and Top here.
    EXPECT_TRUE(List("/Game/Test/Ha", true).IsEmpty());

    // With no class given, any class passes, and bRecursivePaths keeps its default. Brim and
    // M_Felt are found but Top is not, so the default has to be a search of the folder alone.
    FARFilter Filter;
    Filter.PackagePaths.Add("/Game/Test/Hat");
    TArray<FAssetData> All;
    FAssetRegistry::Get().GetAssets(Filter, All);
    ASSERT_EQ(All.Num(), 2);  // the mesh and the material directly in the folder
    EXPECT_NE(All[0].GetAsset(), nullptr);
}

TEST(AssetRegistry, LazyAssetsAreBuiltOnceOnFirstLoadAndAFailedBuildIsMissing) {
    int32 Builds = 0;
    // The builder counts its runs in a local variable held by reference, so the build has to
    // happen while this test is running. Adding the asset must not run it; the first load does,
    // and the second load returns the same mesh with Builds still at 1.
    FAssetRegistry::Get().AddLazyAsset("/Game/Test/Lazy/Tree.Tree", UStaticMesh::StaticClass(), [&Builds] {
        ++Builds;
        return AssetContent::MakeMesh(FBox(FVector(-50, -50, 0), FVector(50, 50, 300)));
    });
    FAssetRegistry::Get().AddLazyAsset("/Game/Test/Lazy/Broken.Broken", UStaticMesh::StaticClass(),
                                       [] { return nullptr; });
    EXPECT_EQ(Builds, 0);
    UStaticMesh* Tree = LoadObject<UStaticMesh>(nullptr, "/Game/Test/Lazy/Tree.Tree");
    ASSERT_NE(Tree, nullptr);
    EXPECT_EQ(LoadObject<UStaticMesh>(nullptr, "/Game/Test/Lazy/Tree.Tree"), Tree);
    EXPECT_EQ(Builds, 1);
    EXPECT_EQ(Tree->GetBoundingBox().Max.Z, 300);
    // A builder that returns null looks to the caller just like a path that was never registered.
    EXPECT_EQ(LoadObject<UStaticMesh>(nullptr, "/Game/Test/Lazy/Broken.Broken"), nullptr);
}
