// Frame time of the full arena at 1280 x 720 on the software renderer: the arena actor builds every
// grid with its props, lights, sky, fog, surroundings and snowfall, and the frame is seen through the
// penguin camera over the lobby (arm 2100, pitch -38, yaw 225, field of view 32). The world ticks at
// 60 frames a second between frames, so the snow falls. Prints the instances drawn, the median, p99,
// mean and worst frame time and the CPU time of all threads. Argument: the number of frames (300).
// Environment: BENCH_W and BENCH_H the picture size, ICEBOUND_BENCH_SHOT a PNG file for the last
// frame, ICEBOUND_BENCH_COLLECTS how many times the CPU-side scene walk is timed (10), and
// LP_NUM_THREADS the software rasteriser's threads (4 unless set).
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "engine/render/GL.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "engine/world/CameraActor.h"
#include "engine/world/PlayerController.h"
#include "engine/world/World.h"
#include "game/arena/JIWorld.h"

int main(int argc, char** argv) {
    const int32 Frames = argc > 1 ? std::atoi(argv[1]) : 300;
    setenv("LP_NUM_THREADS", "4", 0);
    FRenderer Renderer;
    if (!Renderer.Init({std::getenv("BENCH_W") ? std::atoi(std::getenv("BENCH_W")) : 1280,
                        std::getenv("BENCH_H") ? std::atoi(std::getenv("BENCH_H")) : 720, "bench", false,
                        false})) {
        std::printf("render_frame: no GL context (%s)\n", *Renderer.GetError());
        return 0;
    }
    UWorld World;
    World.SetRendering(true);
    World.BeginPlay();
    AJIWorld* Arena = World.SpawnActor<AJIWorld>(FTransform());
    APlayerController* PC = World.SpawnActor<APlayerController>(FTransform());
    PC->SetAsLocalPlayerController();
    const FRotator Arm(-38, 225, 0);
    ACameraActor* Camera = World.SpawnActor<ACameraActor>(
        FTransform(Arm, Arena->LobbyCentre + FVector(0, 0, 60) - Arm.Vector() * 2100));
    Camera->GetCameraComponent()->SetFieldOfView(32);
    PC->SetViewTarget(Camera);

    using Clock = std::chrono::steady_clock;
    // CPU time of all threads (the software rasteriser's too): steadier than the wall clock on a busy
    // machine.
    auto CpuMs = [] {
        rusage U{};
        getrusage(RUSAGE_SELF, &U);
        return (U.ru_utime.tv_sec + U.ru_stime.tv_sec) * 1e3 +
               (U.ru_utime.tv_usec + U.ru_stime.tv_usec) / 1e3;
    };
    double CpuStart = 0;
    TArray<double> Times;
    constexpr int32 WarmUp = 3;  // shader compiles and first uploads
    for (int32 I = 0; I < Frames + WarmUp; ++I) {
        World.Tick(1.f / 60.f);
        PC->UpdateCameraManager(1.f / 60.f);
        const auto T0 = Clock::now();
        Renderer.RenderFrame(World, PC, true);
        GL.Finish();
        const double Ms = std::chrono::duration<double, std::milli>(Clock::now() - T0).count();
        if (I < WarmUp) {
            CpuStart = CpuMs();
            continue;
        }
        Times.Add(Ms);
    }
    double Total = 0;
    for (double Ms : Times) Total += Ms;
    Times.Sort();
    const double Median = Times[Times.Num() / 2],
                 P99 = Times[std::min(Times.Num() - 1, Times.Num() * 99 / 100)];
    const double CpuPerFrame = (CpuMs() - CpuStart) / Frames;
    {
        // The CPU share: walking the components into a draw list.
        FSceneCollector Collector;
        FSceneDrawList List;
        const FSceneViewInfo View = Renderer.GetDrawList().View;
        const auto T0 = Clock::now();
        const int32 Loops =
            std::getenv("ICEBOUND_BENCH_COLLECTS") ? std::atoi(std::getenv("ICEBOUND_BENCH_COLLECTS")) : 10;
        for (int32 I = 0; I < Loops; ++I) Collector.Collect(World, View, Camera, List);
        std::printf("render_frame: collecting the scene %.2f ms a frame\n",
                    std::chrono::duration<double, std::milli>(Clock::now() - T0).count() / Loops);
    }
    if (const char* Shot = std::getenv("ICEBOUND_BENCH_SHOT")) {
        Renderer.RenderFrame(World, PC, false);
        WritePNG(Shot, Renderer.GetWidth(), Renderer.GetHeight(), Renderer.ReadPixels());
    }
    std::printf(
        "render_frame: arena at %dx%d, %d actors' components, %d shape instances and %d texts drawn, "
        "%d frames with %s rasteriser threads: median %.2f ms, p99 %.2f ms (goal 16 ms), mean %.2f ms, worst "
        "%.2f ms; %.1f ms of CPU time a frame over all threads\n",
        Renderer.GetWidth(), Renderer.GetHeight(), Arena->GetComponents().Num(),
        Renderer.GetDrawList().NumInstances(), Renderer.GetDrawList().Texts.Num(), Frames,
        std::getenv("LP_NUM_THREADS"), Median, P99, Total / Frames, Times.Last(), CpuPerFrame);
    return 0;
}
