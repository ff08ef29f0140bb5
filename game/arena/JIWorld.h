// The arena actor. Every machine spawns exactly one (its game state does), never replicated: the
// constructor builds the tile data from the compiled-in grids, BeginPlay builds every visual of the
// arena (ground, tiles, props, lobby furniture, lights, sky, fog, surroundings, snowfall). Since it
// stands at the origin, a position relative to its root is a world position.
//
// A process that renders nothing still builds the whole static arena and keeps the tile data up to
// date, but makes no snowfall and no visuals of bombs, pickups or duel walls. Game thread only.
#pragma once

#include "engine/world/Actor.h"
#include "game/arena/JIArenaVisuals.h"
#include "game/arena/JITileMap.h"

class UInstancedStaticMeshComponent;
class UMaterialInterface;
class UStaticMesh;
class UTextRenderComponent;

class AJIWorld : public AActor, public FJITileMap {
    DECLARE_CLASS(AJIWorld, AActor)
public:
    AJIWorld();

    void BeginPlay() override;
    // Moves and fades everything the views and effects made, ends each effect on its own clock and
    // moves the snowfall. Presentation only: nothing a rule reads changes here.
    void Tick(float DeltaSeconds) override;

    // Views of the match record's arrays; the game state calls each from its change handler.
    // Destroyed tiles and duel walls change the tile data on every machine.
    void RefreshDestroyedTiles(const TArray<FIntPoint>& Tiles);
    void RefreshDuelWalls(const TArray<FIntPoint>& Walls);
    void RefreshHatPads(const TArray<int32>& Choices);
    void RefreshRankBoard(const TArray<FJIRankRow>& Rows);
    void RefreshBombs(const TArray<FJIBombState>& Bombs);
    void RefreshPickups(const TArray<FJIPickup>& Pickups);

    // One-off events of a match, handed on by the match record's multicasts. Visual only; without
    // rendering only the explosion and the cannon shot build anything (and not on a dedicated server).
    void ShowExplosion(int32 Id, const TArray<FIntPoint>& Tiles);
    void ShowCannonShot(int32 Id, int32 Cannon, FIntPoint Target, float Flight, float Fuse);
    void ShowSeagull(const FVector& From, const FVector& To, float Duration);
    void ShowSnowball(int32 Id, FIntPoint From, EJIDir Dir, float Step, bool bGiant);
    void ShowSnowSplat(int32 Id, FIntPoint At, bool bHit);
    void ShowAvalanche(FIntPoint From, EJIDir Dir, int32 Length, int32 Width, float StartAt, float Step);
    // Short-lived snow pieces thrown from Origin.
    void SpawnBurst(const FVector& Origin, int32 Count, float Size);
    // Seconds until the nearest announced avalanche starts: 0 while one sweeps, -1 with none left.
    float SecondsToAvalanche(float ServerNow) const;

    // Builders; each new component is owned by this actor, registered and attached under Root.
    UMaterialInstanceDynamic* MakeMID(const char* MaterialPath, const FLinearColor& Color, float Glow,
                                      float Opacity);
    UInstancedStaticMeshComponent* AddISM(UStaticMesh* Mesh, UMaterialInterface* Material, bool bCastShadow);
    UStaticMeshComponent* AddMeshPart(USceneComponent* Parent, UStaticMesh* Mesh,
                                      UMaterialInterface* Material, const FVector& Location,
                                      const FVector& Scale, bool bCastShadow);
    USceneComponent* AddPivot(const FVector& Location, float YawDeg);

    // The props of one grid character, and the seeded scenery around one grid.
    void BuildCell(FIntPoint Tile, EJITileKind Kind, char Letter, int32 GridIndex);
    void BuildZoneBorder(int32 GridIndex);

    // Whether this process draws anything (not "nullrhi", not a commandlet without rendering).
    bool IsRenderingArena() const;

    TMap<FIntPoint, USceneComponent*> SnowmanProps;    // pivot of the snowman on each S tile
    TMap<FIntPoint, USceneComponent*> WallBlockProps;  // pivot of the wall block on each X/x tile
    // The twelve hat displays in grid order, then the five map-pad models in map-pad order.
    TArray<USceneComponent*> DisplayPivots;
    TArray<UTextRenderComponent*> RankTexts;  // 5 rows of name, wins, win rate
    TArray<FJIRankRow> LastRankings;
    TArray<USceneComponent*> CannonPivots;  // grid order

    USceneComponent* Root = nullptr;
    UInstancedStaticMeshComponent* StonesISM = nullptr;
    UInstancedStaticMeshComponent* IceStonesISM = nullptr;
    UInstancedStaticMeshComponent* FrostISM = nullptr;
    UInstancedStaticMeshComponent* RedTileISM = nullptr;
    UInstancedStaticMeshComponent* BlueTileISM = nullptr;
    UInstancedStaticMeshComponent* PadISM = nullptr;
    UInstancedStaticMeshComponent* RedLineISM = nullptr;
    UInstancedStaticMeshComponent* BlueLineISM = nullptr;
    UInstancedStaticMeshComponent* SnowfallISM = nullptr;
    UInstancedStaticMeshComponent* PlazaLineISM = nullptr;
    // Every material instance made for the arena's lifetime.
    TArray<UObject*> Keep;

    UMaterialInstanceDynamic* RockStoneMID = nullptr;
    UMaterialInstanceDynamic* RockSnowMID = nullptr;
    UMaterialInstanceDynamic* BlockMID = nullptr;
    UMaterialInstanceDynamic* BlockCapMID = nullptr;
    UMaterialInstanceDynamic* IceBlockMID = nullptr;
    UMaterialInstanceDynamic* IceCoreMID = nullptr;

    UMaterialInstanceDynamic* BombBallMID = nullptr;
    UMaterialInstanceDynamic* BombRedMID = nullptr;
    UMaterialInstanceDynamic* BombBlueMID = nullptr;
    UMaterialInstanceDynamic* BombSparkMID = nullptr;
    UMaterialInstanceDynamic* DuelWallMID = nullptr;
    UMaterialInstanceDynamic* PickupGlowMID = nullptr;
    TMap<FIntPoint, FJIDuelWallBlock> DuelWallBlocks;
    TMap<int32, FJIBombVisual> BombVisuals;
    TMap<int32, FJIPickupVisual> PickupVisuals;

    UMaterialInstanceDynamic* SnowMID = nullptr;
    UMaterialInstanceDynamic* AvalancheWarnMID = nullptr;
    TArray<FJIShellVisual> Shells;
    TArray<FJICannonKick> CannonKicks;
    TArray<FJIFlame> Flames;
    TArray<FJISeagullVisual> Seagulls;
    TMap<int32, FJISnowballVisual> Snowballs;
    TArray<FJIBurst> Bursts;
    TArray<FJIAvalancheLane> AvalancheLanes;
    float SpinTime = 0.f;  // sum of all delta seconds since the actor began; turns the displays

    TArray<FVector> FlakeVelocities;
    TArray<FVector> FlakePositions;
    TArray<int32> LastHatChoices;

private:
    void BuildLighting();
    void BuildArena();
    void BuildSurroundings();
    void BuildMapPads();
    void BuildRankBoard(const FVector& Location);
    void BuildSnowfall();
    // The prop materials, made on the first letter that needs them.
    void EnsurePropMaterials();
    void EnsureSnowMaterials();
    // A material of one short-lived effect: owned by the component that shows it, so it goes with it.
    UMaterialInstanceDynamic* MakeEffectMID(UObject* User, const char* MaterialPath,
                                            const FLinearColor& Color, float Glow, float Opacity);
    float ServerNow() const;
    // Seconds of this machine's world clock.
    float Now() const;
};
