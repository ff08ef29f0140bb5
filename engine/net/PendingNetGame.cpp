/*
 * Carries a client from a server URL to the point where a net driver can take over the connection.
 * Start opens the transport, and Tick polls it, sends the hello once connected and passes answers
 * to HandlePacket. A welcome stores the map and ends polling, after which CreateClientDriver hands
 * over the open transport. Errors met while ticking go through Fail, which records the reason and
 * closes the transport.
 */
#include "engine/net/PendingNetGame.h"

#include "engine/core/Log.h"
#include "engine/net/NetworkVersion.h"

bool UPendingNetGame::Start(const FURL& InURL, ETravelFailure::Type& OutFailure, FString& OutError) {
    URL = InURL;
    State = EState::Connecting;
    Map.Empty();
    Error.Empty();
    if (!URL.IsHost() || !URL.bValid) {
        OutFailure = ETravelFailure::InvalidURL;
        OutError = "not a server address: " + URL.ToString();
        State = EState::Failed;
        return false;
    }
    // A version already set is kept, so the hello can carry a number other than the local default.
    if (!NetworkVersion) NetworkVersion = FNetworkVersion::GetLocalNetworkVersion();
    Address = FString::Printf("%s:%d", *URL.Host, URL.Port);
    Transport = std::make_unique<FNetTransport>();
    if (!Transport->Connect(URL.Host, static_cast<uint16>(URL.Port), NetMaxServerPacketBytes, OutError)) {
        OutFailure = ETravelFailure::PendingNetGameCreateFailure;
        State = EState::Failed;
        Transport.reset();
        return false;
    }
    UE_LOG(LogNet, Display, "Joining %s", *Address);
    return true;
}

// A welcomed join keeps its state, even though its transport is closed if no driver has taken it.
void UPendingNetGame::Cancel() {
    if (Transport) Transport->Close();
    Transport.reset();
    if (State != EState::Welcomed) State = EState::Failed;
}

void UPendingNetGame::Fail(ENetworkFailure::Type Type, const FString& Text) {
    // The first failure wins; later ones cannot overwrite its type and text.
    if (State == EState::Failed) return;
    State = EState::Failed;
    Failure = Type;
    Error = Text;
    UE_LOG(LogNet, Warning, "Join to %s failed (%s): %s", *Address, ENetworkFailure::ToString(Type), *Text);
    if (Transport) {
        // Server is valid only after a Connect event, so before that there is no peer to address.
        // The flush must precede the close to give queued packets a chance to leave.
        if (Server.IsValid()) Transport->Disconnect(Server, uint32(ENetCloseCode::Normal));
        Transport->Flush();
        Transport->Close();
    }
    Transport.reset();
}

void UPendingNetGame::Tick() {
    if (!Transport || State == EState::Welcomed || State == EState::Failed) return;
    FNetTransportEvent E;
    // The conditions are tested again for each event because handling one may reset the transport
    // or finish the join. Stopping at the welcome leaves later packets for the driver to poll.
    while (Transport && State != EState::Failed && State != EState::Welcomed && Transport->Poll(E)) {
        switch (E.Type) {
            case FNetTransportEvent::Connect: {
                Server = E.Peer;
                FNetPacketWriter W;
                WriteHello(W, FNetHello{NetworkVersion, URL.OptionsString()});
                Transport->Send(Server, W.GetBytes());
                // Sends the hello now instead of waiting for the next poll.
                Transport->Flush();
                State = EState::WaitingForWelcome;
                break;
            }
            case FNetTransportEvent::Disconnect:
                // Without a Connect event the server never answered; afterwards the same event
                // means an established connection was lost.
                if (State == EState::Connecting)
                    Fail(ENetworkFailure::PendingConnectionFailure, "no answer from " + Address);
                else
                    Fail(ENetworkFailure::ConnectionLost, "the server closed the connection while joining");
                break;
            case FNetTransportEvent::Receive:
                HandlePacket(E.Data);
                break;
        }
    }
}

void UPendingNetGame::HandlePacket(const TArray<uint8>& Data) {
    TArray<FNetMessageView> Messages;
    FString Err;
    if (!SplitPacket(Data.data(), Data.Num(), Messages, Err)) {
        Fail(ENetworkFailure::PendingConnectionFailure, "malformed answer: " + Err);
        return;
    }
    for (const FNetMessageView& M : Messages) {
        switch (M.Type) {
            case ENetMessage::Welcome: {
                FNetWelcome W;
                // A failed read leaves the switch with Err set, which ends the loop below and
                // fails the join.
                if (!ReadWelcome(M, W, Err)) break;
                Map = W.Map;
                State = EState::Welcomed;
                UE_LOG(LogNet, Display, "Welcomed by %s to map %s", *Address, *Map);
                return;
            }
            case ENetMessage::Upgrade: {
                uint32 ServerVersion = 0;
                if (!ReadBody(M, nullptr, Err, [&](FNetArchive& Ar) { Ar << ServerVersion; })) break;
                // A server at 1002000 and a game at 1001000 make the client the outdated side.
                Fail(ServerVersion > NetworkVersion ? ENetworkFailure::OutdatedClient
                                                    : ENetworkFailure::OutdatedServer,
                     FString::Printf("the server runs network version %u, this game %u", ServerVersion,
                                     NetworkVersion));
                return;
            }
            case ENetMessage::Failure: {
                FString Text;
                if (!ReadBody(M, nullptr, Err, [&](FNetArchive& Ar) { Ar << Text; })) break;
                Fail(ENetworkFailure::FailureReceived, Text);
                return;
            }
            default:
                Err = FString::Printf("unexpected %s while joining", ToString(M.Type));
                break;
        }
        if (!Err.IsEmpty()) break;
    }
    if (!Err.IsEmpty()) Fail(ENetworkFailure::PendingConnectionFailure, "malformed answer: " + Err);
}

std::unique_ptr<UNetDriver> UPendingNetGame::CreateClientDriver(UWorld* World) {
    if (State != EState::Welcomed || !Transport || !World) return nullptr;
    auto Driver = std::make_unique<UNetDriver>();
    // Ownership of the transport moves to the driver, so a second call finds none and returns
    // null, and Tick does nothing more.
    Driver->InitClient(World, std::move(Transport), Server, Address);
    return Driver;
}
