/*
 * Wraps IPv4 UDP sockets of the POSIX API behind the engine's socket classes. ISocketSubsystem
 * opens a descriptor and hands out an FSocket that owns it until DestroySocket or Close. Addresses
 * stay in host byte order inside FInternetAddr and are converted to network order just around the
 * system calls. Failures come back as false, null or port 0, and errno is left for the caller to
 * read.
 */
#include "engine/net/Socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>

namespace {

sockaddr_in ToSockAddr(const FInternetAddr& Address) {
    sockaddr_in Out{};
    Out.sin_family = AF_INET;
    Out.sin_addr.s_addr = htonl(Address.GetIp());
    Out.sin_port = htons(static_cast<uint16>(Address.GetPort()));
    return Out;
}

// The size is read back because the system may change it: Linux doubles the request and caps it at
// a system limit. The result tells whether the request was accepted, not whether NewSize equals
// Size.
bool SetBufferSize(int Fd, int Option, int32 Size, int32& NewSize) {
    const int Wanted = Size;
    const bool bOk = setsockopt(Fd, SOL_SOCKET, Option, &Wanted, sizeof(Wanted)) == 0;
    int Granted = 0;
    socklen_t Length = sizeof(Granted);
    getsockopt(Fd, SOL_SOCKET, Option, &Granted, &Length);
    NewSize = Granted;
    return bOk;
}

}  // namespace

bool FInternetAddr::SetIp(const FString& Dotted) {
    in_addr Parsed{};
    // inet_pton wants all four decimal parts, so "10.1" and host names are refused.
    if (inet_pton(AF_INET, Dotted.c_str(), &Parsed) != 1) return false;
    Ip = ntohl(Parsed.s_addr);
    return true;
}

FString FInternetAddr::ToString(bool bAppendPort) const {
    // The highest byte is printed first: 0x7f000001 becomes 127.0.0.1.
    FString Text =
        FString::Printf("%u.%u.%u.%u", (Ip >> 24) & 255, (Ip >> 16) & 255, (Ip >> 8) & 255, Ip & 255);
    if (bAppendPort) Text += FString::Printf(":%d", Port);
    return Text;
}

FSocket::~FSocket() { Close(); }

bool FSocket::Bind(const FInternetAddr& Address) {
    const sockaddr_in Addr = ToSockAddr(Address);
    return Fd >= 0 && bind(Fd, reinterpret_cast<const sockaddr*>(&Addr), sizeof(Addr)) == 0;
}

bool FSocket::SetReceiveBufferSize(int32 Size, int32& NewSize) {
    return SetBufferSize(Fd, SO_RCVBUF, Size, NewSize);
}

bool FSocket::SetSendBufferSize(int32 Size, int32& NewSize) {
    return SetBufferSize(Fd, SO_SNDBUF, Size, NewSize);
}

bool FSocket::SetNonBlocking(bool bNonBlocking) {
    // The current flags are read first so that changing O_NONBLOCK leaves the others as they were.
    const int Flags = fcntl(Fd, F_GETFL, 0);
    if (Flags < 0) return false;
    return fcntl(Fd, F_SETFL, bNonBlocking ? (Flags | O_NONBLOCK) : (Flags & ~O_NONBLOCK)) == 0;
}

int32 FSocket::GetPortNo() const {
    sockaddr_in Addr{};
    socklen_t Length = sizeof(Addr);
    // After a bind to port 0 this is how the port chosen by the system is learned.
    if (Fd < 0 || getsockname(Fd, reinterpret_cast<sockaddr*>(&Addr), &Length) != 0) return 0;
    return ntohs(Addr.sin_port);
}

bool FSocket::Wait(ESocketWaitConditions Condition, double TimeoutSeconds) {
    if (Fd < 0) return false;
    pollfd Poll{Fd, static_cast<short>(Condition == ESocketWaitConditions::WaitForRead ? POLLIN : POLLOUT),
                0};
    // Rounding up keeps a short wait from becoming a poll that returns at once: 0.0004 s gives 1
    // ms, not 0. Negative timeouts count as 0.
    const int TimeoutMs = static_cast<int>(std::ceil(std::max(0.0, TimeoutSeconds) * 1000.0));
    int Result;
    do {
        Result = poll(&Poll, 1, TimeoutMs);
    } while (Result < 0 && errno == EINTR);
    // An error or hang-up reported without the requested condition gives false.
    return Result > 0 && (Poll.revents & Poll.events) != 0;
}

bool FSocket::RecvFrom(uint8* Data, int32 BufferSize, int32& BytesRead, FInternetAddr& Source) {
    BytesRead = 0;
    sockaddr_in From{};
    socklen_t Length = sizeof(From);
    const ssize_t Got =
        recvfrom(Fd, Data, static_cast<size_t>(BufferSize), 0, reinterpret_cast<sockaddr*>(&From), &Length);
    // An empty datagram is valid in UDP: it returns true with BytesRead at 0, so callers must not
    // take 0 bytes for a failure.
    if (Got < 0) return false;
    BytesRead = static_cast<int32>(Got);
    Source.SetIp(static_cast<uint32>(ntohl(From.sin_addr.s_addr)));
    Source.SetPort(ntohs(From.sin_port));
    return true;
}

bool FSocket::SendTo(const uint8* Data, int32 Count, int32& BytesSent, const FInternetAddr& Destination) {
    BytesSent = 0;
    const sockaddr_in To = ToSockAddr(Destination);
    const ssize_t Sent =
        sendto(Fd, Data, static_cast<size_t>(Count), 0, reinterpret_cast<const sockaddr*>(&To), sizeof(To));
    // On a non-blocking socket a full send buffer also ends here, and the datagram is not queued.
    if (Sent < 0) return false;
    BytesSent = static_cast<int32>(Sent);
    return true;
}

bool FSocket::Close() {
    if (Fd < 0) return false;
    close(Fd);
    // Clearing the descriptor makes a second Close, or the destructor after it, do nothing instead
    // of closing a number the system may have given to another file.
    Fd = -1;
    return true;
}

ISocketSubsystem* ISocketSubsystem::Get() {
    static ISocketSubsystem Subsystem;
    return &Subsystem;
}

FSocket* ISocketSubsystem::CreateSocket(const FString& Description) {
    // SOCK_CLOEXEC keeps the descriptor from passing to programs this process starts.
    const int Fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (Fd < 0) return nullptr;
    return new FSocket(Fd, Description);
}

void ISocketSubsystem::DestroySocket(FSocket* Socket) { delete Socket; }
