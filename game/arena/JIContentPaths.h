// Paths of the content the arena is built from.
#pragma once

namespace JIContent {
// Object paths: the package comes before the dot, the object inside it after the dot. Renaming an
// asset means changing both halves.
inline constexpr const char* ColorMaterial = "/Game/Jolly/Materials/M_JI_Color.M_JI_Color";
inline constexpr const char* GlowMaterial = "/Game/Jolly/Materials/M_JI_Glow.M_JI_Glow";
inline constexpr const char* IceMaterial = "/Game/Jolly/Materials/M_JI_Ice.M_JI_Ice";
inline constexpr const char* IconMaterial = "/Game/Jolly/Materials/M_JI_Icon.M_JI_Icon";
inline constexpr const char* StonesMaterial = "/Game/Jolly/Textures/MI_Stones4x4.MI_Stones4x4";

// Basic shapes from the engine's own content root, not from the game's.
inline constexpr const char* Cube = "/Engine/BasicShapes/Cube.Cube";
inline constexpr const char* Plane = "/Engine/BasicShapes/Plane.Plane";
inline constexpr const char* Sphere = "/Engine/BasicShapes/Sphere.Sphere";
inline constexpr const char* Cylinder = "/Engine/BasicShapes/Cylinder.Cylinder";

inline constexpr const char* StonesMesh = "/Game/Jolly/Ground/Stones4x4.Stones4x4";
inline constexpr const char* SnowflakeMesh = "/Game/Jolly/Props/Snowflake/Snowflake1.Snowflake1";
// A folder, not an object path: it has no part after the dot, so it suits code that lists a
// folder's meshes, not a load of one object.
inline constexpr const char* CannonFolder = "/Game/Jolly/Props/Cannons";
}  // namespace JIContent
