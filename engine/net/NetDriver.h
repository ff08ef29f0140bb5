// The net driver of a world: a listen server with its client connections, or a client with its one
// connection to the server. Wire format: NetProtocol.h.
//
// Threading: everything here runs on the game thread. The driver owns its UDP transport and services
// it only in TickDispatch (receive, then apply spawns, property updates and calls in arrival order)
// and TickFlush (replicate, then send); nothing runs in the background.
//
// Replication (server): every actor with bReplicates gets a network id and its property list (the
// engine's own fields first: owner, and for pawns the controller; then GetLifetimeReplicatedProps).
// Per connection the driver remembers the bytes it last sent of each property and sends only what
// differs, when the actor is due (1 / NetUpdateFrequency after its last update) or at once after
// ForceNetUpdate. There is no periodic full resend. New actors reach a connection in one spawn
// message carrying their initial values; a client spawns them all, applies the values, runs their
// BeginPlay, then the handlers of the values that differ from the defaults. An actor with
// bOnlyRelevantToOwner (player controllers) replicates only to its owning connection; every other
// replicated actor to every connection.
//
// Memory of the server's replication: a host frame starts with cold caches, so its cost is the
// cache lines it reads. Each replicated actor has one record (FReplicatedActor) in a table by net
// id, what a flush reads of every actor due together at its front, and every connection a small
// slot number (its column). The record holds the actor's last encoding in one block (the values
// back to back, then where each ends), per property a version that grows when its bytes change, and
// the sent state of every connection (FSentState): per slot a few bytes (spawned, and the change
// count at which it held everything it is sent) inside the record, the versions it was last sent in
// one array by property then slot, so one line serves every connection for a property, and the
// bytes it holds in one buffer with a stretch per slot. A connection holding a property's current
// version holds its value; one holding the version before holds a different value; only an older
// one needs its bytes compared. An actor due for an update is checked against its last block: the
// block starts with the bytes in memory its plain values (NetSerialization.h) had when encoded, and
// when those are the same and its other values encode alike, nothing changed and its connections
// are passed over through the record alone. Another value is known to encode alike without encoding
// it while what its last bytes came from holds (FMemo, kept in one block with the copies it
// compares, FNotes): a reference's actor is the same live actor and no actor was tracked or let go
// since; a string's or an array of plain values' memory equals the copy kept of it; any other value
// that encodes by its value (TNetValueEncoded) equals the copy kept of it. Otherwise the
// actor is encoded afresh (its class's codecs lie back to back, FLifetimePropertyList) and compared
// value by value, since other bytes may still encode alike.
//
// Server time: a client asks once a second; the game state's offset (host time minus local time)
// is the largest of the last 8 answers' host time minus the local time on arrival, so it trails
// the host by the shortest one-way trip seen.
//
// Roles: on the server every actor is the authority. On a client a replicated actor is an
// autonomous proxy when the client's own player controller is at the top of its owner chain (or
// possesses it), else a simulated proxy; the player controller that arrives is the local player.
#pragma once

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <utility>

#include "engine/core/Containers.h"
#include "engine/core/String.h"
#include "engine/net/LifetimeProperty.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetTransport.h"
#include "engine/world/Engine.h"

class UWorld;
class AActor;
class AGameModeBase;
class FRemoteFunction;

// Tunables of a listen server.
struct FNetListenSettings {
    uint16 Port = NetDefaultPort;  // 0 picks a free port
    FString BindAddress;           // empty: every interface
    int32 MaxConnections = 64;
    double HelloTimeoutSeconds = 5.0;  // platform seconds a peer may stay silent after connecting
    FNetAdmissionLimits Admission;     // joins not yet welcomed (NetTransport.h)
};

class UNetDriver : public UObject, public FNetObjectResolver {
    DECLARE_CLASS(UNetDriver, UObject)
public:
    UNetDriver();
    ~UNetDriver() override;

    // Server: listens and sets itself as the world's driver. False (with a reason) when the port
    // cannot be bound.
    bool InitListen(UWorld* InWorld, const FNetListenSettings& Settings, FString& OutError);
    // Client: takes over the welcomed transport of a pending join, sets itself as the world's driver
    // and tells the server the map is open.
    void InitClient(UWorld* InWorld, std::unique_ptr<FNetTransport> InTransport, FNetPeerId ServerPeer,
                    const FString& ServerAddress);
    // Closes every connection (the peers are told) and leaves the world.
    void Shutdown();

    bool IsServer() const { return bServer; }
    UWorld* GetWorld() const override { return World; }
    uint16 GetListenPort() const;
    const FString& GetNetDriverName() const { return DriverName; }

    // Frame steps (the main loop calls them after the world's tick).
    void TickDispatch(float DeltaSeconds);
    void TickFlush(float DeltaSeconds);

    // Server: every client connection; client: empty.
    TArray<UNetConnection*> GetClientConnections() const;
    // Client: the connection to the server; server: null.
    UNetConnection* GetServerConnection() const {
        return bServer ? nullptr : (Connections.IsEmpty() ? nullptr : Connections[0].get());
    }
    // The connection whose player controller is at the top of Actor's owner chain; null on a client
    // or when no remote player owns it.
    UNetConnection* FindOwningConnection(const AActor* Actor) const;
    // Closes one connection with a logged reason (server: logs the player out).
    void CloseConnection(UNetConnection* Connection, const FString& Reason,
                         ENetCloseCode Code = ENetCloseCode::Normal);

    // Client: the host's world time minus this world's, as last measured; 0 on the server.
    double GetServerTimeOffset() const { return ServerTimeOffset; }
    bool HasServerTimeOffset() const { return bHasTimeOffset; }

    // Totals of all connections, and of the UDP socket (ENet's own traffic included).
    FNetCounters GetTotalCounters() const;
    uint64 GetUdpBytesSent() const { return Transport ? Transport->GetUdpBytesSent() : 0; }
    uint64 GetUdpBytesReceived() const { return Transport ? Transport->GetUdpBytesReceived() : 0; }
    uint64 GetUdpDatagramsSent() const { return Transport ? Transport->GetUdpDatagramsSent() : 0; }

    // Client: the HUD class given to the local player controller when it arrives (none when null).
    UClass* LocalPlayerHUDClass = nullptr;

    // Client: called once when the connection to the server is lost or broken (the owner turns it
    // into a network failure). Not called after Shutdown.
    std::function<void(ENetworkFailure::Type, const FString&)> OnConnectionFailure;

    // Handles one transport event as if it had just arrived (fuzzing and tests feed packets here).
    void ReceiveEvent(FNetTransportEvent& Event) { HandleEvent(Event); }

    // FNetObjectResolver
    uint32 GetNetIdForActor(const AActor* Actor) override;
    AActor* FindActorByNetId(uint32 NetId) const override;

    // Remote calls (RemoteFunction.h routes through these).
    // Sends a call for Actor on one connection, after the actor's pending changes.
    void SendCall(UNetConnection* Connection, AActor* Actor, const FRemoteFunction& Function,
                  const std::function<void(FNetArchive&)>& Encode);
    // Server: every open connection that has or will get Actor.
    TArray<UNetConnection*> GetConnectionsFor(const AActor* Actor) const;

    // The property list of an actor, engine fields first (shared by every actor of the class).
    static const FLifetimePropertyList& GetPropertyList(const AActor* Actor);

private:
    friend class UNetConnection;

    // One encoding of every property of an actor in one block, so checking an actor for changes
    // reads one: on the host first the bytes in memory of its plain values as they were encoded
    // (RawBytes of them), then the values back to back, then per property where its value ends
    // (int32, from the start of the block).
    struct FEncoding {
        TArray<uint8> Block;
        int32 NumProps = 0;
        int32 RawBytes = 0;
        int32 Num() const { return NumProps; }
        int32 End(int32 I) const {
            int32 E = 0;
            std::memcpy(&E, Block.data() + Block.Num() - int32(sizeof(int32)) * (NumProps - I), sizeof(E));
            return E;
        }
        int32 Start(int32 I) const { return I == 0 ? RawBytes : End(I - 1); }
        const uint8* Begin(int32 I) const { return Block.data() + Start(I); }
        int32 Size(int32 I) const { return End(I) - Start(I); }
        bool Equals(int32 I, const FEncoding& Other, int32 J) const {
            return Size(I) == Other.Size(J) && std::equal(Begin(I), Begin(I) + Size(I), Other.Begin(J));
        }
        bool operator==(const FEncoding& Other) const {
            return NumProps == Other.NumProps && RawBytes == Other.RawBytes && Block == Other.Block;
        }
    };
    // What the connections hold of one actor's properties, by connection slot.
    class FSentState {
    public:
        struct FPeer {
            // The actor's change count when the connection last held every value it is sent, as
            // owner or not (which decides the skip-owner values); equal counts mean nothing to send.
            uint32 SyncedChanges = 0;
            bool bSynced = false;
            bool bAsOwner = false;
            bool bSpawned = false;
        };
        void Init(int32 InNumProps) { NumProps = InNumProps; }
        FPeer Peer(int32 Slot) const {
            if (Slot < NumInlinePeers) return PeersInline[Slot];
            return Slot - NumInlinePeers < PeersMore.Num() ? PeersMore[Slot - NumInlinePeers] : FPeer{};
        }
        FPeer& EditPeer(int32 Slot);
        // Grows with every edit of a peer, so a check that found every peer in step knows it still holds.
        uint32 GetPeerEdits() const { return PeerEdits; }
        // The actor's version of property I the slot holds; 0 when never sent.
        uint32 Version(int32 Slot, int32 I) const {
            return Slot < NumSlots ? Versions[I * NumSlots + Slot] : 0;
        }
        void NoteVersion(int32 Slot, int32 I, uint32 Version) { Versions[I * NumSlots + Slot] = Version; }
        // Whether the slot holds these bytes of property I (nothing held reads as empty).
        bool Holds(int32 Slot, int32 I, const uint8* Bytes, int32 Size) const;
        void Set(int32 Slot, int32 I, uint32 Version, const uint8* Bytes, int32 Size);
        // A connection gone: its slot holds nothing.
        void Forget(int32 Slot);

    private:
        static constexpr int32 NumInlinePeers = 16;
        void Grow(int32 Slot, int32 Capacity);
        int32* Ends(int32 Slot) { return Held.data() + Slot * Stride; }
        const int32* Ends(int32 Slot) const { return Held.data() + Slot * Stride; }
        uint8* Values(int32 Slot) { return reinterpret_cast<uint8*>(Ends(Slot) + NumProps); }
        const uint8* Values(int32 Slot) const {
            return reinterpret_cast<const uint8*>(Ends(Slot) + NumProps);
        }
        // First, so that it ends the fields of the record read for every actor due (FReplicatedActor).
        uint32 PeerEdits = 0;
        int32 NumProps = 0;
        int32 NumSlots = 0;  // columns of Versions and stretches of Held
        int32 Capacity = 0;  // bytes of values a stretch of Held takes, a multiple of 4
        int32 Stride = 0;    // words of a stretch: NumProps ends, then Capacity bytes
        // The first peers sit inside the record, right after the fields read for every actor due,
        // so checking the connections of an actor reads no other block.
        std::array<FPeer, NumInlinePeers> PeersInline{};
        TArray<FPeer> PeersMore;
        TArray<uint32> Versions;  // [property * NumSlots + slot]
        TArray<int32> Held;       // per slot: the end of each property's bytes, then the bytes
    };
    enum class ERelevance : uint8 { None, All, Owner };
    // What the bytes in an actor's last encoding of one property that is not plain were found from,
    // so that while it holds the property is known to encode alike without encoding it: the actor
    // a reference points at (still alive, and no actor tracked or let go since: TrackingEpoch; one
    // not tracked also still not replicating), or a copy of the memory the value's encoding comes
    // from (an image, kept in the record's FNotes).
    struct FMemo {
        // A reference: its actor's weak pointer slot and serial (0 and 0 for none), and the epoch.
        // An image: where its copy lies among the images, and its size.
        uint32 SlotOrAt = 0;
        uint32 SerialOrSize = 0;
        uint32 Epoch = 0;
        bool bValid = false;
        bool bUntracked = false;  // a reference to a live actor that encoded as none
    };
    // A copy of a value that encodes by its value, owned through the functions that made it.
    class FKeptValue {
    public:
        FKeptValue() = default;
        FKeptValue(const FKeptValue& Other)
            : Copy(Other.Copy), Value(Other.Value ? Other.Copy->Clone(Other.Value) : nullptr) {}
        FKeptValue(FKeptValue&& Other) noexcept
            : Copy(Other.Copy), Value(std::exchange(Other.Value, nullptr)) {}
        FKeptValue& operator=(FKeptValue Other) noexcept {
            std::swap(Copy, Other.Copy);
            std::swap(Value, Other.Value);
            return *this;
        }
        ~FKeptValue() {
            if (Value) Copy->Free(Value);
        }
        // Whether A's value equals the copy (none kept: no).
        bool Same(const FLifetimeValueCopy& C, const AActor* A,
                  const FLifetimeValueCopy::FMemberBytes& M) const {
            return Value && C.Same(Value, A, M);
        }
        // The copy becomes A's value; every call for one slot passes the same functions.
        void Keep(const FLifetimeValueCopy& C, const AActor* A, const FLifetimeValueCopy::FMemberBytes& M) {
            Value = C.Keep(Value, A, M);
            Copy = &C;
        }

    private:
        const FLifetimeValueCopy* Copy = nullptr;
        void* Value = nullptr;
    };
    // An actor's memos, one per property that is not plain (FLifetimePropertyList::GetOtherProps,
    // in order), then the images they keep, in one block, so that checking the actor reads both in
    // the same lines. An image's SlotOrAt counts from the end of the memos. The copies of the values
    // that encode by value lie apart, by memo (none for an actor without such values).
    class FNotes {
    public:
        int32 Num() const { return NumMemos; }
        // N memos that tell nothing and no images, unless it holds N memos already.
        void Init(int32 N);
        const FKeptValue* Kept(int32 K) const { return K < Values.Num() ? &Values[K] : nullptr; }
        FKeptValue& EditKept(int32 K) {
            if (Values.Num() <= K) Values.resize(static_cast<size_t>(NumMemos));
            return Values[K];
        }
        FMemo& Memo(int32 K) { return Items[K]; }
        const FMemo& Memo(int32 K) const { return Items[K]; }
        const uint8* Image(const FMemo& M) const { return Bytes() + M.SlotOrAt; }
        // The image at At of OldSize bytes becomes Size bytes From; the images after it move, and
        // the memos may move too (a reference to one is stale after).
        void SetImage(uint32 At, uint32 OldSize, const uint8* From, int32 Size);
        const void* Data() const { return Items.data(); }
        int32 BlockBytes() const { return NumMemos * int32(sizeof(FMemo)) + ImageBytes; }

    private:
        const uint8* Bytes() const { return reinterpret_cast<const uint8*>(Items.data() + NumMemos); }
        uint8* Bytes() { return reinterpret_cast<uint8*>(Items.data() + NumMemos); }
        // The memos, then elements that only carry the images' bytes.
        TArray<FMemo> Items;
        TArray<FKeptValue> Values;
        int32 NumMemos = 0;
        int32 ImageBytes = 0;
    };
    // An actor's owner chain as last walked, so that a later walk finds the same owner by reading the
    // links again instead of classifying every actor on the way: per link the actor it led to, as
    // its weak pointer slot and serial (0 and 0 for none; the slot line is the one the actor's
    // reference memos read, and another actor may come to live at its address), ending at none or
    // at a player controller with the connection it named; the connections as they were (0:
    // nothing kept).
    struct FOwnerChain {
        static constexpr int32 MaxLinks = 2;
        uint32 NextSlot[MaxLinks] = {};
        uint32 NextSerial[MaxLinks] = {};
        const UNetConnection* NetConnection = nullptr;
        UNetConnection* Found = nullptr;
        uint32 ConnectionsEpoch = 0;
        uint8 NumLinks = 0;
        uint8 PawnMask = 0;  // the links that start at a pawn, which may lead through its controller
        bool bEndsAtController = false;
    };
    struct FReplicatedActor {
        // What a flush reads of every actor due (and of one withheld from a connection) comes
        // first, in this order, up to the edit count at the start of Sent (about three lines); the
        // rest only when something changed.
        TWeakObjectPtr<AActor> Actor;
        double NextUpdateAt = 0.0;
        const FLifetimePropertyList* Props = nullptr;
        // Counts the updates in which any property changed, so a connection in step skips the
        // actor at once.
        uint32 Changes = 0;
        // The owning connection as found in the current flush (FlushSerial), so the spawn pass of
        // every connection and the update pass walk an actor's owner chain once per frame.
        uint32 OwnerFlush = 0;
        // What held when every open connection was last found in step (IsInStep): while the change
        // count, the connections, the owner and the peers are the same, they all still are.
        struct FAllInStep {
            uint32 Changes = 0;  // 0: not known
            uint32 ConnectionsEpoch = 0;
            uint32 PeerEdits = 0;
            const UNetConnection* Owner = nullptr;
        } InStep;
        UNetConnection* Owner = nullptr;
        AActor* Raw = nullptr;  // identity only, never dereferenced once the weak pointer is empty
        // The last encoding of every property, and what its values that are not plain were found from.
        FEncoding Last;
        FNotes Notes;
        FOwnerChain Chain;
        // To whom the actor is relevant as found in the current flush (RelevanceFlush).
        uint32 RelevanceFlush = 0;
        ERelevance Relevance = ERelevance::None;
        // To whom it was relevant at the last flush's look at the withheld actors (WithheldIds).
        bool bSeen = false;
        ERelevance SeenRelevance = ERelevance::None;
        const UNetConnection* SeenOwner = nullptr;
        FSentState Sent;
        // A count of each property's changes, so that a connection that holds the latest value is
        // passed over without comparing bytes; ChangedAt holds per property the update (by Changes)
        // of its last change, so a connection that was in step at an earlier count looks only at the
        // properties changed since.
        TArray<uint32> Versions;
        TArray<uint32> ChangedAt;
        // The properties changed in the update that made the latest change count, in order.
        TArray<int32> LatestChanged;
    };
    struct FPendingPeer {
        FNetPeerId Peer;
        double Since = 0.0;
        bool bUsed = false;
    };

    // Receive
    void HandleEvent(FNetTransportEvent& Event);
    void HandleServerPacket(UNetConnection* Connection, const TArray<uint8>& Data);
    void HandleClientPacket(UNetConnection* Connection, const TArray<uint8>& Data);
    void HandleHello(FNetPeerId Peer, const TArray<uint8>& Data);
    void HandleJoin(UNetConnection* Connection);
    bool HandleSpawn(UNetConnection* Connection, const FNetMessageView& M, FString& OutError);
    bool HandleUpdate(const FNetMessageView& M, FString& OutError);
    bool HandleDestroy(const FNetMessageView& M, FString& OutError);
    bool HandleCall(UNetConnection* Connection, const FNetMessageView& M, FString& OutError);
    bool ApplyPropertyBlock(FNetArchive& Ar, AActor* Actor, TArray<const FLifetimeProperty*>& OutChanged);
    void RunHandlers(AActor* Actor, const TArray<const FLifetimeProperty*>& Changed);
    void UpdateClientRoles();
    void CheckPendingPeers();
    // The slot holds no joining peer any more.
    void DropPendingPeer(uint32 Slot);
    void Refuse(FNetPeerId Peer, ENetMessage Type, const std::function<void(FNetArchive&)>& Body);

    // Every record enters and leaves Replicated through these, which keep ByAddress in step.
    FReplicatedActor& AddRecord(uint32 NetId, const FReplicatedActor& R);
    void RemoveRecord(uint32 NetId);

    // Send
    FReplicatedActor* Track(AActor* Actor);
    void TrackWorldActors();
    void SpawnNewActors(UNetConnection* Connection);
    // The flush's spawn pass: SpawnNewActors for each open connection that may have an actor to
    // spawn, which is one with new ids or one that lacks an actor now relevant otherwise than at the
    // last flush.
    void SpawnRelevantActors(const TArray<UNetConnection*>& Open);
    // FindOwningConnection of R's live actor A, found once per flush, by its kept chain while that
    // holds.
    UNetConnection* OwnerOf(FReplicatedActor& R, const AActor* A);
    // FindOwningConnection, keeping the chain walked in Keep (when not null).
    UNetConnection* WalkOwners(const AActor* Actor, FOwnerChain* Keep) const;
    // Whether A's owner chain is still the one kept, so its owner is the one found then.
    bool OwnerChainHolds(const FOwnerChain& Chain, const AActor* A) const;
    bool IsRelevant(FReplicatedActor& R, const UNetConnection* Connection);
    bool IsOwnedBy(const AActor* Actor, const UNetConnection* Connection) const;
    // Every property of R, in order (client and server); bWithRaw: after the bytes of its plain
    // values (the host's last encoding).
    void Encode(const FReplicatedActor& R, FEncoding& Out, bool bWithRaw = false);
    // Whether the actor of *R (table entry NetId) encodes as its last encoding: its plain values'
    // bytes are those encoded, and the others encode alike. Encoding may move the entry, so *R is
    // found again.
    bool EncodesAsLast(uint32 NetId, FReplicatedActor*& R);
    // Whether the memo of R's K-th property that is not plain tells that A's value encodes as R.Last.
    bool StillEncodesAsLast(const FReplicatedActor& R, int32 K, const AActor* A) const;
    // A's K-th value that is not plain encodes as R.Last: notes what it was found from. bEpochHeld:
    // no actor was tracked or let go while it was encoded.
    static void Remember(FReplicatedActor& R, int32 K, const AActor* A, uint32 Epoch, bool bEpochHeld);
    // Encodes the actor's properties and keeps them in its entry R (R.Last), counting the changed
    // ones; returns the entry, which encoding may have moved (a reference can track a new actor).
    FReplicatedActor* EncodeProperties(uint32 NetId, FReplicatedActor* R);
    // False when the connection in Slot already holds property I's value (and remembers it holds it).
    static bool NeedsSending(FReplicatedActor& R, int32 Slot, int32 I);
    // Whether property I goes to a connection (as owner or not) that held every value it is sent at
    // change count Since: not a skip-owner value to the owner, and changed since and not held.
    static bool IsDue(FReplicatedActor& R, int32 Slot, int32 I, bool bOwner, uint32 Since);
    // The connection in Slot holds every value it is sent (as owner or not) at R's change count.
    static void NoteSynced(FReplicatedActor& R, int32 Slot, bool bOwner);
    // Whether an update of R has nothing for the connection in Slot (as owner or not): it was not
    // sent the actor, or it holds every value it is sent at R's change count.
    static bool IsInStep(const FReplicatedActor& R, int32 Slot, bool bOwner) {
        const FSentState::FPeer P = R.Sent.Peer(Slot);
        return !P.bSpawned ||
               (P.bSynced && P.bAsOwner == bOwner && P.SyncedChanges != 0 && P.SyncedChanges == R.Changes);
    }
    // The properties due to the connection in Slot (IsDue), in order; Since: it held every value it
    // is sent at that change count, so only the properties changed later are looked at.
    static void ChooseDue(FReplicatedActor& R, int32 Slot, bool bOwner, uint32 Since, TArray<int32>& Out);
    // Writes the properties Send of R and notes that the connection holds them.
    void WritePropertyBlock(FNetArchive& Ar, const UNetConnection* Connection, FReplicatedActor& R,
                            bool bOwner, const TArray<int32>& Send);
    // Owner: the connection that owns the actor (FindOwningConnection), passed in so that it is
    // found once per update, not once per connection.
    void SendActorChanges(UNetConnection* Connection, FReplicatedActor& R, const UNetConnection* Owner);
    void OnActorDestroyed(AActor* Actor);
    void SendPackets();
    void SendPacket(UNetConnection& Connection, const TArray<uint8>& Packet);
    void SendTimeAsk();
    void LogoutConnection(UNetConnection* Connection);
    void RemoveClosedConnections();
    UNetConnection* FindConnection(FNetPeerId Peer) const;
    void FailClient(ENetworkFailure::Type Type, const FString& Reason);
    void AddServerTimeSample(double ServerTime);

    UWorld* World = nullptr;
    bool bServer = false;
    FString DriverName = "GameNetDriver";
    FNetListenSettings Listen;
    std::unique_ptr<FNetTransport> Transport;
    TArray<std::unique_ptr<UNetConnection>> Connections;
    TArray<FPendingPeer> PendingPeers;
    int32 NumPendingPeers = 0;                  // slots of PendingPeers in use
    TMap<uint32, FReplicatedActor> Replicated;  // by net id, in order of first replication
    // The actors of Replicated by address, so an encoded reference finds its id in one look-up.
    struct FTrackedAddress {
        TWeakObjectPtr<AActor> Actor;
        uint32 NetId = 0;
    };
    TMap<const AActor*, FTrackedAddress> ByAddress;
    // Server: the world's actors not tracked, in spawn order (they may replicate later), and the
    // spawn index of the last actor seen, so each frame looks only at these and the new ones.
    TArray<TWeakObjectPtr<AActor>> Untracked;
    uint64 SeenSpawnIndex = 0;
    FEncoding Scratch;
    TArray<int32> EndScratch;
    TArray<uint8> ApplyScratch;
    TArray<int32> SendScratch;
    TArray<int32> ChangedScratch;
    TArray<int32> EncodedScratch;
    // Grows whenever an actor is tracked or let go, which may change the id a reference encodes to.
    uint32 TrackingEpoch = 1;
    // Grows whenever a connection comes, goes or changes state (the owners found depend on them).
    uint32 ConnectionsEpoch = 1;
    TArray<UNetConnection*> OpenScratch;
    // The ids some open connection was not sent, ascending, as of the last spawn pass that looked
    // at a connection's ids (stale: none yet).
    TArray<uint32> WithheldIds;
    // Where each of WithheldIds was last found in Replicated (-1: not yet), so that the look at them
    // finds a record without the hash table while no record before it has gone.
    TArray<int32> WithheldPlaces;
    bool bWithheldStale = true;
    // Names the flush in progress (0 outside TickFlush), for the owners found in it.
    uint32 FlushSerial = 0;
    uint32 LastFlushSerial = 0;
    uint32 NextNetId = 1;
    int32 DestroyedHandle = 0;
    double ServerTimeOffset = 0.0;
    TArray<double> TimeSamples;
    static constexpr int32 MaxTimeSamples = 8;
    double NextTimeAskAt = 0.0;
    bool bHasTimeOffset = false;
    bool bShutdown = false;
    bool bClientFailed = false;
};
