/*
 * Drives one FNetSession for the main loop. Init makes the session that the later calls use;
 * TickReceive finishes a join or takes in packets, TickSend writes them out, and Shutdown ends the
 * session.
 */
#include "engine/net/NetBackend.h"

#include "engine/world/World.h"

void FNetBackend::Init(IEngineHost& InHost) {
    Host = &InHost;
    Session = std::make_unique<FNetSession>(GEngine);
}

bool FNetBackend::Listen(UWorld* World, const FURL& URL, FString& Error) {
    FNetListenSettings Settings = ListenDefaults;
    const FString Port = URL.GetOption("Port=");
    if (!Port.IsEmpty()) {
        const int32 P = std::atoi(*Port);
        if (P < 0 || P > 65535) {
            Error = "bad port " + Port;
            return false;
        }
        Settings.Port = static_cast<uint16>(P);
    } else if (ListenDefaults.Port == NetDefaultPort) {
        // Reached only while the defaults still hold the standard port, so another port given to
        // the constructor wins over the command line.
        Settings.Port = FNetSession::GetListenPortFromCommandLine();
    }
    FNetSession::ReadGatewayAddresses(Settings.Admission);
    // The loop reports a listen failure itself.
    return Session->Listen(World, Settings, Error);
}

void FNetBackend::BeginJoin(const FURL& URL) {
    Session->NetworkVersion = NetworkVersion;
    Session->BeginJoin(URL);
}

void FNetBackend::CancelJoin() { Session->CancelJoin(); }

bool FNetBackend::IsJoining() const { return Session && Session->IsJoining(); }

void FNetBackend::TickReceive(UWorld* World, float DeltaSeconds) {
    FURL MapURL;
    if (Session->TickJoin(MapURL) && Host) {
        UWorld* ClientWorld = Host->OpenClientWorld(MapURL.Map, MapURL.OptionsString());
        // CompleteJoin may return null, and then there is no driver to give the HUD class.
        if (UNetDriver* D = Session->CompleteJoin(ClientWorld)) D->LocalPlayerHUDClass = Host->GetHUDClass();
        // The new world's first frame starts next time round.
        return;
    }
    Session->TickDispatch(DeltaSeconds);
}

void FNetBackend::TickSend(UWorld* World, float DeltaSeconds) { Session->TickFlush(DeltaSeconds); }

void FNetBackend::OnWorldCleanup(UWorld* World) {
    // Only the driver of the world being cleaned up is closed.
    if (Session->GetDriver() && Session->GetDriver()->GetWorld() == World) Session->CloseDriver();
}

void FNetBackend::Shutdown() {
    // A second call, or one before Init, finds no session and returns.
    if (!Session) return;
    Session->CancelJoin();
    Session->CloseDriver();
    Session.reset();
}
