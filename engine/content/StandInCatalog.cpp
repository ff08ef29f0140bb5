/*
 * Describes the game's content as tables of basic shapes, colours and small pictures, and
 * registers builders that turn the rows into materials, meshes and textures on first load. A mesh
 * path names a model, the model lists its parts and palette slots, and the slots are loaded
 * through the registry when the mesh is built. Registration therefore only stores builders, and
 * whatever they point to must live as long as the program. Skeletal meshes are kept apart as plain
 * data, which GetStandInSkeletalMeshes hands out without registering it.
 */
#include "engine/content/StandInCatalog.h"

#include <cmath>

#include "engine/content/AssetRegistry.h"
#include "engine/world/Material.h"
#include "engine/world/Object.h"
#include "engine/world/Texture.h"

namespace {
using S = EBasicShape;

// ---------------------------------------------------------------------------------------------------
// Materials. The game's four materials take their parameters from dynamic instances; the palette
// materials colour the slots of the stand-in meshes.
struct FMaterialRow {
    // A full object path in MaterialRows, but only the short name in PaletteRows, where
    // PalettePath makes the full path from it. The two tables are therefore registered by separate
    // loops.
    const char* Path;
    FLinearColor Color;
    // Becomes the starting value of the scalar "Glow". Values above 1 are used too: the Window row
    // has 1.5.
    float Glow;
    // Opacity and BlendMode are set independently, so a see-through row needs both: IceBlade pairs
    // 0.7 with "Translucent". Nothing here derives one from the other.
    float Opacity;
    float Roughness;
    const char* BlendMode;
    const char* ShadingModel;
};

// Rows are copied into their builders, but the strings stay pointers. They must be string literals
// or otherwise outlive the registry, since a builder may run at any later time.
const FMaterialRow MaterialRows[] = {
    {"/Game/Jolly/Materials/M_JI_Color.M_JI_Color", {1, 1, 1}, 0, 1, 0.6f, "Opaque", "Lit"},
    {"/Game/Jolly/Materials/M_JI_Glow.M_JI_Glow", {1, 1, 1}, 1, 0.45f, 0.5f, "Translucent", "Lit"},
    {"/Game/Jolly/Materials/M_JI_Ice.M_JI_Ice", {0.6f, 0.85f, 1}, 0.3f, 0.5f, 0.05f, "Translucent", "Lit"},
    {"/Game/Jolly/Materials/M_JI_Icon.M_JI_Icon", {1, 1, 1}, 1, 1, 1, "Translucent", "Unlit"},
    {"/Game/Jolly/Textures/MI_Stones4x4.MI_Stones4x4", {1, 1, 1}, 0, 1, 0.5f, "Opaque", "Lit"},
};

// Palette: "/Engine/StandIn/M_<Name>.M_<Name>".
const FMaterialRow PaletteRows[] = {
    {"Bark", {0.22f, 0.12f, 0.05f}, 0, 1, 0.9f, "Opaque", "Lit"},
    {"Leaves", {0.06f, 0.26f, 0.11f}, 0, 1, 0.8f, "Opaque", "Lit"},
    {"Snow", {0.9f, 0.94f, 1.0f}, 0, 1, 0.7f, "Opaque", "Lit"},
    {"Stone", {0.36f, 0.39f, 0.45f}, 0, 1, 0.8f, "Opaque", "Lit"},
    {"Wood", {0.45f, 0.27f, 0.11f}, 0, 1, 0.8f, "Opaque", "Lit"},
    {"Roof", {0.5f, 0.1f, 0.07f}, 0, 1, 0.7f, "Opaque", "Lit"},
    {"Plaster", {0.85f, 0.76f, 0.6f}, 0, 1, 0.8f, "Opaque", "Lit"},
    {"Metal", {0.12f, 0.12f, 0.15f}, 0, 1, 0.3f, "Opaque", "Lit"},
    {"Gold", {1.0f, 0.75f, 0.25f}, 0.3f, 1, 0.25f, "Opaque", "Lit"},
    {"Red", {0.75f, 0.06f, 0.05f}, 0, 1, 0.6f, "Opaque", "Lit"},
    {"White", {0.95f, 0.95f, 0.95f}, 0, 1, 0.6f, "Opaque", "Lit"},
    {"Black", {0.03f, 0.03f, 0.04f}, 0, 1, 0.5f, "Opaque", "Lit"},
    {"Orange", {1.0f, 0.45f, 0.08f}, 0, 1, 0.6f, "Opaque", "Lit"},
    {"Green", {0.12f, 0.5f, 0.15f}, 0, 1, 0.6f, "Opaque", "Lit"},
    {"Blue", {0.1f, 0.25f, 0.75f}, 0, 1, 0.6f, "Opaque", "Lit"},
    {"Purple", {0.4f, 0.15f, 0.65f}, 0, 1, 0.6f, "Opaque", "Lit"},
    {"Straw", {0.75f, 0.6f, 0.3f}, 0, 1, 0.9f, "Opaque", "Lit"},
    {"Brown", {0.33f, 0.2f, 0.09f}, 0, 1, 0.8f, "Opaque", "Lit"},
    {"Grey", {0.55f, 0.56f, 0.6f}, 0, 1, 0.5f, "Opaque", "Lit"},
    {"Steel", {0.75f, 0.78f, 0.82f}, 0, 1, 0.15f, "Opaque", "Lit"},
    {"IceBlade", {0.55f, 0.85f, 1.0f}, 0.6f, 0.7f, 0.05f, "Translucent", "Lit"},
    {"Window", {1.0f, 0.8f, 0.35f}, 1.5f, 1, 0.5f, "Opaque", "Lit"},
    {"Cloud", {0.97f, 0.98f, 1.0f}, 0.15f, 1, 1.0f, "Opaque", "Lit"},
    {"Fur", {0.85f, 0.6f, 0.25f}, 0, 1, 0.9f, "Opaque", "Lit"},
    {"Cream", {0.95f, 0.88f, 0.72f}, 0, 1, 0.9f, "Opaque", "Lit"},
    {"DarkRed", {0.35f, 0.02f, 0.03f}, 0.2f, 1, 0.4f, "Opaque", "Lit"},
};

// "Bark" gives "/Engine/StandIn/M_Bark.M_Bark". Registration and lookup both go through this
// function, so the two always agree; the skeletal meshes below write the same paths out in full
// and must be changed along with it.
FString PalettePath(const char* Name) { return FString::Printf("/Engine/StandIn/M_%s.M_%s", Name, Name); }

// ---------------------------------------------------------------------------------------------------
// Models: the parts of one mesh and the palette name of each slot.
struct FPartRow {
    S Shape;
    // The centre of the part, not its foot, because the basic shapes are centred on their origin.
    // A part that stands on the ground has half its height here: the trunk of Tree1 is 70 high at
    // Z 35, so it runs from 0 to 70.
    FVector Location;
    // Pitch, yaw and roll in degrees, turning the part about its own centre. A cone points up when
    // unturned; pitch -90 lays it along X, as for a snowman's nose, and roll lays it along Y.
    FRotator Rotation;
    // Full width, depth and height in units, measured along the part's own axes before it is
    // turned. MakeModelMesh divides by 100 to get the scale, so 22 x 22 x 70 becomes 0.22, 0.22,
    // 0.7.
    FVector Size;
    // Index into the Slots of the same model, counted from 0. It is not checked, so a slot taken
    // out of the list means renumbering the parts that follow it.
    int32 Slot;
};
struct FModelRow {
    // The key by which FMeshPathRow::Model finds this row. It must be unique, as the lookup table
    // keeps one row per name.
    FString Name;
    // Palette names without a path. Their order fixes the material index of each slot in the
    // finished mesh.
    TArray<const char*> Slots;
    TArray<FPartRow> Parts;
};

// The rotation of parts that stay unturned; it only keeps the rows short.
const FRotator R0;

// Returns the rows by value, and the builders later keep pointers to them, so the caller has to
// store the list in a place that lasts and must not change it afterwards.
TArray<FModelRow> BuildModels() {
    // Neighbouring parts overlap on purpose of the numbers, leaving no gaps between them. In Tree1
    // the trunk ends at Z 70, the crown spans 65 to 185, and the snow spans 160 to 196, so the
    // snow shows above the crown. A change to one height usually means moving the parts above it
    // too.
    TArray<FModelRow> M = {
        // Trees: 0 bark, 1 leaves, 2 snow.
        {"Tree1",
         {"Bark", "Leaves", "Snow"},
         {{S::Cylinder, {0, 0, 35}, R0, {22, 22, 70}, 0},
          {S::Sphere, {0, 0, 125}, R0, {130, 130, 120}, 1},
          {S::Sphere, {0, 0, 178}, R0, {90, 90, 36}, 2}}},
        {"Tree2",
         {"Bark", "Leaves", "Snow"},
         {{S::Cylinder, {0, 0, 25}, R0, {22, 22, 50}, 0},
          {S::Cone, {0, 0, 85}, R0, {160, 160, 90}, 1},
          {S::Cone, {0, 0, 140}, R0, {120, 120, 80}, 1},
          {S::Cone, {0, 0, 190}, R0, {80, 80, 70}, 1},
          {S::Cone, {0, 0, 222}, R0, {36, 36, 28}, 2}}},
        {"Pine3",
         {"Bark", "Leaves", "Snow"},
         {{S::Cylinder, {0, 0, 20}, R0, {16, 16, 40}, 0},
          {S::Cone, {0, 0, 85}, R0, {90, 90, 100}, 1},
          {S::Cone, {0, 0, 155}, R0, {65, 65, 90}, 1},
          {S::Cone, {0, 0, 205}, R0, {30, 30, 30}, 2}}},
        {"Pine4",
         {"Bark", "Leaves", "Snow"},
         {{S::Cylinder, {0, 0, 25}, R0, {18, 18, 50}, 0},
          {S::Cone, {0, 0, 95}, R0, {130, 130, 100}, 1},
          {S::Cone, {0, 0, 165}, R0, {100, 100, 90}, 1},
          {S::Cone, {0, 0, 225}, R0, {60, 60, 70}, 1},
          {S::Cone, {0, 0, 255}, R0, {26, 26, 24}, 2}}},
        {"Pine5",
         {"Bark", "Leaves", "Snow"},
         {{S::Cylinder, {0, 0, 30}, R0, {16, 16, 60}, 0},
          {S::Cone, {0, 0, 120}, R0, {80, 80, 140}, 1},
          {S::Cone, {0, 0, 215}, R0, {55, 55, 110}, 1},
          {S::Cone, {0, 0, 265}, R0, {22, 22, 20}, 2}}},
        {"DeadTree",
         {"Bark"},
         {{S::Cylinder, {0, 0, 80}, R0, {18, 18, 160}, 0},
          {S::Cylinder, {0, 22, 125}, {0, 0, 40}, {8, 8, 70}, 0},
          {S::Cylinder, {0, -20, 100}, {0, 0, -45}, {8, 8, 60}, 0},
          {S::Cylinder, {16, 0, 140}, {-35, 0, 0}, {6, 6, 50}, 0}}},
        {"TreeSnowTrunk", {"Bark"}, {{S::Cylinder, {0, 0, 30}, R0, {22, 22, 60}, 0}}},
        {"TreeSnowCrown",
         {"Leaves"},
         {{S::Cone, {0, 0, 100}, R0, {150, 150, 100}, 0}, {S::Cone, {0, 0, 170}, R0, {110, 110, 90}, 0}}},
        {"TreeSnowSnow",
         {"Snow"},
         {{S::Cone, {0, 0, 128}, R0, {120, 120, 46}, 0}, {S::Cone, {0, 0, 222}, R0, {60, 60, 50}, 0}}},
        // Rocks: the stone part and the snow cap that sits on it.
        {"Rock",
         {"Stone"},
         {{S::Sphere, {0, 0, 35}, R0, {110, 90, 70}, 0}, {S::Sphere, {22, -14, 42}, R0, {70, 60, 60}, 0}}},
        {"RockSnow", {"Snow"}, {{S::Sphere, {4, -4, 67}, R0, {74, 60, 22}, 0}}},
        // Walls run along X.
        {"Wall1",
         {"Stone", "Snow"},
         {{S::Cube, {0, 0, 30}, R0, {100, 30, 60}, 0}, {S::Cube, {0, 0, 63}, R0, {102, 32, 8}, 1}}},
        {"Wall2",
         {"Stone", "Snow"},
         {{S::Cube, {-25, 0, 35}, R0, {50, 32, 70}, 0},
          {S::Cube, {25, 0, 27}, R0, {50, 30, 54}, 0},
          {S::Cube, {-25, 0, 73}, R0, {52, 34, 8}, 1}}},
        {"Wall3",
         {"Stone", "Snow"},
         {{S::Cube, {0, 0, 25}, R0, {100, 30, 50}, 0},
          {S::Cube, {-35, 0, 60}, R0, {30, 30, 20}, 0},
          {S::Cube, {35, 0, 60}, R0, {30, 30, 20}, 0},
          {S::Cube, {0, 0, 52}, R0, {40, 32, 6}, 1}}},
        {"Fence1",
         {"Wood", "Snow"},
         {{S::Cylinder, {-45, 0, 35}, R0, {8, 8, 70}, 0},
          {S::Cylinder, {45, 0, 35}, R0, {8, 8, 70}, 0},
          {S::Cube, {0, 0, 25}, R0, {100, 5, 8}, 0},
          {S::Cube, {0, 0, 52}, R0, {100, 5, 8}, 0},
          {S::Cube, {0, 0, 58}, R0, {100, 7, 4}, 1}}},
        // Snow heaps and stumps.
        {"Snow1", {"Snow"}, {{S::Sphere, {0, 0, 10}, R0, {100, 80, 40}, 0}}},
        {"Snow2",
         {"Snow"},
         {{S::Sphere, {0, 0, 14}, R0, {110, 90, 50}, 0}, {S::Sphere, {30, 20, 10}, R0, {60, 50, 34}, 0}}},
        {"Snow3",
         {"Snow"},
         {{S::Sphere, {0, 0, 18}, R0, {120, 110, 60}, 0}, {S::Sphere, {-30, -20, 12}, R0, {70, 60, 40}, 0}}},
        {"Snow4",
         {"Snow"},
         {{S::Sphere, {0, 0, 12}, R0, {90, 100, 44}, 0}, {S::Sphere, {25, -30, 8}, R0, {50, 44, 30}, 0}}},
        {"Snow5", {"Snow"}, {{S::Sphere, {0, 0, 8}, R0, {80, 70, 30}, 0}}},
        {"Stump1",
         {"Bark", "Wood", "Snow"},
         {{S::Cylinder, {0, 0, 17}, R0, {50, 50, 34}, 0},
          {S::Cylinder, {0, 0, 35}, R0, {44, 44, 2}, 1},
          {S::Sphere, {0, 0, 36}, R0, {30, 30, 6}, 2}}},
        {"Stump2",
         {"Bark", "Wood"},
         {{S::Cylinder, {0, 0, 22}, R0, {60, 60, 44}, 0},
          {S::Cylinder, {0, 0, 45}, R0, {54, 54, 2}, 1},
          {S::Cylinder, {24, 10, 6}, {0, 0, 80}, {14, 14, 40}, 0}}},
        {"Well",
         {"Stone", "Metal", "Wood", "Roof"},
         {{S::Cylinder, {0, 0, 25}, R0, {90, 90, 50}, 0},
          {S::Cylinder, {0, 0, 50}, R0, {76, 76, 2}, 1},
          {S::Cylinder, {-40, 0, 90}, R0, {8, 8, 80}, 2},
          {S::Cylinder, {40, 0, 90}, R0, {8, 8, 80}, 2},
          {S::Cone, {0, 0, 148}, R0, {116, 116, 40}, 3}}},
        // Snowmen face +X.
        {"Snowman",
         {"Snow", "Black", "Orange"},
         {{S::Sphere, {0, 0, 40}, R0, {80, 80, 80}, 0},
          {S::Sphere, {0, 0, 105}, R0, {60, 60, 60}, 0},
          {S::Sphere, {0, 0, 152}, R0, {44, 44, 44}, 0},
          {S::Cone, {28, 0, 152}, {-90, 0, 0}, {8, 8, 20}, 2},
          {S::Sphere, {19, -8, 160}, R0, {5, 5, 5}, 1},
          {S::Sphere, {19, 8, 160}, R0, {5, 5, 5}, 1},
          {S::Cylinder, {0, 0, 177}, R0, {46, 46, 3}, 1},
          {S::Cylinder, {0, 0, 190}, R0, {30, 30, 24}, 1}}},
        {"PBRSnowmanBody",
         {"Snow"},
         {{S::Sphere, {0, 0, 45}, R0, {90, 90, 90}, 0},
          {S::Sphere, {0, 0, 115}, R0, {66, 66, 66}, 0},
          {S::Sphere, {0, 0, 168}, R0, {48, 48, 48}, 0}}},
        {"PBRSnowmanFace",
         {"Orange", "Black"},
         {{S::Cone, {32, 0, 168}, {-90, 0, 0}, {9, 9, 24}, 0},
          {S::Sphere, {21, -9, 176}, R0, {6, 6, 6}, 1},
          {S::Sphere, {21, 9, 176}, R0, {6, 6, 6}, 1},
          {S::Sphere, {33, 0, 125}, R0, {7, 7, 7}, 1},
          {S::Sphere, {31, 0, 105}, R0, {7, 7, 7}, 1}}},
        {"PBRSnowmanScarf",
         {"Red"},
         {{S::Cylinder, {0, 0, 142}, R0, {50, 50, 10}, 0},
          {S::Cube, {18, 14, 122}, {0, 0, 15}, {8, 12, 36}, 0}}},
        // Cottages face +X; the roof ridge runs along X.
        {"Cottage",
         {"Plaster", "Roof", "Stone", "Wood", "Window", "Snow"},
         {{S::Cube, {0, 0, 100}, R0, {300, 240, 200}, 0},
          {S::Cube, {0, -62, 252}, {0, 0, -35}, {320, 156, 14}, 1},
          {S::Cube, {0, 62, 252}, {0, 0, 35}, {320, 156, 14}, 1},
          {S::Cube, {0, -60, 260}, {0, 0, -35}, {300, 120, 6}, 5},
          {S::Cube, {80, 50, 300}, R0, {30, 30, 90}, 2},
          {S::Cube, {151, 0, 55}, R0, {4, 60, 110}, 3},
          {S::Cube, {151, -80, 125}, R0, {4, 46, 46}, 4},
          {S::Cube, {151, 80, 125}, R0, {4, 46, 46}, 4}}},
        {"Sign1",
         {"Wood", "Straw"},
         {{S::Cylinder, {0, 0, 45}, R0, {10, 10, 90}, 0}, {S::Cube, {3, 0, 72}, R0, {6, 70, 36}, 1}}},
        {"WoodenSignPost", {"Wood"}, {{S::Cylinder, {0, 0, 50}, R0, {10, 10, 100}, 0}}},
        {"WoodenSignBoard",
         {"Straw", "Wood"},
         {{S::Cube, {4, 0, 80}, R0, {6, 80, 40}, 0}, {S::Cube, {4, 0, 102}, R0, {7, 84, 4}, 1}}},
        {"SledSeat",
         {"Wood"},
         {{S::Cube, {0, 0, 24}, R0, {90, 40, 6}, 0}, {S::Cube, {-42, 0, 36}, R0, {6, 40, 24}, 0}}},
        {"SledRunners",
         {"Metal"},
         {{S::Cube, {0, -18, 4}, R0, {100, 4, 6}, 0},
          {S::Cube, {0, 18, 4}, R0, {100, 4, 6}, 0},
          {S::Cube, {52, -18, 10}, {40, 0, 0}, {14, 4, 6}, 0},
          {S::Cube, {52, 18, 10}, {40, 0, 0}, {14, 4, 6}, 0},
          {S::Cube, {-30, 0, 14}, R0, {4, 40, 16}, 0},
          {S::Cube, {30, 0, 14}, R0, {4, 40, 16}, 0}}},
        // Mountains: three cones that the folder builder scales to a width of about 6000.
        {"MountainBase", {"Stone"}, {{S::Cone, {0, 0, 350}, R0, {1000, 900, 700}, 0}}},
        {"MountainPeak", {"Snow"}, {{S::Cone, {0, 0, 560}, R0, {560, 520, 380}, 0}}},
        {"MountainSide", {"Stone"}, {{S::Cone, {330, 200, 220}, R0, {600, 500, 440}, 0}}},
        // Clouds.
        {"Cloud1",
         {"Cloud"},
         {{S::Sphere, {0, 0, 40}, R0, {200, 120, 80}, 0},
          {S::Sphere, {60, 10, 60}, R0, {120, 100, 90}, 0},
          {S::Sphere, {-70, -10, 50}, R0, {110, 90, 70}, 0}}},
        {"Cloud2",
         {"Cloud"},
         {{S::Sphere, {0, 0, 35}, R0, {240, 110, 70}, 0}, {S::Sphere, {-40, 20, 60}, R0, {130, 90, 80}, 0}}},
        {"Cloud3",
         {"Cloud"},
         {{S::Sphere, {0, 0, 45}, R0, {160, 140, 90}, 0},
          {S::Sphere, {80, 0, 35}, R0, {110, 100, 70}, 0},
          {S::Sphere, {-80, 0, 35}, R0, {110, 100, 70}, 0},
          {S::Sphere, {10, 0, 80}, R0, {90, 80, 70}, 0}}},
        {"Cloud4",
         {"Cloud"},
         {{S::Sphere, {0, 0, 30}, R0, {280, 120, 60}, 0}, {S::Sphere, {50, -20, 55}, R0, {120, 80, 60}, 0}}},
        {"Cloud5",
         {"Cloud"},
         {{S::Sphere, {0, 0, 50}, R0, {150, 150, 100}, 0},
          {S::Sphere, {-60, 40, 40}, R0, {100, 90, 70}, 0},
          {S::Sphere, {70, -30, 40}, R0, {100, 90, 70}, 0}}},
        // A snowflake about 2.6 units across (the snowfall scales it by 3.5).
        {"Snowflake",
         {"White"},
         {{S::Cube, {0, 0, 0}, R0, {2.6, 0.4, 0.2}, 0},
          {S::Cube, {0, 0, 0}, {0, 60, 0}, {2.6, 0.4, 0.2}, 0},
          {S::Cube, {0, 0, 0}, {0, 120, 0}, {2.6, 0.4, 0.2}, 0}}},
        // Cannons: barrel along +X, raised by 20 degrees.
        {"CannonBarrel",
         {"Metal"},
         {{S::Cylinder, {30, 0, 70}, {-70, 0, 0}, {36, 36, 140}, 0},
          {S::Sphere, {-30, 0, 48}, R0, {30, 30, 30}, 0}}},
        {"CannonCarriage", {"Wood"}, {{S::Cube, {0, 0, 30}, R0, {110, 70, 40}, 0}}},
        {"CannonWheels",
         {"Wood", "Metal"},
         {{S::Cylinder, {0, -42, 30}, {0, 0, 90}, {60, 60, 10}, 0},
          {S::Cylinder, {0, 42, 30}, {0, 0, 90}, {60, 60, 10}, 0},
          {S::Cylinder, {0, 0, 30}, {0, 0, 90}, {8, 8, 96}, 1}}},
        {"CannonSmallBarrel", {"Metal"}, {{S::Cylinder, {20, 0, 40}, {-70, 0, 0}, {24, 24, 90}, 0}}},
    };

    // The ground stones: four by four slabs under 4 x 4 tiles, their tops at Z 12.
    FModelRow Stones{"Stones4x4", {"Stone"}, {}};
    // Slab centres lie 100 apart and symmetric about the origin: X 0 to 3 gives -150, -50, 50,
    // 150. Slabs of 97 leave joints of about 3 units. The yaw is a fixed pattern from -2 to 2
    // degrees, not a random one, so every run and every machine builds the same ground: X 1, Y 2
    // gives 33 % 5 - 2 = 1 degree.
    for (int32 X = 0; X < 4; ++X)
        for (int32 Y = 0; Y < 4; ++Y)
            Stones.Parts.Add({S::Cube,
                              {X * 100.0 - 150, Y * 100.0 - 150, 6},
                              {0, (X * 7 + Y * 13) % 5 - 2.0, 0},
                              {97, 97, 12},
                              0});
    // Added under its own name like the literal rows, so a path row can refer to it in the same
    // way.
    M.Add(Stones);

    // Hats stand with their up along +Z, except the stylised wizard, whose model's up is -Y.
    const TArray<FModelRow> Hats = {
        {"HatSantaCap", {"Red"}, {{S::Cone, {0, 0, 27}, {8, 0, 0}, {44, 44, 50}, 0}}},
        {"HatSantaTrim",
         {"White"},
         {{S::Cylinder, {0, 0, 3}, R0, {48, 48, 8}, 0}, {S::Sphere, {-6, 0, 52}, R0, {12, 12, 12}, 0}}},
        {"HatBeanie",
         {"Blue"},
         {{S::Sphere, {0, 0, 8}, R0, {42, 42, 40}, 0}, {S::Cylinder, {0, 0, 0}, R0, {44, 44, 10}, 0}}},
        {"HatStylizedWizard",
         {"Purple", "Gold"},
         {{S::Cone, {0, -42, 0}, {0, 0, 90}, {46, 46, 80}, 0},
          {S::Cylinder, {0, -2, 0}, {0, 0, 90}, {60, 60, 4}, 0},
          {S::Sphere, {0, -40, 12}, R0, {7, 7, 7}, 1}}},
        {"HatRattan",
         {"Straw"},
         {{S::Cone, {0, 0, 11}, R0, {62, 62, 22}, 0}, {S::Cylinder, {0, 0, 1}, R0, {62, 62, 2}, 0}}},
        {"HatCity",
         {"Black", "Red"},
         {{S::Cylinder, {0, 0, 13}, R0, {34, 34, 24}, 0},
          {S::Cylinder, {0, 0, 1}, R0, {46, 46, 3}, 0},
          {S::Cylinder, {0, 0, 6}, R0, {35, 35, 5}, 1}}},
        {"HatJingasa",
         {"Black", "Red"},
         {{S::Cone, {0, 0, 7}, R0, {60, 60, 14}, 0}, {S::Sphere, {0, 0, 14}, R0, {6, 6, 6}, 1}}},
        {"HatLeaf",
         {"Green", "Brown"},
         {{S::Sphere, {0, 0, 5}, R0, {50, 30, 10}, 0},
          {S::Sphere, {0, 0, 7}, {0, 50, 0}, {44, 26, 10}, 0},
          {S::Cylinder, {0, 0, 16}, R0, {3, 3, 14}, 1}}},
        {"HatPropeller",
         {"Blue", "Red", "Gold"},
         {{S::Sphere, {0, 0, 6}, R0, {40, 40, 30}, 0},
          {S::Cube, {0, 0, 24}, R0, {50, 6, 2}, 1},
          {S::Cube, {0, 0, 24}, R0, {6, 50, 2}, 2},
          {S::Cylinder, {0, 0, 21}, R0, {3, 3, 6}, 2}}},
        {"HatCrown",
         {"Gold", "Red"},
         {{S::Cylinder, {0, 0, 8}, R0, {38, 38, 16}, 0},
          {S::Cone, {17, 0, 22}, R0, {8, 8, 12}, 0},
          {S::Cone, {-17, 0, 22}, R0, {8, 8, 12}, 0},
          {S::Cone, {0, 17, 22}, R0, {8, 8, 12}, 0},
          {S::Cone, {0, -17, 22}, R0, {8, 8, 12}, 0},
          {S::Sphere, {19, 0, 8}, R0, {6, 6, 6}, 1}}},
        {"HatTop",
         {"Black", "DarkRed"},
         {{S::Cylinder, {0, 0, 21}, R0, {30, 30, 40}, 0},
          {S::Cylinder, {0, 0, 1}, R0, {44, 44, 3}, 0},
          {S::Cylinder, {0, 0, 6}, R0, {31, 31, 5}, 1}}},
        {"HatMining",
         {"Gold", "Window"},
         {{S::Sphere, {0, 0, 4}, R0, {44, 44, 44}, 0},
          {S::Cylinder, {21, 0, 12}, {-90, 0, 0}, {10, 10, 8}, 1}}},
        {"HatIrish",
         {"Green", "Gold"},
         {{S::Cylinder, {0, 0, 16}, R0, {32, 32, 30}, 0},
          {S::Cylinder, {0, 0, 1}, R0, {46, 46, 3}, 0},
          {S::Cube, {16, 0, 8}, R0, {2, 8, 8}, 1}}},
        {"HatMonk", {"Brown"}, {{S::Cone, {0, 0, 15}, R0, {46, 46, 30}, 0}}},
        {"HatPirate",
         {"Black", "White"},
         {{S::Cylinder, {0, 0, 4}, R0, {54, 32, 8}, 0},
          {S::Sphere, {0, 0, 10}, R0, {40, 26, 18}, 0},
          {S::Sphere, {13, 0, 12}, R0, {6, 6, 6}, 1}}},
        {"HatPope",
         {"White", "Gold"},
         {{S::Cone, {0, 0, 30}, R0, {36, 36, 60}, 0}, {S::Cylinder, {0, 0, 4}, R0, {37, 37, 6}, 1}}},
        {"HatViking",
         {"Grey", "Cream"},
         {{S::Sphere, {0, 0, 4}, R0, {44, 44, 40}, 0},
          {S::Cone, {0, 24, 16}, {0, 0, 60}, {8, 8, 24}, 1},
          {S::Cone, {0, -24, 16}, {0, 0, -60}, {8, 8, 24}, 1}}},
        {"HatWinter",
         {"Red", "White"},
         {{S::Sphere, {0, 0, 8}, R0, {42, 42, 36}, 0},
          {S::Cylinder, {0, 0, 1}, R0, {44, 44, 8}, 1},
          {S::Sphere, {0, 0, 28}, R0, {12, 12, 12}, 1}}},
        {"HatWizard",
         {"Blue", "Gold"},
         {{S::Cone, {0, 0, 36}, {6, 0, 0}, {44, 44, 70}, 0},
          {S::Cylinder, {0, 0, 1}, R0, {52, 52, 3}, 0},
          {S::Sphere, {10, 0, 30}, R0, {6, 6, 6}, 1}}},
    };
    // Hats join the same list as the props, since names are looked up in one table; the prefix
    // "Hat" keeps "HatCrown" and the like from clashing with other models.
    for (const FModelRow& Hat : Hats) M.Add(Hat);

    // Weapons: the blade along +Z from the guard at 0, the grip below it. The flipped crystal sword
    // has its blade along -Z and a long grip, so its far side is the grip.
    struct FBladeRow {
        // Makes the model names "Blade<Name>" and "Hilt<Name>". BuildMeshPaths builds the same
        // names from its own list of weapons, so a weapon has to be added in both places to become
        // loadable.
        const char* Name;
        // Palette name of the blade's only slot, shared by the box and the tip.
        const char* Blade;
        // Palette name of the grip. The guard and the pommel use the second slot, which is "Gold"
        // for every weapon.
        const char* Hilt;
        // Length of the box part alone. The tip adds 10 more, so the LongSword's 110 reaches 120
        // from the guard.
        double Length;
        // Also sets the guard, which is 2.6 times as wide: the Katana's 4 gives a guard of 10.4.
        // The blade's thickness is a fixed 2.5.
        double Width;
        // Mirrors the weapon about the guard and lengthens its grip from 20 to 70.
        bool bFlipped;
    };
    const FBladeRow Blades[] = {
        {"FrozenCrystal", "IceBlade", "Steel", 60, 9, true},
        {"IceSword", "IceBlade", "Steel", 85, 8, false},
        {"FantasySword4", "Gold", "Purple", 90, 10, false},
        {"LongSword", "Steel", "Brown", 110, 7, false},
        {"Katana", "Steel", "Black", 95, 4, false},
        {"JaggedDamascus", "Grey", "Brown", 88, 11, false},
        {"Baphomet", "DarkRed", "Black", 92, 12, false},
    };
    for (const FBladeRow& B : Blades) {
        // The sign that puts the blade on one side of the guard and the grip on the other. For the
        // LongSword, the blade is centred at Z 55 and the grip at -10; for FrozenCrystal, the
        // blade is centred at -30 and the grip at 35.
        const double Dir = B.bFlipped ? -1 : 1;
        const double Grip = B.bFlipped ? 70 : 20;
        M.Add({FString::Printf("Blade%s", B.Name), {B.Blade}, {}});
        // Last() is the row added on the line before, so nothing may be added in between. The tip
        // is a cone 10 high centred 5 beyond the blade, which makes it start exactly where the box
        // ends: at 110 for the LongSword. A flipped blade also turns the cone by 180 degrees, as
        // it would otherwise point back at the guard.
        M.Last().Parts = {{S::Cube, {0, 0, Dir * B.Length * 0.5}, R0, {B.Width, 2.5, B.Length}, 0},
                          {S::Cone,
                           {0, 0, Dir * (B.Length + 5)},
                           B.bFlipped ? FRotator(180, 0, 0) : R0,
                           {B.Width, 2.5, 10},
                           0}};
        M.Add({FString::Printf("Hilt%s", B.Name), {B.Hilt, "Gold"}, {}});
        // The grip starts at the guard's centre and runs away from the blade, and the pommel sits
        // 2 units past its end: at -22 for a normal weapon, at 72 for the flipped one. Slot 1 is
        // the gold one, slot 0 the grip's own material.
        M.Last().Parts = {{S::Cube, {0, 0, 0}, R0, {B.Width * 2.6, 6, 4}, 1},
                          {S::Cylinder, {0, 0, -Dir * Grip * 0.5}, R0, {4.5, 4.5, Grip}, 0},
                          {S::Sphere, {0, 0, -Dir * (Grip + 2)}, R0, {7, 7, 7}, 1}};
    }
    return M;
}

// ---------------------------------------------------------------------------------------------------
// Where each model is loaded from. A folder's meshes are the rows whose path lies in it. Scale stretches
// the model (variants of one model).
struct FMeshPathRow {
    // The full object path, "folder/name.name". Folder listings use the part before the last
    // slash, so moving a row to another folder changes which meshes are found together.
    FString Path;
    // The Name of an FModelRow. Several paths may share one model. A name that matches no model
    // registers nothing, and loading the path then gives null.
    FString Model;
    // Multiplies both the positions and the sizes of the parts. Rows that leave it out keep the
    // model as it is.
    FVector Scale = FVector::OneVector();
};

// "Well" gives "/Game/Jolly/Props/Cozy/Well.Well": package and asset carry the same name, the form
// NormalizePath also makes from a path without a dot.
FString Cozy(const char* Name) { return FString::Printf("/Game/Jolly/Props/Cozy/%s.%s", Name, Name); }
// The folder is given without a slash at its end, as the format adds one.
FString InFolder(const char* Folder, const char* Name) {
    return FString::Printf("%s/%s.%s", Folder, Name, Name);
}

// The rows are needed only during registration. What a builder needs later is copied out of them,
// so this list may be a temporary.
TArray<FMeshPathRow> BuildMeshPaths() {
    // Props split over several meshes share one origin, so their parts fit when placed at the same
    // point: the TreeSnow trunk ends at Z 60 and the crown begins at 50. Moving one of the models
    // means moving its partners by the same amount.
    TArray<FMeshPathRow> P = {
        {"/Game/Jolly/Ground/Stones4x4.Stones4x4", "Stones4x4"},
        {"/Game/Jolly/Props/Snowflake/Snowflake1.Snowflake1", "Snowflake"},
        {InFolder("/Game/Jolly/Props/TreeSnow", "SM_TreeSnow_Crown"), "TreeSnowCrown"},
        {InFolder("/Game/Jolly/Props/TreeSnow", "SM_TreeSnow_Snow"), "TreeSnowSnow"},
        {InFolder("/Game/Jolly/Props/TreeSnow", "SM_TreeSnow_Trunk"), "TreeSnowTrunk"},
        {InFolder("/Game/Jolly/Props/PBRSnowman", "SM_PBRSnowman_Body"), "PBRSnowmanBody"},
        {InFolder("/Game/Jolly/Props/PBRSnowman", "SM_PBRSnowman_Face"), "PBRSnowmanFace"},
        {InFolder("/Game/Jolly/Props/PBRSnowman", "SM_PBRSnowman_Scarf"), "PBRSnowmanScarf"},
        {InFolder("/Game/Jolly/Props/WoodenSign", "SM_WoodenSign_Board"), "WoodenSignBoard"},
        {InFolder("/Game/Jolly/Props/WoodenSign", "SM_WoodenSign_Post"), "WoodenSignPost"},
        {InFolder("/Game/Jolly/Props/Sled", "SM_Sled_Runners"), "SledRunners"},
        {InFolder("/Game/Jolly/Props/Sled", "SM_Sled_Seat"), "SledSeat"},
        {InFolder("/Game/Jolly/Props/SnowLowpoly3", "SM_SnowLowpoly3_Base"), "MountainBase"},
        {InFolder("/Game/Jolly/Props/SnowLowpoly3", "SM_SnowLowpoly3_Peak"), "MountainPeak"},
        {InFolder("/Game/Jolly/Props/SnowLowpoly3", "SM_SnowLowpoly3_Side"), "MountainSide"},
        // Only the "Tier3" parts make the arena's cannons; the smaller tier stays in the folder.
        {InFolder("/Game/Jolly/Props/Cannons", "SM_Cannon_Tier1_Barrel"), "CannonSmallBarrel"},
        {InFolder("/Game/Jolly/Props/Cannons", "SM_Cannon_Tier3_Barrel"), "CannonBarrel"},
        {InFolder("/Game/Jolly/Props/Cannons", "SM_Cannon_Tier3_Carriage"), "CannonCarriage"},
        {InFolder("/Game/Jolly/Props/Cannons", "SM_Cannon_Tier3_Wheels"), "CannonWheels"},
    };
    // Most rows load the model of the same name. The cottages share one model and differ by scale
    // alone: Cottage2 turns walls of 300 x 240 x 200 into 240 x 264 x 180.
    const struct {
        const char* Name;
        const char* Model;
        FVector Scale;
    } CozyRows[] = {
        {"Tree1", "Tree1", {1, 1, 1}},
        {"Tree2", "Tree2", {1, 1, 1}},
        {"Pine3", "Pine3", {1, 1, 1}},
        {"Pine4", "Pine4", {1, 1, 1}},
        {"Pine5", "Pine5", {1, 1, 1}},
        {"DeadTree", "DeadTree", {1, 1, 1}},
        {"Wall1", "Wall1", {1, 1, 1}},
        {"Wall2", "Wall2", {1, 1, 1}},
        {"Wall3", "Wall3", {1, 1, 1}},
        {"Fence1", "Fence1", {1, 1, 1}},
        {"Snow1", "Snow1", {1, 1, 1}},
        {"Snow2", "Snow2", {1, 1, 1}},
        {"Snow3", "Snow3", {1, 1, 1}},
        {"Snow4", "Snow4", {1, 1, 1}},
        {"Snow5", "Snow5", {1, 1, 1}},
        {"Stump1", "Stump1", {1, 1, 1}},
        {"Stump2", "Stump2", {1, 1, 1}},
        {"Well", "Well", {1, 1, 1}},
        {"Snowman", "Snowman", {1, 1, 1}},
        {"Cottage1", "Cottage", {1, 1, 1}},
        {"Cottage2", "Cottage", {0.8, 1.1, 0.9}},
        {"Cottage3", "Cottage", {1.2, 0.9, 1.1}},
        {"Sign1", "Sign1", {1, 1, 1}},
        {"Cloud1", "Cloud1", {1, 1, 1}},
        {"Cloud2", "Cloud2", {1, 1, 1}},
        {"Cloud3", "Cloud3", {1, 1, 1}},
        {"Cloud4", "Cloud4", {1, 1, 1}},
        {"Cloud5", "Cloud5", {1, 1, 1}},
    };
    // Name is used as the asset name and Model as the lookup key, which is how "Cottage2" can
    // point at the model "Cottage".
    for (const auto& Row : CozyRows) P.Add({Cozy(Row.Name), Row.Model, Row.Scale});

    // Rock pairs: the stone and its snow cap, stretched a little differently per pair.
    const char* const RockPairs[][2] = {
        {"rock_034", "rock_067"}, {"rock_035", "rock_068"}, {"rock_036", "rock_069"},
        {"rock_037", "rock_070"}, {"rock_038", "rock_071"}, {"rock_040", "rock_073"},
        {"rock_042", "rock_075"}, {"rock_052", "rock_085"}, {"rock_053", "rock_086"},
        {"rock_054", "rock_087"}, {"rock_055", "rock_088"}, {"rock_058", "rock_091"},
        {"rock_060", "rock_093"}, {"rock_064", "rock_097"}, {"rock_066", "rock_099"},
    };
    for (int32 I = 0; I < int32(std::size(RockPairs)); ++I) {
        // The three axes cycle with periods 3, 4 and 5, so a combination returns only after 60
        // pairs and all 15 here differ. Pair 4 (rock_038) gets 1 + 0.12 = 1.12 in X, 1 in Y and
        // 0.9 + 0.32 = 1.22 in Z. Inserting a pair in the middle changes the shape of those after
        // it.
        const FVector Stretch(1 + (I % 3) * 0.12, 1 - (I % 4) * 0.06, 0.9 + (I % 5) * 0.08);
        // Part 0 is the stone and part 1 its snow cap. Both take the same stretch, which also
        // moves the cap's position, so the cap stays on its stone: at height 1.22 the stone's top
        // rises from 70 to 85.4 and the cap's centre from 67 to 81.74.
        for (int32 Part = 0; Part < 2; ++Part)
            P.Add(
                {FString::Printf("/Game/Jolly/Props/Seasonal/%s.%s", RockPairs[I][Part], RockPairs[I][Part]),
                 Part == 0 ? "Rock" : "RockSnow", Stretch});
    }

    // Hats: one folder each, with its parts.
    const struct {
        // Used twice, as the folder and inside the asset name.
        const char* Folder;
        // The order matters: the position in this list becomes the number in the asset name.
        TArray<const char*> Models;
    } HatRows[] = {
        {"Santa", {"HatSantaCap", "HatSantaTrim"}},
        {"Beanie", {"HatBeanie"}},
        {"StylizedWizard", {"HatStylizedWizard"}},
        {"Rattan", {"HatRattan"}},
        {"CityMorgue", {"HatCity"}},
        {"Jingasa", {"HatJingasa"}},
        {"LeafHat", {"HatLeaf"}},
        {"Pack_ChildHat", {"HatPropeller"}},
        {"Pack_Crown", {"HatCrown"}},
        {"Pack_GentlemanHat", {"HatTop"}},
        {"Pack_Helmet", {"HatMining"}},
        {"Pack_IrishHat", {"HatIrish"}},
        {"Pack_MonkHat", {"HatMonk"}},
        {"Pack_PirateHat", {"HatPirate"}},
        {"Pack_PopeHat", {"HatPope"}},
        {"Pack_VikingHelmet", {"HatViking"}},
        {"Pack_WinterHat", {"HatWinter"}},
        {"Pack_WizzardHat", {"HatWizard"}},
    };
    for (const auto& Hat : HatRows)
        for (int32 I = 0; I < Hat.Models.Num(); ++I) {
            const FString Folder = FString::Printf("/Game/Jolly/Hats/%s", Hat.Folder);
            // Numbers count from 1: Santa's cap becomes "SM_Santa_1" and its trim "SM_Santa_2",
            // both in "/Game/Jolly/Hats/Santa".
            const FString Name = FString::Printf("SM_%s_%d", Hat.Folder, I + 1);
            P.Add({FString::Printf("%s/%s.%s", *Folder, *Name, *Name), Hat.Models[I]});
        }

    // Weapons: a blade and a hilt in each folder.
    for (const char* Weapon : {"FrozenCrystal", "IceSword", "FantasySword4", "LongSword", "Katana",
                               "JaggedDamascus", "Baphomet"}) {
        // For "Katana" the two paths are
        // "/Game/Jolly/Weapons/Katana/SM_Katana_Blade.SM_Katana_Blade" and the matching "_Hilt",
        // which load the models "BladeKatana" and "HiltKatana". Both models have the guard at
        // their origin, so blade and hilt fit without an offset.
        const FString Folder = FString::Printf("/Game/Jolly/Weapons/%s", Weapon);
        P.Add({FString::Printf("%s/SM_%s_Blade.SM_%s_Blade", *Folder, Weapon, Weapon),
               FString("Blade") + Weapon});
        P.Add(
            {FString::Printf("%s/SM_%s_Hilt.SM_%s_Hilt", *Folder, Weapon, Weapon), FString("Hilt") + Weapon});
    }
    return P;
}

// ---------------------------------------------------------------------------------------------------
// Item icons: 8 x 8 pictures ('#' foreground, '+' highlight, '.' clear) on a round badge.
struct FIconRow {
    // The end of the texture's name: "Star" is loaded as
    // "/Game/Jolly/Icons/T_Icon_Star.T_Icon_Star".
    const char* Name;
    // Fills the round disc behind the picture and shows through the picture's clear cells.
    FColor Badge;
    FColor Foreground;
    // Each string needs eight characters, because IconPixels indexes the rows without checking
    // their length. The first string covers pixel rows 4 to 6, the next 7 to 9, and so on.
    const char* Rows[8];
};

// The builders keep pointers to these rows, so the table has to stay at namespace scope.
const FIconRow IconRows[] = {
    {"Thunder",
     {60, 50, 140},
     {255, 220, 40},
     {"....##..", "...##...", "..##....", ".######.", "....##..", "...##...", "..##....", ".#......"}},
    {"Present",
     {150, 30, 40},
     {250, 210, 60},
     {".#....#.", "..#..#..", "########", "#...#..#", "########", "#...#..#", "#...#..#", "########"}},
    {"Star",
     {40, 60, 140},
     {255, 230, 60},
     {"...##...", "...##...", "########", ".######.", "..####..", ".##..##.", ".#....#.", "........"}},
    {"WingedBoot",
     {40, 110, 80},
     {240, 240, 240},
     {"#.......", "##.###..", ".#.###..", "...###..", "...###..", "...####.", "...#####", "........"}},
    {"BombPlus",
     {90, 40, 20},
     {20, 20, 30},
     {"......+.", ".....+..", "..###...", ".#####..", ".#####..", ".#####..", "..###...", "........"}},
    {"Swords",
     {110, 30, 30},
     {220, 225, 235},
     {"#......#", ".#....#.", "..#..#..", "...##...", "...##...", "..#..#..", "+#....#+", "++....++"}},
};

// Fits the picture exactly: 8 cells of 3 pixels make 24, plus a margin of 4 on both sides.
// IconPixels has the 3 and the 4 written into it, so another size needs new values there as well.
constexpr int32 IconSize = 32;

// Paints each pixel in layers: clear, then the disc, then the picture's cell, with the later layer
// winning. The result is rows of four bytes per pixel in the order red, green, blue, alpha, 4096
// bytes in all.
TArray<uint8> IconPixels(const FIconRow& Icon) {
    TArray<uint8> Px(size_t(IconSize) * IconSize * 4, 0);
    for (int32 Y = 0; Y < IconSize; ++Y)
        for (int32 X = 0; X < IconSize; ++X) {
            // Measures from the pixel's centre, hence the 0.5: X 0 gives -15.5 and X 31 gives
            // 15.5, which keeps the disc symmetric.
            const double Dx = X + 0.5 - IconSize / 2.0, Dy = Y + 0.5 - IconSize / 2.0;
            FColor C(0, 0, 0, 0);
            // The radius is 16, so the limit is 256. The pixel at X 16, Y 0 has 0.25 + 240.25 =
            // 240.5 and is inside; the corner pixel has 480.5 and stays clear.
            if (Dx * Dx + Dy * Dy <= IconSize * IconSize / 4.0) C = Icon.Badge;
            const int32 Cx = (X - 4) / 3, Cy = (Y - 4) / 3;
            // The lower bounds are needed as well as the upper ones, since integer division rounds
            // towards zero: X 2 and 3 also give cell 0 and would smear the first column into the
            // margin. At the far side X 27 is still in cell 7, while X 28 gives 8 and is left out.
            if (X >= 4 && Y >= 4 && Cx < 8 && Cy < 8) {
                const char Cell = Icon.Rows[Cy][Cx];
                // The picture is not cut to the disc. The first pixel of the top left cell, at 4,
                // 4, lies just outside it (264.5 against 256), yet a '#' there is still painted,
                // as in Swords.
                if (Cell == '#') C = Icon.Foreground;
                // The highlight is the same orange for every icon and does not come from the row.
                if (Cell == '+') C = FColor(255, 140, 30);
            }
            // Row by row from the start of the buffer: X 1, Y 2 begins at byte (2 * 32 + 1) * 4 =
            // 260.
            uint8* Out = &Px[(size_t(Y) * IconSize + X) * 4];
            Out[0] = C.R;
            Out[1] = C.G;
            Out[2] = C.B;
            Out[3] = C.A;
        }
    return Px;
}

// ---------------------------------------------------------------------------------------------------
UMaterial* MakeMaterial(const FMaterialRow& Row) {
    // The new object is not rooted here. Load takes it over, names it after its path and roots it
    // right after this builder returns.
    UMaterial* M = NewObject<UMaterial>();
    M->VectorParameters.Add("Color", Row.Color);
    // "Tint" starts white for every row, so a material's own colour is carried by "Color" alone.
    M->VectorParameters.Add("Tint", FLinearColor::White());
    M->ScalarParameters.Add("Glow", Row.Glow);
    M->ScalarParameters.Add("Opacity", Row.Opacity);
    M->ScalarParameters.Add("Roughness", Row.Roughness);
    M->BlendMode = Row.BlendMode;
    M->ShadingModel = Row.ShadingModel;
    return M;
}

// Runs inside the registry's Load, and loads the palette materials through the registry in turn.
// That works because it is called only after registration has finished; calling it while
// registering would enter Get again before the registry exists.
UStaticMesh* MakeModelMesh(const FModelRow& Model, const FVector& Scale) {
    UStaticMesh* Mesh = NewObject<UStaticMesh>();
    // Slots are added in the model's order, so a part's slot number can be used unchanged as the
    // material index. Meshes with the same palette name share one material object, since the
    // registry builds each path once.
    for (const char* Slot : Model.Slots)
        Mesh->StaticMaterials.Add(
            {FName(Slot), Cast<UMaterialInterface>(FAssetRegistry::Get().Load(PalettePath(Slot)))});
    // Position and size are scaled alike, which keeps a standing model on the ground. For Cottage2
    // the walls move from Z 100 to 90 and shrink from 200 to 180, so their foot is still at 0;
    // their scale becomes 2.4, 2.64, 1.8.
    for (const FPartRow& Part : Model.Parts)
        Mesh->Parts.Add({Part.Shape,
                         FTransform(Part.Rotation, Part.Location * Scale, Part.Size * Scale / 100.0),
                         Part.Slot});
    // Has to follow the loop, as the bounds are worked out from the parts added there.
    Mesh->ComputeBoundsFromParts();
    return Mesh;
}
}  // namespace

// Everything is registered lazily: an asset is built the first time something loads it.
void RegisterStandInCatalog(FAssetRegistry& Registry) {
    // The row is captured by value, so the builder does not depend on the loop variable.
    for (const FMaterialRow& Row : MaterialRows)
        Registry.AddLazyAsset(Row.Path, UMaterial::StaticClass(), [Row] { return MakeMaterial(Row); });
    for (const FMaterialRow& Row : PaletteRows)
        Registry.AddLazyAsset(PalettePath(Row.Path), UMaterial::StaticClass(),
                              [Row] { return MakeMaterial(Row); });

    // Static because the builders below hold pointers into this list and may run long after this
    // function has returned. Its rows must not move, so nothing may be added to it later.
    static const TArray<FModelRow> ModelRows = BuildModels();
    // A temporary index that avoids searching all the models for each path. Only the row pointers
    // found through it live on in the builders.
    TMap<FString, const FModelRow*> Models;
    for (const FModelRow& Row : ModelRows) Models.Add(Row.Name, &Row);
    for (const FMeshPathRow& Row : BuildMeshPaths()) {
        const FModelRow* Model = Models.FindRef(Row.Model);
        // A path whose model name is unknown is skipped without a message. When a mesh turns up
        // null, compare its Model text with the names in BuildModels first.
        if (!Model) continue;
        // Copied out of the row because the list of path rows is gone when the loop ends; the
        // model is captured as a pointer because its list is static.
        const FVector Scale = Row.Scale;
        Registry.AddLazyAsset(Row.Path, UStaticMesh::StaticClass(),
                              [Model, Scale] { return MakeModelMesh(*Model, Scale); });
    }

    for (const FIconRow& Icon : IconRows) {
        // Points into the namespace-scope table rather than to a copy, so the builder carries just
        // one pointer.
        const FIconRow* Row = &Icon;
        Registry.AddLazyAsset(FString::Printf("/Game/Jolly/Icons/T_Icon_%s.T_Icon_%s", Icon.Name, Icon.Name),
                              UTexture2D::StaticClass(), [Row] {
                                  UTexture2D* Texture = NewObject<UTexture2D>();
                                  Texture->SizeX = IconSize;
                                  Texture->SizeY = IconSize;
                                  // The buffer has to match the sizes set above: 32 x 32 pixels of
                                  // four bytes.
                                  Texture->Pixels = IconPixels(*Row);
                                  return Texture;
                              });
    }
}

// ---------------------------------------------------------------------------------------------------
// Skeletal stand-ins. The animals face +Y in their own space (their components turn them by yaw -90);
// the right side is -X.
namespace {
// Fills one record per animal: materials by slot, the bone tree, the shapes hung on the bones, and
// the clips. Bones are referred to by their position in the list, by other bones, parts and clips
// alike, so inserting a bone means renumbering all three.
TArray<FStandInSkeletalMesh> BuildSkeletalMeshes() {
    TArray<FStandInSkeletalMesh> Out;

    // Penguin, about 86 units tall. Bones: 0 root, 1 pelvis, 2 ribcage, 3 head, 4-6 right arm
    // (upper arm, forearm, palm), 7-9 left arm, 10-11 feet.
    FStandInSkeletalMesh Penguin;
    Penguin.Path = "/Game/Animal_pack_ultra_2/Meshes/Penguin/SK_penguin.SK_penguin";
    // Full object paths here, unlike the short palette names of the static models. The last number
    // of each part picks one of them: 0 black, 1 white, 2 orange.
    Penguin.SlotMaterials = {"/Engine/StandIn/M_Black.M_Black", "/Engine/StandIn/M_White.M_White",
                             "/Engine/StandIn/M_Orange.M_Orange"};
    // The number after the name is the parent's index, -1 for the root, and every parent stands
    // before its children. Positions are measured from the mesh's origin, not from the parent: the
    // head joint is at Z 70, as is the head sphere attached to it.
    Penguin.Bones = {
        {"AlienRoot", -1, {0, 0, 0}},       {"AlienPelvis", 0, {0, 0, 22}},  {"AlienRibcage", 1, {0, 0, 48}},
        {"AlienHead5", 2, {0, 0, 70}},      {"AlienRArm1", 2, {-21, 0, 56}}, {"AlienRArm2", 4, {-26, 0, 43}},
        {"AlienRArmPalm", 5, {-29, 2, 31}}, {"AlienLArm1", 2, {21, 0, 56}},  {"AlienLArm2", 7, {26, 0, 43}},
        {"AlienLArmPalm", 8, {29, 2, 31}},  {"AlienRFoot", 0, {-9, 4, 2}},   {"AlienLFoot", 0, {9, 4, 2}},
    };
    // The first number is the bone that carries the part, the last one the material slot. Part
    // positions use the same origin as the joints: the head sphere, 32 high at Z 70, reaches the
    // full height of 86.
    Penguin.Parts = {
        {1, S::Sphere, {0, 0, 34}, {}, {44, 40, 62}, 0},
        {2, S::Sphere, {0, 9, 34}, {}, {34, 24, 50}, 1},
        {3, S::Sphere, {0, 0, 70}, {}, {34, 32, 32}, 0},
        {3, S::Sphere, {0, 10, 68}, {}, {22, 16, 18}, 1},
        {3, S::Cone, {0, 20, 70}, {0, 0, -90}, {8, 8, 14}, 2},
        {3, S::Sphere, {-7, 14, 76}, {}, {5, 5, 5}, 0},
        {3, S::Sphere, {7, 14, 76}, {}, {5, 5, 5}, 0},
        {4, S::Sphere, {-25, 0, 44}, {0, 0, -12}, {7, 14, 30}, 0},
        {7, S::Sphere, {25, 0, 44}, {0, 0, 12}, {7, 14, 30}, 0},
        {10, S::Sphere, {-9, 7, 2}, {}, {12, 18, 5}, 2},
        {11, S::Sphere, {9, 7, 2}, {}, {12, 18, 5}, 2},
    };
    // Each clip has its path, a length and a list of bone movements, which begin with the bone's
    // index. Left and right arms (7 and 4) get opposite signs, so they mirror each other. In the
    // run clip the feet share one movement, and the left one adds 3.14159, half a circle in
    // radians, to set it apart from the right.
    Penguin.Clips = {
        {"/Game/Animal_pack_ultra_2/Animations/penguin_idle_v1_anim.penguin_idle_v1_anim",
         2.0f,
         {{2, {0, 0, 3}, 1}, {3, {4, 0, 0}, 1, 1.5f}, {4, {0, 0, 6}, 1}, {7, {0, 0, -6}, 1}}},
        {"/Game/Animal_pack_ultra_2/Animations/penguin_run_anim.penguin_run_anim",
         0.6f,
         {{1, {0, 0, 10}, 1},
          {4, {0, 0, 25}, 1},
          {7, {0, 0, -25}, 1},
          {10, {20, 0, 0}, 1},
          {11, {20, 0, 0}, 1, 3.14159f}}},
        {"/Game/Animal_pack_ultra_2/Animations/penguin_bite_anim.penguin_bite_anim",
         1.0f,
         {{3, {-20, 0, 0}, 1}}},
        {"/Game/Animal_pack_ultra_2/Animations/penguin_jump_anim.penguin_jump_anim",
         0.8f,
         {{4, {0, 0, 50}, 0.5f}, {7, {0, 0, -50}, 0.5f}}},
    };
    // Adds a copy, so changes made to the local record after this line would be lost.
    Out.Add(Penguin);

    // Leopard, about 200 units long and 100 high. Bones: 0 root, 1 spine, 2 chest, 3 head, 4 tail,
    // 5-8 legs (front right, front left, back right, back left).
    FStandInSkeletalMesh Leopard;
    Leopard.Path = "/Game/Jolly/Animals/Leopard/SK_Leopard.SK_Leopard";
    // Slot 0 is the fur, slot 1 the black of the nose and spots, slot 2 the cream of the belly and
    // muzzle.
    Leopard.SlotMaterials = {"/Engine/StandIn/M_Fur.M_Fur", "/Engine/StandIn/M_Black.M_Black",
                             "/Engine/StandIn/M_Cream.M_Cream"};
    // The leg joints sit at the top of the legs: they are at Z 50, and each leg cylinder is 50
    // high centred at 26, so it spans 1 to 51. The legs turn about that upper end. Front legs hang
    // from the chest, back legs from the spine.
    Leopard.Bones = {
        {"Root", -1, {0, 0, 0}},    {"Spine", 0, {0, -30, 62}},   {"Chest", 1, {0, 35, 66}},
        {"Head", 2, {0, 80, 82}},   {"Tail", 1, {0, -80, 66}},    {"LegFR", 2, {-18, 45, 50}},
        {"LegFL", 2, {18, 45, 50}}, {"LegBR", 1, {-18, -50, 50}}, {"LegBL", 1, {18, -50, 50}},
    };
    Leopard.Parts = {
        {1, S::Sphere, {0, -20, 64}, {}, {50, 100, 46}, 0},
        {2, S::Sphere, {0, 35, 66}, {}, {52, 80, 50}, 0},
        {2, S::Sphere, {0, 30, 52}, {}, {36, 60, 24}, 2},
        {3, S::Sphere, {0, 85, 84}, {}, {40, 44, 36}, 0},
        {3, S::Sphere, {0, 104, 78}, {}, {20, 16, 16}, 2},
        {3, S::Cone, {-12, 82, 104}, {}, {10, 6, 14}, 0},
        {3, S::Cone, {12, 82, 104}, {}, {10, 6, 14}, 0},
        {3, S::Sphere, {0, 112, 80}, {}, {6, 4, 5}, 1},
        {4, S::Cylinder, {0, -110, 58}, {0, 0, 70}, {9, 9, 70}, 0},
        {5, S::Cylinder, {-18, 45, 26}, {}, {13, 13, 50}, 0},
        {6, S::Cylinder, {18, 45, 26}, {}, {13, 13, 50}, 0},
        {7, S::Cylinder, {-18, -50, 26}, {}, {14, 14, 50}, 0},
        {8, S::Cylinder, {18, -50, 26}, {}, {14, 14, 50}, 0},
        {1, S::Sphere, {12, -30, 84}, {}, {9, 9, 5}, 1},
        {1, S::Sphere, {-14, 0, 86}, {}, {9, 9, 5}, 1},
        {2, S::Sphere, {8, 40, 90}, {}, {9, 9, 5}, 1},
    };
    // In the run clip the front right and back left legs (5 and 8) move together, and the other
    // two (6 and 7) are offset by half a circle, which pairs the legs diagonally. Catch moves both
    // front legs alike, and the pounce turns front and back legs in opposite directions.
    Leopard.Clips = {
        {"/Game/Jolly/Animals/Leopard/Leopard_Anim_Armature_Idle.Leopard_Anim_Armature_Idle",
         2.5f,
         {{3, {3, 5, 0}, 1}, {4, {0, 0, 10}, 1}}},
        {"/Game/Jolly/Animals/Leopard/Leopard_Anim_Armature_Run.Leopard_Anim_Armature_Run",
         0.6f,
         {{5, {30, 0, 0}, 1},
          {6, {30, 0, 0}, 1, 3.14159f},
          {7, {30, 0, 0}, 1, 3.14159f},
          {8, {30, 0, 0}, 1},
          {1, {4, 0, 0}, 2}}},
        {"/Game/Jolly/Animals/Leopard/Leopard_Anim_Armature_Catch.Leopard_Anim_Armature_Catch",
         0.8f,
         {{3, {-25, 0, 0}, 0.5f}, {5, {-40, 0, 0}, 0.5f}, {6, {-40, 0, 0}, 0.5f}}},
        {"/Game/Jolly/Animals/Leopard/Leopard_Anim_Armature_Pounce.Leopard_Anim_Armature_Pounce",
         0.7f,
         {{1, {-15, 0, 0}, 0.5f},
          {5, {-50, 0, 0}, 0.5f},
          {6, {-50, 0, 0}, 0.5f},
          {7, {40, 0, 0}, 0.5f},
          {8, {40, 0, 0}, 0.5f}}},
    };
    Out.Add(Leopard);

    // Seagull, about 34 units across the wings, centred on its body. Bones: 0 root, 1 body, 2 head,
    // 3 right wing, 4 left wing.
    FStandInSkeletalMesh Seagull;
    // The body is centred on the origin, unlike the penguin and the leopard, whose origin is at
    // their feet, so the bird's own position is the middle of its body.
    Seagull.Path = "/Game/Jolly/Animals/Seagull/SK_Seagull.SK_Seagull";
    Seagull.SlotMaterials = {"/Engine/StandIn/M_White.M_White", "/Engine/StandIn/M_Grey.M_Grey",
                             "/Engine/StandIn/M_Orange.M_Orange"};
    // Both wing joints lie 4 units from the middle, close to the inner edge of the wing boxes, so
    // the wings turn at the body and their tips travel furthest.
    Seagull.Bones = {
        {"Root", -1, {0, 0, 0}},  {"Body", 0, {0, 0, 0}},  {"Head", 1, {0, 11, 3}},
        {"WingR", 1, {-4, 0, 2}}, {"WingL", 1, {4, 0, 2}},
    };
    Seagull.Parts = {
        {1, S::Sphere, {0, 0, 0}, {}, {10, 24, 9}, 0},  {1, S::Cone, {0, -14, 0}, {0, 0, 90}, {8, 4, 8}, 1},
        {2, S::Sphere, {0, 12, 4}, {}, {8, 9, 8}, 0},   {2, S::Cone, {0, 19, 3}, {0, 0, -90}, {3, 3, 6}, 2},
        {3, S::Cube, {-15, 0, 2}, {}, {26, 9, 1.5}, 1}, {4, S::Cube, {15, 0, 2}, {}, {26, 9, 1.5}, 1},
    };
    // The wings lie on opposite sides of the joint axis, so their opposite signs, 35 and -35,
    // carry both tips the same way and the bird flaps instead of rolling.
    Seagull.Clips = {
        {"/Game/Jolly/Animals/Seagull/SK_Seagull_Anim.SK_Seagull_Anim",
         0.8f,
         {{3, {35, 0, 0}, 1}, {4, {-35, 0, 0}, 1}, {1, {0, 0, 3}, 1}}},
    };
    Out.Add(Seagull);
    return Out;
}
}  // namespace

const TArray<FStandInSkeletalMesh>& GetStandInSkeletalMeshes() {
    // Built on the first call and kept for the rest of the program, so callers may hold on to the
    // reference and to the records in it. The slot materials are stored as paths, so building this
    // list loads nothing and does not touch the registry.
    static const TArray<FStandInSkeletalMesh> Meshes = BuildSkeletalMeshes();
    return Meshes;
}
