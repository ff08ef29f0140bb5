/*
 * Holds the viewer's page and its script as text and serves each from a string built on first use.
 * In the browser the script opens a websocket on "/stream", draws each binary message it receives
 * as a JPEG, and sends input back as small binary messages. Their first byte is the kind: 1 key, 2
 * mouse move, 3 mouse button, 4 wheel. Mouse messages end in x and y as 16-bit little-endian
 * numbers, so pressing the left button at (300, 20) sends 3, 0, 1, 44, 1, 20, 0.
 */
#include "engine/stream/StreamPage.h"

#include "engine/stream/ViewerMessage.h"

namespace {
// The script is a separate request because the Content-Security-Policy sent with the page allows
// scripts from the server itself but none written inline; the inline style block is allowed. The
// script tag comes last in the body, so the canvas and the status element exist when it runs. The
// canvas size is only a start value: the first picture of another size replaces it.
const char* const PageHtml = R"(<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Icebound</title>
<style>
html, body { margin: 0; height: 100%; background: #0b1622; color: #d6e8f7; font: 15px sans-serif; overflow: hidden; }
#screen { position: absolute; left: 50%; top: 50%; transform: translate(-50%, -50%); outline: none; }
#status { position: absolute; left: 0; right: 0; top: 40%; text-align: center; }
</style>
</head>
<body>
<canvas id="screen" tabindex="0" width="1280" height="720"></canvas>
<div id="status">Connecting&hellip;</div>
<script src="/viewer.js"></script>
</body>
</html>
)";

// KEY_CODES is filled in where the script is served.
const char* const PageScript = R"(
(() => {
  const KEY_INDEX = new Map(KEY_CODES.map((code, i) => [code, i]));
  // Keys the browser keeps for itself (reload, full screen, developer tools).
  const BROWSER_KEYS = new Set(['F5', 'F11', 'F12']);
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d');
  const status = document.getElementById('status');
  const heldKeys = new Set();
  const heldButtons = new Set();
  let socket = null;
  let frames = 0;

  function fit() {
    const scale = Math.min(window.innerWidth / canvas.width, window.innerHeight / canvas.height);
    canvas.style.width = Math.floor(canvas.width * scale) + 'px';
    canvas.style.height = Math.floor(canvas.height * scale) + 'px';
  }

  function send(bytes) {
    if (socket && socket.readyState === WebSocket.OPEN) socket.send(bytes);
  }

  // The event's place in frame pixels, inside the frame.
  function position(event) {
    const box = canvas.getBoundingClientRect();
    const x = Math.round((event.clientX - box.left) * canvas.width / Math.max(box.width, 1));
    const y = Math.round((event.clientY - box.top) * canvas.height / Math.max(box.height, 1));
    return [Math.min(Math.max(x, 0), canvas.width - 1), Math.min(Math.max(y, 0), canvas.height - 1)];
  }

  function message(type, bytes, event) {
    const data = new Uint8Array(1 + bytes.length + 4);
    data[0] = type;
    data.set(bytes, 1);
    const [x, y] = position(event);
    const view = new DataView(data.buffer);
    view.setUint16(1 + bytes.length, x, true);
    view.setUint16(3 + bytes.length, y, true);
    return data;
  }

  function releaseAll() {
    for (const key of heldKeys) send(new Uint8Array([1, key, 0]));
    heldKeys.clear();
    for (const button of heldButtons) send(message(3, [button, 0], lastMouse));
    heldButtons.clear();
  }

  // Pictures are decoded one at a time; while one decodes only the newest waits.
  let decoding = false;
  let waiting = null;
  function show(data) {
    if (decoding) {
      waiting = data;
      return;
    }
    decoding = true;
    createImageBitmap(new Blob([data], { type: 'image/jpeg' }))
      .then((picture) => {
        if (canvas.width !== picture.width || canvas.height !== picture.height) {
          canvas.width = picture.width;
          canvas.height = picture.height;
          fit();
        }
        context.drawImage(picture, 0, 0);
        picture.close();
        frames += 1;
        canvas.dataset.frames = String(frames);
        status.textContent = '';
      })
      .catch(() => {})
      .finally(() => {
        decoding = false;
        if (waiting) {
          const next = waiting;
          waiting = null;
          show(next);
        }
      });
  }

  function connect() {
    const scheme = location.protocol === 'https:' ? 'wss:' : 'ws:';
    socket = new WebSocket(scheme + '//' + location.host + '/stream');
    socket.binaryType = 'arraybuffer';
    socket.onopen = () => {
      if (!frames) status.textContent = 'Connected; waiting for the picture\u2026';
    };
    socket.onmessage = (event) => {
      if (event.data instanceof ArrayBuffer) show(event.data);
    };
    socket.onclose = (event) => {
      heldKeys.clear();
      heldButtons.clear();
      status.textContent = 'Disconnected' + (event.reason ? ': ' + event.reason : '') +
        '. Reload the page to watch again.';
    };
  }

  window.addEventListener('keydown', (event) => {
    const key = KEY_INDEX.get(event.code);
    if (key === undefined) return;
    if (!BROWSER_KEYS.has(event.code)) event.preventDefault();
    heldKeys.add(key);
    send(new Uint8Array([1, key, event.repeat ? 2 : 1]));
  });
  window.addEventListener('keyup', (event) => {
    const key = KEY_INDEX.get(event.code);
    if (key === undefined || !heldKeys.has(key)) return;
    event.preventDefault();
    heldKeys.delete(key);
    send(new Uint8Array([1, key, 0]));
  });
  window.addEventListener('blur', releaseAll);

  // Mouse moves go out at most once a display frame.
  let lastMouse = { clientX: 0, clientY: 0 };
  let moveQueued = false;
  canvas.addEventListener('mousemove', (event) => {
    lastMouse = { clientX: event.clientX, clientY: event.clientY };
    if (moveQueued) return;
    moveQueued = true;
    requestAnimationFrame(() => {
      moveQueued = false;
      send(message(2, [], lastMouse));
    });
  });
  canvas.addEventListener('mousedown', (event) => {
    if (event.button > 4) return;
    event.preventDefault();
    canvas.focus();
    lastMouse = { clientX: event.clientX, clientY: event.clientY };
    heldButtons.add(event.button);
    send(message(3, [event.button, 1], event));
  });
  window.addEventListener('mouseup', (event) => {
    if (!heldButtons.has(event.button)) return;
    heldButtons.delete(event.button);
    send(message(3, [event.button, 0], event));
  });
  canvas.addEventListener('contextmenu', (event) => event.preventDefault());
  canvas.addEventListener('wheel', (event) => {
    event.preventDefault();
    if (event.deltaY === 0) return;
    send(message(4, [event.deltaY < 0 ? 1 : 255], event));
  }, { passive: false });

  window.addEventListener('resize', fit);
  fit();
  canvas.focus();
  connect();
})();
)";

// Puts the key table in front of the script as a JavaScript array. A key travels as its row number
// in GetViewerKeyTable: the third row is sent as 1, 2, 1 when pressed, 1, 2, 2 on repeat and 1, 2,
// 0 when released. Reordering the table is harmless to new pages, but a page loaded earlier keeps
// the old numbers. The row number has to fit in one byte, so the table can have at most 256 rows.
FString BuildScript() {
    // The strict directive must be the very first statement, or JavaScript takes it for a plain
    // string.
    FString Codes = "'use strict';\nconst KEY_CODES = [";
    // The codes go in unescaped, so a quote or a backslash in one would break the script. The
    // comma after the last code adds no element to the array.
    for (const FViewerKeyRow& Row : GetViewerKeyTable()) Codes += FString("'") + Row.Code + "', ";
    Codes += "];\n";
    return Codes + PageScript;
}
}  // namespace

// The reference stays valid until the program ends, and C++ makes the first call's initialisation
// thread-safe.
const FString& GetViewerPageHtml() {
    static const FString Html = PageHtml;
    return Html;
}

// The key table is read on the first call only; rows added later would not reach the page.
const FString& GetViewerPageScript() {
    static const FString Script = BuildScript();
    return Script;
}
