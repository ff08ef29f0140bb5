/*
 * Looks assets up singly with LoadObject and by folder through the asset registry, then checks
 * their class, materials and bounds. The shape tests compare bounding boxes, because code that
 * places props fits them by height, width or farther end. The folder helpers gather the meshes
 * first and join their boxes, so a hat or weapon made of several parts is measured as one.
 */
#include <gtest/gtest.h>

#include "engine/content/LoadObject.h"
#include "engine/content/StandInCatalog.h"
#include "engine/world/Material.h"
#include "engine/world/StaticMesh.h"
#include "engine/world/Texture.h"

namespace {
// Asks the registry for static meshes in the folder and everything below it, then loads each one.
// The cast drops an asset that does not come back as a mesh. An unknown folder gives an empty
// array, which the last folder check relies on.
TArray<UStaticMesh*> MeshesIn(const char* Folder) {
    FARFilter Filter;
    Filter.PackagePaths.Add(FName(Folder));
    Filter.ClassPaths.Add(UStaticMesh::StaticClass());
    Filter.bRecursivePaths = true;
    TArray<FAssetData> Assets;
    FAssetRegistry::Get().GetAssets(Filter, Assets);
    TArray<UStaticMesh*> Meshes;
    for (const FAssetData& A : Assets)
        if (UStaticMesh* M = Cast<UStaticMesh>(A.GetAsset())) Meshes.Add(M);
    return Meshes;
}

// Grows one box over the meshes in their own coordinates, so the parts of a model must share one
// origin for the sum to mean anything. With no meshes nothing is added, which is why the weapon
// test checks bIsValid before it reads the size.
FBox FolderBounds(const char* Folder) {
    FBox Box;
    for (UStaticMesh* M : MeshesIn(Folder)) Box += M->GetBoundingBox();
    return Box;
}

// Gives null for a path that does not resolve. The shape test uses the result at once, so the
// paths it names should also stay in the first test's lists, where a missing one is reported by
// name.
UStaticMesh* Mesh(const FString& Path) { return LoadObject<UStaticMesh>(nullptr, Path); }
// An object path repeats the asset's name after the dot: "Tree1" becomes
// /Game/Jolly/Props/Cozy/Tree1.Tree1.
FString Cozy(const char* Name) { return FString::Printf("/Game/Jolly/Props/Cozy/%s.%s", Name, Name); }
}  // namespace

TEST(StandInCatalog, EveryLoadedPathResolvesToAnAssetOfItsClass) {
    const char* const Materials[] = {
        "/Game/Jolly/Materials/M_JI_Color.M_JI_Color",    "/Game/Jolly/Materials/M_JI_Glow.M_JI_Glow",
        "/Game/Jolly/Materials/M_JI_Ice.M_JI_Ice",        "/Game/Jolly/Materials/M_JI_Icon.M_JI_Icon",
        "/Game/Jolly/Textures/MI_Stones4x4.MI_Stones4x4",
    };
    for (const char* Path : Materials)
        EXPECT_NE(LoadObject<UMaterialInterface>(nullptr, Path), nullptr) << Path;

    TArray<FString> Meshes = {"/Game/Jolly/Ground/Stones4x4.Stones4x4",
                              "/Game/Jolly/Props/Snowflake/Snowflake1.Snowflake1"};
    for (const char* Name : {"Tree1",    "Tree2",  "Pine3",  "Pine4",  "Pine5",   "DeadTree", "Wall1",
                             "Wall2",    "Wall3",  "Fence1", "Snow1",  "Snow2",   "Snow3",    "Snow4",
                             "Snow5",    "Stump1", "Stump2", "Well",   "Snowman", "Cottage1", "Cottage2",
                             "Cottage3", "Sign1",  "Cloud1", "Cloud2", "Cloud3",  "Cloud4",   "Cloud5"})
        Meshes.Add(Cozy(Name));
    // A stone's snow cap has the stone's number plus 33, and %03d pads both to three digits: 34
    // gives rock_034 and rock_067.
    for (int32 Rock : {34, 35, 36, 37, 38, 40, 42, 52, 53, 54, 55, 58, 60, 64, 66}) {
        Meshes.Add(FString::Printf("/Game/Jolly/Props/Seasonal/rock_%03d.rock_%03d", Rock, Rock));
        Meshes.Add(FString::Printf("/Game/Jolly/Props/Seasonal/rock_%03d.rock_%03d", Rock + 33, Rock + 33));
    }
    for (const FString& Path : Meshes) {
        UStaticMesh* M = Mesh(Path);
        // Stops the test here, since the checks below dereference the mesh.
        ASSERT_NE(M, nullptr) << Path;
        EXPECT_TRUE(M->GetBoundingBox().bIsValid) << Path;
        EXPECT_GT(M->GetNumMaterials(), 0) << Path;
        // A part's slot is an index into the mesh's materials, so it has to be below their count.
        for (const FMeshShapePart& Part : M->Parts)
            EXPECT_LT(Part.MaterialSlot, M->GetNumMaterials()) << Path;
    }

    for (const char* Icon : {"Thunder", "Present", "Star", "WingedBoot", "BombPlus", "Swords"}) {
        UTexture2D* T = LoadObject<UTexture2D>(
            nullptr, FString::Printf("/Game/Jolly/Icons/T_Icon_%s.T_Icon_%s", Icon, Icon));
        ASSERT_NE(T, nullptr) << Icon;
        // Four bytes per pixel with no row padding; the offsets below are only valid if this
        // holds.
        ASSERT_EQ(T->Pixels.Num(), T->GetSizeX() * T->GetSizeY() * 4);
        // Row times width plus column, times four. A 64 by 64 icon would give (32 * 64 + 32) * 4 =
        // 8320, and adding 3 reaches the alpha byte. Offset 3 alone is the alpha of the first
        // pixel, which is a corner.
        const int32 Centre = (T->GetSizeY() / 2 * T->GetSizeX() + T->GetSizeX() / 2) * 4;
        EXPECT_EQ(T->Pixels[Centre + 3], 255) << "the badge is opaque in the middle";
        EXPECT_EQ(T->Pixels[3], 0) << "and clear in the corners";
    }
    EXPECT_EQ(Mesh(Cozy("NoSuchProp")), nullptr) << "a missing asset stays missing";
}

TEST(StandInCatalog, FoldersListTheMeshesThePropsAreBuiltFrom) {
    for (const char* Folder :
         {"/Game/Jolly/Props/Sled", "/Game/Jolly/Props/WoodenSign", "/Game/Jolly/Props/TreeSnow",
          "/Game/Jolly/Props/PBRSnowman", "/Game/Jolly/Props/SnowLowpoly3"})
        EXPECT_GE(MeshesIn(Folder).Num(), 2) << Folder;
    for (const char* Hat :
         {"Santa", "Beanie", "StylizedWizard", "Rattan", "CityMorgue", "Jingasa", "LeafHat", "Pack_ChildHat",
          "Pack_Crown", "Pack_GentlemanHat", "Pack_Helmet", "Pack_IrishHat", "Pack_MonkHat", "Pack_PirateHat",
          "Pack_PopeHat", "Pack_VikingHelmet", "Pack_WinterHat", "Pack_WizzardHat"})
        EXPECT_FALSE(MeshesIn(*FString::Printf("/Game/Jolly/Hats/%s", Hat)).IsEmpty()) << Hat;
    // The cannon props take only the parts named "Tier3"; the folder holds others too.
    int32 Tier3 = 0, Others = 0;
    // The conditional picks which counter to increment. Case is ignored, so "Tier3" and "tier3"
    // count alike.
    for (UStaticMesh* M : MeshesIn("/Game/Jolly/Props/Cannons"))
        (M->GetName().Contains("tier3", ESearchCase::IgnoreCase) ? Tier3 : Others)++;
    EXPECT_GE(Tier3, 2);
    EXPECT_GE(Others, 1);
    EXPECT_TRUE(MeshesIn("/Game/Jolly/Props/NoSuchFolder").IsEmpty());
}

TEST(StandInCatalog, ShapesFitWhatTheBuildersExpect) {
    // A tree is taller than wide, a heap and a well wider than tall (the builders fit them by height or
    // width).
    for (const char* Tall : {"Tree1", "Tree2", "Pine3", "Pine4", "Pine5", "DeadTree", "Snowman", "Sign1"}) {
        // Height is compared with the wider of the two horizontal sides, so a tree that is slim
        // along one axis only does not pass.
        const FVector S = Mesh(Cozy(Tall))->GetBoundingBox().GetSize();
        EXPECT_GT(S.Z, FMath::Max(S.X, S.Y)) << Tall;
    }
    for (const char* Flat : {"Snow1", "Snow2", "Snow3", "Snow4", "Snow5", "Stump1", "Fence1", "Wall1"}) {
        // Here the longer horizontal side alone must exceed the height, so a fence or wall may be
        // thin along the other.
        const FVector S = Mesh(Cozy(Flat))->GetBoundingBox().GetSize();
        EXPECT_GT(FMath::Max(S.X, S.Y), S.Z) << Flat;
    }
    // Props stand on Z 0.
    EXPECT_NEAR(Mesh(Cozy("Tree1"))->GetBoundingBox().Min.Z, 0, 1e-6);
    // The ground stones cover 4 x 4 tiles and stay below the pad tiles at 12.5.
    const FBox Stones = Mesh("/Game/Jolly/Ground/Stones4x4.Stones4x4")->GetBoundingBox();
    // Four tiles of 100 units a side make 400, with 10 units of play for the uneven edges of the
    // stones.
    EXPECT_NEAR(Stones.GetSize().X, 400, 10);
    EXPECT_NEAR(Stones.GetSize().Y, 400, 10);
    EXPECT_LE(Stones.Max.Z, 12.5);
    // A rock's snow cap sits on its stone.
    const FBox Stone = Mesh("/Game/Jolly/Props/Seasonal/rock_034.rock_034")->GetBoundingBox();
    const FBox Cap = Mesh("/Game/Jolly/Props/Seasonal/rock_067.rock_067")->GetBoundingBox();
    // The two checks together make the cap overlap the stone: its middle is higher, yet its
    // underside starts below the stone's top, so no gap shows between them.
    EXPECT_GT(Cap.GetCenter().Z, Stone.GetCenter().Z);
    EXPECT_LT(Cap.Min.Z, Stone.Max.Z);
    // The stylised wizard's model stands along -Y (its catalog axis), the other hats along +Z.
    const FVector Wizard = FolderBounds("/Game/Jolly/Hats/StylizedWizard").GetSize();
    // A hat's long side tells which way its model stands, so Y has to beat Z here while the Santa
    // hat below has it the other way round.
    EXPECT_GT(Wizard.Y, Wizard.Z);
    EXPECT_LT(FolderBounds("/Game/Jolly/Hats/StylizedWizard").Min.Y, -50);
    const FVector Santa = FolderBounds("/Game/Jolly/Hats/Santa").GetSize();
    EXPECT_GT(Santa.Z, Santa.Y);
}

TEST(StandInCatalog, WeaponBladesPointToTheFartherSideUnlessFlipped) {
    struct FCase {
        const char* Folder;
        bool bFlipped;
    };
    const FCase Cases[] = {{"FrozenCrystal", true}, {"IceSword", false}, {"FantasySword4", false},
                           {"LongSword", false},    {"Katana", false},   {"JaggedDamascus", false},
                           {"Baphomet", false}};
    for (const FCase& C : Cases) {
        const FString Folder = FString::Printf("/Game/Jolly/Weapons/%s", C.Folder);
        const FBox Box = FolderBounds(*Folder);
        ASSERT_TRUE(Box.bIsValid) << C.Folder;
        const FVector Size = Box.GetSize();
        EXPECT_GT(Size.Z, FMath::Max(Size.X, Size.Y)) << "the long axis is Z: " << C.Folder;
        // The mount points the blade at the side of the origin that reaches farther, reversed when flipped.
        double BladeZ = 0;
        // The blade is recognised by its mesh name, and the sign of its centre tells on which side
        // of the origin it lies.
        for (UStaticMesh* M : MeshesIn(*Folder))
            if (M->GetName().Contains("Blade")) BladeZ = M->GetBoundingBox().GetCenter().Z;
        // Compares the reach above the origin with the reach below it. A box from Z -20 to 80
        // reaches farther up, so an unflipped weapon must have its blade above 0 and a flipped one
        // below. Equal reach counts as up.
        const bool bFartherUp = Box.Max.Z >= -Box.Min.Z;
        EXPECT_EQ(bFartherUp != C.bFlipped, BladeZ > 0) << C.Folder;
    }
}
