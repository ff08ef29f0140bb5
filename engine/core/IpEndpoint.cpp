/*
 * Splits the text at its last colon, lets inet_pton judge the address, reads the port digit by
 * digit, and fills the outputs only after the last check.
 */
#include "engine/core/IpEndpoint.h"

#include <arpa/inet.h>

namespace FIpEndpoint {

namespace {
bool IsAddress(const FString& Text, int Family) {
    // Sixteen bytes fit the larger result, an IPv6 address.
    unsigned char Buffer[16];
    return inet_pton(Family, *Text, Buffer) == 1;
}
}  // namespace

bool Parse(const FString& Text, EFamily Family, FString& Address, int32& Port) {
    // An IPv6 address has colons of its own: "[::1]:80" must split into "[::1]" and "80".
    const size_t Colon = Text.rfind(':');
    if (Colon == std::string::npos || Colon == 0) return false;
    FString Host = Text.Left(static_cast<int32>(Colon));
    bool bV6 = false;
    if (Host.StartsWith("[")) {
        if (!Host.EndsWith("]")) return false;
        Host = Host.Mid(1, Host.Len() - 2);
        bV6 = true;
    } else if (Host.Find(":") != INDEX_NONE) {
        return false;  // an IPv6 address needs its brackets
    }
    const FString PortText = Text.Mid(static_cast<int32>(Colon) + 1);
    // Five digits keep Value within 99999, far from overflow.
    if (PortText.IsEmpty() || PortText.Len() > 5) return false;
    int32 Value = 0;
    for (const char C : PortText) {
        if (C < '0' || C > '9') return false;
        Value = Value * 10 + (C - '0');
    }
    if (Value > 65535) return false;
    if (bV6 ? (Family != EFamily::V4OrV6 || !IsAddress(Host, AF_INET6)) : !IsAddress(Host, AF_INET))
        return false;
    Address = Host;
    Port = Value;
    return true;
}

}  // namespace FIpEndpoint
