// Feeds the relay websocket messages in arbitrary pieces: what it assembles must stay within one
// datagram and reach the local client whole or not at all.
#include <cstddef>
#include <cstdint>

#include "game/client/JIRelay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    static FSocket* Receiver = [] {
        FSocket* S = ISocketSubsystem::Get()->CreateSocket("fuzz");
        FInternetAddr Local;
        Local.SetLoopbackAddress();
        S->Bind(Local);
        S->SetNonBlocking();
        return S;
    }();
    FJIRelay Relay;
    Relay.Socket = ISocketSubsystem::Get()->CreateSocket("fuzz relay");
    Relay.Peer = std::make_shared<FInternetAddr>();
    Relay.Peer->SetLoopbackAddress();
    Relay.Peer->SetPort(Receiver->GetPortNo());

    // Each piece: two bytes of length (scaled up to reach the datagram limit), one flag byte.
    size_t At = 0;
    while (At + 3 <= Size) {
        const size_t Length = ((static_cast<size_t>(Data[At]) << 8) | Data[At + 1]) * 3 % 70000;
        const bool bLast = (Data[At + 2] & 1) != 0;
        At += 3;
        static uint8_t Filler[70000];
        Relay.OnBinaryMessage(Filler, Length, bLast);
        if (Relay.Pending.size() > static_cast<size_t>(MaxUdpDatagramSize)) __builtin_trap();
    }
    uint8 Buffer[65536];
    int32 Read = 0;
    FInternetAddr From;
    while (Receiver->RecvFrom(Buffer, sizeof(Buffer), Read, From))
        if (Read > MaxUdpDatagramSize) __builtin_trap();
    return 0;
}
