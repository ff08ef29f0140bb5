// Feeds arbitrary bytes to the network decoders: as a joining peer's first packet, as a logged-in
// client's packet on the host, as a packet from the server on a client, and as the server's answer
// to a join.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/core/Log.h"
#include "engine/net/NetDriver.h"
#include "engine/net/NetworkVersion.h"
#include "engine/net/PendingNetGame.h"
#include "engine/world/GameModeBase.h"
#include "engine/world/GameStateBase.h"
#include "engine/world/Pawn.h"
#include "engine/world/PlayerController.h"
#include "engine/world/World.h"

namespace {
struct FHost {
    std::unique_ptr<UWorld> World = std::make_unique<UWorld>();
    std::unique_ptr<UNetDriver> Driver = std::make_unique<UNetDriver>();
    uint32 NextConnectId = 1;
    FHost() {
        FLog::SetLevel(ELogVerbosity::Error);
        RegisterClass<APawn>();
        RegisterClass<AGameStateBase>();
        RegisterClass<APlayerController>();
        World->SetMapName("Fuzz");
        World->SetNetMode(NM_ListenServer);
        World->SpawnActor<AGameModeBase>();
        World->BeginPlay();
        FNetListenSettings Settings;
        Settings.Port = 0;
        Settings.BindAddress = "127.0.0.1";
        FString Error;
        Driver->InitListen(World.get(), Settings, Error);
    }
};

FNetTransportEvent Event(FNetTransportEvent::EType Type, FNetPeerId Peer, TArray<uint8> Data = {}) {
    FNetTransportEvent E;
    E.Type = Type;
    E.Peer = Peer;
    E.Data = std::move(Data);
    return E;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    static FHost Host;
    if (Size == 0) return 0;
    const uint8 Mode = Data[0] % 4;
    TArray<uint8> Packet(Data + 1, Data + Size);
    FNetPeerId Peer{0, Host.NextConnectId++};

    if (Mode == 3) {
        UPendingNetGame Join;
        Join.HandlePacket(Packet);
        return 0;
    }
    if (Mode == 2) {
        // A client whose server sends these bytes.
        std::unique_ptr<UWorld> World = std::make_unique<UWorld>();
        World->SetNetMode(NM_Client);
        World->BeginPlay();
        auto Client = std::make_unique<UNetDriver>();
        Client->InitClient(World.get(), std::make_unique<FNetTransport>(), Peer, "fuzz");
        FNetTransportEvent E = Event(FNetTransportEvent::Receive, Peer, Packet);
        Client->ReceiveEvent(E);
        Client->TickFlush(0.f);
        Client->Shutdown();
        World->CleanupWorld();
        return 0;
    }

    FNetTransportEvent Connect = Event(FNetTransportEvent::Connect, Peer);
    Host.Driver->ReceiveEvent(Connect);
    if (Mode == 1) {
        // A peer that said a valid hello and joined, then sends these bytes.
        FNetPacketWriter W;
        WriteHello(W, FNetHello{FNetworkVersion::GetLocalNetworkVersion(), "?Name=Fuzz"});
        FNetTransportEvent Hello = Event(FNetTransportEvent::Receive, Peer, W.Take());
        Host.Driver->ReceiveEvent(Hello);
        W.BeginMessage(ENetMessage::Join);
        W.EndMessage();
        FNetTransportEvent Join = Event(FNetTransportEvent::Receive, Peer, W.Take());
        Host.Driver->ReceiveEvent(Join);
    }
    FNetTransportEvent E = Event(FNetTransportEvent::Receive, Peer, Packet);
    Host.Driver->ReceiveEvent(E);
    Host.Driver->TickFlush(0.f);
    FNetTransportEvent Gone = Event(FNetTransportEvent::Disconnect, Peer);
    Host.Driver->ReceiveEvent(Gone);
    Host.Driver->TickDispatch(0.f);
    Host.World->Tick(0.f);  // the world frees what was destroyed only as its frames advance
    Host.World->EndFrame();
    return 0;
}
