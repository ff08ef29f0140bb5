// Literal IP endpoints as operators type them on a command line: "ADDR:PORT", or "[ADDR6]:PORT"
// for IPv6. Host names are not looked up here.
#pragma once

#include "engine/core/String.h"

namespace FIpEndpoint {

enum class EFamily : uint8 { V4Only, V4OrV6 };

// True when Text is a literal address and a port 0..65535; Address gets the address without
// brackets. Nothing is written on failure.
bool Parse(const FString& Text, EFamily Family, FString& Address, int32& Port);

}  // namespace FIpEndpoint
