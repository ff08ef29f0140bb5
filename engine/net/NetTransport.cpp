#include "engine/net/NetTransport.h"

#include <enet/enet.h>

#include <mutex>

namespace {
void InitializeEnetOnce() {
    static std::once_flag Once;
    std::call_once(Once, [] {
        enet_initialize();
        std::atexit(enet_deinitialize);
    });
}

bool ResolveAddress(const FString& HostName, uint16 Port, ENetAddress& Out, FString& OutError) {
    Out.host = ENET_HOST_ANY;
    Out.port = Port;
    if (HostName.IsEmpty()) return true;
    if (enet_address_set_host_ip(&Out, *HostName) == 0) return true;
    if (enet_address_set_host(&Out, *HostName) == 0) return true;
    OutError = FString::Printf("cannot resolve the address \"%s\"", *HostName);
    return false;
}
}  // namespace

FNetTransport::FNetTransport() { InitializeEnetOnce(); }

FNetTransport::~FNetTransport() { Close(); }

bool FNetTransport::Listen(const FString& Address, uint16 Port, int32 MaxPeers, int32 MaxPacketBytes,
                           FString& OutError) {
    Close();
    ENetAddress Addr;
    if (!ResolveAddress(Address, Port, Addr, OutError)) return false;
    Host = enet_host_create(&Addr, static_cast<size_t>(MaxPeers), 1, 0, 0);
    if (!Host) {
        OutError = FString::Printf("cannot listen on port %u", Port);
        return false;
    }
    Host->maximumPacketSize = static_cast<size_t>(MaxPacketBytes);
    ENetAddress Bound;
    LocalPort = enet_socket_get_address(Host->socket, &Bound) == 0 ? Bound.port : Port;
    return true;
}

bool FNetTransport::Connect(const FString& HostName, uint16 Port, int32 MaxPacketBytes, FString& OutError) {
    Close();
    ENetAddress Addr;
    if (HostName.IsEmpty()) {
        OutError = "no address to connect to";
        return false;
    }
    if (!ResolveAddress(HostName, Port, Addr, OutError)) return false;
    Host = enet_host_create(nullptr, 1, 1, 0, 0);
    if (!Host) {
        OutError = "cannot open a UDP socket";
        return false;
    }
    Host->maximumPacketSize = static_cast<size_t>(MaxPacketBytes);
    if (!enet_host_connect(Host, &Addr, 1, 0)) {
        OutError = "cannot start the connection";
        Close();
        return false;
    }
    ENetAddress Bound;
    LocalPort = enet_socket_get_address(Host->socket, &Bound) == 0 ? Bound.port : 0;
    return true;
}

void FNetTransport::Close() {
    if (!Host) return;
    // Tell every peer at once; nobody waits for the answer.
    for (size_t I = 0; I < Host->peerCount; ++I) {
        ENetPeer* P = &Host->peers[I];
        if (P->state != ENET_PEER_STATE_DISCONNECTED && P->state != ENET_PEER_STATE_ZOMBIE)
            enet_peer_disconnect_now(P, static_cast<uint32>(1));
    }
    HarvestTotals();
    enet_host_destroy(Host);
    Host = nullptr;
    LocalPort = 0;
}

int32 FNetTransport::GetMaxPeers() const { return Host ? static_cast<int32>(Host->peerCount) : 0; }

FNetPeerId FNetTransport::IdOf(ENetPeer* Peer) const {
    FNetPeerId Id;
    Id.Slot = static_cast<uint32>(Peer - Host->peers);
    Id.ConnectId = Peer->connectID;
    return Id;
}

ENetPeer* FNetTransport::FindPeer(FNetPeerId Id) const {
    if (!Host || Id.Slot >= Host->peerCount) return nullptr;
    ENetPeer* P = &Host->peers[Id.Slot];
    if (P->connectID != Id.ConnectId || P->state == ENET_PEER_STATE_DISCONNECTED) return nullptr;
    return P;
}

void FNetTransport::HarvestTotals() {
    if (!Host) return;
    UdpBytesSent += Host->totalSentData;
    UdpBytesReceived += Host->totalReceivedData;
    Host->totalSentData = 0;
    Host->totalReceivedData = 0;
}

bool FNetTransport::Poll(FNetTransportEvent& Out) {
    if (!Host) return false;
    ENetEvent E;
    while (true) {
        const int R = enet_host_service(Host, &E, 0);
        HarvestTotals();
        if (R <= 0) return false;
        switch (E.type) {
            case ENET_EVENT_TYPE_CONNECT:
                Out = FNetTransportEvent();
                Out.Type = FNetTransportEvent::Connect;
                Out.Peer = IdOf(E.peer);
                return true;
            case ENET_EVENT_TYPE_DISCONNECT:
                Out = FNetTransportEvent();
                Out.Type = FNetTransportEvent::Disconnect;
                Out.Peer = IdOf(E.peer);
                Out.DisconnectCode = E.data;
                return true;
            case ENET_EVENT_TYPE_RECEIVE:
                Out = FNetTransportEvent();
                Out.Type = FNetTransportEvent::Receive;
                Out.Peer = IdOf(E.peer);
                Out.Data.assign(E.packet->data, E.packet->data + E.packet->dataLength);
                enet_packet_destroy(E.packet);
                return true;
            default:
                break;
        }
    }
}

bool FNetTransport::Send(FNetPeerId Id, const TArray<uint8>& Packet) {
    ENetPeer* P = FindPeer(Id);
    if (!P || Packet.IsEmpty()) return false;
    ENetPacket* Pk = enet_packet_create(Packet.data(), Packet.size(), ENET_PACKET_FLAG_RELIABLE);
    if (!Pk) return false;
    if (enet_peer_send(P, 0, Pk) != 0) {
        enet_packet_destroy(Pk);
        return false;
    }
    return true;
}

void FNetTransport::Flush() {
    if (!Host) return;
    enet_host_flush(Host);
    HarvestTotals();
}

void FNetTransport::Disconnect(FNetPeerId Id, uint32 Code) {
    if (ENetPeer* P = FindPeer(Id)) enet_peer_disconnect_later(P, Code);
}

FString FNetTransport::DescribePeer(FNetPeerId Id) const {
    ENetPeer* P = FindPeer(Id);
    if (!P) return "gone";
    char Ip[64] = {0};
    enet_address_get_host_ip(&P->address, Ip, sizeof(Ip));
    return FString::Printf("%s:%u", Ip, P->address.port);
}

uint32 FNetTransport::GetRoundTripMs(FNetPeerId Id) const {
    ENetPeer* P = FindPeer(Id);
    return P ? P->roundTripTime : 0;
}
