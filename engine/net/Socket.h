// UDP sockets over IPv4.
//
// A socket may be used from two threads at once as long as only one of them receives: the relay
// receives on its own thread while the game thread sends. Addresses are IPv4 endpoints.
#pragma once

#include <memory>

#include "engine/core/String.h"

// The largest payload one UDP datagram over IPv4 can carry (65535 minus the IP and UDP headers).
inline constexpr int32 MaxUdpDatagramSize = 65507;

class FInternetAddr {
public:
    void SetLoopbackAddress() { Ip = 0x7f000001u; }
    void SetAnyAddress() { Ip = 0; }
    void SetIp(uint32 HostOrderIp) { Ip = HostOrderIp; }
    // Accepts a dotted IPv4 address; false (and unchanged) for anything else.
    bool SetIp(const FString& Dotted);
    uint32 GetIp() const { return Ip; }
    void SetPort(int32 InPort) { Port = InPort; }
    int32 GetPort() const { return Port; }
    bool CompareEndpoints(const FInternetAddr& Other) const { return Ip == Other.Ip && Port == Other.Port; }
    bool operator==(const FInternetAddr& Other) const { return CompareEndpoints(Other); }
    FString ToString(bool bAppendPort) const;

private:
    uint32 Ip = 0;  // host byte order
    int32 Port = 0;
};

enum class ESocketWaitConditions { WaitForRead, WaitForWrite };

class FSocket {
public:
    ~FSocket();
    FSocket(const FSocket&) = delete;
    FSocket& operator=(const FSocket&) = delete;

    const FString& GetDescription() const { return Description; }
    bool Bind(const FInternetAddr& Address);
    // NewSize receives the size the system granted.
    bool SetReceiveBufferSize(int32 Size, int32& NewSize);
    bool SetSendBufferSize(int32 Size, int32& NewSize);
    bool SetNonBlocking(bool bNonBlocking = true);
    // The bound port, or 0 when unbound.
    int32 GetPortNo() const;
    // True when the condition holds before the timeout ends.
    bool Wait(ESocketWaitConditions Condition, double TimeoutSeconds);
    // One datagram; false when none is queued (non-blocking) or on error. A datagram longer than
    // BufferSize is cut to it.
    bool RecvFrom(uint8* Data, int32 BufferSize, int32& BytesRead, FInternetAddr& Source);
    bool SendTo(const uint8* Data, int32 Count, int32& BytesSent, const FInternetAddr& Destination);
    bool Close();

private:
    friend class ISocketSubsystem;
    FSocket(int InFd, FString InDescription) : Fd(InFd), Description(std::move(InDescription)) {}

    int Fd = -1;
    FString Description;
};

// The platform's socket services, named after the engine's socket subsystem.
class ISocketSubsystem {
public:
    static ISocketSubsystem* Get();
    // An IPv4 datagram socket, or null when the system refuses one.
    FSocket* CreateSocket(const FString& Description);
    std::shared_ptr<FInternetAddr> CreateInternetAddr() const { return std::make_shared<FInternetAddr>(); }
    void DestroySocket(FSocket* Socket);
};
