/*
 * Owns at most one active net driver and one pending join, and turns their failures into engine
 * events. A join starts in BeginJoin and advances with each TickJoin until it is welcomed or
 * fails. After a welcome the pending object stays alive, because CompleteJoin builds the client
 * driver from it. Listen and CompleteJoin both close the previous driver before installing a new
 * one. The engine's bPendingNetGame flag is set and cleared along with the pending join.
 */
#include "engine/net/NetSession.h"

#include "engine/core/CommandLine.h"
#include "engine/core/Log.h"
#include "engine/core/Parse.h"
#include "engine/world/World.h"

FNetSession::FNetSession(UEngine* InEngine) : Engine(InEngine) {}

FNetSession::~FNetSession() {
    CancelJoin();
    CloseDriver();
}

uint16 FNetSession::GetListenPortFromCommandLine() {
    int32 Port = 0;
    // Values outside 1 to 65535 fall back to the default, so 70000 is not truncated to a wrong
    // 16-bit port.
    if (FParse::Value(FCommandLine::Get(), "port=", Port) && Port > 0 && Port < 65536)
        return static_cast<uint16>(Port);
    return NetDefaultPort;
}

void FNetSession::ReadGatewayAddresses(FNetAdmissionLimits& Limits) {
    FString Text;
    // Without the switch, the addresses already in Limits stay as they are.
    if (!FParse::Value(FCommandLine::Get(), "gatewayaddress=", Text, false)) return;
    Limits.RelayAddresses = Text.ParseIntoArray(",", true);
}

bool FNetSession::Listen(UWorld* World, const FNetListenSettings& Settings, FString& OutError) {
    // The old driver goes first, so a failed listen leaves the session with no driver at all.
    CloseDriver();
    auto NewDriver = std::make_unique<UNetDriver>();
    if (!NewDriver->InitListen(World, Settings, OutError)) return false;
    Driver = std::move(NewDriver);
    return true;
}

void FNetSession::BeginJoin(const FURL& URL) {
    CancelJoin();
    Pending = std::make_unique<UPendingNetGame>();
    Pending->NetworkVersion = NetworkVersion;
    ETravelFailure::Type Failure = ETravelFailure::TravelFailure;
    FString Error;
    if (!Pending->Start(URL, Failure, Error)) {
        // The pending join is dropped and the flag cleared before the broadcast, so handlers see a
        // session that is no longer joining.
        Pending.reset();
        UE_LOG(LogNet, Warning, "Cannot join %s: %s", *URL.ToString(), *Error);
        if (Engine) Engine->GetWorldContext().bPendingNetGame = false;
        if (Engine) Engine->BroadcastTravelFailure(Engine->GetWorldContext().World, Failure, Error);
        return;
    }
    if (Engine) Engine->GetWorldContext().bPendingNetGame = true;
}

void FNetSession::CancelJoin() {
    if (!Pending) return;
    Pending->Cancel();
    Pending.reset();
    if (Engine) Engine->GetWorldContext().bPendingNetGame = false;
}

bool FNetSession::TickJoin(FURL& OutMapURL) {
    if (!Pending) return false;
    Pending->Tick();
    switch (Pending->GetState()) {
        case UPendingNetGame::EState::Welcomed:
            OutMapURL = Pending->GetURL();
            OutMapURL.Map = Pending->GetMap();
            // With the host removed, the URL names just a map to open locally, while the join's
            // options are kept. Pending is not released here, so this case returns true again on
            // later ticks until CompleteJoin or CancelJoin.
            OutMapURL.Host.Empty();
            return true;
        case UPendingNetGame::EState::Failed: {
            const ENetworkFailure::Type Type = Pending->GetFailure();
            // Type and text are copied out because the next line destroys their owner.
            const FString Error = Pending->GetError();
            Pending.reset();
            if (Engine) {
                Engine->GetWorldContext().bPendingNetGame = false;
                Engine->BroadcastNetworkFailure(Engine->GetWorldContext().World, nullptr, Type, Error);
            }
            return false;
        }
        default:
            return false;
    }
}

UNetDriver* FNetSession::CompleteJoin(UWorld* ClientWorld) {
    if (!Pending) return nullptr;
    CloseDriver();
    // The driver must be created before Pending is reset. The caller passes a world that is
    // already open.
    Driver = Pending->CreateClientDriver(ClientWorld);
    Pending.reset();
    if (Engine) Engine->GetWorldContext().bPendingNetGame = false;
    if (Driver)
        Driver->OnConnectionFailure = [this](ENetworkFailure::Type T, const FString& Text) {
            DriverFailed(T, Text);
        };
    return Driver.get();
}

void FNetSession::DriverFailed(ENetworkFailure::Type Type, const FString& Text) {
    if (Engine && Driver) Engine->BroadcastNetworkFailure(Driver->GetWorld(), Driver.get(), Type, Text);
}

void FNetSession::CloseDriver() {
    if (Driver) Driver->Shutdown();
    Driver.reset();
}

void FNetSession::TickDispatch(float DeltaSeconds) {
    if (Driver) Driver->TickDispatch(DeltaSeconds);
}

void FNetSession::TickFlush(float DeltaSeconds) {
    if (Driver) Driver->TickFlush(DeltaSeconds);
}
