/*
 * Exercises the datagram socket and the IPv4 address type, sending real packets over loopback. The
 * socket tests get their sockets from one helper, which binds each to loopback and makes it
 * non-blocking, so a receive that must succeed follows a wait for data.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/net/Socket.h"

namespace {

// Returns the socket to the subsystem that created it, also when a failed ASSERT leaves the test
// early.
struct FSocketDeleter {
    void operator()(FSocket* S) const { ISocketSubsystem::Get()->DestroySocket(S); }
};
using FSocketPtr = std::unique_ptr<FSocket, FSocketDeleter>;

// Sets no port on the address; the first test relies on two such sockets getting different nonzero
// ports.
FSocketPtr MakeLoopbackSocket() {
    FSocketPtr Socket(ISocketSubsystem::Get()->CreateSocket("test"));
    FInternetAddr Local;
    Local.SetLoopbackAddress();
    EXPECT_TRUE(Socket->Bind(Local));
    EXPECT_TRUE(Socket->SetNonBlocking());
    return Socket;
}

FInternetAddr LoopbackPort(int32 Port) {
    FInternetAddr Addr;
    Addr.SetLoopbackAddress();
    Addr.SetPort(Port);
    return Addr;
}

}  // namespace

TEST(FSocket, LoopbackDatagramsBothWaysUpToTheLargestSize) {
    FSocketPtr A = MakeLoopbackSocket();
    FSocketPtr B = MakeLoopbackSocket();
    ASSERT_GT(A->GetPortNo(), 0);
    ASSERT_NE(A->GetPortNo(), B->GetPortNo());
    int32 Granted = 0;
    EXPECT_TRUE(A->SetReceiveBufferSize(1 << 20, Granted));
    EXPECT_GT(Granted, 0);

    // Larger than any UDP datagram, so Read shows the full size and not a cut one.
    uint8 Buffer[65536];
    int32 Read = 0;
    FInternetAddr From;
    // Nothing queued: a non-blocking receive fails and a wait times out.
    EXPECT_FALSE(A->RecvFrom(Buffer, sizeof(Buffer), Read, From));
    EXPECT_FALSE(A->Wait(ESocketWaitConditions::WaitForRead, 0.001));

    for (const int32 Size : {1, 1200, MaxUdpDatagramSize}) {
        TArray<uint8> Data(Size);
        // The cast wraps at 256, so byte 37 holds 259 - 256 = 3.
        for (int32 I = 0; I < Size; ++I) Data[I] = static_cast<uint8>(I * 7);
        int32 Sent = 0;
        ASSERT_TRUE(B->SendTo(Data.data(), Size, Sent, LoopbackPort(A->GetPortNo())));
        EXPECT_EQ(Sent, Size);
        ASSERT_TRUE(A->Wait(ESocketWaitConditions::WaitForRead, 5));
        ASSERT_TRUE(A->RecvFrom(Buffer, sizeof(Buffer), Read, From));
        ASSERT_EQ(Read, Size);
        EXPECT_EQ(0, memcmp(Buffer, Data.data(), Size));
        EXPECT_TRUE(From.CompareEndpoints(LoopbackPort(B->GetPortNo())));
        EXPECT_EQ(From.ToString(true), FString::Printf("127.0.0.1:%d", B->GetPortNo()));
    }
    // One byte over the largest datagram cannot be sent.
    TArray<uint8> TooLarge(MaxUdpDatagramSize + 1);
    int32 Sent = 0;
    EXPECT_FALSE(B->SendTo(TooLarge.data(), TooLarge.Num(), Sent, LoopbackPort(A->GetPortNo())));
}

TEST(FInternetAddr, ParsesOnlyDottedIpv4) {
    FInternetAddr Addr;
    EXPECT_TRUE(Addr.SetIp(FString("10.1.2.3")));
    EXPECT_EQ(Addr.GetIp(), 0x0a010203u);
    for (const char* Bad : {"", "localhost", "1.2.3", "1.2.3.256", "::1"})
        EXPECT_FALSE(Addr.SetIp(FString(Bad))) << Bad;
    // The five failed parses must leave the earlier address in place.
    EXPECT_EQ(Addr.GetIp(), 0x0a010203u);
}

TEST(FSocket, ClosedSocketRefusesWork) {
    FSocketPtr A = MakeLoopbackSocket();
    EXPECT_TRUE(A->Close());
    EXPECT_FALSE(A->Close());
    EXPECT_EQ(A->GetPortNo(), 0);
    EXPECT_FALSE(A->Wait(ESocketWaitConditions::WaitForRead, 0.001));
}
