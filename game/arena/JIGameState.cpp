/*
 * Registers the match record for replication, sends the multicast events and turns both into calls
 * on this machine's arena actor. An event goes from its Multicast method through a TRemoteFunction
 * to the matching _Implementation body; a changed array goes through its OnRep_ handler. The arena
 * actor is spawned in PostInitializeComponents and first filled in BeginPlay, and the code that
 * forwards to it tests World for null. Chat and system lines bypass the arena actor and stay in
 * short lists on this object.
 */
#include "game/arena/JIGameState.h"

#include "engine/net/LifetimeProperty.h"
#include "engine/net/RemoteFunction.h"
#include "engine/world/World.h"
#include "game/arena/JIWorld.h"
#include "game/characters/JILeopard.h"
#include "game/characters/JIPenguin.h"
#include "game/module/JINetTypes.h"

// Known by name from start-up, so a client can make the record the host announces.
[[maybe_unused]] static UClass* const GameStateClass = RegisterClass<AJIGameState>();

AJIGameState::AJIGameState() = default;

// A property has to be added here to reach the clients. The base class adds its own first, and the
// order of the calls is the order of registration.
void AJIGameState::GetLifetimeReplicatedProps(FLifetimePropertyList& Out) const {
    Super::GetLifetimeReplicatedProps(Out);
    using G = AJIGameState;
    Out.Add(&G::Phase);
    Out.Add(&G::PhaseEnd);
    Out.Add(&G::MapIndex);
    Out.Add(&G::RedHat);
    Out.Add(&G::BlueHat);
    // Naming a handler makes a change call it. The six arrays that the arena actor displays have
    // one; the other properties, Results among them, replicate without a call.
    Out.Add(&G::HatChoices, &G::OnRep_HatChoices);
    Out.Add(&G::Banner);
    Out.Add(&G::Results);
    Out.Add(&G::Winner);
    Out.Add(&G::NextCannonAt);
    Out.Add(&G::DestroyedTiles, &G::OnRep_Destroyed);
    Out.Add(&G::BotTarget);
    Out.Add(&G::BotLevel);
    Out.Add(&G::Rankings, &G::OnRep_Rankings);
    Out.Add(&G::ArenaIndex);
    Out.Add(&G::Round);
    Out.Add(&G::RedRounds);
    Out.Add(&G::BlueRounds);
    Out.Add(&G::RoundWinner);
    Out.Add(&G::BombRange);
    Out.Add(&G::DuelUntil);
    Out.Add(&G::NextSeagullAt);
    Out.Add(&G::LiveBombs, &G::OnRep_Bombs);
    Out.Add(&G::Pickups, &G::OnRep_Pickups);
    Out.Add(&G::DuelWalls, &G::OnRep_DuelWalls);
    // A weak pointer, so the record does not keep the leopard alive and reads as null once it is
    // gone.
    Out.Add(&G::Leopard);
}

void AJIGameState::PostInitializeComponents() {
    Super::PostInitializeComponents();
    FActorSpawnParameters Params;
    // Without this override something overlapping the spawn point could make the spawn fail, which
    // would leave World null and turn the handlers and the Show events into no-ops.
    Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    World = GetWorld()->SpawnActor<AJIWorld>(FTransform(), Params);
}

void AJIGameState::BeginPlay() {
    Super::BeginPlay();
    if (!World) return;
    // The handlers are run once by hand so that the arena actor starts from the arrays as they
    // stand now. A handler that ran while World was still null did nothing, and this makes up for
    // it.
    OnRep_HatChoices();
    OnRep_Destroyed();
    OnRep_Rankings();
    OnRep_Bombs();
    OnRep_Pickups();
    OnRep_DuelWalls();
}

// --- Change handlers ---

void AJIGameState::OnRep_HatChoices() {
    // Hands over the whole array, as the other handlers do; the record does not remember what the
    // previous contents were.
    if (World) World->RefreshHatPads(HatChoices);
}

void AJIGameState::OnRep_Destroyed() {
    if (World) World->RefreshDestroyedTiles(DestroyedTiles);
}

void AJIGameState::OnRep_Rankings() {
    if (World) World->RefreshRankBoard(Rankings);
}

void AJIGameState::OnRep_Bombs() {
    if (World) World->RefreshBombs(LiveBombs);
}

void AJIGameState::OnRep_Pickups() {
    if (World) World->RefreshPickups(Pickups);
}

void AJIGameState::OnRep_DuelWalls() {
    if (World) World->RefreshDuelWalls(DuelWalls);
}

// --- Multicast events ---

namespace {
// These constants tie a call name to the member function that runs for it. The arguments given to
// Call must match that function's parameters in number and order. Being namespace-scope objects,
// they are constructed at start-up, ahead of any match.
const TRemoteFunction RpcMulticastExplode("AJIGameState.MulticastExplode", ERemoteCall::Multicast,
                                          &AJIGameState::MulticastExplode_Implementation);
const TRemoteFunction RpcMulticastFire("AJIGameState.MulticastFire", ERemoteCall::Multicast,
                                       &AJIGameState::MulticastFire_Implementation);
const TRemoteFunction RpcMulticastSeagull("AJIGameState.MulticastSeagull", ERemoteCall::Multicast,
                                          &AJIGameState::MulticastSeagull_Implementation);
const TRemoteFunction RpcMulticastSnowball("AJIGameState.MulticastSnowball", ERemoteCall::Multicast,
                                           &AJIGameState::MulticastSnowball_Implementation);
const TRemoteFunction RpcMulticastSnowSplat("AJIGameState.MulticastSnowSplat", ERemoteCall::Multicast,
                                            &AJIGameState::MulticastSnowSplat_Implementation);
const TRemoteFunction RpcMulticastAvalanche("AJIGameState.MulticastAvalanche", ERemoteCall::Multicast,
                                            &AJIGameState::MulticastAvalanche_Implementation);
const TRemoteFunction RpcMulticastSystem("AJIGameState.MulticastSystem", ERemoteCall::Multicast,
                                         &AJIGameState::MulticastSystem_Implementation);
const TRemoteFunction RpcMulticastChat("AJIGameState.MulticastChat", ERemoteCall::Multicast,
                                       &AJIGameState::MulticastChat_Implementation);
}  // namespace

// Only sends; the effect is in MulticastExplode_Implementation. Calling that body directly would
// show the explosion on the calling machine alone. The other Multicast methods work the same way.
void AJIGameState::MulticastExplode(int32 Id, const TArray<FIntPoint>& Tiles) {
    RpcMulticastExplode.Call(this, Id, Tiles);
}

void AJIGameState::MulticastFire(int32 Id, int32 Cannon, FIntPoint Target, float Flight, float Fuse) {
    RpcMulticastFire.Call(this, Id, Cannon, Target, Flight, Fuse);
}

// The end points use the quantized vector type, which takes fewer bits on the network at the cost
// of some precision.
void AJIGameState::MulticastSeagull(FVector_NetQuantize From, FVector_NetQuantize To, float Duration) {
    RpcMulticastSeagull.Call(this, From, To, Duration);
}

void AJIGameState::MulticastSnowball(int32 Id, FIntPoint From, EJIDir Dir, float Step, bool bGiant) {
    RpcMulticastSnowball.Call(this, Id, From, Dir, Step, bGiant);
}

void AJIGameState::MulticastSnowSplat(int32 Id, FIntPoint At, bool bHit) {
    RpcMulticastSnowSplat.Call(this, Id, At, bHit);
}

void AJIGameState::MulticastAvalanche(FIntPoint From, EJIDir Dir, int32 Length, int32 Width, float StartAt,
                                      float Step) {
    RpcMulticastAvalanche.Call(this, From, Dir, Length, Width, StartAt, Step);
}

void AJIGameState::MulticastSystem(const FString& Text) { RpcMulticastSystem.Call(this, Text); }

void AJIGameState::MulticastChat(AJIPenguin* Who, const FString& Name, const FString& Text, EJITeam Team) {
    RpcMulticastChat.Call(this, Who, Name, Text, Team);
}

void AJIGameState::MulticastExplode_Implementation(int32 Id, const TArray<FIntPoint>& Tiles) {
    // An event is not stored: if World is null it is lost on this machine, whereas the replicated
    // arrays are shown again from BeginPlay.
    if (World) World->ShowExplosion(Id, Tiles);
}

void AJIGameState::MulticastFire_Implementation(int32 Id, int32 Cannon, FIntPoint Target, float Flight,
                                                float Fuse) {
    if (World) World->ShowCannonShot(Id, Cannon, Target, Flight, Fuse);
}

void AJIGameState::MulticastSeagull_Implementation(FVector_NetQuantize From, FVector_NetQuantize To,
                                                   float Duration) {
    if (World) World->ShowSeagull(From, To, Duration);
}

void AJIGameState::MulticastSnowball_Implementation(int32 Id, FIntPoint From, EJIDir Dir, float Step,
                                                    bool bGiant) {
    if (World) World->ShowSnowball(Id, From, Dir, Step, bGiant);
}

void AJIGameState::MulticastSnowSplat_Implementation(int32 Id, FIntPoint At, bool bHit) {
    if (World) World->ShowSnowSplat(Id, At, bHit);
}

void AJIGameState::MulticastAvalanche_Implementation(FIntPoint From, EJIDir Dir, int32 Length, int32 Width,
                                                     float StartAt, float Step) {
    if (World) World->ShowAvalanche(From, Dir, Length, Width, StartAt, Step);
}

void AJIGameState::MulticastSystem_Implementation(const FString& Text) {
    // Stamped with this machine's own clock on arrival, so the time must not be compared with
    // PhaseEnd and the other replicated times, which follow the host's clock.
    SystemLines.Add(FJISystemLine{Text, static_cast<float>(GetWorld()->GetTimeSeconds())});
    // Each call adds one line, so removing one is enough to hold the limit: a fifth line pushes
    // out the first. Removing at the front keeps the oldest-first order.
    if (SystemLines.Num() > MaxSystemLines) SystemLines.RemoveAt(0);
}

void AJIGameState::MulticastChat_Implementation(AJIPenguin* Who, const FString& Name, const FString& Text,
                                                EJITeam Team) {
    ChatLines.Add(FJIChatLine{Name, Text});
    // Same scheme as the system lines, here with 60 kept.
    if (ChatLines.Num() > MaxChatLines) ChatLines.RemoveAt(0);
    // A null Who still leaves the line in the chat list, which is why the sender's name travels as
    // text; only the speech on the penguin is skipped.
    if (Who) {
        Who->SpeechText = Text;
        // Local time again, like the stamp on system lines. A new message overwrites both the
        // previous text and its time.
        Who->SpeechAt = static_cast<float>(GetWorld()->GetTimeSeconds());
    }
}

// Appends without filtering by team or state. With no world, Out stays as it was.
void AJIGameState::GetPenguins(TArray<AJIPenguin*>& Out) const {
    // The world keeps the list of its penguins; a walk over every actor is not needed.
    if (const UWorld* W = GetWorld())
        for (AJIPenguin* P : W->ActorsOf<AJIPenguin>()) Out.Add(P);
}
