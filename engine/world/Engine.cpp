/*
 * Holds travel requests for the main loop, passes failures to their listeners and turns failure
 * codes into text. A request is only stored in the context here; nothing travels during the call.
 */
#include "engine/world/Engine.h"

#include "engine/world/World.h"

UEngine* GEngine = nullptr;

const char* ENetworkFailure::ToString(Type T) {
    // The names must follow the enum's order, since the value is the index: ConnectionLost is 3
    // and picks the fourth name, while 11 is past the end and gives the unknown text.
    static const char* const Names[] = {"NetDriverAlreadyExists", "NetDriverCreateFailure", "NetDriverListenFailure",
                                        "ConnectionLost",         "ConnectionTimeout",      "FailureReceived",
                                        "OutdatedClient",         "OutdatedServer",         "PendingConnectionFailure",
                                        "NetGuidMismatch",        "NetChecksumMismatch"};
    const int I = static_cast<int>(T);
    return I >= 0 && I < static_cast<int>(sizeof(Names) / sizeof(Names[0])) ? Names[I]
                                                                              : "Unknown ENetworkFailure error occurred.";
}

const char* ETravelFailure::ToString(Type T) {
    // Indexed by enum value as well, so a new failure type needs its name at the same position.
    static const char* const Names[] = {"NoLevel",        "LoadMapFailure",      "InvalidURL",
                                        "PackageMissing", "PackageVersion",      "NoDownload",
                                        "TravelFailure",  "CheatCommands",       "PendingNetGameCreateFailure",
                                        "CloudSaveFailure", "ServerTravelFailure", "ClientTravelFailure"};
    const int I = static_cast<int>(T);
    return I >= 0 && I < static_cast<int>(sizeof(Names) / sizeof(Names[0])) ? Names[I]
                                                                              : "Unknown ETravelFailure error occurred.";
}

FWorldContext* UEngine::GetWorldContextFromWorld(const UWorld* World) {
    // A null world gets null even while the context itself has no world.
    return (World && Context.World == World) ? &Context : nullptr;
}

ENetMode UEngine::GetNetMode(const UWorld* World) const { return World ? World->GetNetMode() : NM_Standalone; }

void UEngine::SetClientTravel(UWorld* InWorld, const FString& URL, ETravelType InTravelType) {
    // A later request replaces one not yet carried out.
    Context.TravelURL = URL;
    Context.TravelType = InTravelType;
}

void UEngine::CancelPending(UWorld* InWorld, void*) {
    // The hook may be unset, and calling an empty std::function would throw. The pending flag
    // still holds its old value while the hook runs.
    if (CancelPendingHook) CancelPendingHook(InWorld);
    Context.bPendingNetGame = false;
}

void UEngine::BroadcastNetworkFailure(UWorld* World, UNetDriver* NetDriver, ENetworkFailure::Type FailureType,
                                      const FString& ErrorString) {
    // Listeners go first, so one that requests its own travel fills TravelURL and the fallback
    // below leaves it alone. Otherwise a client with default map "Lobby" is sent to
    // "Lobby?closed".
    NetworkFailureEvent.Broadcast(World, NetDriver, FailureType, ErrorString);
    // A client that lost its server goes back to the default map; the host keeps its world.
    if (World && World->GetNetMode() == NM_Client && !DefaultMapURL.IsEmpty() && Context.TravelURL.IsEmpty())
        SetClientTravel(World, DefaultMapURL + "?closed", TRAVEL_Absolute);
}

void UEngine::BroadcastTravelFailure(UWorld* InWorld, ETravelFailure::Type FailureType, const FString& ErrorString) {
    // Only informs the listeners; unlike a network failure, it requests no fallback travel.
    TravelFailureEvent.Broadcast(InWorld, FailureType, ErrorString);
}
