// The game's one program: host, standalone game or client, chosen by the command line
// ("Lobby?listen -nullrhi" hosts the lobby without rendering; an address joins a server).
#include <cstdio>

#include "engine/app/EngineLoop.h"
#include "engine/core/App.h"
#include "engine/core/CommandLine.h"
#include "engine/core/Log.h"
#include "engine/core/Parse.h"
#include "engine/core/URL.h"
#include "engine/net/NetBackend.h"
#include "engine/render/RenderBackend.h"
#include "engine/world/World.h"
#include "game/client/JIGameInstance.h"
#include "game/match/JIGameMode.h"
#include "game/module/JollyIcebound.h"

namespace {

// The project's configuration: the game's classes the engine makes, and the default map.
FProjectConfig MakeProjectConfig() {
    FProjectConfig Config;
    Config.ProjectName = JollyIcebound::GetModuleName();
    Config.GameInstanceClass = UJIGameInstance::StaticClass();
    Config.GameModeClass = AJIGameMode::StaticClass();
    Config.GameDefaultMap = "Lobby";
    return Config;
}

void PrintWorld(const UWorld* World) {
    if (!World) return;
    static const char* const Modes[] = {"standalone", "dedicated server", "listen server", "client"};
    std::printf("Icebound: map %s, %s, %s, %d actors\n", *World->GetMapName(), Modes[World->GetNetMode()],
                World->IsRendering() ? "rendering" : "not rendering", World->GetActorList().Num());
    for (const AActor* Actor : World->GetActorList()) std::printf("  %s\n", *Actor->GetClass()->GetName());
}

// The command line asks this process to host: a map with "?listen", or a dedicated server.
bool AsksToHost(const FString& ProjectName) {
    const FString Start = FEngineLoop::GetStartURL(FCommandLine::Get(), ProjectName);
    return FParse::Param(FCommandLine::Get(), "server") ||
           (!Start.IsEmpty() && FURL(Start).HasOption("listen"));
}

}  // namespace

int main(int argc, char** argv) {
    FApp::InitCore(argc, argv, JollyIcebound::GetModuleName());
    FApp::InstallExitSignalHandlers();
    FEngineLoopParams Params;
    Params.Project = MakeProjectConfig();
    // A host runs until it is stopped; scripts that must end pass -ExitAfterFrames=N.
    Params.MakeRenderer = MakeRenderBackend;
    Params.MakeNet = [] { return std::unique_ptr<INetBackend>(std::make_unique<FNetBackend>()); };
    FEngineLoop Loop;
    if (!Loop.Init(std::move(Params))) return 1;
    // A host that cannot listen must not carry on as a lone standalone game: whoever started it
    // (an operator, a service manager) has to see that it failed.
    if (AsksToHost(JollyIcebound::GetModuleName()) && Loop.GetWorld() &&
        Loop.GetWorld()->GetNetMode() == NM_Standalone) {
        UE_LOG(LogInit, Error, "Not hosting: the game port could not be opened (see above); exiting");
        FLog::Flush();
        Loop.Exit();
        return 1;
    }
    PrintWorld(Loop.GetWorld());
    const int32 Code = Loop.Run();
    std::printf("Icebound: %llu frames, exit %d\n", static_cast<unsigned long long>(Loop.GetFrameCount()),
                Code);
    return Code;
}
