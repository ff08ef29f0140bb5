// Frame listeners: after each frame is drawn (scene and HUD) and before it is shown, the renderer
// calls them on the game thread with its GL context current, so a listener (the streamer) can read
// the finished picture back.
#pragma once

#include <functional>

#include "engine/core/Containers.h"

using FFrameListener = std::function<void(int32 Width, int32 Height)>;

uint64 AddFrameListener(FFrameListener Listener);
void RemoveFrameListener(uint64 Handle);
// The renderer's call once a frame is complete.
void NotifyFrameRendered(int32 Width, int32 Height);

// Reads the current GL framebuffer as 4 bytes a pixel (B, G, R, unused), rows from the bottom as GL
// keeps them, into Out (Width * Height * 4 bytes). Waits until the frame is drawn.
void ReadFrameBGRX(int32 Width, int32 Height, uint8* Out);
