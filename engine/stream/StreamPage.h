// The one page a streamer serves: it draws the frames on a canvas scaled to the browser's window
// and sends the viewer's keys and mouse back (formats in ViewerMessage.h).
#pragma once

#include "engine/core/String.h"

const FString& GetViewerPageHtml();
// The page's script, with the key codes of GetViewerKeyTable in wire order.
const FString& GetViewerPageScript();
