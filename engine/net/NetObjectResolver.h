// Actor references on the wire: an actor travels as its network id, 0 for none. A receiver turns
// the id back into its own copy of the actor, or null while that actor does not exist there.
#pragma once

#include <type_traits>

#include "engine/net/NetSerialization.h"
#include "engine/world/Actor.h"

class FNetObjectResolver {
public:
    virtual ~FNetObjectResolver() = default;
    // The id the actor travels under; 0 for null or an actor that does not replicate.
    virtual uint32 GetNetIdForActor(const AActor* Actor) = 0;
    virtual AActor* FindActorByNetId(uint32 NetId) const = 0;
};

template <class T>
requires std::is_base_of_v<AActor, T>
void NetSerialize(FNetArchive& Ar, T*& V) {
    FNetObjectResolver* R = Ar.GetResolver();
    uint32 Id = (Ar.IsSaving() && R && V) ? R->GetNetIdForActor(static_cast<const AActor*>(V)) : 0;
    Ar.SerializeVarUint(Id);
    if (Ar.IsLoading()) V = (R && Id) ? Cast<T>(R->FindActorByNetId(Id)) : nullptr;
}

template <class T>
requires std::is_base_of_v<AActor, T>
void NetSerialize(FNetArchive& Ar, TWeakObjectPtr<T>& V) {
    T* Raw = V.Get();
    NetSerialize(Ar, Raw);
    if (Ar.IsLoading()) V = Raw;
}

// An actor reference: its encoding is the network id of the actor it points at, and of nothing else.
template <class T>
struct TNetReference : std::false_type {};
template <class T>
requires std::is_base_of_v<AActor, T>
struct TNetReference<T*> : std::true_type {
    static const AActor* Target(T* const& V) { return static_cast<const AActor*>(V); }
};
template <class T>
requires std::is_base_of_v<AActor, T>
struct TNetReference<TWeakObjectPtr<T>> : std::true_type {
    static const AActor* Target(const TWeakObjectPtr<T>& V) { return static_cast<const AActor*>(V.Get()); }
};
