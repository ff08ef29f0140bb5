/*
 * Keeps the table of registered remote functions and decides, for each call, whether the body runs
 * on this machine, is sent over a connection, or both. Registration objects enter themselves in
 * the table when constructed and leave it when destroyed. Find turns a received id back into its
 * function. Dispatch combines the call's kind with the world's net mode and the actor's owner,
 * then uses the RunHere and Encode callbacks it was given.
 */
#include "engine/net/RemoteFunction.h"

#include "engine/core/Log.h"
#include "engine/net/NetDriver.h"
#include "engine/world/PlayerController.h"
#include "engine/world/World.h"

namespace {
// The map is built on first use, since registrations are static objects in several .cpp files
// whose construction order is unspecified. It is complete before the first registration's
// constructor ends, so it also outlives the registrations that remove themselves at exit.
TMap<uint32, const FRemoteFunction*>& Registry() {
    static TMap<uint32, const FRemoteFunction*> Map;
    return Map;
}

// True when the player at the top of Actor's owner chain is this machine's own.
bool IsOwnedLocally(const AActor* Actor) {
    const AActor* Current = Actor;
    // The limit of 32 steps ends the walk if owners form a loop; such an actor counts as not
    // local.
    for (int32 Depth = 0; Current && Depth < 32; ++Depth) {
        if (const APlayerController* PC = Cast<APlayerController>(Current)) return PC->IsLocalController();
        const APawn* Pawn = Cast<APawn>(Current);
        // A possessed pawn leads to its controller even when its Owner is unset or is something
        // else.
        Current = (Pawn && Pawn->GetController()) ? static_cast<const AActor*>(Pawn->GetController())
                                                  : Current->GetOwner();
    }
    return false;
}
}  // namespace

uint32 FRemoteFunction::IdOfName(const char* Name) {
    uint32 H = 2166136261u;  // FNV-1a
    for (const char* P = Name; *P; ++P) {
        // The cast makes bytes above 127 hash alike whether char is signed or not; "a" gives
        // e40c292c.
        H ^= static_cast<uint8>(*P);
        H *= 16777619u;
    }
    return H;
}

FRemoteFunction::FRemoteFunction(const char* InName, ERemoteCall InKind)
    : Name(InName), Id(IdOfName(InName)), Kind(InKind) {
    // Registering a name twice ends here as well as a true hash collision, because the id alone
    // picks the body on receipt.
    if (const FRemoteFunction** Existing = Registry().Find(Id)) {
        UE_LOG(LogNet, Fatal, "Remote functions %s and %s share the id %08x", *(*Existing)->GetName(), InName,
               Id);
    }
    Registry().Add(Id, this);
}

FRemoteFunction::~FRemoteFunction() { Registry().Remove(Id); }

const FRemoteFunction* FRemoteFunction::Find(uint32 InId) {
    const FRemoteFunction* const* F = Registry().Find(InId);
    return F ? *F : nullptr;
}

void FRemoteFunction::Dispatch(AActor* Actor, const std::function<void(FNetArchive&)>& Encode,
                               const std::function<void()>& RunHere) const {
    if (!IsValid(Actor)) return;
    UWorld* World = Actor->GetWorld();
    UNetDriver* Driver = World ? World->GetNetDriver() : nullptr;
    const ENetMode Mode = World ? World->GetNetMode() : NM_Standalone;
    const bool bClient = Mode == NM_Client;
    switch (Kind) {
        case ERemoteCall::Server:
            if (!bClient) {
                RunHere();
            } else if (Actor->GetLocalRole() == ROLE_AutonomousProxy && Driver &&
                       Driver->GetServerConnection()) {
                Driver->SendCall(Driver->GetServerConnection(), Actor, *this, Encode);
            } else {
                UE_LOG(LogNet, Verbose, "%s dropped: this client does not own the actor", *Name);
            }
            return;
        case ERemoteCall::Client:
            if (bClient) {
                // The client takes an incoming call of this kind as its own, so nothing is sent
                // back.
                RunHere();
            } else if (UNetConnection* C = Driver ? Driver->FindOwningConnection(Actor) : nullptr) {
                Driver->SendCall(C, Actor, *this, Encode);
            } else if (IsOwnedLocally(Actor)) {
                RunHere();
            }
            return;
        case ERemoteCall::Multicast:
            if (!bClient && Driver && Driver->IsServer())
                for (UNetConnection* C : Driver->GetConnectionsFor(Actor))
                    Driver->SendCall(C, Actor, *this, Encode);
            // The sends come first, so remote calls made inside the body are issued after this
            // one.
            RunHere();
            return;
    }
}
