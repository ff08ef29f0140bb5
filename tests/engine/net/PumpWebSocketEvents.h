// Tests of websocket users run the game thread's part by hand: pump the module's events until a
// condition holds, or give up after a generous limit.
#pragma once

#include <chrono>
#include <thread>

#include "engine/net/WebSocket.h"

template <typename F>
bool PumpUntil(F Done, double Seconds = 10) {
    const auto End = std::chrono::steady_clock::now() + std::chrono::duration<double>(Seconds);
    while (!Done()) {
        if (std::chrono::steady_clock::now() > End) return false;
        FWebSocketsModule::Get().PumpEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
