// Frame time of a full arena-sized scene at 1280 x 720 on the software renderer: ground stones, ice,
// snowfall, a few hundred props made of basic-shape stand-ins, lights, sky and fog, seen through the
// penguin camera (arm 2100, pitch -38, yaw 225, field of view 32). Prints the number of shape instances
// drawn and the mean and worst frame time.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "engine/content/LoadObject.h"
#include "engine/render/GL.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "engine/world/CameraActor.h"
#include "engine/world/InstancedStaticMeshComponent.h"
#include "engine/world/LightComponents.h"
#include "engine/world/PlayerController.h"
#include "engine/world/TextRenderComponent.h"
#include "engine/world/World.h"

namespace {
class AArenaScene : public AActor {
    DECLARE_CLASS(AArenaScene, AActor)
public:
    AArenaScene() {
        Root = CreateDefaultSubobject<USceneComponent>("Root");
        SetRootComponent(Root);
    }
    template <class T>
    T* Add() {
        T* C = NewObject<T>(this);
        C->SetupAttachment(Root);
        C->RegisterComponent();
        return C;
    }
    UMaterialInstanceDynamic* MID(const char* Path, const FLinearColor& Color, float Glow, float Opacity) {
        auto* M = UMaterialInstanceDynamic::Create(LoadObject<UMaterialInterface>(nullptr, Path), this);
        M->SetVectorParameterValue("Color", Color);
        M->SetScalarParameterValue("Glow", Glow);
        M->SetScalarParameterValue("Opacity", Opacity);
        return M;
    }
    // A mesh scaled to a height, standing on the ground.
    void Prop(const FString& Path, const FVector& At, float Yaw, float Height) {
        UStaticMesh* Mesh = LoadObject<UStaticMesh>(nullptr, Path);
        if (!Mesh) return;
        const FBox B = Mesh->GetBoundingBox();
        const double S = Height / FMath::Max(B.GetSize().Z, 0.01);
        auto* C = Add<UStaticMeshComponent>();
        C->SetStaticMesh(Mesh);
        C->SetRelativeLocation(At - FVector(0, 0, B.Min.Z * S));
        C->SetRelativeRotation(FRotator(0, Yaw, 0));
        C->SetRelativeScale3D(FVector(S));
    }
    USceneComponent* Root;
};

uint32 Hash(int32 X, int32 Y) { return uint32(X) * 73856093u ^ uint32(Y) * 19349663u; }

void BuildScene(UWorld& World) {
    AArenaScene* A = World.SpawnActor<AArenaScene>(FTransform());
    auto* Sun = A->Add<UDirectionalLightComponent>();
    Sun->SetRelativeRotation(FRotator(-48, 155, 0));
    Sun->SetIntensity(3.2f);
    Sun->SetLightColor(FLinearColor(1.0f, 0.95f, 0.88f));
    A->Add<USkyAtmosphereComponent>();
    auto* Sky = A->Add<USkyLightComponent>();
    Sky->SetIntensity(0.9f);
    Sky->SetLightColor(FLinearColor(0.85f, 0.92f, 1.0f));
    auto* Fog = A->Add<UExponentialHeightFogComponent>();
    Fog->SetFogDensity(0.012f);
    Fog->SetFogHeightFalloff(0.05f);
    Fog->SetFogInscatteringColor(FLinearColor(0.55f, 0.65f, 0.8f));
    Fog->SetStartDistance(2500);

    UStaticMesh* Stones = LoadObject<UStaticMesh>(nullptr, "/Game/Jolly/Ground/Stones4x4.Stones4x4");
    UStaticMesh* Plane = LoadObject<UStaticMesh>(nullptr, "/Engine/BasicShapes/Plane.Plane");
    UStaticMesh* Cube = LoadObject<UStaticMesh>(nullptr, "/Engine/BasicShapes/Cube.Cube");
    auto* StoneLayer = A->Add<UInstancedStaticMeshComponent>();
    StoneLayer->SetStaticMesh(Stones);
    auto* StoneMat = UMaterialInstanceDynamic::Create(
        LoadObject<UMaterialInterface>(nullptr, "/Game/Jolly/Textures/MI_Stones4x4.MI_Stones4x4"), A);
    StoneMat->SetVectorParameterValue("Tint", FLinearColor(0.55f, 0.66f, 0.8f));
    StoneLayer->SetMaterial(0, StoneMat);
    auto* Ice = A->Add<UInstancedStaticMeshComponent>();
    Ice->SetStaticMesh(Plane);
    Ice->SetMaterial(
        0, A->MID("/Game/Jolly/Materials/M_JI_Color.M_JI_Color", FLinearColor(0.2f, 0.47f, 0.75f), 0, 0.45f));
    auto* Lines = A->Add<UInstancedStaticMeshComponent>();
    Lines->SetStaticMesh(Cube);
    Lines->SetMaterial(
        0, A->MID("/Game/Jolly/Materials/M_JI_Glow.M_JI_Glow", FLinearColor(1, 0.25f, 0.2f), 6, 0.45f));

    // Eight grids of about 24 x 16 tiles side by side along Y, like the arena's tile map.
    const char* Props[] = {"Tree2",   "Pine4", "Tree1",  "Snow2", "Stump2",
                           "Snowman", "Well",  "Fence1", "Wall1"};
    for (int32 Grid = 0; Grid < 8; ++Grid) {
        const int32 OY = Grid * 22;
        for (int32 BX = 0; BX < 6; ++BX)
            for (int32 BY = 0; BY < 4; ++BY)
                StoneLayer->AddInstance(FTransform(FRotator(0, ((BX + BY) & 3) * 90.0, 0),
                                                   FVector(BX * 400 + 150, (OY + BY * 4) * 100 + 150, 0),
                                                   FVector(1.02, 1, 1)));
        for (int32 X = 0; X < 24; ++X)
            for (int32 Y = 0; Y < 16; ++Y) {
                const uint32 H = Hash(X, OY + Y);
                const FVector At(X * 100, (OY + Y) * 100, 0);
                if (Grid == 2 && X > 4 && X < 20 && Y > 2 && Y < 13)
                    Ice->AddInstance(FTransform(FVector(At.X, At.Y, 12.8)));
                const bool bBorder = X == 0 || Y == 0 || X == 23 || Y == 15;
                if (bBorder)
                    A->Prop(FString::Printf("/Game/Jolly/Props/Cozy/%s.%s", Props[H % 3], Props[H % 3]), At,
                            H % 360, 230);
                else if (H % 11 == 0) {
                    const char* Name = Props[3 + H % 6];
                    A->Prop(FString::Printf("/Game/Jolly/Props/Cozy/%s.%s", Name, Name), At, H % 360, 100);
                } else if (H % 13 == 0) {
                    A->Prop("/Game/Jolly/Props/Seasonal/rock_034.rock_034", At, H % 360, 110);
                    A->Prop("/Game/Jolly/Props/Seasonal/rock_067.rock_067", At + FVector(0, 0, 60), H % 360,
                            30);
                }
            }
        for (int32 K = 0; K < 7; ++K)
            Lines->AddInstance(FTransform(FRotator(), FVector((K + 5) * 100 - 50, OY * 100 + 550, 14),
                                          FVector(0.03, 6, 0.03)));
        auto* Label = A->Add<UTextRenderComponent>();
        Label->SetText(FString::Printf("Grid %d", Grid));
        Label->SetRelativeLocation(FVector(1200, OY * 100 + 800, 230));
        Label->SetRelativeRotation(FRotator(0, 45, 0));
        Label->SetWorldSize(34);
        Label->SetHorizontalAlignment(EHTA_Center);
    }
    // Ground, snowfall, clouds and mountains.
    auto* Ground = A->Add<UStaticMeshComponent>();
    Ground->SetStaticMesh(Plane);
    Ground->SetMaterial(
        0, A->MID("/Game/Jolly/Materials/M_JI_Color.M_JI_Color", FLinearColor(0.86f, 0.9f, 0.97f), 0, 0.45f));
    Ground->SetRelativeLocation(FVector(1000, 5000, -3));
    Ground->SetRelativeScale3D(FVector(800));
    auto* Snow = A->Add<UInstancedStaticMeshComponent>();
    Snow->SetStaticMesh(
        LoadObject<UStaticMesh>(nullptr, "/Game/Jolly/Props/Snowflake/Snowflake1.Snowflake1"));
    Snow->SetMaterial(
        0, A->MID("/Game/Jolly/Materials/M_JI_Glow.M_JI_Glow", FLinearColor(0.9f, 0.95f, 1.0f), 2, 0.45f));
    std::srand(7);
    for (int32 I = 0; I < 450; ++I)
        Snow->AddInstance(FTransform(
            FRotator(std::rand() % 360, std::rand() % 360, 0),
            FVector(std::rand() % 3600 - 1800, std::rand() % 3600 - 1800, std::rand() % 1400), FVector(3.5)));
    for (int32 I = 0; I < 18; ++I) {
        const FString Name = FString::Printf("Cloud%d", I % 5 + 1);
        A->Prop(FString::Printf("/Game/Jolly/Props/Cozy/%s.%s", *Name, *Name),
                FVector(-3300 + (I * 577) % 1600, I * 1700 - 1500, 1800 + (I * 311) % 900), I * 40, 300);
    }
    for (int32 I = 0; I < 6; ++I)
        for (const char* Part : {"SM_SnowLowpoly3_Base", "SM_SnowLowpoly3_Peak", "SM_SnowLowpoly3_Side"})
            A->Prop(FString::Printf("/Game/Jolly/Props/SnowLowpoly3/%s.%s", Part, Part),
                    FVector(-4600, 4000 + I * 4800, -40), I * 90, 4000);
}
}  // namespace

int main(int argc, char** argv) {
    const int32 Frames = argc > 1 ? std::atoi(argv[1]) : 60;
    FRenderer Renderer;
    if (!Renderer.Init({1280, 720, "bench", false, false})) {
        std::printf("render_frame: no GL context (%s)\n", *Renderer.GetError());
        return 0;
    }
    UWorld World;
    World.BeginPlay();
    BuildScene(World);
    APlayerController* PC = World.SpawnActor<APlayerController>(FTransform());
    PC->SetAsLocalPlayerController();
    const FRotator Arm(-38, 225, 0);
    const FVector Lobby(1100, 600, 60);
    ACameraActor* Camera = World.SpawnActor<ACameraActor>(FTransform(Arm, Lobby - Arm.Vector() * 2100));
    Camera->GetCameraComponent()->SetFieldOfView(32);
    PC->SetViewTarget(Camera);
    PC->UpdateCameraManager(0);

    using Clock = std::chrono::steady_clock;
    double Total = 0, Worst = 0;
    for (int32 I = 0; I < Frames + 3; ++I) {
        const auto T0 = Clock::now();
        Renderer.RenderFrame(World, PC, std::getenv("ICEBOUND_BENCH_NOSWAP") == nullptr);
        GL.Finish();
        const double Ms = std::chrono::duration<double, std::milli>(Clock::now() - T0).count();
        if (I < 3) continue;  // warm-up: shader compiles, first uploads
        Total += Ms;
        Worst = FMath::Max(Worst, Ms);
    }
    if (const char* Shot = std::getenv("ICEBOUND_BENCH_SHOT")) {
        Renderer.RenderFrame(World, PC, false);
        WritePNG(Shot, Renderer.GetWidth(), Renderer.GetHeight(), Renderer.ReadPixels());
    }
    std::printf(
        "render_frame: 1280x720, %d instances, %d texts, %d frames: mean %.2f ms, worst %.2f ms (goal 16 "
        "ms)\n",
        Renderer.GetDrawList().NumInstances(), Renderer.GetDrawList().Texts.Num(), Frames, Total / Frames,
        Worst);
    return 0;
}
