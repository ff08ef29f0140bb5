/*
 * Runs one ENet host and turns its activity into events the owner pulls with Poll. Each Poll
 * checks timeouts, hands out queued drops and then services ENet, during which the intercept
 * callback decides which connect datagrams ENet gets to see. Slots runs parallel to ENet's peer
 * array and holds the admission state, matched to the current peer by connect id. Peers dropped
 * here raise no ENet event, so DropPeer queues one for Poll when the owner knew the peer. Listen
 * or Connect must succeed first; both close an earlier host.
 */
#include "engine/net/NetTransport.h"

#include <enet/enet.h>
#include <enet/time.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <mutex>

#include "engine/core/Log.h"
#include "engine/core/PlatformTime.h"
#include "engine/net/NetProtocol.h"

namespace {
constexpr double RefusalSummarySeconds = 10.0;
// Bounds both the memory of the ban list and the linear scan made for a connect datagram.
constexpr int32 MaxBans = 4096;

// ENet's setup is process-wide, so several transports share one call; call_once also makes
// concurrent first constructions wait until it has finished.
void InitializeEnetOnce() {
    static std::once_flag Once;
    std::call_once(Once, [] {
        enet_initialize();
        std::atexit(enet_deinitialize);
    });
}

// An empty name resolves to ENET_HOST_ANY, which suits binding but not connecting, so Connect
// refuses it beforehand. The numeric form is tried first because it needs no name lookup, which
// could block the caller.
bool ResolveAddress(const FString& HostName, uint16 Port, ENetAddress& Out, FString& OutError) {
    Out.host = ENET_HOST_ANY;
    Out.port = Port;
    if (HostName.IsEmpty()) return true;
    if (enet_address_set_host_ip(&Out, *HostName) == 0) return true;
    if (enet_address_set_host(&Out, *HostName) == 0) return true;
    OutError = FString::Printf("cannot resolve the address \"%s\"", *HostName);
    return false;
}

// Reads the connect id of a connect datagram; false for every other datagram.
bool ReadConnect(const uint8* Data, size_t Size, uint32& OutConnectId) {
    if (Size < sizeof(enet_uint16)) return false;
    // The field is in network byte order. Bytes 8F FF give 0x8FFF; without its flag and session
    // bits that leaves 0x0FFF, ENet's id for no peer, and the top bit says that a sent time
    // follows.
    const uint16 PeerField = static_cast<uint16>((Data[0] << 8) | Data[1]);
    // Only a datagram addressed to no peer may carry a connect; ENet itself drops compressed ones
    // when, as here, no compressor is set.
    if ((PeerField & ~(ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK)) !=
            ENET_PROTOCOL_MAXIMUM_PEER_ID ||
        (PeerField & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED))
        return false;
    // Without the sent-time flag the header ends after the peer field, so the first command starts
    // two bytes earlier.
    const size_t HeaderSize =
        (PeerField & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) ? sizeof(ENetProtocolHeader) : sizeof(enet_uint16);
    if (Size < HeaderSize + sizeof(ENetProtocolConnect)) return false;
    ENetProtocolConnect Connect;
    // Copied out rather than cast, since the command may lie at an address not aligned for the
    // struct. The size check above covers the whole read.
    std::memcpy(&Connect, Data + HeaderSize, sizeof(Connect));
    if ((Connect.header.command & ENET_PROTOCOL_COMMAND_MASK) != ENET_PROTOCOL_COMMAND_CONNECT) return false;
    const uint32 Channels = ENET_NET_TO_HOST_32(Connect.channelCount);
    // ENet refuses connects outside this range itself, so they are left to it and do not count as
    // refused connects here.
    if (Channels < ENET_PROTOCOL_MINIMUM_CHANNEL_COUNT || Channels > ENET_PROTOCOL_MAXIMUM_CHANNEL_COUNT)
        return false;
    OutConnectId = Connect.connectID;  // compared raw, as ENet keeps it
    return true;
}

// The transport whose host is being serviced: the intercept callback has no user pointer.
thread_local FNetTransport* Servicing = nullptr;

// Sets the current transport for the length of one service call and restores the earlier value on
// leaving, so nested scopes on one thread unwind correctly.
struct FServicingScope {
    explicit FServicingScope(FNetTransport* T) : Previous(Servicing) { Servicing = T; }
    ~FServicingScope() { Servicing = Previous; }
    FNetTransport* Previous;
};

bool IsHandshaking(const ENetPeer* P) { return P->state == ENET_PEER_STATE_ACKNOWLEDGING_CONNECT; }
}  // namespace

ENetDatagramKind ClassifyDatagram(const uint8* Data, size_t Size) {
    uint32 ConnectId = 0;
    return ReadConnect(Data, Size, ConnectId) ? ENetDatagramKind::Connect : ENetDatagramKind::Other;
}

// Returning 1 makes ENet discard the datagram, 0 lets it continue as usual. The function stays
// outside the unnamed namespace because the class befriends the global one, and it needs that
// access to the private members.
int InterceptDatagram(ENetHost* Host, ENetEvent*) {
    FNetTransport* T = Servicing;
    if (!T || T->Host != Host) return 0;
    if (!T->ShouldIgnoreConnect()) return 0;
    ++T->RefusedConnects;
    return 1;
}

FNetTransport::FNetTransport() { InitializeEnetOnce(); }

FNetTransport::~FNetTransport() { Close(); }

// Addresses are parsed before the host is created, so a bad relay address fails with nothing open.
// On success Slots has one entry for each ENet peer, which the indexing elsewhere relies on.
bool FNetTransport::Listen(const FString& Address, uint16 Port, int32 MaxPeers, int32 MaxPacketBytes,
                           const FNetAdmissionLimits& InLimits, FString& OutError) {
    Close();
    ENetAddress Addr;
    if (!ResolveAddress(Address, Port, Addr, OutError)) return false;
    RelayIps.Empty();
    for (const FString& Relay : InLimits.RelayAddresses) {
        ENetAddress RelayAddr;
        if (enet_address_set_host_ip(&RelayAddr, *Relay) != 0) {
            OutError = FString::Printf("\"%s\" is not an IPv4 address of a relay gateway", *Relay);
            return false;
        }
        RelayIps.Add(RelayAddr.host);
    }
    // One channel, and zero for both bandwidths, which ENet takes as unlimited.
    Host = enet_host_create(&Addr, static_cast<size_t>(MaxPeers), 1, 0, 0);
    if (!Host) {
        // Saved at once, because the formatting below may make calls that overwrite errno.
        const int Reason = errno;  // left by the failed socket or bind
        OutError = FString::Printf("cannot listen on port %u: %s", Port, std::strerror(Reason));
        return false;
    }
    Host->maximumPacketSize = static_cast<size_t>(MaxPacketBytes);
    Host->intercept = &InterceptDatagram;
    NextTimeoutCheckMs = enet_time_get();
    bListening = true;
    Limits = InLimits;
    Slots.SetNum(MaxPeers);
    NextSummaryAt = FPlatformTime::Seconds() + RefusalSummarySeconds;
    ENetAddress Bound;
    // Asks the socket, since with Port 0 the system has picked the number.
    LocalPort = enet_socket_get_address(Host->socket, &Bound) == 0 ? Bound.port : Port;
    return true;
}

// Opens a host with a single peer slot and no bound address. Success means only that the attempt
// has begun; an unreachable server shows up later as a Disconnect event from Poll.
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
    // A client accepts no connections of its own.
    Host->intercept = &InterceptDatagram;
    NextTimeoutCheckMs = enet_time_get();
    Slots.SetNum(1);
    if (!enet_host_connect(Host, &Addr, 1, 0)) {
        OutError = "cannot start the connection";
        // The host already exists here, so it is closed to leave the transport as if never opened.
        Close();
        return false;
    }
    ENetAddress Bound;
    LocalPort = enet_socket_get_address(Host->socket, &Bound) == 0 ? Bound.port : 0;
    return true;
}

// Disconnect events still queued are discarded, so the owner hears nothing more about its peers.
// The byte totals and the refusal count survive for later reading.
void FNetTransport::Close() {
    if (!Host) return;
    // Tell every peer at once; nobody waits for the answer.
    for (size_t I = 0; I < Host->peerCount; ++I) {
        ENetPeer* P = &Host->peers[I];
        if (P->state != ENET_PEER_STATE_DISCONNECTED && P->state != ENET_PEER_STATE_ZOMBIE)
            enet_peer_disconnect_now(P, static_cast<uint32>(1));
    }
    // Must come before the destroy, which takes ENet's counters with it, and after the notices
    // above so that they are counted too.
    HarvestTotals();
    enet_host_destroy(Host);
    Host = nullptr;
    bListening = false;
    LocalPort = 0;
    Slots.Empty();
    Dropped.Empty();
}

int32 FNetTransport::GetMaxPeers() const { return Host ? static_cast<int32>(Host->peerCount) : 0; }

FNetPeerId FNetTransport::IdOf(ENetPeer* Peer) const {
    FNetPeerId Id;
    Id.Slot = static_cast<uint32>(Peer - Host->peers);
    Id.ConnectId = Peer->connectID;
    return Id;
}

// Turns an id into a live peer, or null when the host is closed, the slot is out of range or the
// connect id belongs to another connection. Methods taking an id go through here, so a stale id
// cannot touch the slot's next user.
ENetPeer* FNetTransport::FindPeer(FNetPeerId Id) const {
    if (!Host || Id.Slot >= Host->peerCount) return nullptr;
    ENetPeer* P = &Host->peers[Id.Slot];
    if (P->connectID != Id.ConnectId || P->state == ENET_PEER_STATE_DISCONNECTED) return nullptr;
    return P;
}

// Moves ENet's 32-bit counters into the 64-bit totals. Zeroing them afterwards keeps bytes from
// being added twice and the small counters from wrapping.
void FNetTransport::HarvestTotals() {
    if (!Host) return;
    UdpBytesSent += Host->totalSentData;
    UdpBytesReceived += Host->totalReceivedData;
    UdpDatagramsSent += Host->totalSentPackets;
    Host->totalSentData = 0;
    Host->totalReceivedData = 0;
    Host->totalSentPackets = 0;
}

// ---- Admission

FNetTransport::FSlot& FNetTransport::SyncSlot(ENetPeer* Peer, double Now) {
    FSlot& S = Slots[static_cast<int32>(Peer - Host->peers)];
    if (Peer->state == ENET_PEER_STATE_DISCONNECTED) {
        S = FSlot();
    } else if (!S.bTracked || S.ConnectId != Peer->connectID) {
        S = FSlot();
        S.bTracked = true;
        S.ConnectId = Peer->connectID;
        S.Since = Now;
    }
    return S;
}

bool FNetTransport::IsPending(ENetPeer* Peer, double Now) {
    const FSlot& S = SyncSlot(Peer, Now);
    return S.bTracked && !S.bAdmitted;
}

bool FNetTransport::IsBanned(uint32 Ip, uint16 Port, double Now) {
    // The ban ends exactly at Until: a rejection at 100 s with the default 30 s blocks up to, but
    // not including, 130 s.
    for (const FBan& B : Bans)
        if (B.Ip == Ip && B.Port == Port && B.Until > Now) return true;
    return false;
}

void FNetTransport::Ban(uint32 Ip, uint16 Port, double Now) {
    // Expired entries go first, so a live ban is given up only when the list is full of live ones;
    // new bans are appended, so that is the earliest added.
    Bans.RemoveAll([Now](const FBan& B) { return B.Until <= Now; });
    if (Bans.Num() >= MaxBans) Bans.erase(Bans.begin());
    Bans.Add(FBan{Ip, Port, Now + Limits.RetryBanSeconds});
}

// Decides on the datagram ENet has just received; true means ignore it. Bans are checked first,
// then one pass over the peers counts the pending ones and picks a candidate for eviction. With
// the default limits, a fifth connect from an ordinary address with four pending is ignored, and a
// seventeenth overall gets in only if a pending peer has waited at least one second.
bool FNetTransport::ShouldIgnoreConnect() {
    uint32 ConnectId = 0;
    if (!ReadConnect(Host->receivedData, Host->receivedDataLength, ConnectId)) return false;
    if (!bListening) return true;
    const double Now = FPlatformTime::Seconds();
    const ENetAddress& From = Host->receivedAddress;
    if (IsBanned(From.host, From.port, Now)) return true;

    int32 Pending = 0, FromAddress = 0;
    ENetPeer* Oldest = nullptr;
    for (size_t I = 0; I < Host->peerCount; ++I) {
        ENetPeer* P = &Host->peers[I];
        if (!IsPending(P, Now)) continue;
        // A repeat of a handshake under way: ENet answers it from the peer it already has.
        if (P->address.host == From.host && P->address.port == From.port && P->connectID == ConnectId)
            return false;
        ++Pending;
        if (P->address.host == From.host) ++FromAddress;
        const double Since = Slots[static_cast<int32>(I)].Since;
        // Too young to evict, though already counted above; this gives newcomers a minimum time to
        // complete their join.
        if (Now - Since < Limits.EvictAfterSeconds) continue;
        // Those that never answered ENet's verify go first, then the longest waiting.
        if (!Oldest || IsHandshaking(P) > IsHandshaking(Oldest) ||
            (IsHandshaking(P) == IsHandshaking(Oldest) && Since < Slots[int32(Oldest - Host->peers)].Since))
            Oldest = P;
    }
    PeakPending = std::max(PeakPending, Pending);
    const bool bRelay = RelayIps.Contains(From.host);
    // Tested before the total limit, so an address at its own limit cannot push out somebody
    // else's pending peer.
    if (!bRelay && FromAddress >= Limits.MaxPendingPerAddress) return true;
    if (Pending < Limits.MaxPending) return false;
    if (!Oldest) return true;
    // Makes room before ENet handles the new connect. Only a peer that has answered the handshake
    // is sent the refusal.
    DropPeer(Oldest, uint32(ENetCloseCode::Refused), !IsHandshaking(Oldest));
    return false;
}

// Frees the slot at once. ENet raises no event for either way of closing used below, so an
// announced peer gets its Disconnect queued here; queuing also works inside the intercept
// callback, which cannot return an event to the owner. The id is taken while the peer still holds
// its connect id.
void FNetTransport::DropPeer(ENetPeer* P, uint32 Code, bool bTell) {
    FSlot& S = Slots[static_cast<int32>(P - Host->peers)];
    if (S.bAnnounced) {
        FNetTransportEvent E;
        E.Type = FNetTransportEvent::Disconnect;
        E.Peer = IdOf(P);
        E.DisconnectCode = Code;
        Dropped.Add(std::move(E));
    }
    S = FSlot();
    // A reset sends nothing; a peer that answered once is told why, in one datagram.
    if (bTell)
        enet_peer_disconnect_now(P, Code);
    else
        enet_peer_reset(P);
}

void FNetTransport::CheckTimeouts() {
    // ENet resends to a silent peer with growing gaps and looks at its own timeouts only when a
    // resend is due, which can take twice as long; a peer is alive while it acknowledges.
    const enet_uint32 EnetNow = enet_time_get();
    // Poll runs once per event; a tenth of a second is fine enough for timeouts of seconds.
    if (!ENET_TIME_GREATER_EQUAL(EnetNow, NextTimeoutCheckMs)) return;
    // The clock is a wrapping 32-bit millisecond count, hence ENet's comparison macros instead of
    // plain operators.
    NextTimeoutCheckMs = EnetNow + 100;
    const enet_uint32 SilentMs = static_cast<enet_uint32>(NetPeerTimeoutSeconds * 1000.0);
    for (size_t I = 0; I < Host->peerCount; ++I) {
        ENetPeer* P = &Host->peers[I];
        const FSlot& S = Slots[static_cast<int32>(I)];
        if (P->state != ENET_PEER_STATE_CONNECTED || !S.bAnnounced) continue;
        // ENet notes the time of acknowledgements only; a connect's answer is not one.
        enet_uint32 HeardAt = S.ConnectedAtMs;
        if (P->lastReceiveTime != 0 && ENET_TIME_GREATER(P->lastReceiveTime, HeardAt))
            HeardAt = P->lastReceiveTime;
        // With the 5 s limit, a peer connected at 10000 and last acknowledging at 12000 is dropped
        // by the first check after 17000.
        if (ENET_TIME_DIFFERENCE(EnetNow, HeardAt) > SilentMs)
            DropPeer(P, uint32(ENetCloseCode::Vanished), false);
    }
    // What follows concerns admission, which a connecting client does not have.
    if (!bListening) return;
    const double Now = FPlatformTime::Seconds();
    for (size_t I = 0; I < Host->peerCount; ++I) {
        ENetPeer* P = &Host->peers[I];
        // IsPending also syncs the slot, so this sweep starts the waiting clock of new peers.
        // Those that finished the handshake but are not admitted are left to the owner to admit or
        // reject.
        if (!IsPending(P, Now) || !IsHandshaking(P)) continue;
        if (Now - Slots[static_cast<int32>(I)].Since >= Limits.HandshakeTimeoutSeconds)
            DropPeer(P, uint32(ENetCloseCode::Vanished), false);
    }
    if (Now < NextSummaryAt) return;
    NextSummaryAt = Now + RefusalSummarySeconds;
    const int32 Peak = PeakPending;
    // Reset even when nothing is logged, so a peak belongs to its own period.
    PeakPending = 0;
    if (RefusedConnects == SummarisedRefusals) return;
    UE_LOG(LogNet, Warning,
           "Ignored %llu connect attempts in the last %.0f s (limits on joins not yet welcomed); at most %d "
           "pending at once, %d now",
           static_cast<unsigned long long>(RefusedConnects - SummarisedRefusals), RefusalSummarySeconds, Peak,
           GetPendingCount());
    // Remembers the running total, so the next summary reports the difference: 120 refused with
    // 100 already reported logs 20.
    SummarisedRefusals = RefusedConnects;
}

void FNetTransport::Admit(FNetPeerId Id) {
    // Syncing first ties the admission to the present connect id; otherwise a later sync could see
    // an outdated record and wipe the flag.
    if (ENetPeer* P = FindPeer(Id)) SyncSlot(P, FPlatformTime::Seconds()).bAdmitted = true;
}

void FNetTransport::Reject(FNetPeerId Id, uint32 Code) {
    ENetPeer* P = FindPeer(Id);
    if (!P) return;
    if (bListening) Ban(P->address.host, P->address.port, FPlatformTime::Seconds());
    Slots[static_cast<int32>(P - Host->peers)].bAnnounced = false;  // the owner knows already
    DropPeer(P, Code, true);
}

// Being const, it cannot sync the slots, so a record that is missing or has another connect id
// counts as not admitted.
int32 FNetTransport::GetPendingCount() const {
    if (!Host || !bListening) return 0;
    int32 N = 0;
    for (size_t I = 0; I < Host->peerCount; ++I) {
        const FSlot& S = Slots[static_cast<int32>(I)];
        const ENetPeer* P = &Host->peers[I];
        if (P->state == ENET_PEER_STATE_DISCONNECTED) continue;
        if (!S.bTracked || S.ConnectId != P->connectID || !S.bAdmitted) ++N;
    }
    return N;
}

// ---- Service

bool FNetTransport::Poll(FNetTransportEvent& Out) {
    if (!Host) return false;
    CheckTimeouts();
    if (TakeDropped(Out)) return true;
    ENetEvent E;
    while (true) {
        int R;
        {
            // Covers the service call alone, the stretch in which ENet runs the intercept
            // callback.
            FServicingScope Scope(this);
            R = enet_host_service(Host, &E, 0);
        }
        HarvestTotals();
        // Zero means no event and a negative value an ENet error; both end the loop without an
        // event from ENet.
        if (R <= 0) break;
        switch (E.type) {
            case ENET_EVENT_TYPE_CONNECT: {
                // Zero keeps ENet's default for the retry limit; the other two values bound the
                // timeout in milliseconds.
                enet_peer_timeout(E.peer, 0, static_cast<uint32>(NetPeerTimeoutMinSeconds * 1000.0),
                                  static_cast<uint32>(NetPeerTimeoutSeconds * 1000.0));
                FSlot& S = SyncSlot(E.peer, FPlatformTime::Seconds());
                S.bAnnounced = true;
                S.ConnectedAtMs = enet_time_get();
                // A client has nothing to admit, so its server never counts as pending.
                if (!bListening) S.bAdmitted = true;
                Out = FNetTransportEvent();
                Out.Type = FNetTransportEvent::Connect;
                Out.Peer = IdOf(E.peer);
                return true;
            }
            case ENET_EVENT_TYPE_DISCONNECT:
                // ENet has reset the peer already; the slot is free again.
                Slots[static_cast<int32>(E.peer - Host->peers)] = FSlot();
                Out = FNetTransportEvent();
                Out.Type = FNetTransportEvent::Disconnect;
                Out.Peer = IdOf(E.peer);
                Out.DisconnectCode = E.data;
                return true;
            case ENET_EVENT_TYPE_RECEIVE:
                Out = FNetTransportEvent();
                Out.Type = FNetTransportEvent::Receive;
                Out.Peer = IdOf(E.peer);
                // The bytes are copied because a received packet belongs to the caller, who must
                // destroy it.
                Out.Data.assign(E.packet->data, E.packet->data + E.packet->dataLength);
                enet_packet_destroy(E.packet);
                return true;
            default:
                break;
        }
    }
    // The intercept may have evicted an announced peer during the service call; its event goes out
    // now instead of waiting for the next Poll.
    return TakeDropped(Out);
}

bool FNetTransport::TakeDropped(FNetTransportEvent& Out) {
    if (Dropped.IsEmpty()) return false;
    Out = std::move(Dropped[0]);
    Dropped.erase(Dropped.begin());
    return true;
}

// True means queued, not delivered; the data leaves with the next Poll or Flush. ENet copies the
// bytes, so the caller may reuse its array.
bool FNetTransport::Send(FNetPeerId Id, const TArray<uint8>& Packet) {
    ENetPeer* P = FindPeer(Id);
    if (!P || Packet.IsEmpty()) return false;
    ENetPacket* Pk = enet_packet_create(Packet.data(), Packet.size(), ENET_PACKET_FLAG_RELIABLE);
    if (!Pk) return false;
    if (enet_peer_send(P, 0, Pk) != 0) {
        // ENet takes ownership only when the send succeeds, so a refused packet is freed here.
        enet_packet_destroy(Pk);
        return false;
    }
    return true;
}

void FNetTransport::Flush() {
    if (!Host) return;
    // Sends without receiving, so the intercept does not run and no servicing scope is needed.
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
