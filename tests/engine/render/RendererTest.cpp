/*
 * Renders a small world through the whole path, from player camera to scene to HUD, and checks
 * single pixels of the result. The fixture builds the world, a local player, a HUD and a camera;
 * RenderFrame then draws them, and the picture is read back from the renderer or from a screenshot
 * file. The probed pixels are chosen so that sky, ground and HUD tile each have a clear colour of
 * their own. The tests are skipped where no GL context can be made.
 */
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "engine/world/CameraActor.h"
#include "engine/world/HUD.h"
#include "engine/world/LightComponents.h"
#include "engine/world/PlayerController.h"
#include "engine/world/StaticMeshComponent.h"
#include "engine/world/TextRenderComponent.h"
#include "engine/world/World.h"
#include "tests/engine/render/RenderTestUtil.h"

namespace {
// A small scene: a green ground, the sun, sky light, atmosphere and a yellow label.
class AScenery : public AActor {
    DECLARE_CLASS(AScenery, AActor)
public:
    AScenery() {
        Root = CreateDefaultSubobject<USceneComponent>("Root");
        SetRootComponent(Root);
        Ground = CreateDefaultSubobject<UStaticMeshComponent>("Ground");
        Ground->SetupAttachment(Root);
        Sun = CreateDefaultSubobject<UDirectionalLightComponent>("Sun");
        Sun->SetupAttachment(Root);
        // Pitch -48 points the light downwards, and yaw 155 sends it mostly towards -X, against
        // the view of the fixture's camera, which looks along +X.
        Sun->SetRelativeRotation(FRotator(-48, 155, 0));
        Sun->SetIntensity(3.2f);
        Sky = CreateDefaultSubobject<USkyLightComponent>("Sky");
        Sky->SetupAttachment(Root);
        Sky->SetIntensity(0.9f);
        Atmosphere = CreateDefaultSubobject<USkyAtmosphereComponent>("Atmosphere");
        Atmosphere->SetupAttachment(Root);
        Label = CreateDefaultSubobject<UTextRenderComponent>("Label");
        Label->SetupAttachment(Root);
    }
    USceneComponent* Root;
    UStaticMeshComponent* Ground;
    UDirectionalLightComponent* Sun;
    USkyLightComponent* Sky;
    USkyAtmosphereComponent* Atmosphere;
    UTextRenderComponent* Label;
};

class ATestHUD : public AHUD {
    DECLARE_CLASS(ATestHUD, AHUD)
public:
    // The canvas size and the projection are read during the draw and kept in fields, so that a
    // test can compare them after RenderFrame has returned.
    void DrawHUD() override {
        AHUD::DrawHUD();
        ++Frames;
        ClipSize = FVector2D(Canvas->ClipX, Canvas->ClipY);
        ProjectedOrigin = Project(FVector(0, 0, 0));
        // A magenta tile, 40 wide and 20 high. In a picture 180 high it covers rows 160 to 179, so
        // the tests' probe, 5 pixels in from the left and at row 175, falls well inside it.
        FCanvasTileItem Tile(FVector2D(0, Canvas->ClipY - 20), FVector2D(40, 20), FLinearColor(1, 0, 1, 1));
        Canvas->DrawItem(Tile);
    }
    int32 Frames = 0;
    FVector2D ClipSize;
    FVector ProjectedOrigin;
};

// Sets up one scene per test. The mesh gets its part before its bounds are computed, play begins
// before the actors are spawned, and the controller is made the local one before it is given its
// HUD and its camera.
struct FSceneFixture {
    UWorld World;
    UStaticMesh* Plane = NewObject<UStaticMesh>();
    UMaterial* Green = NewObject<UMaterial>();
    AScenery* Scenery = nullptr;
    APlayerController* PC = nullptr;
    ACameraActor* Camera = nullptr;

    FSceneFixture() {
        World.BeginPlay();
        // The last value is an index into StaticMaterials, so this part takes the green material
        // that is added below as slot 0.
        Plane->Parts.Add({EBasicShape::Plane, FTransform(), 0});
        Plane->ComputeBoundsFromParts();
        Green->VectorParameters.Add("Color", FLinearColor(0.05f, 0.35f, 0.05f));
        Plane->StaticMaterials.Add({"Ground", Green});
        Scenery = World.SpawnActor<AScenery>(FTransform());
        Scenery->Ground->SetStaticMesh(Plane);
        // The basic plane is 100 units wide, so the ground reaches 5000 units from the origin on
        // each side.
        Scenery->Ground->SetRelativeScale3D(FVector(100, 100, 1));
        PC = World.SpawnActor<APlayerController>(FTransform());
        PC->SetAsLocalPlayerController();
        PC->ClientSetHUD(ATestHUD::StaticClass());
        Camera = World.SpawnActor<ACameraActor>(FTransform(FRotator(-10, 0, 0), FVector(-1000, 0, 300)));
        Camera->GetCameraComponent()->SetFieldOfView(90);
        PC->SetViewTarget(Camera);
        // Nothing ticks the world in these tests, so the camera manager is updated by hand to take
        // up the new view target, with no time passing.
        PC->UpdateCameraManager(0.f);
    }
};

// Rows follow one another from the top of the picture: with W = 320, pixel (5, 175) is at 175 *
// 320 + 5 = 56005. X and Y have to lie inside the picture.
FColor At(const TArray<FColor>& Pixels, int32 W, int32 X, int32 Y) { return Pixels[size_t(Y) * W + X]; }
}  // namespace

TEST(Renderer, DrawsTheWorldThroughThePlayersCameraWithItsHud) {
    REQUIRE_RENDER_CONTEXT(Ctx);
    static FRenderer Renderer;  // shares the test context's window through its own init
    // The renderer is static and outlives the test body, so Init is called only when it is not
    // ready yet.
    ASSERT_TRUE(Renderer.IsReady() || Renderer.Init({320, 180, "test", false, false})) << Renderer.GetError();
    FSceneFixture F;
    Renderer.RenderFrame(F.World, F.PC, false);
    const int32 W = Renderer.GetWidth(), H = Renderer.GetHeight();
    const TArray<FColor> Pixels = Renderer.ReadPixels();
    if (const char* Dump = std::getenv("ICEBOUND_RENDER_DUMP"))
        WritePNG(FString(Dump) + "/world.png", W, H, Pixels);

    const FColor Sky = At(Pixels, W, W / 2, 2);
    EXPECT_GT(Sky.B, Sky.R) << "sky at the top";
    const FColor Ground = At(Pixels, W, W / 2, H * 2 / 3);
    EXPECT_GT(Ground.G, Ground.R) << "ground below the middle";
    EXPECT_GT(Ground.G, Ground.B);
    const FColor Hud = At(Pixels, W, 5, H - 5);
    EXPECT_GT(Hud.R, 200) << "the HUD's tile is drawn over the scene";
    EXPECT_GT(Hud.B, 200);
    EXPECT_LT(Hud.G, 40);

    ATestHUD* HUD = Cast<ATestHUD>(F.PC->GetHUD());
    ASSERT_NE(HUD, nullptr);
    EXPECT_EQ(HUD->Frames, 1);
    EXPECT_EQ(HUD->ClipSize, FVector2D(W, H));
    // The HUD's projection is the one the scene was drawn with.
    const FVector Expected = Renderer.GetDrawList().View.Project(FVector(0, 0, 0));
    EXPECT_NEAR(HUD->ProjectedOrigin.X, Expected.X, 1e-6);
    EXPECT_NEAR(HUD->ProjectedOrigin.Y, Expected.Y, 1e-6);
    // The origin lies 1000 units ahead of the camera, and a point in front of it projects with a
    // positive Z.
    EXPECT_GT(HUD->ProjectedOrigin.Z, 0);

    // Hiding the ground leaves only sky colours below the horizon.
    F.Scenery->Ground->SetVisibility(false);
    Renderer.RenderFrame(F.World, F.PC, false);
    const FColor NoGround = At(Renderer.ReadPixels(), W, W / 2, H * 2 / 3);
    EXPECT_GE(NoGround.B, NoGround.G) << "no green ground any more";
}

TEST(Renderer, WritesARequestedScreenshotOnceWithOrWithoutTheHud) {
    REQUIRE_RENDER_CONTEXT(Ctx);
    static FRenderer Renderer;
    ASSERT_TRUE(Renderer.IsReady() || Renderer.Init({320, 180, "test", false, false})) << Renderer.GetError();
    FSceneFixture F;
    // The process id keeps test runs that go on at the same time out of each other's folder.
    const std::filesystem::path Dir = std::filesystem::temp_directory_path() / ("icebound_render_shots_" + std::to_string(::getpid()));
    std::filesystem::remove_all(Dir);
    FScreenshotRequest::SetScreenshotFolder(FString(Dir.string()));
    // The HUD draws a magenta tile in the bottom-left corner.
    auto CornerIsMagenta = [](const std::filesystem::path& File) {
        int W = 0, H = 0, N = 0;
        // The 4 asks for four bytes per pixel whatever the file holds. The offset below relies on
        // it: at 320 by 180 it is (175 * 320 + 5) * 4 = 224020.
        unsigned char* Data = stbi_load(File.string().c_str(), &W, &H, &N, 4);
        if (!Data) return false;
        const unsigned char* P = Data + (size_t(H - 5) * W + 5) * 4;
        const bool bMagenta = P[0] > 200 && P[1] < 40 && P[2] > 200;
        stbi_image_free(Data);
        return bMagenta;
    };
    FScreenshotRequest::RequestScreenshot("JI_0000.png", false, false);
    Renderer.RenderFrame(F.World, F.PC, false);
    EXPECT_FALSE(FScreenshotRequest::IsScreenshotRequested()) << "a request is served once";
    // CornerIsMagenta also returns false for a file it cannot load, so the file has to exist
    // before a missing tile means anything.
    ASSERT_TRUE(std::filesystem::exists(Dir / "JI_0000.png"));
    EXPECT_FALSE(CornerIsMagenta(Dir / "JI_0000.png")) << "without the user interface";
    FScreenshotRequest::RequestScreenshot("JI_0001.png", true, false);
    Renderer.RenderFrame(F.World, F.PC, false);
    EXPECT_TRUE(CornerIsMagenta(Dir / "JI_0001.png")) << "with the HUD";
    // The folder is set through a static call and would outlast this test, so it is replaced
    // before the directory is deleted.
    FScreenshotRequest::SetScreenshotFolder("");
    std::filesystem::remove_all(Dir);
}
