// The host of the browser test: the game's headless listen server, which also prints a line
// "penguin <name> <x>,<y> away|present" whenever a penguin's name, tile or away flag changes on the
// host, so the test sees what a viewer's presence and keys do there.
#include <cstdio>

#include "engine/app/EngineLoop.h"
#include "engine/core/App.h"
#include "engine/core/Ticker.h"
#include "engine/net/NetBackend.h"
#include "engine/world/World.h"
#include "game/characters/JIPenguin.h"
#include "game/client/JIGameInstance.h"
#include "game/match/JIGameMode.h"
#include "game/module/JollyIcebound.h"

int main(int argc, char** argv) {
    FApp::InitCore(argc, argv, JollyIcebound::GetModuleName());
    FEngineLoopParams Params;
    Params.Project.ProjectName = JollyIcebound::GetModuleName();
    Params.Project.GameInstanceClass = UJIGameInstance::StaticClass();
    Params.Project.GameModeClass = AJIGameMode::StaticClass();
    Params.Project.GameDefaultMap = "Lobby";
    Params.MakeNet = [] { return std::unique_ptr<INetBackend>(std::make_unique<FNetBackend>()); };
    FEngineLoop Loop;
    if (!Loop.Init(std::move(Params))) return 1;
    TMap<const AJIPenguin*, FString> Last;
    FTSTicker::GetCoreTicker().AddTicker([&Loop, &Last](float) {
        if (!Loop.GetWorld()) return true;
        for (AJIPenguin* P : TActorRange<AJIPenguin>(Loop.GetWorld())) {
            const FString Line = FString::Printf("penguin %s %d,%d %s", *P->DisplayName, P->Tile.X, P->Tile.Y,
                                                 P->bAway ? "away" : "present");
            const FString* Seen = Last.Find(P);
            if (Seen && *Seen == Line) continue;
            Last.Add(P, Line);
            std::printf("%s\n", *Line);
            std::fflush(stdout);
        }
        return true;
    });
    return Loop.Run();
}
