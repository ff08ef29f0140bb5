// Any datagram may reach a listening host before ENet looks at it: the admission check reads ENet's
// header from it. Each input goes to the classifier and, as a real datagram, to a listening host.
#include <enet/enet.h>

#include <cstddef>
#include <cstdint>

#include "engine/core/Log.h"
#include "engine/net/NetTransport.h"

namespace {
struct FTarget {
    FNetTransport Host;
    ENetSocket Sender = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
    ENetAddress To;
    FTarget() {
        FLog::SetLevel(ELogVerbosity::Error);
        FString Error;
        Host.Listen("127.0.0.1", 0, 8, 1 << 16, FNetAdmissionLimits(), Error);
        enet_address_set_host_ip(&To, "127.0.0.1");
        To.port = Host.GetLocalPort();
    }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    static FTarget Target;
    if (ClassifyDatagram(Data, Size) == ENetDatagramKind::Connect && Size < 2 + 48) __builtin_trap();
    ENetBuffer Buffer;
    Buffer.data = const_cast<uint8_t*>(Data);
    Buffer.dataLength = Size;
    enet_socket_send(Target.Sender, &Target.To, &Buffer, 1);
    FNetTransportEvent E;
    while (Target.Host.Poll(E)) {
    }
    if (Target.Host.GetPendingCount() > FNetAdmissionLimits().MaxPending) __builtin_trap();
    return 0;
}
