// Replicated properties of an actor class.
//
// An actor lists its replicated members in GetLifetimeReplicatedProps, after its base's, in a fixed
// order (the order is the property's index on the wire, so host and client must agree):
//
//     void AMyActor::GetLifetimeReplicatedProps(FLifetimePropertyList& Out) const {
//         Super::GetLifetimeReplicatedProps(Out);
//         Out.Add(&AMyActor::Phase);
//         Out.Add(&AMyActor::Bombs, &AMyActor::OnRep_Bombs);
//         Out.Add(&AMyActor::Move, &AMyActor::OnRep_Move, COND_SkipOwner);
//     }
//
// A property's type needs a NetSerialize (NetSerialization.h); records declare one for themselves.
// Handlers run on clients only, after all values of one update are applied, once per update even
// when several changed properties share the handler.
#pragma once

#include <array>
#include <cstring>
#include <functional>
#include <type_traits>

#include "engine/net/NetObjectResolver.h"

enum ELifetimeCondition : uint8 {
    COND_None,
    // Never sent to the connection that owns the actor.
    COND_SkipOwner,
};

// How a member property is written and read: a plain function and the member pointer's bytes, so
// the host's encoding of every property of every due actor costs no indirection through a callable
// object; and the property's condition. The list keeps these apart from the rest, back to back, so
// encoding an actor and choosing what goes to a connection read a few cache lines of them.
struct FLifetimePropertyCodec {
    using FMemberBytes = std::array<uint8, 15>;
    using FMemberFn = void (*)(FNetArchive&, AActor*, const FMemberBytes&);
    FMemberFn MemberFn = nullptr;  // null: the property's CustomSerialize
    FMemberBytes Member{};
    ELifetimeCondition Condition = COND_None;
};

// A copy of a member's value (TNetValueEncoded) kept by the host, handled without its type.
struct FLifetimeValueCopy {
    using FMemberBytes = FLifetimePropertyCodec::FMemberBytes;
    // Kept made equal to the actor's value, or a new copy when Kept is null; returns the copy.
    void* (*Keep)(void* Kept, const AActor*, const FMemberBytes&) = nullptr;
    bool (*Same)(const void* Kept, const AActor*, const FMemberBytes&) = nullptr;
    void* (*Clone)(const void* Kept) = nullptr;
    void (*Free)(void* Kept) = nullptr;
};

struct FLifetimeProperty {
    FString Name;
    std::function<void(AActor*)> Handler;
    // Identity of the handler, so shared handlers run once per update.
    std::array<uint8, 16> HandlerKey{};
    // A property read and written by hand (a member property has its codec in the list).
    std::function<void(FNetArchive&, AActor*)> CustomSerialize;
    // A member of a plain type (TNetPlainValue): where it lies in an actor, and its size.
    const void* (*PlainAddress)(const AActor*, const FLifetimePropertyCodec::FMemberBytes&) = nullptr;
    int32 PlainSize = 0;
    // An actor reference (TNetReference): the actor it points at now.
    const AActor* (*Reference)(const AActor*, const FLifetimePropertyCodec::FMemberBytes&) = nullptr;
    // A value encoded from one stretch of memory (TNetMemoryImage): where that stretch lies now.
    FNetMemoryView (*Memory)(const AActor*, const FLifetimePropertyCodec::FMemberBytes&) = nullptr;
    // Any other value that encodes alike while it compares equal (TNetValueEncoded): how a copy
    // of it is kept.
    const FLifetimeValueCopy* ValueCopy = nullptr;
};

class FLifetimePropertyList {
public:
    template <class C, class T>
    void Add(T C::*Member, ELifetimeCondition Condition = COND_None) {
        AddMember(Member, static_cast<void (C::*)()>(nullptr), Condition);
    }
    template <class C, class T, class H>
    void Add(T C::*Member, void (H::*Handler)(), ELifetimeCondition Condition = COND_None) {
        static_assert(std::is_base_of_v<H, C>, "the handler must belong to the property's class");
        AddMember(Member, Handler, Condition);
    }
    // A property read and written by hand (the engine's own ownership and possession fields).
    // Reference: when the property is one actor reference, the actor it encodes.
    void AddCustom(const FString& Name, std::function<void(FNetArchive&, AActor*)> Serialize,
                   std::function<void(AActor*)> Handler = {}, ELifetimeCondition Condition = COND_None,
                   const AActor* (*Reference)(const AActor*,
                                              const FLifetimePropertyCodec::FMemberBytes&) = nullptr);

    int32 Num() const { return Props.Num(); }
    bool IsSkipOwner(int32 I) const { return Codecs[I].Condition == COND_SkipOwner; }
    // Writes the actor's value of property I (saving archive) or reads into it (loading archive).
    void Serialize(int32 I, FNetArchive& Ar, AActor* A) const {
        const FLifetimePropertyCodec& C = Codecs[I];
        if (C.MemberFn) {
            C.MemberFn(Ar, A, C.Member);
        } else {
            Props[I].CustomSerialize(Ar, A);
        }
    }
    const FLifetimeProperty& operator[](int32 Index) const { return Props[Index]; }

    // The plain values of an actor of the list's class as stretches of its bytes (adjacent values
    // in one), by address; their bytes back to back take PlainBytes. Found once from one actor of
    // the class: the values lie at the same offsets in every one.
    struct FPlainRun {
        int32 Offset = 0;
        int32 Size = 0;
    };
    void LocatePlainValues(const AActor* A);
    const TArray<FPlainRun>& GetPlainRuns() const { return PlainRuns; }
    int32 GetPlainBytes() const { return PlainBytes; }
    // The properties that are not plain, in order, with what tells that one did not change without
    // encoding it (a reference's actor, or the memory its encoding comes from), when it has one.
    struct FOtherProp {
        int32 Index = 0;
        const AActor* (*Reference)(const AActor*, const FLifetimePropertyCodec::FMemberBytes&) = nullptr;
        FNetMemoryView (*Memory)(const AActor*, const FLifetimePropertyCodec::FMemberBytes&) = nullptr;
        const FLifetimeValueCopy* ValueCopy = nullptr;
        FLifetimePropertyCodec::FMemberBytes Member{};
    };
    const TArray<FOtherProp>& GetOtherProps() const { return OtherProps; }
    // Per property, its place among GetOtherProps(); -1 for a plain one.
    int32 OtherIndexOf(int32 I) const { return OtherIndex[I]; }
    auto begin() const { return Props.begin(); }
    auto end() const { return Props.end(); }

private:
    // The member a codec's bytes hold, read back as the pointer it was stored from.
    template <class C, class T>
    static T C::*MemberOf(const FLifetimePropertyCodec::FMemberBytes& Bytes) {
        T C::*Member;
        std::memcpy(&Member, Bytes.data(), sizeof(Member));
        return Member;
    }
    template <class C, class T>
    static void SerializeMember(FNetArchive& Ar, AActor* A,
                                const FLifetimePropertyCodec::FMemberBytes& Bytes) {
        NetSerialize(Ar, static_cast<C*>(A)->*MemberOf<C, T>(Bytes));
    }
    template <class C, class T>
    static const void* PlainAddressOf(const AActor* A, const FLifetimePropertyCodec::FMemberBytes& Bytes) {
        return &(static_cast<const C*>(A)->*MemberOf<C, T>(Bytes));
    }
    template <class C, class T>
    static const AActor* ReferenceOf(const AActor* A, const FLifetimePropertyCodec::FMemberBytes& Bytes) {
        return TNetReference<T>::Target(static_cast<const C*>(A)->*MemberOf<C, T>(Bytes));
    }
    template <class C, class T>
    static FNetMemoryView MemoryOf(const AActor* A, const FLifetimePropertyCodec::FMemberBytes& Bytes) {
        return TNetMemoryImage<T>::View(static_cast<const C*>(A)->*MemberOf<C, T>(Bytes));
    }
    template <class C, class T>
    static void* KeepValue(void* Kept, const AActor* A, const FLifetimePropertyCodec::FMemberBytes& Bytes) {
        const T& V = static_cast<const C*>(A)->*MemberOf<C, T>(Bytes);
        if (!Kept) return new T(V);
        *static_cast<T*>(Kept) = V;
        return Kept;
    }
    template <class C, class T>
    static bool SameValue(const void* Kept, const AActor* A,
                          const FLifetimePropertyCodec::FMemberBytes& Bytes) {
        return *static_cast<const T*>(Kept) == static_cast<const C*>(A)->*MemberOf<C, T>(Bytes);
    }
    template <class T>
    static void* CloneValue(const void* Kept) {
        return new T(*static_cast<const T*>(Kept));
    }
    template <class T>
    static void FreeValue(void* Kept) {
        delete static_cast<T*>(Kept);
    }
    template <class C, class T>
    static constexpr FLifetimeValueCopy ValueCopyOf{&KeepValue<C, T>, &SameValue<C, T>, &CloneValue<T>,
                                                    &FreeValue<T>};
    template <class C, class T, class H>
    void AddMember(T C::*Member, void (H::*Handler)(), ELifetimeCondition Condition) {
        static_assert(std::is_base_of_v<AActor, C>, "replicated properties belong to actors");
        FLifetimeProperty P;
        P.Name = FString::Printf("#%d", Props.Num());
        FLifetimePropertyCodec& Codec = Codecs.Emplace_GetRef();
        static_assert(sizeof(Member) <= sizeof(Codec.Member));
        std::memcpy(Codec.Member.data(), &Member, sizeof(Member));
        Codec.MemberFn = &SerializeMember<C, T>;
        Codec.Condition = Condition;
        if constexpr (TNetPlainValue<T>::value) {
            static_assert(std::is_trivially_copyable_v<T>, "a plain value is its bytes");
            P.PlainAddress = &PlainAddressOf<C, T>;
            P.PlainSize = static_cast<int32>(sizeof(T));
        } else if constexpr (TNetReference<T>::value) {
            P.Reference = &ReferenceOf<C, T>;
        } else if constexpr (TNetMemoryImage<T>::value) {
            P.Memory = &MemoryOf<C, T>;
        } else if constexpr (TNetValueEncoded<T>::value) {
            P.ValueCopy = &ValueCopyOf<C, T>;
        }
        if (Handler) {
            P.Handler = [Handler](AActor* A) { (static_cast<H*>(static_cast<C*>(A))->*Handler)(); };
            static_assert(sizeof(Handler) <= sizeof(P.HandlerKey));
            std::memcpy(P.HandlerKey.data(), &Handler, sizeof(Handler));
        }
        Props.Add(std::move(P));
    }

    TArray<FLifetimeProperty> Props;
    TArray<FLifetimePropertyCodec> Codecs;  // one per property, in the same order
    TArray<FPlainRun> PlainRuns;
    int32 PlainBytes = 0;
    TArray<FOtherProp> OtherProps;
    TArray<int32> OtherIndex;
};
