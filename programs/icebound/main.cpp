// The game's one program: host, standalone game or client, chosen by the command line
// ("Lobby?listen -nullrhi" hosts the lobby without rendering; an address joins a server).
#include <cstdio>

#include "engine/app/EngineLoop.h"
#include "engine/core/App.h"
#include "engine/core/CommandLine.h"
#include "engine/core/Parse.h"
#include "engine/net/NetBackend.h"
#include "engine/render/RenderBackend.h"
#include "engine/world/World.h"
#include "game/match/JIGameMode.h"
#include "game/match/JIGameMode.h"
#include "game/module/JollyIcebound.h"

namespace {

// The project's configuration: the game's classes join here as the game module provides them.
FProjectConfig MakeProjectConfig() {
    FProjectConfig Config;
    Config.ProjectName = JollyIcebound::GetModuleName();
    Config.GameModeClass = AJIGameMode::StaticClass();
    Config.GameDefaultMap = "Lobby";
    return Config;
}

// For now a run shows what it built and ends by itself, so scripts that start it never hang;
// "-ExitAfterFrames=-1" runs a host until it is stopped.
constexpr int32 DefaultFrames = 3;

void PrintWorld(const UWorld* World) {
    if (!World) return;
    static const char* const Modes[] = {"standalone", "dedicated server", "listen server", "client"};
    std::printf("Icebound: map %s, %s, %s, %d actors\n", *World->GetMapName(), Modes[World->GetNetMode()],
                World->IsRendering() ? "rendering" : "not rendering", World->GetActorList().Num());
    for (const AActor* Actor : World->GetActorList()) std::printf("  %s\n", *Actor->GetClass()->GetName());
}

}  // namespace

int main(int argc, char** argv) {
    FApp::InitCore(argc, argv, JollyIcebound::GetModuleName());
    FEngineLoopParams Params;
    Params.Project = MakeProjectConfig();
    int32 Frames = 0;
    if (!FParse::Value(FCommandLine::Get(), "ExitAfterFrames=", Frames))
        FCommandLine::Set(FString(FCommandLine::Get()) + " -ExitAfterFrames=" + FString::FromInt(DefaultFrames));

    Params.MakeRenderer = MakeRenderBackend;
    Params.MakeNet = [] { return std::unique_ptr<INetBackend>(std::make_unique<FNetBackend>()); };
    FEngineLoop Loop;
    if (!Loop.Init(std::move(Params))) return 1;
    PrintWorld(Loop.GetWorld());
    const int32 Code = Loop.Run();
    std::printf("Icebound: %llu frames, exit %d\n", static_cast<unsigned long long>(Loop.GetFrameCount()), Code);
    return Code;
}
