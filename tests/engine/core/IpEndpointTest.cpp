/*
 * Runs a table of address texts through FIpEndpoint::Parse, which splits a literal address from
 * its port. The family decides whether bracketed IPv6 is accepted, and a port is required, in
 * plain digits from 0 to 65535.
 */
#include <gtest/gtest.h>

#include "engine/core/IpEndpoint.h"

TEST(FIpEndpoint, ParsesLiteralAddressesAndRefusesTheRest) {
    using EFamily = FIpEndpoint::EFamily;
    struct Case {
        const char* Text;
        EFamily Family;
        // Holds the address as Parse returns it, without the brackets.
        const char* Address;  // nullptr: refused
        int32 Port;
    };
    const Case Cases[] = {
        {"127.0.0.1:8443", EFamily::V4Only, "127.0.0.1", 8443},
        {"0.0.0.0:0", EFamily::V4Only, "0.0.0.0", 0},
        {"[::1]:8880", EFamily::V4OrV6, "::1", 8880},
        {"[::1]:8880", EFamily::V4Only, nullptr, 0},
        {"::1:8880", EFamily::V4OrV6, nullptr, 0},  // IPv6 needs brackets
        {"[127.0.0.1]:80", EFamily::V4OrV6, nullptr, 0},
        {"localhost:80", EFamily::V4OrV6, nullptr, 0},  // names are not looked up
        {"1.2.3.4:65536", EFamily::V4Only, nullptr, 0},
        {"1.2.3.4:", EFamily::V4Only, nullptr, 0},
        {"1.2.3.4:+80", EFamily::V4Only, nullptr, 0},
        {":80", EFamily::V4Only, nullptr, 0},
        {"1.2.3.4", EFamily::V4Only, nullptr, 0},
    };
    for (const Case& C : Cases) {
        // Both outputs start with values that no row expects from a successful parse, which shows
        // that refused text leaves the caller's variables alone.
        FString Address = "unchanged";
        int32 Port = -1;
        const bool bOk = FIpEndpoint::Parse(C.Text, C.Family, Address, Port);
        EXPECT_EQ(bOk, C.Address != nullptr) << C.Text;
        EXPECT_EQ(Address, FString(C.Address ? C.Address : "unchanged")) << C.Text;
        EXPECT_EQ(Port, C.Address ? C.Port : -1) << C.Text;
    }
}
