/*
 * Creates the arena actor's root and supplies the helpers its builders share: material instances,
 * instanced layers, single mesh parts, pivots and two clocks. Play starts with lighting, ground
 * and props, then the surroundings, and only then are the stored hat choices and rankings shown,
 * because they dress what the builders made. The helpers attach a component and set it up before
 * registering it, and the two mesh helpers also turn its collision off.
 */
#include "game/arena/JIWorld.h"

#include "engine/world/GameStateBase.h"
#include "engine/world/InstancedStaticMeshComponent.h"
#include "engine/world/Material.h"
#include "engine/world/World.h"
#include "game/arena/JIAssets.h"

AJIWorld::AJIWorld() {
    PrimaryActorTick.bCanEverTick = true;
    bReplicates = false;
    Root = CreateDefaultSubobject<USceneComponent>("Root");
    SetRootComponent(Root);
    // The tile data (FJITileMap) is complete once the base is constructed.
}

void AJIWorld::BeginPlay() {
    AActor::BeginPlay();
    BuildLighting();
    BuildArena();
    BuildSurroundings();
    // Hats and rankings that arrived before the arena was built.
    RefreshHatPads(LastHatChoices);
    RefreshRankBoard(LastRankings);
}

bool AJIWorld::IsRenderingArena() const {
    const UWorld* W = GetWorld();
    return W && W->IsRendering() && W->GetNetMode() != NM_DedicatedServer;
}

UMaterialInstanceDynamic* AJIWorld::MakeMID(const char* MaterialPath, const FLinearColor& Color, float Glow,
                                            float Opacity) {
    UMaterialInstanceDynamic* MID = MakeEffectMID(this, MaterialPath, Color, Glow, Opacity);
    // Keep holds the instance for the arena's lifetime, so this suits materials that are made once
    // and shared. An effect that comes and goes uses MakeEffectMID, or the list would grow with
    // each one.
    Keep.Add(MID);
    return MID;
}

UMaterialInstanceDynamic* AJIWorld::MakeEffectMID(UObject* User, const char* MaterialPath,
                                                  const FLinearColor& Color, float Glow, float Opacity) {
    UMaterialInstanceDynamic* MID = UMaterialInstanceDynamic::Create(LoadRootedMaterial(MaterialPath), User);
    MID->SetVectorParameterValue("Color", Color);
    MID->SetScalarParameterValue("Glow", Glow);
    MID->SetScalarParameterValue("Opacity", Opacity);
    return MID;
}

float AJIWorld::Now() const {
    const UWorld* W = GetWorld();
    return W ? static_cast<float>(W->GetTimeSeconds()) : 0.f;
}

float AJIWorld::ServerNow() const {
    const UWorld* W = GetWorld();
    if (!W) return 0.f;
    const AGameStateBase* State = W->GetGameState();
    // Until a game state exists the local world time stands in, so a time taken before it arrives
    // may not compare with one taken after.
    return static_cast<float>(State ? State->GetServerWorldTimeSeconds() : W->GetTimeSeconds());
}

UInstancedStaticMeshComponent* AJIWorld::AddISM(UStaticMesh* Mesh, UMaterialInterface* Material,
                                                bool bCastShadow) {
    UInstancedStaticMeshComponent* ISM = NewObject<UInstancedStaticMeshComponent>(this);
    ISM->SetupAttachment(Root);
    ISM->SetStaticMesh(Mesh);
    if (Material) ISM->SetMaterial(0, Material);
    ISM->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    ISM->SetCastShadow(bCastShadow);
    ISM->RegisterComponent();
    return ISM;
}

UStaticMeshComponent* AJIWorld::AddMeshPart(USceneComponent* Parent, UStaticMesh* Mesh,
                                            UMaterialInterface* Material, const FVector& Location,
                                            const FVector& Scale, bool bCastShadow) {
    UStaticMeshComponent* Part = NewObject<UStaticMeshComponent>(this);
    Part->SetupAttachment(Parent ? Parent : Root);
    Part->SetStaticMesh(Mesh);
    // With a null material the mesh keeps its own. Effects pass null and set slot 0 afterwards,
    // because their material is owned by the part, which must exist first.
    if (Material) Part->SetMaterial(0, Material);
    Part->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    Part->SetCastShadow(bCastShadow);
    Part->SetRelativeLocation(Location);
    Part->SetRelativeScale3D(Scale);
    Part->RegisterComponent();
    return Part;
}

USceneComponent* AJIWorld::AddPivot(const FVector& Location, float YawDeg) {
    USceneComponent* Pivot = NewObject<USceneComponent>(this);
    Pivot->SetupAttachment(Root);
    Pivot->SetRelativeLocationAndRotation(Location, FRotator(0, YawDeg, 0));
    Pivot->RegisterComponent();
    return Pivot;
}
