// The relay URL comes from the command line and the settings: its parser must accept only what it
// can connect to and never read past the text.
#include <cstddef>
#include <cstdint>

#include "engine/net/WebSocket.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    FWebSocketUrl Url;
    const FString Text(reinterpret_cast<const char*>(Data), Size);
    if (FWebSocketUrl::Parse(Text, Url)) {
        if (Url.Host.IsEmpty() || Url.Port < 1 || Url.Port > 65535 || Url.Target.IsEmpty() ||
            Url.Target[0] != '/')
            __builtin_trap();
        for (const char C : Url.Host + Url.Target)
            if (static_cast<unsigned char>(C) <= 0x20) __builtin_trap();
    }
    return 0;
}
