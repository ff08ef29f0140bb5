/*
 * Replicates a server world's actors to its clients and carries remote calls both ways. On the
 * server, TickDispatch handles hellos, joins and calls, and TickFlush tracks new actors, spawns
 * them where they are lacking and sends each connection the values it does not hold. On a client,
 * TickDispatch applies what arrives and TickFlush asks for the time. Messages gather in each
 * connection's Out until SendPackets, and their order there is the order of arrival. The
 * Replicated table, keyed by net id, underlies both sides; adding a record may move its entries,
 * so pointers into it are found again after an encoding.
 */
#include "engine/net/NetDriver.h"

#include <algorithm>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/core/PlatformTime.h"
#include "engine/core/Prefetch.h"
#include "engine/net/NetworkVersion.h"
#include "engine/net/RemoteFunction.h"
#include "engine/world/GameModeBase.h"
#include "engine/world/GameStateBase.h"
#include "engine/world/PlayerController.h"
#include "engine/world/World.h"

namespace {
// Outgoing packets are cut at message boundaries to stay under what the receiver accepts.
constexpr int32 MaxOutgoingPacketBytes = 256 * 1024;
// Shared by both ends: SpawnNewActors cuts its batches at this count and HandleSpawn refuses a
// larger one, so host and client must agree on it. 1300 new actors travel as 512, 512 and 276.
constexpr int32 MaxSpawnBatch = 512;
constexpr double TimeAskInterval = 1.0;
// Ends a walk along owners that form a ring. After 32 steps without reaching a player controller
// the actor counts as owned by no connection.
constexpr int32 MaxOwnerChain = 32;

// Starts loading the front of a table entry, what a flush reads of every actor (FReplicatedActor).
template <typename TEntry>
void LoadFront(const TEntry& Entry) {
    // The range runs from the entry's start through the first four bytes of Sent, so a field that
    // the flush reads of every actor belongs ahead of Sent in the record.
    PrefetchRange(&Entry, reinterpret_cast<const uint8*>(&Entry.Value.Sent) + sizeof(uint32));
}

// The size test comes first, so memcmp sees equal lengths, and an empty value is settled without
// handing memcmp a pointer that may be null.
bool BytesEqual(const TArray<uint8>& A, const uint8* B, int32 Size) {
    return A.Num() == Size && (Size == 0 || std::memcmp(A.data(), B, static_cast<size_t>(Size)) == 0);
}

// Engine fields replicated ahead of the class's own: the owner, and a pawn's controller (which
// only resolves on the owning client, the one machine that has that controller).
void AddEngineProperties(const AActor* Actor, FLifetimePropertyList& Out) {
    using FMember = FLifetimePropertyCodec::FMemberBytes;
    // One function serves both directions: saving writes the current owner, while loading
    // overwrites the local Owner and then applies it. An actor named as its own owner is not
    // applied. The last argument tells which actor the encoding stands for, so an unchanged owner
    // can be recognised without encoding it again.
    Out.AddCustom(
        "Owner",
        [](FNetArchive& Ar, AActor* A) {
            AActor* Owner = A->GetOwner();
            NetSerialize(Ar, Owner);
            if (Ar.IsLoading() && Owner != A) A->SetOwner(Owner);
        },
        {}, COND_None, [](const AActor* A, const FMember&) -> const AActor* { return A->GetOwner(); });
    // Whether this property exists depends on the class alone, so both ends number alike: a pawn's
    // own properties start at index 2, those of other actors at index 1.
    if (Cast<APawn>(Actor)) {
        Out.AddCustom(
            "Controller",
            [](FNetArchive& Ar, AActor* A) {
                APawn* Pawn = static_cast<APawn*>(A);
                AController* Controller = Pawn->GetController();
                NetSerialize(Ar, Controller);
                if (!Ar.IsLoading()) return;
                AController* Old = Pawn->GetController();
                // The old controller lets go only if it still holds this pawn; one that has
                // already moved to another pawn keeps that one.
                if (Old && Old != Controller && Old->GetPawn() == Pawn) Old->SetPawn(nullptr);
                Pawn->SetController(Controller);
                // Pawn and controller point at each other, and the pawn's side is set by now. The
                // controller's side is set only when it differs, so a repeated value does not
                // possess again or reset the view target.
                if (!Controller || Controller->GetPawn() == Pawn) return;
                Controller->SetPawn(Pawn);
                // The owning client looks through its new pawn, as a fresh possession would.
                if (APlayerController* PC = Cast<APlayerController>(Controller);
                    PC && PC->IsLocalController())
                    PC->SetViewTarget(Pawn);
            },
            {}, COND_None,
            [](const AActor* A, const FMember&) -> const AActor* {
                return static_cast<const APawn*>(A)->GetController();
            });
    }
}
}  // namespace

void FLifetimePropertyList::AddCustom(
    const FString& Name, std::function<void(FNetArchive&, AActor*)> Serialize,
    std::function<void(AActor*)> Handler, ELifetimeCondition Condition,
    const AActor* (*Reference)(const AActor*, const FLifetimePropertyCodec::FMemberBytes&)) {
    FLifetimeProperty P;
    P.Name = Name;
    P.Reference = Reference;
    P.CustomSerialize = std::move(Serialize);
    P.Handler = std::move(Handler);
    // A key no member-function pointer has: a marker byte and the index.
    P.HandlerKey.fill(0xA5);
    const int32 Index = Props.Num();
    std::memcpy(P.HandlerKey.data(), &Index, sizeof(Index));
    Props.Add(std::move(P));
    // Props and Codecs must grow together, since one index serves both. MemberFn stays null here,
    // which is what makes Serialize call CustomSerialize instead of a member's function.
    Codecs.Emplace_GetRef().Condition = Condition;
}

// Splits the properties into plain ones, found as byte ranges of the actor, and the others. It
// must run after the last property is added, because OtherIndex is sized by the count at this
// moment. Plain values of 4 bytes at offsets 100, 104 and 112 give the runs {100, 8} and {112, 4}
// and a PlainBytes of 12.
void FLifetimePropertyList::LocatePlainValues(const AActor* A) {
    TArray<FPlainRun> Found;
    OtherProps.Reset();
    OtherIndex.assign(static_cast<size_t>(Props.Num()), -1);
    for (int32 I = 0; I < Props.Num(); ++I) {
        const FLifetimeProperty& P = Props[I];
        if (!P.PlainAddress) {
            OtherIndex[I] = OtherProps.Num();
            OtherProps.Add(FOtherProp{I, P.Reference, P.Memory, P.ValueCopy, Codecs[I].Member});
            continue;
        }
        const auto* At = static_cast<const uint8*>(P.PlainAddress(A, Codecs[I].Member));
        Found.Add(FPlainRun{static_cast<int32>(At - reinterpret_cast<const uint8*>(A)), P.PlainSize});
    }
    // Adjacent values are compared as one stretch; a gap between them may hold anything.
    std::sort(Found.begin(), Found.end(),
              [](const FPlainRun& X, const FPlainRun& Y) { return X.Offset < Y.Offset; });
    PlainRuns.Reset();
    PlainBytes = 0;
    for (const FPlainRun& R : Found) {
        // Ranges that touch or overlap become one run. The larger end is kept, so a range lying
        // inside the last run does not shorten it, and PlainBytes grows only by the bytes not yet
        // covered.
        if (!PlainRuns.IsEmpty() && R.Offset <= PlainRuns.Last().Offset + PlainRuns.Last().Size) {
            FPlainRun& L = PlainRuns.Last();
            const int32 End = std::max(L.Offset + L.Size, R.Offset + R.Size);
            PlainBytes += End - (L.Offset + L.Size);
            L.Size = End - L.Offset;
            continue;
        }
        PlainRuns.Add(R);
        PlainBytes += R.Size;
    }
}

UNetConnection::UNetConnection(UNetDriver* InDriver, FNetPeerId InPeer, const FString& InAddress)
    : Driver(InDriver), Peer(InPeer), RemoteAddress(InAddress) {}

// ---- What the connections hold of an actor

UNetDriver::FSentState::FPeer& UNetDriver::FSentState::EditPeer(int32 Slot) {
    // TickFlush compares this count with the one it saw when all connections were in step.
    // Whatever changes a peer's state must pass through here, or a connection that lacks something
    // would be passed over.
    ++PeerEdits;
    // Slots at least double, so connections arriving one by one do not copy the arrays each time:
    // slot 4 with 4 slots in use grows them to 8. The reference returned holds only until the next
    // growth.
    if (Slot >= NumSlots) Grow(std::max({Slot + 1, NumSlots * 2, 4}), Capacity);
    return Slot < NumInlinePeers ? PeersInline[Slot] : PeersMore[Slot - NumInlinePeers];
}

// Lays the arrays out anew. Versions is grouped by property, so its index depends on the number of
// slots and each entry is moved singly. Held has one stretch per slot with room for NumProps ends
// and Capacity bytes of values, counted in int32: 3 properties and 32 bytes make a stride of 11.
// Neither size may shrink, since a whole old stretch is copied into the new one.
void UNetDriver::FSentState::Grow(int32 NewSlots, int32 NewCapacity) {
    const int32 NewStride = NumProps + NewCapacity / 4;
    TArray<uint32> NewVersions(static_cast<size_t>(NumProps * NewSlots), 0);
    TArray<int32> NewHeld(static_cast<size_t>(NewSlots * NewStride), 0);
    for (int32 Slot = 0; Slot < NumSlots; ++Slot) {
        for (int32 I = 0; I < NumProps; ++I) NewVersions[I * NewSlots + Slot] = Versions[I * NumSlots + Slot];
        std::copy(Ends(Slot), Ends(Slot) + Stride, NewHeld.begin() + Slot * NewStride);
    }
    Versions = std::move(NewVersions);
    Held = std::move(NewHeld);
    NumSlots = NewSlots;
    Capacity = NewCapacity;
    Stride = NewStride;
    if (NumSlots > NumInlinePeers) PeersMore.SetNum(NumSlots - NumInlinePeers);
}

bool UNetDriver::FSentState::Holds(int32 Slot, int32 I, const uint8* Bytes, int32 Size) const {
    // A slot the arrays do not reach yet has been sent nothing, which equals only an empty value.
    if (Slot >= NumSlots) return Size == 0;
    const int32* E = Ends(Slot);
    // A value runs from the end of the one before it to its own end. With ends 4, 5 and 13,
    // property 1 is the single byte at 4 and property 2 the eight bytes from 5.
    const int32 Start = I == 0 ? 0 : E[I - 1];
    return E[I] - Start == Size &&
           (Size == 0 || std::memcmp(Values(Slot) + Start, Bytes, static_cast<size_t>(Size)) == 0);
}

void UNetDriver::FSentState::Set(int32 Slot, int32 I, uint32 Version, const uint8* Bytes, int32 Size) {
    // Called for its effects: it makes room for the slot, without which the reads of Ends below
    // would leave the array, and it counts the edit.
    EditPeer(Slot);
    const int32 Start = I == 0 ? 0 : Ends(Slot)[I - 1];
    const int32 Delta = Size - (Ends(Slot)[I] - Start);
    const int32 Total = Ends(Slot)[NumProps - 1];
    // Capacity is rounded up to a multiple of 4 because the bytes live in an int32 array. With 32
    // bytes of room and 70 needed, the largest of 70, 64 and 32 is 70, which becomes 72.
    if (Total + Delta > Capacity) Grow(NumSlots, (std::max({Total + Delta, Capacity * 2, 32}) + 3) / 4 * 4);
    // Taken only now, because Grow replaces the array that both pointers lead into.
    int32* E = Ends(Slot);
    uint8* V = Values(Slot);
    if (Delta != 0) {
        // The values after this one move before the ends are corrected, as E[I] must still be the
        // old end. With ends 4, 5 and 13, letting property 1 grow from 1 to 3 bytes moves eight
        // bytes from 5 to 7 and leaves the ends 4, 7 and 15.
        std::memmove(V + Start + Size, V + E[I], static_cast<size_t>(Total - E[I]));
        for (int32 J = I; J < NumProps; ++J) E[J] += Delta;
    }
    if (Size > 0) std::memcpy(V + Start, Bytes, static_cast<size_t>(Size));
    NoteVersion(Slot, I, Version);
}

// Returns a slot to the state of one never used, so the next connection given that slot is not
// thought to hold its predecessor's values. A slot beyond the arrays has nothing to clear.
void UNetDriver::FSentState::Forget(int32 Slot) {
    if (Slot >= NumSlots) return;
    EditPeer(Slot) = FPeer{};
    for (int32 I = 0; I < NumProps; ++I) Versions[I * NumSlots + Slot] = 0;
    std::fill(Ends(Slot), Ends(Slot) + Stride, 0);
}

void UNetDriver::FNotes::Init(int32 N) {
    // The count follows from the actor's class, so after the first call this returns at once and
    // the notes already taken are kept.
    if (N == NumMemos) return;
    Items.assign(static_cast<size_t>(N), FMemo{});
    Values.Reset();
    NumMemos = N;
    ImageBytes = 0;
}

// Replaces the OldSize bytes at At by Size new ones and moves the images behind them. The images
// share the Items array with the memos, so their bytes are counted in whole FMemo units, rounded
// up. Correcting the places of the moved images is left to the caller, Remember.
void UNetDriver::FNotes::SetImage(uint32 At, uint32 OldSize, const uint8* From, int32 Size) {
    const int32 Total = ImageBytes - static_cast<int32>(OldSize) + Size;
    // Room is made for the larger of the old and new totals, since the move below starts from the
    // old layout.
    const int32 Need =
        NumMemos + (std::max(Total, ImageBytes) + int32(sizeof(FMemo)) - 1) / int32(sizeof(FMemo));
    if (Items.Num() < Need) Items.resize(static_cast<size_t>(Need));
    // Taken after the resize, which may have moved the array.
    uint8* B = Bytes();
    std::memmove(B + At + Size, B + At + OldSize, static_cast<size_t>(ImageBytes) - At - OldSize);
    if (Size > 0) std::memcpy(B + At, From, static_cast<size_t>(Size));
    ImageBytes = Total;
}

UNetDriver::UNetDriver() = default;

UNetDriver::~UNetDriver() { Shutdown(); }

const FLifetimePropertyList& UNetDriver::GetPropertyList(const AActor* Actor) {
    // One list per class, built from the first actor of that class to be seen and shared by every
    // driver in the process. The map holds pointers, so a list stays where it is when the map
    // grows; records and lists of changed properties rely on that. GetLifetimeReplicatedProps must
    // therefore give the same list for each actor of a class.
    static TMap<const UClass*, std::unique_ptr<FLifetimePropertyList>> Cache;
    const UClass* Class = Actor->GetClass();
    if (auto* Found = Cache.Find(Class)) return **Found;
    auto List = std::make_unique<FLifetimePropertyList>();
    AddEngineProperties(Actor, *List);
    Actor->GetLifetimeReplicatedProps(*List);
    List->LocatePlainValues(Actor);
    const FLifetimePropertyList& Ref = *List;
    Cache.Add(Class, std::move(List));
    return Ref;
}

bool UNetDriver::InitListen(UWorld* InWorld, const FNetListenSettings& Settings, FString& OutError) {
    // Lets one driver listen again: whatever the last session left is torn down first. On a driver
    // already shut down this does nothing.
    Shutdown();
    bShutdown = false;
    World = InWorld;
    bServer = true;
    Listen = Settings;
    Transport = std::make_unique<FNetTransport>();
    if (!Transport->Listen(Settings.BindAddress, Settings.Port, Settings.MaxConnections,
                           NetMaxListenPacketBytes, Settings.Admission, OutError)) {
        // The world has not been told of this driver yet, so dropping the transport and the world
        // pointer undoes the attempt.
        Transport.reset();
        World = nullptr;
        return false;
    }
    // One entry for each peer the transport can have, because HandleEvent indexes this table by
    // the peer's slot. The used entries are then counted from the table itself, so count and table
    // agree whatever entries SetNum kept.
    PendingPeers.SetNum(Transport->GetMaxPeers());
    NumPendingPeers = static_cast<int32>(std::count_if(PendingPeers.begin(), PendingPeers.end(),
                                                       [](const FPendingPeer& P) { return P.bUsed; }));
    World->SetNetDriver(this);
    DestroyedHandle = World->AddOnActorDestroyedHandler([this](AActor* A) { OnActorDestroyed(A); });
    UE_LOG(LogNet, Display, "Listening on port %u for map %s", Transport->GetLocalPort(),
           *World->GetMapName());
    return true;
}

void UNetDriver::InitClient(UWorld* InWorld, std::unique_ptr<FNetTransport> InTransport,
                            FNetPeerId ServerPeer, const FString& ServerAddress) {
    Shutdown();
    bShutdown = false;
    World = InWorld;
    bServer = false;
    Transport = std::move(InTransport);
    auto Server = std::make_unique<UNetConnection>(this, ServerPeer, ServerAddress);
    // The connection counts as open at once, without passing through Welcomed: Join is the first
    // message in its buffer, so whatever is sent later reaches the server after it.
    Server->State = ENetConnectionState::Open;
    Server->Out.BeginMessage(ENetMessage::Join);
    Server->Out.EndMessage();
    Connections.Add(std::move(Server));
    ++ConnectionsEpoch;
    World->SetNetDriver(this);
    DestroyedHandle = World->AddOnActorDestroyedHandler([this](AActor* A) { OnActorDestroyed(A); });
    NextTimeAskAt = 0.0;
    // Sends the Join now instead of waiting for the first TickFlush.
    SendPackets();
}

void UNetDriver::Shutdown() {
    // The destructor and both Init methods call this too, so a repeated call must be harmless.
    if (bShutdown) return;
    bShutdown = true;
    if (Transport) {
        for (auto& C : Connections) {
            if (C->State == ENetConnectionState::Closed) continue;
            // The reason goes behind the messages still queued, and SendPackets below must run
            // before the transport closes, or the other side would never read it.
            FNetArchive& Ar = C->Out.BeginMessage(ENetMessage::Close);
            FString Reason = bServer ? "the server shut down" : "the client left";
            Ar << Reason;
            C->Out.EndMessage();
        }
        SendPackets();
        Transport->Close();
        Transport.reset();
    }
    // The controllers belong to the world and may outlive the connections, so their plain pointers
    // are cleared before the connections are freed.
    for (auto& C : Connections)
        if (APlayerController* PC = C->GetPlayerController()) PC->NetConnection = nullptr;
    Connections.Empty();
    ++ConnectionsEpoch;
    Replicated.Empty();
    ByAddress.Empty();
    WithheldIds.Empty();
    WithheldPlaces.Empty();
    bWithheldStale = true;
    Untracked.Empty();
    SeenSpawnIndex = 0;
    if (World) {
        if (DestroyedHandle) World->RemoveActorHandler(DestroyedHandle);
        // The world may have been given another driver meanwhile, and that one is left in place.
        if (World->GetNetDriver() == this) World->SetNetDriver(nullptr);
    }
    DestroyedHandle = 0;
    World = nullptr;
}

uint16 UNetDriver::GetListenPort() const { return (bServer && Transport) ? Transport->GetLocalPort() : 0; }

TArray<UNetConnection*> UNetDriver::GetClientConnections() const {
    TArray<UNetConnection*> Out;
    if (!bServer) return Out;
    for (auto& C : Connections)
        if (C->State != ENetConnectionState::Closed) Out.Add(C.get());
    return Out;
}

UNetConnection* UNetDriver::FindConnection(FNetPeerId Peer) const {
    // Closed connections stay in the list until RemoveClosedConnections runs, but they are not
    // found here. A late packet from such a peer ends in HandleHello, where it is turned away as
    // not joining.
    for (auto& C : Connections)
        if (C->Peer == Peer && C->State != ENetConnectionState::Closed) return C.get();
    return nullptr;
}

FNetCounters UNetDriver::GetTotalCounters() const {
    FNetCounters T;
    for (auto& C : Connections) {
        T.BytesIn += C->Counters.BytesIn;
        T.BytesOut += C->Counters.BytesOut;
        T.PacketsIn += C->Counters.PacketsIn;
        T.PacketsOut += C->Counters.PacketsOut;
    }
    return T;
}

uint32 UNetConnection::GetRoundTripMs() const {
    return Driver && Driver->Transport ? Driver->Transport->GetRoundTripMs(Peer) : 0;
}

// ---- Ownership and relevance

UNetConnection* UNetDriver::FindOwningConnection(const AActor* Actor) const {
    return WalkOwners(Actor, nullptr);
}

UNetConnection* UNetDriver::WalkOwners(const AActor* Actor, FOwnerChain* Keep) const {
    // A client has no owning connections to find; there UpdateClientRoles answers the question of
    // ownership instead.
    if (!bServer) return nullptr;
    if (Keep) *Keep = FOwnerChain{};
    const AActor* Current = Actor;
    int32 Depth = 0;
    for (; Current && Depth < MaxOwnerChain; ++Depth) {
        // A player controller ends the walk, whoever owns it. Its NetConnection counts only when
        // it is in this driver's list and not closed; otherwise the actor has no owner here.
        if (const APlayerController* PC = Cast<APlayerController>(Current)) {
            UNetConnection* Found = nullptr;
            for (auto& C : Connections)
                if (C.get() == PC->NetConnection && C->State != ENetConnectionState::Closed) {
                    Found = C.get();
                    break;
                }
            // A chain longer than MaxLinks is not noted and stays the blank one set at the start;
            // the answer itself is still returned.
            if (Keep && Depth <= FOwnerChain::MaxLinks) {
                Keep->NumLinks = static_cast<uint8>(Depth);
                Keep->bEndsAtController = true;
                Keep->NetConnection = PC->NetConnection;
                Keep->Found = Found;
                Keep->ConnectionsEpoch = ConnectionsEpoch;
            }
            return Found;
        }
        // A pawn leads through its controller unless that is its owner too.
        const APawn* Pawn = Cast<APawn>(Current);
        const AActor* Controller = Pawn ? Pawn->GetController() : nullptr;
        const AActor* Owner = Current->GetOwner();
        Current = Controller && Controller != Owner ? Controller : Owner;
        // Each link notes the object it led to, so the walk can be checked later without casts. An
        // item owned by a pawn whose controller is a player's gives two links, pawn then
        // controller, with bit 1 of PawnMask set because the second step left from a pawn.
        if (Keep && Depth < FOwnerChain::MaxLinks) {
            Keep->NextSlot[Depth] = Current ? Current->GetObjectIndex() : 0;
            Keep->NextSerial[Depth] = Current ? Current->GetSerialNumber() : 0;
            if (Pawn) Keep->PawnMask |= static_cast<uint8>(1 << Depth);
        }
    }
    // A chain that ends at nothing is worth keeping too. An actor without an owner has one link
    // with serial 0 and no connection. A walk stopped by the depth limit still has a Current and
    // is not kept.
    if (Keep && !Current && Depth <= FOwnerChain::MaxLinks) {
        Keep->NumLinks = static_cast<uint8>(Depth);
        Keep->ConnectionsEpoch = ConnectionsEpoch;
    }
    return nullptr;
}

// Tells whether a fresh WalkOwners would take the same steps, by comparing each link with the
// noted one. A join, a logout or a removal changes ConnectionsEpoch and so voids the chains noted
// before it, which also keeps a pointer to a freed connection from being used.
bool UNetDriver::OwnerChainHolds(const FOwnerChain& Chain, const AActor* A) const {
    if (Chain.ConnectionsEpoch != ConnectionsEpoch) return false;
    // The same live actors at every link (so of the same classes) lead the walk the same way.
    const AActor* Node = A;
    for (int32 I = 0; I < Chain.NumLinks; ++I) {
        // The cast needs no test: each node has been found to be the very object noted, and the
        // mask says that it was a pawn.
        const AActor* Controller =
            (Chain.PawnMask >> I) & 1 ? static_cast<const APawn*>(Node)->GetController() : nullptr;
        const AActor* Owner = Node->GetOwner();
        Node = Controller && Controller != Owner ? Controller : Owner;
        // Serial 0 marks a link that led nowhere, and it must still lead nowhere. Otherwise the
        // noted object must be alive and be the one reached now; the serial tells it from a newer
        // object in the same slot.
        if (Chain.NextSerial[I] == 0
                ? Node != nullptr
                : !Node || UObject::ResolveWeak(Chain.NextSlot[I], Chain.NextSerial[I]) != Node)
            return false;
    }
    return !Chain.bEndsAtController ||
           static_cast<const APlayerController*>(Node)->NetConnection == Chain.NetConnection;
}

bool UNetDriver::IsOwnedBy(const AActor* Actor, const UNetConnection* Connection) const {
    // Without the null test, an actor that nobody owns would count as owned by a null connection.
    return Connection && FindOwningConnection(Actor) == Connection;
}

UNetConnection* UNetDriver::OwnerOf(FReplicatedActor& R, const AActor* A) {
    // Nothing a flush runs changes owners or connections, so one look serves the whole flush.
    if (FlushSerial && R.OwnerFlush == FlushSerial) return R.Owner;
    UNetConnection* Found = OwnerChainHolds(R.Chain, A) ? R.Chain.Found : WalkOwners(A, &R.Chain);
    if (FlushSerial) {
        R.Owner = Found;
        R.OwnerFlush = FlushSerial;
    }
    return Found;
}

bool UNetDriver::IsRelevant(FReplicatedActor& R, const UNetConnection* Connection) {
    // Like owners, relevance holds for the whole flush, so the spawn pass of every connection
    // finds it once.
    if (!FlushSerial || R.RelevanceFlush != FlushSerial) {
        const AActor* A = R.Actor.Get();
        // An actor that is gone or does not replicate is relevant to nobody, and one without
        // bOnlyRelevantToOwner to everybody. Only the third case depends on the connection asking.
        R.Relevance = !A || !A->bReplicates      ? ERelevance::None
                      : !A->bOnlyRelevantToOwner ? ERelevance::All
                                                 : ERelevance::Owner;
        R.RelevanceFlush = FlushSerial;
        // This also fills R.Owner for the flush, which the last line of this method and
        // SpawnNewActors read without looking for the owner again. Outside a flush nothing is
        // stored, so the answer comes straight from this look.
        if (R.Relevance == ERelevance::Owner) {
            const UNetConnection* Owner = OwnerOf(R, A);
            return Connection && Owner == Connection;
        }
    }
    if (R.Relevance != ERelevance::Owner) return R.Relevance == ERelevance::All;
    return Connection && R.Owner == Connection;  // found by OwnerOf in this flush
}

TArray<UNetConnection*> UNetDriver::GetConnectionsFor(const AActor* Actor) const {
    TArray<UNetConnection*> Out;
    // The list is empty on a client and for an actor that is null, dying or not replicating, so
    // callers need no tests of their own. Connections still waiting for their Join are left out
    // below.
    if (!bServer || !Actor || !Actor->bReplicates || Actor->IsPendingKill()) return Out;
    for (auto& C : Connections) {
        if (!C->IsOpen()) continue;
        if (Actor->bOnlyRelevantToOwner && !IsOwnedBy(Actor, C.get())) continue;
        Out.Add(C.get());
    }
    return Out;
}

// ---- Ids

UNetDriver::FReplicatedActor* UNetDriver::Track(AActor* Actor) {
    // Returns the actor's record, making one with a new id if there is none, or null for an actor
    // that cannot be tracked. The pointer holds only until another record is added or removed.
    if (!Actor || Actor->IsPendingKill() || !Actor->bReplicates) return nullptr;
    if (Actor->NetId)
        if (FReplicatedActor* R = Replicated.Find(Actor->NetId); R && R->Raw == Actor) return R;
    FReplicatedActor R;
    R.Actor = Actor;
    R.Raw = Actor;
    R.Props = &GetPropertyList(Actor);
    R.Sent.Init(R.Props->Num());
    // Ids only grow. The spawn code relies on it: UnspawnedFrom separates ids already looked at
    // from new ones, and the lists of unspawned ids are merged as ascending ones.
    Actor->NetId = NextNetId++;
    Actor->SetRole(ROLE_Authority);
    return &AddRecord(Actor->NetId, R);
}

void UNetDriver::TrackWorldActors() {
    if (!World) return;
    // The world's list is in spawn order, so the actors spawned since the last look end it.
    const TArray<AActor*>& List = World->GetActorList();
    // Walks back from the end over the actors not seen yet. With spawn indices 3, 7, 9 and 12 and
    // SeenSpawnIndex at 7, it stops at position 2, adds the last two and moves the mark to 12.
    int32 First = List.Num();
    while (First > 0 && List[First - 1]->GetSpawnIndex() > SeenSpawnIndex) --First;
    for (int32 I = First; I < List.Num(); ++I) Untracked.Add(List[I]);
    if (First < List.Num()) SeenSpawnIndex = List.Last()->GetSpawnIndex();
    // In spawn order, as a walk of the whole list would track them; an actor that does not
    // replicate now is looked at again next time.
    int32 Kept = 0;
    for (int32 I = 0; I < Untracked.Num(); ++I) {
        AActor* A = Untracked[I].Get();
        // An actor leaves the waiting list when it is gone or now tracked. The others are moved to
        // the front, keeping their order, and SetNum below cuts off the rest.
        if (!A || A->IsPendingKill() || (A->bReplicates && Track(A))) continue;
        Untracked[Kept++] = Untracked[I];
    }
    Untracked.SetNum(Kept);
}

UNetDriver::FReplicatedActor& UNetDriver::AddRecord(uint32 NetId, const FReplicatedActor& R) {
    // A changed epoch voids what the notes say about references, because an actor that encoded as
    // none may have an id from now on. ByAddress and Replicated have to change together, here and
    // in RemoveRecord.
    ++TrackingEpoch;
    ByAddress.Add(R.Raw, FTrackedAddress{R.Actor, NetId});
    return Replicated.Add(NetId, R);
}

void UNetDriver::RemoveRecord(uint32 NetId) {
    const FReplicatedActor* R = Replicated.Find(NetId);
    if (!R) return;
    ++TrackingEpoch;
    // The address may already belong to a newer actor with its own id, so the entry is removed
    // only if it still speaks of this id.
    if (const FTrackedAddress* T = ByAddress.Find(R->Raw); T && T->NetId == NetId) ByAddress.Remove(R->Raw);
    Replicated.Remove(NetId);
}

uint32 UNetDriver::GetNetIdForActor(const AActor* Actor) {
    if (!Actor) return 0;
    // A tracked actor is known by its address; its weak pointer tells that the object there is
    // still that actor, so the address need not be looked up among all live objects.
    if (const FTrackedAddress* T = ByAddress.Find(Actor); T && T->Actor.Get() == Actor)
        return Actor->IsPendingKill() ? 0 : T->NetId;
    // IsValid also covers a stale pointer to an actor whose memory is already gone.
    if (!IsValid(Actor)) return 0;
    if (!Actor->NetId) {
        // On the server, asking for an id gives one: a reference to an actor not tracked so far
        // tracks it on the spot. This is how encoding can add to the table, and why encoders find
        // their record again afterwards.
        if (bServer && Actor->GetWorld() == World) {
            if (FReplicatedActor* R = Track(const_cast<AActor*>(Actor))) return R->Raw->NetId;
        }
        return 0;
    }
    // An id left on the actor by another driver, or after its record was removed, counts as none
    // here.
    const FReplicatedActor* R = Replicated.Find(Actor->NetId);
    return (R && R->Raw == Actor) ? Actor->NetId : 0;
}

AActor* UNetDriver::FindActorByNetId(uint32 NetId) const {
    const FReplicatedActor* R = Replicated.Find(NetId);
    return R ? R->Actor.Get() : nullptr;
}

void UNetDriver::OnActorDestroyed(AActor* Actor) {
    if (!Actor || !Actor->NetId) return;
    FReplicatedActor* R = Replicated.Find(Actor->NetId);
    // Actors of the same id in another driver's world are not this record's actor and leave it
    // alone.
    if (!R || R->Raw != Actor) return;
    const uint32 Id = Actor->NetId;
    if (bServer) {
        for (auto& C : Connections) {
            // Only a connection that was sent the spawn can know the id. The others drop it from
            // their unspawned lists once the record is gone.
            if (!C->IsOpen() || !R->Sent.Peer(C->Slot).bSpawned) continue;
            FNetArchive& Ar = C->Out.BeginMessage(ENetMessage::Destroy);
            uint32 IdCopy = Id;
            Ar << IdCopy;
            C->Out.EndMessage();
        }
    }
    // Comes after the loop, which still reads the record. It also runs on a client, where no
    // message is sent.
    RemoveRecord(Id);
}

// ---- Receive

void UNetDriver::TickDispatch(float) {
    if (!Transport || bShutdown) return;
    FNetTransportEvent Event;
    while (Transport && Transport->Poll(Event)) HandleEvent(Event);
    if (bServer) CheckPendingPeers();
    // Connections closed while events were handled are freed only now, so pointers to them hold
    // through the whole loop above.
    RemoveClosedConnections();
    if (!bServer && World && bHasTimeOffset)
        if (AGameStateBase* GS = World->GetGameState()) GS->ServerWorldTimeSecondsDelta = ServerTimeOffset;
}

void UNetDriver::HandleEvent(FNetTransportEvent& Event) {
    switch (Event.Type) {
        case FNetTransportEvent::Connect:
            if (!bServer) return;
            // A slot of the array made at listen time; nothing else exists for the peer yet.
            if (Event.Peer.Slot < static_cast<uint32>(PendingPeers.Num())) {
                // A slot still marked as used is released first, or the peer would be counted
                // twice and CheckPendingPeers would never again find the count at 0.
                DropPendingPeer(Event.Peer.Slot);
                PendingPeers[Event.Peer.Slot] = FPendingPeer{Event.Peer, FPlatformTime::Seconds(), true};
                ++NumPendingPeers;
            }
            return;
        case FNetTransportEvent::Disconnect: {
            if (!bServer) {
                // The code tells a server that fell silent from one that closed on purpose, and
                // OnConnectionFailure receives that difference as the failure type.
                FailClient(Event.DisconnectCode == uint32(ENetCloseCode::Vanished)
                               ? ENetworkFailure::ConnectionTimeout
                               : ENetworkFailure::ConnectionLost,
                           Event.DisconnectCode == uint32(ENetCloseCode::Vanished)
                               ? "the server stopped answering"
                               : "the server closed the connection");
                return;
            }
            // ENet has already cleared the peer's connect id here; its slot still tells who it was.
            DropPendingPeer(Event.Peer.Slot);
            UNetConnection* C = nullptr;
            for (auto& Each : Connections)
                if (Each->Peer.Slot == Event.Peer.Slot && Each->State != ENetConnectionState::Closed)
                    C = Each.get();
            if (C) {
                UE_LOG(
                    LogNet, Display, "Connection %s closed (%s)", *C->RemoteAddress,
                    Event.DisconnectCode == uint32(ENetCloseCode::Vanished) ? "timed out" : "by the client");
                LogoutConnection(C);
            }
            return;
        }
        case FNetTransportEvent::Receive: {
            if (!bServer) {
                // A client has one connection, the server's, at index 0. Packets that arrive after
                // it has failed are dropped.
                if (!Connections.IsEmpty() && Connections[0]->IsOpen())
                    HandleClientPacket(Connections[0].get(), Event.Data);
                return;
            }
            // A peer without a connection has not been welcomed yet, so the only packet accepted
            // from it is a hello.
            if (UNetConnection* C = FindConnection(Event.Peer)) {
                HandleServerPacket(C, Event.Data);
            } else {
                HandleHello(Event.Peer, Event.Data);
            }
            return;
        }
    }
}

void UNetDriver::CheckPendingPeers() {
    // Most frames nobody is joining: the table of slots is not walked then.
    if (NumPendingPeers == 0) return;
    const double Now = FPlatformTime::Seconds();
    for (int32 Slot = 0; Slot < PendingPeers.Num(); ++Slot) {
        const FPendingPeer& P = PendingPeers[Slot];
        // Since is the time of the connect event. With a limit of 5 seconds, a peer connected at
        // 10.0 is dropped by the first tick at 15.0 or later if its hello has not come by then.
        if (!P.bUsed || Now - P.Since < Listen.HelloTimeoutSeconds) continue;
        UE_LOG(LogNet, Warning, "Dropping %s: no hello in %.0f s", *Transport->DescribePeer(P.Peer),
               Listen.HelloTimeoutSeconds);
        Transport->Reject(P.Peer, uint32(ENetCloseCode::HelloTimeout));
        DropPendingPeer(static_cast<uint32>(Slot));
    }
}

void UNetDriver::DropPendingPeer(uint32 Slot) {
    // Callers do not check first: a slot out of range or already released changes nothing, which
    // keeps NumPendingPeers equal to the number of used entries.
    if (Slot >= static_cast<uint32>(PendingPeers.Num()) || !PendingPeers[Slot].bUsed) return;
    PendingPeers[Slot].bUsed = false;
    --NumPendingPeers;
}

// Answers a peer that has no connection object yet. The message is therefore built and sent
// directly instead of waiting in an Out buffer, and it has to be sent before the disconnect.
void UNetDriver::Refuse(FNetPeerId Peer, ENetMessage Type, const std::function<void(FNetArchive&)>& Body) {
    FNetPacketWriter W;
    Body(W.BeginMessage(Type));
    W.EndMessage();
    Transport->Send(Peer, W.GetBytes());
    Transport->Disconnect(Peer, uint32(ENetCloseCode::Refused));
    DropPendingPeer(Peer.Slot);
}

void UNetDriver::HandleHello(FNetPeerId Peer, const TArray<uint8>& Data) {
    const FString Address = Transport->DescribePeer(Peer);
    // The slot alone is not enough, since it may have passed to another peer; the full id must
    // match the one noted when the peer connected.
    const bool bKnown = Peer.Slot < static_cast<uint32>(PendingPeers.Num()) &&
                        PendingPeers[Peer.Slot].bUsed && PendingPeers[Peer.Slot].Peer == Peer;
    TArray<FNetMessageView> Messages;
    FString Error;
    FNetHello Hello;
    if (!bKnown) {
        Error = "packet from a peer that is not joining";
    } else if (Data.Num() > NetMaxClientPacketBytes) {
        Error = "oversized first packet";
    } else if (SplitPacket(Data.data(), Data.Num(), Messages, Error)) {
        // The first packet must hold exactly one message, so nothing can ride along with a hello
        // before the login check.
        if (Messages.Num() != 1 || Messages[0].Type != ENetMessage::Hello)
            Error = "the first message is not a hello";
        else
            ReadHello(Messages[0], Hello, Error);
    }
    if (!Error.IsEmpty()) {
        UE_LOG(LogNet, Warning, "Closing %s before the join: %s", *Address, *Error);
        Transport->Reject(Peer, uint32(ENetCloseCode::Malformed));
        if (bKnown) DropPendingPeer(Peer.Slot);
        return;
    }
    const uint32 Local = FNetworkVersion::GetLocalNetworkVersion();
    // Compared before the game mode is asked, since peers of different versions may not agree on
    // property order or function ids. The reply carries this side's version for the client to
    // report.
    if (Hello.NetworkVersion != Local) {
        UE_LOG(LogNet, Display, "Refusing %s: network version %u, ours %u", *Address, Hello.NetworkVersion,
               Local);
        Refuse(Peer, ENetMessage::Upgrade, [Local](FNetArchive& Ar) {
            uint32 V = Local;
            Ar << V;
        });
        return;
    }
    AGameModeBase* GameMode = World ? World->GetAuthGameMode() : nullptr;
    FString LoginError;
    if (!GameMode) {
        LoginError = "The server has no game running";
    } else {
        // PreLogin refuses by filling LoginError. No player exists yet: that waits for the Join,
        // which the client sends once it has opened the map.
        GameMode->PreLogin(Hello.Options, Address, FUniqueNetIdRepl(), LoginError);
    }
    if (!LoginError.IsEmpty()) {
        UE_LOG(LogNet, Display, "Refusing %s: %s", *Address, *LoginError);
        Refuse(Peer, ENetMessage::Failure, [LoginError](FNetArchive& Ar) {
            FString Text = LoginError;
            Ar << Text;
        });
        return;
    }
    DropPendingPeer(Peer.Slot);
    Transport->Admit(Peer);
    auto C = std::make_unique<UNetConnection>(this, Peer, Address);
    // The lowest slot no connection has, closed ones included: a closed one frees its slot when it
    // is removed.
    while (std::any_of(Connections.begin(), Connections.end(),
                       [&](const auto& O) { return O->Slot == C->Slot; }))
        ++C->Slot;
    C->Options = Hello.Options;
    // The hello came before there was a connection to count it, so its packet and bytes are
    // entered here.
    C->Counters.PacketsIn = 1;
    C->Counters.BytesIn = static_cast<uint64>(Data.Num());
    // Waits in the new connection's Out and leaves with the next SendPackets.
    WriteWelcome(C->Out, FNetWelcome{World->GetMapName()});
    UE_LOG(LogNet, Display, "Welcomed %s (options \"%s\")", *Address, *Hello.Options);
    Connections.Add(std::move(C));
    ++ConnectionsEpoch;
}

void UNetDriver::HandleJoin(UNetConnection* C) {
    AGameModeBase* GameMode = World ? World->GetAuthGameMode() : nullptr;
    FString Error;
    APlayerController* PC = nullptr;
    if (GameMode) {
        PC = GameMode->Login(FString(), C->Options, FUniqueNetIdRepl(), Error);
    } else {
        Error = "The server has no game running";
    }
    if (!PC) {
        // A controller refused without a reason still gives the client a text to show.
        CloseConnection(C, Error.IsEmpty() ? FString("login refused") : Error, ENetCloseCode::Refused);
        return;
    }
    PC->NetConnection = C;
    PC->SetAutonomousProxy(true);
    C->PlayerController = PC;
    // Must be set before PostLogin: SendCall drops calls to a connection that is not open, and
    // PostLogin is where the game first speaks to its new player. The controller's NetConnection
    // is set earlier for the same reason, as it makes the connection findable.
    C->State = ENetConnectionState::Open;
    ++ConnectionsEpoch;
    UE_LOG(LogNet, Display, "Join: %s logged in", *C->RemoteAddress);
    GameMode->PostLogin(PC);
}

void UNetDriver::HandleServerPacket(UNetConnection* C, const TArray<uint8>& Data) {
    C->Counters.PacketsIn++;
    C->Counters.BytesIn += static_cast<uint64>(Data.Num());
    TArray<FNetMessageView> Messages;
    FString Error;
    if (Data.Num() > NetMaxClientPacketBytes) {
        Error = FString::Printf("packet of %d bytes over the limit", Data.Num());
    } else {
        SplitPacket(Data.data(), Data.Num(), Messages, Error);
    }
    // A packet that cannot be split as a whole has none of its messages carried out, not even the
    // readable ones at its start.
    if (!Error.IsEmpty()) Messages.Empty();
    for (const FNetMessageView& M : Messages) {
        // An earlier message of the same packet may have closed the connection, for instance a
        // Join that was refused; the rest is then ignored.
        if (C->State == ENetConnectionState::Closed) return;
        switch (M.Type) {
            case ENetMessage::Join:
                // A Join counts once, while the connection is Welcomed, and has no body. A second
                // one would log in a second player.
                if (C->State != ENetConnectionState::Welcomed || M.Size != 0)
                    Error = "unexpected join";
                else
                    HandleJoin(C);
                break;
            case ENetMessage::Call:
                if (!C->IsOpen())
                    Error = "call before the join";
                else
                    HandleCall(C, M, Error);
                break;
            case ENetMessage::TimeAsk: {
                double Echo = 0;
                if (ReadBody(M, nullptr, Error, [&](FNetArchive& Ar) { Ar << Echo; })) {
                    // The asker's own time goes back unchanged beside the world's time now.
                    FNetArchive& Ar = C->Out.BeginMessage(ENetMessage::TimeReply);
                    double Now = World->GetTimeSeconds();
                    Ar << Echo << Now;
                    C->Out.EndMessage();
                }
                break;
            }
            case ENetMessage::Close: {
                FString Reason;
                ReadBody(M, nullptr, Error, [&](FNetArchive& Ar) { Ar << Reason; });
                if (Error.IsEmpty()) {
                    UE_LOG(LogNet, Display, "Connection %s closed by the client: %s", *C->RemoteAddress,
                           *Reason);
                    LogoutConnection(C);
                    return;
                }
                break;
            }
            default:
                Error = FString::Printf("unexpected %s from a client", ToString(M.Type));
                break;
        }
        if (!Error.IsEmpty()) break;
    }
    // A bad message ends the connection, but the good ones before it in the packet have already
    // taken effect.
    if (!Error.IsEmpty()) CloseConnection(C, "malformed packet: " + Error, ENetCloseCode::Malformed);
}

void UNetDriver::HandleClientPacket(UNetConnection* C, const TArray<uint8>& Data) {
    C->Counters.PacketsIn++;
    C->Counters.BytesIn += static_cast<uint64>(Data.Num());
    TArray<FNetMessageView> Messages;
    FString Error;
    if (SplitPacket(Data.data(), Data.Num(), Messages, Error)) {
        for (const FNetMessageView& M : Messages) {
            // A message can fail the client or close the connection, and the messages after it
            // must then not touch the world.
            if (!C->IsOpen() || bClientFailed) return;
            switch (M.Type) {
                case ENetMessage::Spawn:
                    HandleSpawn(C, M, Error);
                    break;
                case ENetMessage::Update:
                    HandleUpdate(M, Error);
                    break;
                case ENetMessage::Destroy:
                    HandleDestroy(M, Error);
                    break;
                case ENetMessage::Call:
                    HandleCall(C, M, Error);
                    break;
                case ENetMessage::TimeReply: {
                    double Echo = 0, ServerTime = 0;
                    if (ReadBody(M, nullptr, Error, [&](FNetArchive& Ar) { Ar << Echo << ServerTime; }) &&
                        World)
                        AddServerTimeSample(ServerTime);
                    break;
                }
                case ENetMessage::Close: {
                    FString Reason;
                    if (ReadBody(M, nullptr, Error, [&](FNetArchive& Ar) { Ar << Reason; })) {
                        FailClient(ENetworkFailure::ConnectionLost, Reason);
                        return;
                    }
                    break;
                }
                default:
                    Error = FString::Printf("unexpected %s from the server", ToString(M.Type));
                    break;
            }
            if (!Error.IsEmpty()) break;
        }
    }
    // Runs once more after the last message, since a destroy or a call may have changed who owns
    // what without setting the roles itself.
    UpdateClientRoles();
    if (!Error.IsEmpty()) {
        UE_LOG(LogNet, Warning, "Malformed packet from the server: %s", *Error);
        Transport->Disconnect(C->Peer, uint32(ENetCloseCode::Malformed));
        FailClient(ENetworkFailure::ConnectionLost, "malformed packet from the server: " + Error);
    }
}

// Reads a count and then, for each value, its index, its length and its bytes. The length lets a
// value be compared or refused without touching what follows. Properties really changed are added
// to OutChanged, and their handlers are left for the caller to run.
bool UNetDriver::ApplyPropertyBlock(FNetArchive& Ar, AActor* Actor,
                                    TArray<const FLifetimeProperty*>& OutChanged) {
    const FLifetimePropertyList& Props = GetPropertyList(Actor);
    uint32 Count = 0;
    Ar << Count;
    if (Count > static_cast<uint32>(Props.Num())) {
        Ar.SetError(FString::Printf("%u properties for a class of %d", Count, Props.Num()));
        return false;
    }
    for (uint32 I = 0; I < Count && !Ar.IsError(); ++I) {
        uint32 Index = 0, Len = 0;
        Ar << Index << Len;
        if (Ar.IsError()) return false;
        if (Index >= static_cast<uint32>(Props.Num())) {
            Ar.SetError(FString::Printf("property index %u out of range", Index));
            return false;
        }
        // The clamp keeps the length from turning negative in the cast: 0xFFFFFFFF is asked for as
        // 0x7FFFFFFF.
        const uint8* Bytes = Ar.ReadView(static_cast<int32>(std::min<uint32>(Len, 0x7FFFFFFF)));
        if (!Bytes) return false;
        const FLifetimeProperty& P = Props[static_cast<int32>(Index)];
        TArray<uint8>& Local = ApplyScratch;
        Local.Reset();
        {
            FNetArchive LocalAr(Local, this);
            Props.Serialize(static_cast<int32>(Index), LocalAr, Actor);
        }
        // The local value is encoded the same way and compared, so a value this machine already
        // has neither overwrites anything nor runs its handler. A spawn, which lists defaults too,
        // thus reports only what differs from them.
        if (BytesEqual(Local, Bytes, static_cast<int32>(Len))) continue;
        FNetArchive ValueAr(Bytes, static_cast<int32>(Len), this);
        Props.Serialize(static_cast<int32>(Index), ValueAr, Actor);
        // A value must use up exactly its length; fewer bytes read would mean that both ends see
        // the type differently.
        if (!ValueAr.IsError() && !ValueAr.AtEnd()) ValueAr.SetError("bytes left over");
        if (ValueAr.IsError()) {
            Ar.SetError(FString::Printf("property %s of %s: %s", *P.Name, *Actor->GetClass()->GetName(),
                                        *ValueAr.GetError()));
            return false;
        }
        OutChanged.Add(&P);
    }
    return !Ar.IsError();
}

void UNetDriver::RunHandlers(AActor* Actor, const TArray<const FLifetimeProperty*>& Changed) {
    TArray<std::array<uint8, 16>> Done;
    for (const FLifetimeProperty* P : Changed) {
        if (!P->Handler || Done.Contains(P->HandlerKey)) continue;
        Done.Add(P->HandlerKey);
        // A handler may destroy the actor, so it is checked again before each one.
        if (!IsValid(Actor)) return;
        P->Handler(Actor);
    }
}

bool UNetDriver::HandleSpawn(UNetConnection*, const FNetMessageView& M, FString& OutError) {
    // The body holds the count, then an id, class and place for each actor, then all property
    // blocks in the same order. Every actor of the batch thus exists and has its record before a
    // value is read, and two actors of one batch can refer to each other whichever comes first.
    FNetArchive Ar(M.Body, M.Size, this);
    uint32 Count = 0;
    Ar << Count;
    if (!Ar.IsError() && Count > static_cast<uint32>(MaxSpawnBatch))
        Ar.SetError("too many actors in one spawn");
    TArray<AActor*> Spawned;
    for (uint32 I = 0; I < Count && !Ar.IsError(); ++I) {
        uint32 Id = 0;
        FString ClassName;
        FVector Location;
        FRotator Rotation;
        Ar << Id << ClassName << Location << Rotation;
        if (Ar.IsError()) break;
        // 0 stands for no actor, so it cannot be an id.
        if (Id == 0 || Replicated.Contains(Id)) {
            Ar.SetError(FString::Printf("net id %u spawned twice", Id));
            break;
        }
        UClass* Class = UClass::FindClass(FName(ClassName));
        if (!Class || !Class->IsChildOf(AActor::StaticClass()) || !Class->CanCreate()) {
            // Classes become known by name once registered (RegisterClass<T>() at start-up).
            Ar.SetError(FString::Printf("unknown actor class \"%s\"", *ClassName));
            break;
        }
        FActorSpawnParameters Params;
        // Construction waits for FinishSpawning below, so it already sees the replicated values.
        Params.bDeferConstruction = true;
        AActor* A = World->SpawnActor(Class, FTransform(Rotation, Location), Params);
        if (!A) {
            Ar.SetError(FString::Printf("could not spawn a %s", *ClassName));
            break;
        }
        A->NetId = Id;
        A->SetRole(ROLE_SimulatedProxy);
        A->SetRemoteRole(ROLE_Authority);
        FReplicatedActor R;
        R.Actor = A;
        R.Raw = A;
        R.Props = &GetPropertyList(A);
        // Recorded at once, so references in the property blocks of this batch find the actor by
        // its id.
        AddRecord(Id, R);
        Spawned.Add(A);
        // The one player controller a client receives is its own.
        if (APlayerController* PC = Cast<APlayerController>(A)) {
            PC->SetRole(ROLE_AutonomousProxy);
            PC->SetAsLocalPlayerController();
        }
    }
    TArray<TArray<const FLifetimeProperty*>> Changed;
    Changed.SetNum(Spawned.Num());
    for (int32 I = 0; I < Spawned.Num() && !Ar.IsError(); ++I) ApplyPropertyBlock(Ar, Spawned[I], Changed[I]);
    if (!Ar.IsError() && !Ar.AtEnd()) Ar.SetError("bytes left over");
    if (Ar.IsError()) {
        // A batch counts as a whole. Destroying the actors also removes their records, through
        // OnActorDestroyed.
        for (AActor* A : Spawned) A->Destroy();
        OutError = "Spawn: " + Ar.GetError();
        return false;
    }
    UpdateClientRoles();
    // The order matters: roles are set, every actor is finished, the HUD is made, and only then do
    // handlers run, so a handler finds the whole batch ready.
    for (AActor* A : Spawned) World->FinishSpawning(A);
    for (AActor* A : Spawned)
        if (APlayerController* PC = Cast<APlayerController>(A); PC && IsValid(PC) && LocalPlayerHUDClass)
            PC->ClientSetHUD(LocalPlayerHUDClass);
    for (int32 I = 0; I < Spawned.Num(); ++I)
        if (IsValid(Spawned[I])) RunHandlers(Spawned[I], Changed[I]);
    return true;
}

bool UNetDriver::HandleUpdate(const FNetMessageView& M, FString& OutError) {
    FNetArchive Ar(M.Body, M.Size, this);
    uint32 Id = 0;
    Ar << Id;
    AActor* A = Ar.IsError() ? nullptr : FindActorByNetId(Id);
    // An update may still be on its way for an actor this machine has let go; it has nothing to say.
    if (!Ar.IsError() && !A) return true;
    TArray<const FLifetimeProperty*> Changed;
    if (A) ApplyPropertyBlock(Ar, A, Changed);
    if (!Ar.IsError() && !Ar.AtEnd()) Ar.SetError("bytes left over");
    if (Ar.IsError()) {
        OutError = "Update: " + Ar.GetError();
        return false;
    }
    // A new owner or controller may just have arrived, so the roles are settled before the
    // handlers can look at them.
    UpdateClientRoles();
    RunHandlers(A, Changed);
    return true;
}

bool UNetDriver::HandleDestroy(const FNetMessageView& M, FString& OutError) {
    uint32 Id = 0;
    if (!ReadBody(M, nullptr, OutError, [&](FNetArchive& Ar) { Ar << Id; })) return false;
    AActor* Gone = FindActorByNetId(Id);
    // The actor went away locally before the message came; only a record may be left to drop.
    if (!Gone) {
        RemoveRecord(Id);
        return true;
    }
    // Replicated pointers to the actor must not outlive it: every value that encodes differently
    // once the actor is gone held it, and is read back in its emptied form (its id is now 0).
    struct FBefore {
        AActor* Actor;
        FEncoding Values;
    };
    TArray<FBefore> Before;
    for (auto& Entry : Replicated) {
        AActor* A = Entry.Value.Actor.Get();
        if (!A || A == Gone) continue;
        FBefore& B = Before.Emplace_GetRef();
        B.Actor = A;
        // On a client encoding never tracks an actor, as GetNetIdForActor does that on the server
        // only, so the table does not change under this loop.
        Encode(Entry.Value, B.Values);
    }
    Gone->Destroy();
    // Usually done already by OnActorDestroyed; repeating it for an id without a record does
    // nothing.
    RemoveRecord(Id);
    for (FBefore& B : Before) {
        if (!IsValid(B.Actor)) continue;
        // Destroying one actor may take others along, so each is checked and its record found
        // anew.
        const FReplicatedActor* R = Replicated.Find(B.Actor->NetId);
        if (!R) continue;
        FEncoding After;
        Encode(*R, After);
        for (int32 I = 0; I < After.Num(); ++I) {
            if (After.Equals(I, B.Values, I)) continue;
            // The new encoding is read back into the actor it came from. Only values whose
            // encoding changed are touched, so the rest of the actor is not rewritten.
            FNetArchive Ar(After.Begin(I), After.Size(I), this);
            R->Props->Serialize(I, Ar, B.Actor);
        }
    }
    return true;
}

bool UNetDriver::HandleCall(UNetConnection* C, const FNetMessageView& M, FString& OutError) {
    FNetArchive Ar(M.Body, M.Size, this);
    uint32 Id = 0, FunctionId = 0;
    Ar << Id << FunctionId;
    if (Ar.IsError()) {
        OutError = "Call: " + Ar.GetError();
        return false;
    }
    const FRemoteFunction* F = FRemoteFunction::Find(FunctionId);
    if (!F) {
        OutError = FString::Printf("Call: unknown function id %08x", FunctionId);
        return false;
    }
    // Direction is part of a function's kind: a server accepts Server calls only, and a client
    // everything except those.
    const bool bKindOk = bServer ? F->GetKind() == ERemoteCall::Server : F->GetKind() != ERemoteCall::Server;
    if (!bKindOk) {
        OutError = FString::Printf("Call: %s may not be sent this way", *F->GetName());
        return false;
    }
    FReplicatedActor* R = Replicated.Find(Id);
    AActor* A = R ? R->Actor.Get() : nullptr;
    if (!A) return true;  // destroyed while the call was on its way
    // Tested before Receive, so a function never runs on an actor of a class it does not belong
    // to.
    if (!F->AcceptsActor(A)) {
        OutError =
            FString::Printf("Call: %s on an actor of class %s", *F->GetName(), *A->GetClass()->GetName());
        return false;
    }
    // The owner by the actor's kept chain, which the flush reads again.
    if (bServer && OwnerOf(*R, A) != C) {
        UE_LOG(LogNet, Warning, "Refused %s from %s: it does not own %s", *F->GetName(), *C->RemoteAddress,
               *A->GetClass()->GetName());
        // Returns true because a refused call is not a malformed packet: ownership may have
        // changed while it was on its way. The call is skipped and the connection stays open.
        return true;
    }
    // The parameters are what is left of the body after the two ids, so they need no length of
    // their own.
    FNetArchive Params(Ar.GetData() + Ar.Tell(), Ar.GetRemaining(), this);
    if (!F->Receive(A, Params)) {
        OutError = FString::Printf("Call: parameters of %s: %s", *F->GetName(),
                                   Params.IsError() ? *Params.GetError() : "bytes left over");
        return false;
    }
    return true;
}

void UNetDriver::UpdateClientRoles() {
    if (bServer || !World) return;
    for (auto& Entry : Replicated) {
        AActor* A = Entry.Value.Actor.Get();
        if (!A) continue;
        bool bOwned = false;
        // Walks from the actor through controllers and owners to a player controller, as
        // WalkOwners does on the server. The actor is owned here if that controller is the local
        // one; a chain that ends elsewhere or runs too deep is not.
        const AActor* Current = A;
        for (int32 Depth = 0; Current && Depth < MaxOwnerChain && !bOwned; ++Depth) {
            if (const APlayerController* PC = Cast<APlayerController>(Current)) {
                bOwned = PC->IsLocalController();
                break;
            }
            const APawn* Pawn = Cast<APawn>(Current);
            Current = (Pawn && Pawn->GetController()) ? static_cast<const AActor*>(Pawn->GetController())
                                                      : Current->GetOwner();
        }
        A->SetRole(bOwned ? ROLE_AutonomousProxy : ROLE_SimulatedProxy);
    }
}

void UNetDriver::AddServerTimeSample(double ServerTime) {
    // Each sample falls short of the true offset by the reply's one-way trip, so the largest of the
    // recent ones is the best; the window lets the estimate follow hitches of either clock. Wall
    // time plays no part, so the estimate is exact when machines step together.
    TimeSamples.Add(ServerTime - World->GetTimeSeconds());
    if (TimeSamples.Num() > MaxTimeSamples) TimeSamples.RemoveAt(0);
    ServerTimeOffset = *std::max_element(TimeSamples.begin(), TimeSamples.end());
    bHasTimeOffset = true;
    if (AGameStateBase* GS = World->GetGameState()) {
        GS->ServerWorldTimeSecondsDelta = ServerTimeOffset;
        GS->ReplicatedWorldTimeSeconds = ServerTime;
    }
}

void UNetDriver::FailClient(ENetworkFailure::Type Type, const FString& Reason) {
    // Only the first failure is reported; later ones, often caused by the first, return here.
    if (bServer || bClientFailed) return;
    bClientFailed = true;
    // The connection is marked but stays in the list until Shutdown, as RemoveClosedConnections
    // works on the server only.
    for (auto& C : Connections) C->State = ENetConnectionState::Closed;
    ++ConnectionsEpoch;
    UE_LOG(LogNet, Warning, "Lost the server (%s): %s", ENetworkFailure::ToString(Type), *Reason);
    // Comes last, when the driver's own state is settled.
    if (OnConnectionFailure) OnConnectionFailure(Type, Reason);
}

void UNetDriver::CloseConnection(UNetConnection* C, const FString& Reason, ENetCloseCode Code) {
    if (!C || C->State == ENetConnectionState::Closed) return;
    UE_LOG(LogNet, Warning, "Closing connection %s: %s", *C->RemoteAddress, *Reason);
    if (!bServer) {
        if (Transport) Transport->Disconnect(C->Peer, uint32(Code));
        FailClient(ENetworkFailure::ConnectionLost, Reason);
        return;
    }
    FNetArchive& Ar = C->Out.BeginMessage(ENetMessage::Close);
    FString Text = Reason;
    Ar << Text;
    C->Out.EndMessage();
    if (Transport && !C->Out.IsEmpty()) {
        // Sent here and now: LogoutConnection empties the buffer, and SendPackets passes over
        // closed connections, so the reason could not leave later. Messages queued before it go
        // along in the same packet.
        TArray<uint8> Bytes = C->Out.Take();
        Transport->Send(C->Peer, Bytes);
    }
    if (Transport) Transport->Disconnect(C->Peer, uint32(Code));
    LogoutConnection(C);
}

void UNetDriver::LogoutConnection(UNetConnection* C) {
    if (C->State == ENetConnectionState::Closed) return;
    const bool bWasOpen = C->IsOpen();
    // Set before any game code runs. Logout and the controller's destruction can lead back into
    // the driver, where a closed connection is skipped and a second logout returns at once.
    C->State = ENetConnectionState::Closed;
    ++ConnectionsEpoch;
    C->Out.Reset();
    APlayerController* PC = C->GetPlayerController();
    if (!PC) return;
    PC->NetConnection = nullptr;
    if (bWasOpen && World)
        if (AGameModeBase* GameMode = World->GetAuthGameMode()) GameMode->Logout(PC);
    // The game mode may already have destroyed the controller in Logout.
    if (IsValid(PC)) PC->Destroy();
}

void UNetDriver::RemoveClosedConnections() {
    if (!bServer) return;
    TArray<int32> Gone;
    for (const auto& C : Connections)
        if (C->State == ENetConnectionState::Closed) Gone.Add(C->Slot);
    if (Gone.IsEmpty()) return;
    // The slots are free for new connections, holding nothing.
    for (auto& Entry : Replicated)
        for (int32 Slot : Gone) Entry.Value.Sent.Forget(Slot);
    // Raised again because owner chains and in-step notes hold plain connection pointers, and the
    // objects behind them are freed next.
    ++ConnectionsEpoch;
    Connections.RemoveAll(
        [](const std::unique_ptr<UNetConnection>& C) { return C->State == ENetConnectionState::Closed; });
}

// ---- Send

void UNetDriver::Encode(const FReplicatedActor& R, FEncoding& Out, bool bWithRaw) {
    AActor* A = R.Actor.Get();
    const FLifetimePropertyList& Props = *R.Props;
    const int32 N = Props.Num();
    Out.Block.Reset();
    Out.NumProps = N;
    // The raw bytes of the plain values come first, ahead of the encoded ones, for EncodesAsLast
    // to compare with the live actor. A caller that only compares encodings, such as
    // HandleDestroy, goes without them.
    Out.RawBytes = bWithRaw ? Props.GetPlainBytes() : 0;
    if (bWithRaw) {
        Out.Block.resize(static_cast<size_t>(Out.RawBytes));
        uint8* To = Out.Block.data();
        for (const FLifetimePropertyList::FPlainRun& Run : Props.GetPlainRuns()) {
            std::memcpy(To, reinterpret_cast<const uint8*>(A) + Run.Offset, static_cast<size_t>(Run.Size));
            To += Run.Size;
        }
    }
    TArray<int32>& Ends = EndScratch;
    // The ends are gathered aside while the values are written and then put behind them, so one
    // block holds everything and can be swapped or compared in one piece. Ten properties add 40
    // bytes.
    Ends.SetNum(N);
    FNetArchive Ar(Out.Block, this);
    for (int32 I = 0; I < N; ++I) {
        Props.Serialize(I, Ar, A);
        Ends[I] = Ar.Tell();
    }
    Ar.SerializeBytes(Ends.data(), static_cast<int32>(sizeof(int32)) * N);
}

// The cheap test for an unchanged actor, in three steps: the plain values' bytes, the notes on the
// other values, and an encoding of just those the notes cannot vouch for. A false result only
// means that a full encoding must decide. R is passed by reference because it may have to be found
// again.
bool UNetDriver::EncodesAsLast(uint32 NetId, FReplicatedActor*& R) {
    AActor* A = R->Actor.Get();
    const FLifetimePropertyList& Props = *R->Props;
    // The same bytes of a plain value encode as the same bytes; other bytes may too, which the
    // full encoding finds.
    const uint8* Was = R->Last.Block.data();
    for (const FLifetimePropertyList::FPlainRun& Run : Props.GetPlainRuns()) {
        if (std::memcmp(reinterpret_cast<const uint8*>(A) + Run.Offset, Was, static_cast<size_t>(Run.Size)) !=
            0)
            return false;
        Was += Run.Size;
    }
    // The other values known to encode alike are passed over; the rest are encoded, in order (a
    // reference that tracks an actor does so as a full encoding would), and compared.
    const TArray<FLifetimePropertyList::FOtherProp>& Other = Props.GetOtherProps();
    R->Notes.Init(Other.Num());
    TArray<int32>& Encoded = EncodedScratch;
    Encoded.Reset();
    for (int32 K = 0; K < Other.Num(); ++K)
        if (!StillEncodesAsLast(*R, K, A)) Encoded.Add(K);
    if (Encoded.IsEmpty()) return true;
    TArray<int32>& Ends = EndScratch;
    Ends.SetNum(Encoded.Num());
    Scratch.Block.Reset();
    // Both are read before encoding. A changed count means the table may have moved, and a changed
    // epoch means that notes about references made now could already be out of date.
    const int32 Tracked = Replicated.Num();
    const uint32 Epoch = TrackingEpoch;
    {
        FNetArchive Ar(Scratch.Block, this);
        for (int32 J = 0; J < Encoded.Num(); ++J) {
            Props.Serialize(Other[Encoded[J]].Index, Ar, A);
            Ends[J] = Ar.Tell();
        }
    }
    if (Replicated.Num() != Tracked) R = Replicated.Find(NetId);
    const FEncoding& Last = R->Last;
    // Start follows the previous value's end through the scratch block, so each piece is compared
    // with the stored value of its own property.
    for (int32 J = 0, Start = 0; J < Encoded.Num(); Start = Ends[J++]) {
        const int32 I = Other[Encoded[J]].Index;
        const int32 Size = Ends[J] - Start;
        if (Size != Last.Size(I) || (Size != 0 && std::memcmp(Scratch.Block.data() + Start, Last.Begin(I),
                                                              static_cast<size_t>(Size)) != 0))
            return false;
    }
    // All of them proved unchanged, so they are noted and the next check can pass over them.
    for (int32 K : Encoded) Remember(*R, K, A, Epoch, Epoch == TrackingEpoch);
    return true;
}

bool UNetDriver::StillEncodesAsLast(const FReplicatedActor& R, int32 K, const AActor* A) const {
    const FMemo& M = R.Notes.Memo(K);
    // A value without a valid note is simply encoded.
    if (!M.bValid) return false;
    const FLifetimePropertyList::FOtherProp& O = R.Props->GetOtherProps()[K];
    if (O.Reference) {
        // The id an actor encodes to changes only when it dies or when the tracked actors change;
        // the weak key resolves to the same actor only while that one lives.
        const AActor* Target = O.Reference(A, O.Member);
        if (M.Epoch != TrackingEpoch ||
            UObject::ResolveWeak(M.SlotOrAt, M.SerialOrSize) != static_cast<const UObject*>(Target))
            return false;
        // A live actor that is not tracked encodes as none until it replicates and is tracked.
        return !M.bUntracked || !Target->bReplicates;
    }
    if (O.ValueCopy) {
        // The kept copy is compared by the type's own equality, which serves only types that
        // encode alike while they compare equal.
        const FKeptValue* Kept = R.Notes.Kept(K);
        return Kept && Kept->Same(*O.ValueCopy, A, O.Member);
    }
    // Remember validates notes only for references, kept copies and memory images. The first two
    // have returned by now, so Memory is set here.
    const FNetMemoryView V = O.Memory(A, O.Member);
    return V.Size == static_cast<int32>(M.SerialOrSize) &&
           (V.Size == 0 || std::memcmp(V.Data, R.Notes.Image(M), static_cast<size_t>(V.Size)) == 0);
}

void UNetDriver::Remember(FReplicatedActor& R, int32 K, const AActor* A, uint32 Epoch, bool bEpochHeld) {
    const FLifetimePropertyList::FOtherProp& O = R.Props->GetOtherProps()[K];
    FMemo& M = R.Notes.Memo(K);
    if (O.Reference) {
        // A reference encoded as none while it points somewhere points at an actor already freed,
        // being destroyed or not tracked: only the last, while it does not replicate, is known to
        // encode alike (an encoding tracks it once it does); the others are encoded every time.
        const AActor* Target = O.Reference(A, O.Member);
        // A reference to nothing is encoded as the single byte 0.
        const bool bNone = R.Last.Size(O.Index) == 1 && *R.Last.Begin(O.Index) == 0;
        M.bUntracked = Target && bNone;
        M.bValid = bEpochHeld && (!M.bUntracked || (IsValid(Target) && !Target->bReplicates));
        if (!M.bValid) return;
        M.SlotOrAt = Target ? Target->GetObjectIndex() : 0;
        M.SerialOrSize = Target ? Target->GetSerialNumber() : 0;
        M.Epoch = Epoch;
        return;
    }
    if (O.ValueCopy) {
        R.Notes.EditKept(K).Keep(*O.ValueCopy, A, O.Member);
        M.bValid = true;
        return;
    }
    // A value of none of the three kinds gets no valid note and is encoded at every check.
    if (!O.Memory) return;
    const FNetMemoryView V = O.Memory(A, O.Member);
    const auto* From = static_cast<const uint8*>(V.Data);
    // The images lie in property order; a new size moves the ones after it.
    const int32 Delta = V.Size - static_cast<int32>(M.SerialOrSize);
    R.Notes.SetImage(M.SlotOrAt, M.SerialOrSize, From, V.Size);
    for (int32 J = K + 1; J < R.Notes.Num(); ++J)
        if (R.Props->GetOtherProps()[J].Memory) R.Notes.Memo(J).SlotOrAt += static_cast<uint32>(Delta);
    // Found again: a longer image may have moved the memos.
    FMemo& Kept = R.Notes.Memo(K);
    Kept.SerialOrSize = static_cast<uint32>(V.Size);
    Kept.bValid = true;
}

UNetDriver::FReplicatedActor* UNetDriver::EncodeProperties(uint32 NetId, FReplicatedActor* R) {
    // Most updates change nothing, which the plain values' bytes and the others' encodings tell.
    if (R->Changes != 0 && EncodesAsLast(NetId, R)) return R;
    // Into the scratch first: encoding a reference may track a new actor and move the table's entries.
    const int32 Tracked = Replicated.Num();
    // Raw bytes are included, since this block becomes R->Last if it differs.
    Encode(*R, Scratch, true);
    if (Replicated.Num() != Tracked) R = Replicated.Find(NetId);
    // Bytes that differ may still encode alike: one comparison of the whole encoding settles that.
    if (R->Changes != 0 && Scratch == R->Last) return R;
    const int32 N = Scratch.Num();
    // No stored encoding of this length means that every value counts as changed.
    const bool bFirst = R->Last.Num() != N;
    R->Versions.SetNum(N);
    R->ChangedAt.SetNum(N);
    const uint32 Next = R->Changes + 1;
    TArray<int32>& Changed = ChangedScratch;
    Changed.Reset();
    const FLifetimePropertyList& Props = *R->Props;
    for (int32 I = 0; I < N; ++I) {
        // Version 0 marks a value never counted. After the first encoding every version is 1 and
        // Changes is 1; if property 3 alone changes next, its version and ChangedAt become 2 and
        // LatestChanged holds just 3.
        if (!bFirst && R->Versions[I] != 0 && Scratch.Equals(I, R->Last, I)) continue;
        ++R->Versions[I];
        R->ChangedAt[I] = Next;
        Changed.Add(I);
        // Its memo tells of bytes it no longer has.
        if (const int32 K = Props.OtherIndexOf(I); K >= 0 && K < R->Notes.Num())
            R->Notes.Memo(K).bValid = false;
    }
    if (!Changed.IsEmpty()) {
        R->Changes = Next;
        R->LatestChanged = Changed;
    }
    // Swapped even if no value changed: plain bytes can differ and still encode alike, and the
    // next check has to start from the present ones. The old block becomes the scratch, which
    // saves an allocation.
    std::swap(R->Last, Scratch);
    return R;
}

void UNetDriver::ChooseDue(FReplicatedActor& R, int32 Slot, bool bOwner, uint32 Since, TArray<int32>& Out) {
    Out.Reset();
    // Since is the change count the connection was last in step with. At 6, with Changes at 7, the
    // list kept for change 7 is enough; further behind, or at 0, every property is looked at.
    if (Since != 0 && Since + 1 == R.Changes) {
        // In step before the latest change: only what changed in it can be due.
        for (int32 I : R.LatestChanged)
            if (IsDue(R, Slot, I, bOwner, Since)) Out.Add(I);
        return;
    }
    for (int32 I = 0; I < R.Last.Num(); ++I)
        if (IsDue(R, Slot, I, bOwner, Since)) Out.Add(I);
}

void UNetDriver::WritePropertyBlock(FNetArchive& Ar, const UNetConnection* C, FReplicatedActor& R,
                                    bool bOwner, const TArray<int32>& Send) {
    uint32 Count = static_cast<uint32>(Send.Num());
    Ar << Count;
    for (int32 I : Send) {
        const uint8* Value = R.Last.Begin(I);
        const int32 Size = R.Last.Size(I);
        uint32 Index = static_cast<uint32>(I), Len = static_cast<uint32>(Size);
        Ar << Index << Len;
        // The archive takes a pointer it could read into, hence the cast; when saving, it only
        // copies from the value.
        Ar.SerializeBytes(const_cast<uint8*>(Value), Size);
        // Noted as held the moment it is written, without waiting for an answer, so the next flush
        // does not send it again.
        R.Sent.Set(C->Slot, I, R.Versions[I], Value, Size);
    }
    NoteSynced(R, C->Slot, bOwner);
}

void UNetDriver::NoteSynced(FReplicatedActor& R, int32 Slot, bool bOwner) {
    FSentState::FPeer& P = R.Sent.EditPeer(Slot);
    P.SyncedChanges = R.Changes;
    P.bSynced = true;
    // In step as owner and in step as another are different things, because an owner is not sent
    // its COND_SkipOwner values. When ownership changes, this flag makes SendActorChanges look at
    // everything again.
    P.bAsOwner = bOwner;
}

bool UNetDriver::IsDue(FReplicatedActor& R, int32 Slot, int32 I, bool bOwner, uint32 Since) {
    // Unchanged since the connection was in step: it holds the value (NeedsSending is false).
    return R.ChangedAt[I] > Since && !(bOwner && R.Props->IsSkipOwner(I)) && NeedsSending(R, Slot, I);
}

bool UNetDriver::NeedsSending(FReplicatedActor& R, int32 Slot, int32 I) {
    const uint32 Version = R.Versions[I];
    const uint32 Held = R.Sent.Version(Slot, I);
    // The same version means the same bytes, so most checks end with this one comparison.
    if (Version != 0 && Held == Version) return false;
    // A version's bytes differ from the one's before it, so only an older one needs comparing.
    if (Held != 0 && Held + 1 == Version) return true;
    if (!R.Sent.Holds(Slot, I, R.Last.Begin(I), R.Last.Size(I))) return true;
    // The bytes are right under an older number. Noting the new one lets the next check stop at
    // the version.
    R.Sent.NoteVersion(Slot, I, Version);
    return false;
}

void UNetDriver::SpawnRelevantActors(const TArray<UNetConnection*>& Open) {
    // A connection that held none of its withheld actors relevant at its last look holds none
    // relevant while none of them has become relevant otherwise (relevance is found once per flush).
    bool bMoved = bWithheldStale;
    // The records load at once rather than one after the other (a stale place loads a line in vain).
    for (int32 Place : WithheldPlaces)
        if (Place >= 0 && Place < Replicated.Num()) LoadFront(*(Replicated.begin() + Place));
    for (int32 K = 0; K < WithheldIds.Num(); ++K) {
        const uint32 Id = WithheldIds[K];
        int32& Place = WithheldPlaces[K];
        FReplicatedActor* R = nullptr;
        // The place is a guess from last time, checked against the key; a wrong one costs a lookup
        // and is then corrected.
        if (Place >= 0 && Place < Replicated.Num() && (Replicated.begin() + Place)->Key == Id) {
            R = &(Replicated.begin() + Place)->Value;
        } else {
            R = Replicated.Find(Id);
            if (!R) continue;
            // The entries lie in one array, so an entry's place follows from its address.
            const auto* First = reinterpret_cast<const uint8*>(&Replicated.begin()->Value);
            Place = static_cast<int32>((reinterpret_cast<const uint8*>(R) - First) /
                                       static_cast<std::ptrdiff_t>(sizeof(*Replicated.begin())));
        }
        // Called with no connection, just to have relevance and owner found for this flush.
        IsRelevant(*R, nullptr);
        const UNetConnection* Owner = R->Relevance == ERelevance::Owner ? R->Owner : nullptr;
        // The loop does not stop once something has moved, because the Seen fields of every
        // withheld actor must be brought up to date for the next flush.
        bMoved = bMoved || !R->bSeen || R->SeenRelevance != R->Relevance || R->SeenOwner != Owner;
        R->bSeen = true;
        R->SeenRelevance = R->Relevance;
        R->SeenOwner = Owner;
    }
    bool bLooked = false;
    for (UNetConnection* C : Open) {
        // A connection is passed over if no withheld actor changed its relevance, its list was not
        // altered outside a flush, and no id was given out since its last look.
        if (!bMoved && !C->bUnspawnedUnchecked && C->UnspawnedFrom == NextNetId) continue;
        SpawnNewActors(C);
        C->bUnspawnedUnchecked = false;
        bLooked = true;
    }
    if (!bLooked) return;
    // The union of the connections' lists, each ascending.
    WithheldIds.Reset();
    for (UNetConnection* C : Open) {
        // Each list is appended and merged with what is already there: 3, 7 and then 5, 7 become
        // 3, 5, 7, 7, and the unique step below leaves 3, 5, 7.
        const size_t Mid = WithheldIds.size();
        WithheldIds.insert(WithheldIds.end(), C->Unspawned.begin(), C->Unspawned.end());
        std::inplace_merge(WithheldIds.begin(), WithheldIds.begin() + static_cast<std::ptrdiff_t>(Mid),
                           WithheldIds.end());
    }
    WithheldIds.erase(std::unique(WithheldIds.begin(), WithheldIds.end()), WithheldIds.end());
    WithheldPlaces.assign(WithheldIds.size(), -1);
    bWithheldStale = false;
}

void UNetDriver::SpawnNewActors(UNetConnection* C) {
    // Called from SendCall, this changes the list without renewing WithheldIds, so the next flush
    // must look at the connection again.
    if (!FlushSerial) C->bUnspawnedUnchecked = true;
    // Ids, not entries: encoding may track an actor and so grow the table.
    if (C->UnspawnedFrom < NextNetId) {
        for (const auto& Entry : Replicated)
            if (Entry.Key >= C->UnspawnedFrom) C->Unspawned.Add(Entry.Key);
        C->UnspawnedFrom = NextNetId;
    }
    // One pass keeps the ids still unspawned here (a spawned id is taken out below, a destroyed one
    // leaves the table) and picks the relevant ones, in table order.
    TArray<uint32> New;
    int32 Kept = 0;
    for (uint32 Id : C->Unspawned) {
        FReplicatedActor* R = Replicated.Find(Id);
        // Destroyed since it was listed, so it is not kept.
        if (!R) continue;
        C->Unspawned[Kept++] = Id;
        // Found once per flush; the first connection to ask finds it.
        const bool bRelevant = R->RelevanceFlush != FlushSerial || !FlushSerial ? IsRelevant(*R, C)
                               : R->Relevance == ERelevance::Owner              ? R->Owner == C
                                                                   : R->Relevance == ERelevance::All;
        if (bRelevant) New.Add(Id);
    }
    C->Unspawned.SetNum(Kept);
    if (New.IsEmpty()) return;
    // Both lists are in table order, so the spawned ones come out in one merge.
    Kept = 0;
    // With 2, 5, 8, 9 unspawned and 5, 9 new, J steps over each match and 2, 8 are left.
    for (int32 I = 0, J = 0; I < C->Unspawned.Num(); ++I) {
        if (J < New.Num() && C->Unspawned[I] == New[J]) {
            ++J;
            continue;
        }
        C->Unspawned[Kept++] = C->Unspawned[I];
    }
    C->Unspawned.SetNum(Kept);
    // Cut so that no message exceeds what HandleSpawn accepts.
    for (int32 Start = 0; Start < New.Num(); Start += MaxSpawnBatch) {
        const int32 End = std::min(New.Num(), Start + MaxSpawnBatch);
        FNetArchive& Ar = C->Out.BeginMessage(ENetMessage::Spawn);
        uint32 Count = static_cast<uint32>(End - Start);
        Ar << Count;
        for (int32 I = Start; I < End; ++I) {
            // The record exists and the actor is alive: both were needed to be found relevant in
            // the pass above, and nothing has been encoded in between for the first batch.
            AActor* A = Replicated.Find(New[I])->Actor.Get();
            uint32 Id = A->NetId;
            FString ClassName = A->GetClass()->GetName();
            FVector Location = A->GetActorLocation();
            FRotator Rotation = A->GetActorRotation();
            Ar << Id << ClassName << Location << Rotation;
        }
        for (int32 I = Start; I < End; ++I) {
            // Looked up for each actor, because encoding the one before may have tracked another
            // and moved the table.
            FReplicatedActor* R = EncodeProperties(New[I], Replicated.Find(New[I]));
            R->Sent.EditPeer(C->Slot).bSpawned = true;
            const bool bOwner = OwnerOf(*R, R->Actor.Get()) == C;
            TArray<int32>& Send = SendScratch;
            Send.Reset();
            // A spawn lists every value, held or not, except those withheld from the actor's
            // owner.
            for (int32 P = 0; P < R->Last.Num(); ++P)
                if (!(bOwner && R->Props->IsSkipOwner(P))) Send.Add(P);
            WritePropertyBlock(Ar, C, *R, bOwner, Send);
        }
        C->Out.EndMessage();
    }
}

void UNetDriver::SendActorChanges(UNetConnection* C, FReplicatedActor& R, const UNetConnection* Owner) {
    const bool bOwner = Owner && Owner == C;
    if (IsInStep(R, C->Slot, bOwner)) return;
    // The change count from which the connection may lack values, as owner or not: 0 (all) when it
    // was never in step that way.
    const FSentState::FPeer P = R.Sent.Peer(C->Slot);
    // The earlier count is usable only if the connection was in step in the same role. After a
    // change of owner it is 0, and values that were skipped so far can become due.
    const uint32 Since = P.bSynced && P.bAsOwner == bOwner ? P.SyncedChanges : 0;
    TArray<int32>& Send = SendScratch;
    ChooseDue(R, C->Slot, bOwner, Since, Send);
    if (Send.IsEmpty()) {
        // Noted even though nothing is sent, so the next check ends at IsInStep.
        NoteSynced(R, C->Slot, bOwner);
        return;
    }
    FNetArchive& Ar = C->Out.BeginMessage(ENetMessage::Update);
    // The caller holds a live actor, so its identity pointer is safe to read.
    uint32 Id = R.Raw->NetId;
    Ar << Id;
    WritePropertyBlock(Ar, C, R, bOwner, Send);
    C->Out.EndMessage();
}

void UNetDriver::SendCall(UNetConnection* C, AActor* Actor, const FRemoteFunction& Function,
                          const std::function<void(FNetArchive&)>& Encode) {
    // A call to a connection that is closed or not yet joined is dropped without a message.
    if (!C || !C->IsOpen() || !Actor || bShutdown) return;
    if (bServer) {
        // The call must not overtake the actor's spawn or the changes made before it.
        TrackWorldActors();
        SpawnNewActors(C);
        if (FReplicatedActor* R = Track(Actor)) {
            // Encoded now, even if the actor's next update is not due, so the receiver runs the
            // call on the values the caller saw.
            R = EncodeProperties(Actor->NetId, R);
            SendActorChanges(C, *R, FindOwningConnection(Actor));
        }
    }
    // Written with this driver as resolver, so actor parameters travel as their network ids.
    uint32 Id = GetNetIdForActor(Actor), FunctionId = Function.GetId();
    FNetArchive& Ar = C->Out.BeginMessage(ENetMessage::Call, this);
    Ar << Id << FunctionId;
    Encode(Ar);
    C->Out.EndMessage();
}

void UNetDriver::SendTimeAsk() {
    UNetConnection* C = GetServerConnection();
    if (!C || !C->IsOpen() || !World) return;
    // Measured on the world's uptime. InitClient sets the next time to 0, so the first question
    // goes out with the first flush, and after that about one a second.
    if (World->GetUptimeSeconds() < NextTimeAskAt) return;
    NextTimeAskAt = World->GetUptimeSeconds() + TimeAskInterval;
    FNetArchive& Ar = C->Out.BeginMessage(ENetMessage::TimeAsk);
    double Now = FPlatformTime::Seconds();
    Ar << Now;
    C->Out.EndMessage();
}

void UNetDriver::TickFlush(float) {
    if (!Transport || bShutdown || !World) return;
    if (bServer) {
        // Replication runs on the world's uptime: the game may restart the world clock.
        const double Now = World->GetUptimeSeconds();
        // 0 means outside a flush, so when the counter wraps round to 0 it is advanced once more.
        FlushSerial = ++LastFlushSerial ? LastFlushSerial : ++LastFlushSerial;
        TrackWorldActors();
        TArray<UNetConnection*>& Open = OpenScratch;
        Open.Reset();
        for (auto& C : Connections)
            if (C->IsOpen()) Open.Add(C.get());
        // Spawns are written before the updates below, and in the same buffer, so a client knows
        // an actor before it hears of its changes.
        SpawnRelevantActors(Open);
        // The actors tracked by now, in table order; encoding may track more (at the end of the
        // table, whose entries it may move), which wait for the next frame.
        const int32 NumTracked = Replicated.Num();
        for (int32 Index = 0; Index < NumTracked; ++Index) {
            const uint32 Id = (Replicated.begin() + Index)->Key;
            FReplicatedActor* R = &(Replicated.begin() + Index)->Value;
            // The frame starts cold: the front of the record after next, and the next one's last
            // encoding, notes and plain values load while this one is checked (a prefetch of an
            // actor gone reads nothing).
            if (Index + 2 < NumTracked) LoadFront(*(Replicated.begin() + Index + 2));
            if (Index + 1 < NumTracked) {
                const FReplicatedActor& Soon = (Replicated.begin() + Index + 1)->Value;
                // Of the last encoding, what a check that finds nothing changed reads: the plain
                // values' bytes and where each value ends.
                const uint8* Block = Soon.Last.Block.data();
                PrefetchBytes(Block, static_cast<uint32>(Soon.Last.RawBytes));
                const int32 EndsAt = Soon.Last.Block.Num() - int32(sizeof(int32)) * Soon.Last.NumProps;
                PrefetchRange(Block + EndsAt, Block + Soon.Last.Block.Num());
                PrefetchBytes(Soon.Notes.Data(), static_cast<uint32>(Soon.Notes.BlockBytes()));
                const auto* SoonActor = reinterpret_cast<const uint8*>(Soon.Raw);
                for (const FLifetimePropertyList::FPlainRun& Run : Soon.Props->GetPlainRuns())
                    PrefetchBytes(SoonActor + Run.Offset, static_cast<uint32>(Run.Size));
            }
            AActor* A = R->Actor.Get();
            if (!A) continue;
            // Asked before the time is looked at, so a forced update is used up by this flush even
            // if the actor was due anyway.
            const bool bForced = A->ConsumeForcedNetUpdate();
            if (!bForced && Now < R->NextUpdateAt) continue;
            // A frequency of 10 gives an update every 0.1 s. The floor of 0.01 keeps a frequency
            // of 0 from dividing by zero and makes it one update in 100 s.
            R->NextUpdateAt = Now + 1.0 / std::max(A->NetUpdateFrequency, 0.01f);
            if (Open.IsEmpty()) continue;
            R = EncodeProperties(Id, R);
            const UNetConnection* Owner = OwnerOf(*R, A);
            const FReplicatedActor::FAllInStep& Was = R->InStep;
            // If neither the values, the connections, the peers' state nor the owner changed since
            // all were in step, no connection needs a look. A Changes of 0 marks a note that does
            // not vouch for this.
            if (Was.Changes != 0 && Was.Changes == R->Changes && Was.ConnectionsEpoch == ConnectionsEpoch &&
                Was.PeerEdits == R->Sent.GetPeerEdits() && Was.Owner == Owner)
                continue;
            bool bAllInStep = true;
            for (UNetConnection* C : Open) {
                if (IsInStep(*R, C->Slot, Owner == C)) continue;
                SendActorChanges(C, *R, Owner);
                bAllInStep = bAllInStep && IsInStep(*R, C->Slot, Owner == C);
            }
            // Built after the loop because sending edits the peers; an earlier count would never
            // match again.
            R->InStep = {bAllInStep ? R->Changes : 0, ConnectionsEpoch, R->Sent.GetPeerEdits(), Owner};
        }
        // From here on, answers kept for this flush no longer count, as game code may change
        // owners and relevance.
        FlushSerial = 0;
    } else if (!bClientFailed) {
        SendTimeAsk();
    }
    SendPackets();
}

void UNetDriver::SendPackets() {
    if (!Transport) return;
    for (auto& C : Connections) {
        if (C->Out.IsEmpty()) continue;
        // The packet's memory stays with the connection for the next frame's messages.
        const TArray<uint8>& Bytes = C->Out.GetBytes();
        // What is left in a closed connection's buffer is not sent, only cleared below.
        if (C->State != ENetConnectionState::Closed) {
            // Cut at message boundaries; one message larger than the cut goes whole.
            TArray<FNetMessageView> Messages;
            FString Error;
            if (Bytes.Num() <= MaxOutgoingPacketBytes ||
                !SplitPacket(Bytes.data(), Bytes.Num(), Messages, Error)) {
                SendPacket(*C, Bytes);
            } else {
                TArray<TArray<uint8>> Packets;
                Packets.Emplace_GetRef();
                for (const FNetMessageView& M : Messages) {
                    const uint8* Start = M.Body;
                    // Re-find the header start: type byte and varint length precede the body.
                    int32 HeaderLen = 1;
                    // The length takes one byte for each seven bits. A body of 300 bytes needs
                    // two, since 300 >> 7 is 2, so with the type byte the header is 3 bytes long.
                    for (uint32 L = static_cast<uint32>(M.Size); L >= 0x80; L >>= 7) ++HeaderLen;
                    ++HeaderLen;
                    Start -= HeaderLen;
                    // A new packet starts when this message would pass the limit. The test for an
                    // empty one keeps a single oversized message from leaving an empty packet in
                    // front of it.
                    if (!Packets.Last().IsEmpty() &&
                        Packets.Last().Num() + M.Size + HeaderLen > MaxOutgoingPacketBytes)
                        Packets.Emplace_GetRef();
                    Packets.Last().insert(Packets.Last().end(), Start, M.Body + M.Size);
                }
                for (const TArray<uint8>& P : Packets) SendPacket(*C, P);
            }
        }
        C->Out.Reset();
    }
    Transport->Flush();
}

void UNetDriver::SendPacket(UNetConnection& C, const TArray<uint8>& Packet) {
    // The counters below show only what the transport accepted.
    if (!Transport->Send(C.Peer, Packet)) {
        UE_LOG(LogNet, Warning, "Could not send %d bytes to %s", Packet.Num(), *C.RemoteAddress);
        return;
    }
    C.Counters.PacketsOut++;
    C.Counters.BytesOut += static_cast<uint64>(Packet.Num());
}
