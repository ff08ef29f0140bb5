// Records of the arena's moving visuals: the views of the match record's arrays and the one-off
// effects. Each holds the components it animates; the arena tick moves them and ends each record on
// its own clock. "Local" times are this machine's world seconds, "server" times the host's.
#pragma once

#include "engine/core/Math.h"
#include "game/module/JITypes.h"

class UMaterialBillboardComponent;
class UMaterialInstanceDynamic;
class USceneComponent;
class USkeletalMeshComponent;
class UStaticMeshComponent;

// An ice wall block of the duel ring, rising or sinking.
struct FJIDuelWallBlock {
    UStaticMeshComponent* Block = nullptr;
    float Since = 0.f;  // local; when it last started to rise or sink
    bool bLowering = false;
};

struct FJIBombVisual {
    UStaticMeshComponent* Body = nullptr;   // the ball
    UStaticMeshComponent* Spark = nullptr;  // the fuse light on top
    FVector From;
    FVector To;
    float MovedAt = 0.f;    // local
    float ExplodeAt = 0.f;  // server
};

struct FJIPickupVisual {
    USceneComponent* Holder = nullptr;
    UMaterialBillboardComponent* Billboard = nullptr;
    UStaticMeshComponent* Marker = nullptr;  // glowing disc on the landing tile
    FVector From;
    FVector To;
    float LandAt = 0.f;  // server
};

// A cannon shell in flight or lying on its target.
struct FJIShellVisual {
    int32 Id = 0;
    UStaticMeshComponent* Ball = nullptr;
    UStaticMeshComponent* Spark = nullptr;
    FVector From;
    FVector To;
    float FiredAt = 0.f;  // local
    float Flight = 0.f;
    float Fuse = 0.f;
};

struct FJICannonKick {
    int32 Cannon = 0;     // index into the cannon pivots
    float FiredAt = 0.f;  // local
};

// One tile of an explosion.
struct FJIFlame {
    UStaticMeshComponent* Cube = nullptr;
    UMaterialInstanceDynamic* Material = nullptr;
    float StartedAt = 0.f;  // local
    float Delay = 0.f;
};

struct FJISeagullVisual {
    USceneComponent* Holder = nullptr;
    USkeletalMeshComponent* Mesh = nullptr;
    UStaticMeshComponent* Shadow = nullptr;
    FVector From;
    FVector To;
    float StartedAt = 0.f;  // local
    float Duration = 0.f;
};

struct FJISnowballVisual {
    UStaticMeshComponent* Ball = nullptr;
    FIntPoint From;
    EJIDir Dir = EJIDir::Down;
    float StartedAt = 0.f;  // local
    float Step = 0.01f;     // seconds per tile
    int32 Tiles = 0;        // how far the ball can travel
    bool bGiant = false;
};

struct FJIBurst {
    TArray<UStaticMeshComponent*> Pieces;
    TArray<FVector> Velocities;  // units per second, one per piece
    FVector Origin;
    float StartedAt = 0.f;  // local
    float Size = 0.f;       // starting scale
};

struct FJIAvalancheLane {
    UStaticMeshComponent* Strip = nullptr;  // the warning; null once removed
    USceneComponent* Wave = nullptr;
    FIntPoint From;
    EJIDir Dir = EJIDir::Down;
    int32 Length = 0;
    int32 Width = 0;
    float StartAt = 0.f;  // server
    float Step = 0.01f;   // seconds per row
    int32 LastRow = -1;
};
