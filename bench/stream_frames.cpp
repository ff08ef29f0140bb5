// Frames a streamed player delivers to its viewers at 1280 x 720: the full arena (as in
// bench_render_frame) is drawn frame after frame while the streamer reads each taken frame back,
// encodes it once as JPEG and sends it to one, then four viewers (the engine's websocket clients on
// loopback). Prints, for each, the pictures a second every viewer received (goal 30), beside the
// frame rate of the same loop with nobody watching; then the JPEG encode time a frame (goal under
// 5 ms) beside stb's JPEG writer on the same picture at the same quality, and the read-back time.
// Argument: seconds per run (4). Environment: BENCH_W and BENCH_H the picture size.
#include <stb_image_write.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "engine/net/WebSocket.h"
#include "engine/render/FrameReadback.h"
#include "engine/render/GL.h"
#include "engine/render/Renderer.h"
#include "engine/stream/Streamer.h"
#include "engine/world/CameraActor.h"
#include "engine/world/PlayerController.h"
#include "engine/world/World.h"
#include "game/arena/JIWorld.h"

namespace {
using FClock = std::chrono::steady_clock;

double Since(FClock::time_point Start) {
    return std::chrono::duration<double>(FClock::now() - Start).count();
}

struct FScene {
    FRenderer Renderer;
    UWorld World;
    APlayerController* PC = nullptr;

    bool Init(int32 W, int32 H) {
        if (!Renderer.Init({W, H, "bench", false, false})) return false;
        World.SetRendering(true);
        World.BeginPlay();
        AJIWorld* Arena = World.SpawnActor<AJIWorld>(FTransform());
        PC = World.SpawnActor<APlayerController>(FTransform());
        PC->SetAsLocalPlayerController();
        const FRotator Arm(-38, 225, 0);
        ACameraActor* Camera = World.SpawnActor<ACameraActor>(
            FTransform(Arm, Arena->LobbyCentre + FVector(0, 0, 60) - Arm.Vector() * 2100));
        Camera->GetCameraComponent()->SetFieldOfView(32);
        PC->SetViewTarget(Camera);
        return true;
    }
    // One frame of the game loop: tick, draw (the streamer's listener runs here), network events.
    void Frame() {
        World.Tick(1.f / 60.f);
        PC->UpdateCameraManager(1.f / 60.f);
        Renderer.RenderFrame(World, PC, true);
        FWebSocketsModule::Get().PumpEvents();
    }
};

struct FViewer {
    std::shared_ptr<IWebSocket> Socket;
    bool bOpen = false;
    int32 Pictures = 0;
};

// Runs the loop for Seconds with Count viewers; returns frames a second of the loop and fills the
// pictures a second of the slowest and of the mean viewer.
double RunStream(FScene& Scene, FStreamer& Streamer, int32 Count, double Seconds, double& SlowestFps,
                 double& MeanFps) {
    std::vector<std::unique_ptr<FViewer>> Viewers;
    for (int32 I = 0; I < Count; ++I) {
        auto V = std::make_unique<FViewer>();
        V->Socket = FWebSocketsModule::Get().CreateWebSocket(
            FString::Printf("ws://127.0.0.1:%d/stream", Streamer.GetPort()));
        FViewer* Raw = V.get();
        V->Socket->OnConnected().Add([Raw] { Raw->bOpen = true; });
        V->Socket->OnBinaryMessage().Add(
            [Raw](const void*, size_t, bool bLast) { Raw->Pictures += bLast ? 1 : 0; });
        V->Socket->Connect();
        Viewers.push_back(std::move(V));
    }
    const auto Deadline = FClock::now() + std::chrono::seconds(10);
    while (Streamer.GetConnectedPlayers().Num() < Count && FClock::now() < Deadline) Scene.Frame();
    for (int32 I = 0; I < 10; ++I) Scene.Frame();  // the first pictures are on their way
    for (auto& V : Viewers) V->Pictures = 0;
    int32 Frames = 0;
    const auto Start = FClock::now();
    while (Since(Start) < Seconds) {
        Scene.Frame();
        ++Frames;
    }
    const double Elapsed = Since(Start);
    SlowestFps = 1e9;
    MeanFps = 0;
    for (auto& V : Viewers) {
        SlowestFps = FMath::Min(SlowestFps, V->Pictures / Elapsed);
        MeanFps += V->Pictures / Elapsed / Count;
    }
    for (auto& V : Viewers) V->Socket->Close();
    while (Streamer.GetConnectedPlayers().Num() > 0 && FClock::now() < Deadline + std::chrono::seconds(5))
        Scene.Frame();
    return Frames / Elapsed;
}
}  // namespace

int main(int argc, char** argv) {
    const double Seconds = argc > 1 ? std::atof(argv[1]) : 4.0;
    const int32 W = std::getenv("BENCH_W") ? std::atoi(std::getenv("BENCH_W")) : 1280;
    const int32 H = std::getenv("BENCH_H") ? std::atoi(std::getenv("BENCH_H")) : 720;
    FScene Scene;
    if (!Scene.Init(W, H)) {
        std::printf("stream_frames: no GL context (%s)\n", *Scene.Renderer.GetError());
        return 0;
    }
    for (int32 I = 0; I < 5; ++I) Scene.Frame();  // shader compiles and first uploads
    // Reference: the same loop with nobody watching, measured right before each run.
    auto LoopAlone = [&Scene, Seconds] {
        int32 Frames = 0;
        const auto Start = FClock::now();
        while (Since(Start) < Seconds) {
            Scene.Frame();
            ++Frames;
        }
        return Frames / Since(Start);
    };

    FStreamerOptions Options;
    Options.Id = "bench";
    Options.ListenPort = 0;
    Options.MaxViewers = 4;
    FStreamer Streamer(Options);
    FString Error;
    if (!Streamer.Start(Error)) {
        std::printf("stream_frames: the streamer did not start: %s\n", *Error);
        return 1;
    }
    for (const int32 Count : {1, 4}) {
        const double AloneFps = LoopAlone();
        double Slowest = 0, Mean = 0;
        const double LoopFps = RunStream(Scene, Streamer, Count, Seconds, Slowest, Mean);
        std::printf(
            "stream_frames: %dx%d to %d viewer%s: %.1f pictures a second to each (slowest %.1f; goal 30), "
            "game loop %.1f fps (%.1f fps with nobody watching, ratio %.2f)\n",
            W, H, Count, Count > 1 ? "s" : "", Mean, Slowest, LoopFps, AloneFps, LoopFps / AloneFps);
    }

    // Encode time on one picture of the arena, against stb's JPEG writer at the same quality.
    Scene.Renderer.RenderFrame(Scene.World, Scene.PC, false);
    std::vector<uint8> Pixels(size_t(W) * H * 4);
    auto Start = FClock::now();
    constexpr int32 Reads = 20;
    for (int32 I = 0; I < Reads; ++I) ReadFrameBGRX(W, H, Pixels.data());
    const double ReadMs = Since(Start) * 1000.0 / Reads;
    FJpegEncoder Encoder;
    std::string Jpeg;
    constexpr int32 Encodes = 30;
    Start = FClock::now();
    for (int32 I = 0; I < Encodes; ++I) Encoder.Encode(Pixels.data(), W, H, true, Options.Quality, Jpeg);
    const double EncodeMs = Since(Start) * 1000.0 / Encodes;
    size_t StbBytes = 0;
    constexpr int32 StbEncodes = 5;
    Start = FClock::now();
    for (int32 I = 0; I < StbEncodes; ++I) {
        StbBytes = 0;
        stbi_write_jpg_to_func(
            [](void* Context, void*, int Size) { *static_cast<size_t*>(Context) += size_t(Size); }, &StbBytes,
            W, H, 4, Pixels.data(), Options.Quality);
    }
    const double StbMs = Since(Start) * 1000.0 / StbEncodes;
    std::printf(
        "stream_frames: JPEG of the arena at %dx%d, quality %d: %.2f ms a frame, %zu bytes "
        "(goal under 5 ms); stb's writer %.2f ms, %zu bytes (ratio %.2f)\n",
        W, H, Options.Quality, EncodeMs, Jpeg.size(), StbMs, StbBytes, EncodeMs / StbMs);
    std::printf(
        "stream_frames: in the stream, %.2f ms an encode over %llu frames on the encoder's thread; "
        "the game thread's read-back %.2f ms a taken frame (a plain read after drawing %.2f ms)\n",
        Streamer.GetMeanEncodeMs(), static_cast<unsigned long long>(Streamer.GetFramesEncoded()),
        Streamer.GetMeanReadMs(), ReadMs);
    return 0;
}
