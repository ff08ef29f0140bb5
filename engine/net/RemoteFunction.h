// Remote calls: Server..., Client... and Multicast... functions of actors.
//
// A class declares the call and its body, registers the pair once by name in its .cpp, and makes
// the call forward to the registration:
//
//     // header
//     void ServerRequestHit(EJIDir Facing);
//     void ServerRequestHit_Implementation(EJIDir Facing);
//     // .cpp
//     static const TRemoteFunction RpcServerRequestHit("AJIPenguin.ServerRequestHit", ERemoteCall::Server,
//                                                     &AJIPenguin::ServerRequestHit_Implementation);
//     void AJIPenguin::ServerRequestHit(EJIDir Facing) { RpcServerRequestHit.Call(this, Facing); }
//
// Where the body runs, by kind and by the machine that calls:
//   Server     on the server: runs here. On a client: sent when this client owns the actor (its
//              player controller is at the top of the actor's owner chain), else dropped.
//   Client     on the server: sent to the connection that owns the actor; runs here when the
//              owner is a local player; dropped when nobody owns it. On a client: runs here.
//   Multicast  on the server: runs here and is sent to every connection that has the actor. On a
//              client: runs here only.
// Every call is reliable and travels in the connection's one ordered stream, after the actor's
// property changes made before the call. The id on the wire is a hash of the registered name.
// On receipt the server accepts a call only from the connection that owns the actor; parameters
// are decoded with the bounds checks of NetSerialization.h and a call that does not decode closes
// the connection.
#pragma once

#include <functional>
#include <tuple>
#include <type_traits>

#include "engine/net/NetObjectResolver.h"

enum class ERemoteCall : uint8 { Server, Client, Multicast };

class FRemoteFunction {
public:
    FRemoteFunction(const char* InName, ERemoteCall InKind);
    virtual ~FRemoteFunction();
    FRemoteFunction(const FRemoteFunction&) = delete;
    FRemoteFunction& operator=(const FRemoteFunction&) = delete;

    const FString& GetName() const { return Name; }
    uint32 GetId() const { return Id; }
    ERemoteCall GetKind() const { return Kind; }
    // True when Actor is of the class the body belongs to.
    virtual bool AcceptsActor(AActor* Actor) const = 0;
    // Decodes the parameters and runs the body; false (nothing run) when they do not decode.
    virtual bool Receive(AActor* Actor, FNetArchive& Ar) const = 0;

    static const FRemoteFunction* Find(uint32 Id);
    static uint32 IdOfName(const char* Name);

protected:
    // Routes a call by kind and net mode (see the file comment).
    void Dispatch(AActor* Actor, const std::function<void(FNetArchive&)>& Encode,
                  const std::function<void()>& RunHere) const;

private:
    FString Name;
    uint32 Id = 0;
    ERemoteCall Kind;
};

template <class C, class... TArgs>
class TRemoteFunction final : public FRemoteFunction {
public:
    using FBody = void (C::*)(TArgs...);

    TRemoteFunction(const char* InName, ERemoteCall InKind, void (C::*InBody)(TArgs...))
        : FRemoteFunction(InName, InKind), Body(InBody) {}

    void Call(C* Actor, const std::decay_t<TArgs>&... Args) const {
        if (!Actor) return;
        Dispatch(
            Actor, [&](FNetArchive& Ar) { (NetSerialize(Ar, const_cast<std::decay_t<TArgs>&>(Args)), ...); },
            [&] { (Actor->*Body)(Args...); });
    }

    bool AcceptsActor(AActor* Actor) const override { return Cast<C>(Actor) != nullptr; }

    bool Receive(AActor* Actor, FNetArchive& Ar) const override {
        C* Typed = Cast<C>(Actor);
        if (!Typed) return false;
        std::tuple<std::decay_t<TArgs>...> Params;
        std::apply([&](auto&... P) { (NetSerialize(Ar, P), ...); }, Params);
        if (Ar.IsError() || !Ar.AtEnd()) return false;
        std::apply([&](auto&... P) { (Typed->*Body)(P...); }, Params);
        return true;
    }

private:
    FBody Body;
};
