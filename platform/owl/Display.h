// The display decision: can this process show anything? Decided without Qt, before any
// toolkit is loaded.
#pragma once

#include <string>

// True when QT_QPA_PLATFORM names a platform that needs no server (offscreen, minimal,
// vnc ...), or names xcb/wayland (or is unset) and a reachable X server (DISPLAY) or a
// Wayland compositor (WAYLAND_DISPLAY) is there. A DISPLAY or WAYLAND_DISPLAY whose server
// does not answer a connect() counts as no display. `why` gets a short reason when the answer is false;
// `waylandOnly` is set when QT_QPA_PLATFORM is unset and only a Wayland socket is there (Qt's
// default would be X, so the toolkit must be told).
bool DisplayAvailable(std::string* why = nullptr, bool* waylandOnly = nullptr);

// Whether the X server that `display` names (":0", "unix:1", "localhost:10.0") accepts a
// connection on its socket (abstract, /tmp/.X11-unix, or TCP 6000 + n). The connection that
// answered stays open for the rest of the run, so that a server with no other client does not
// reset itself between the probe and the toolkit's own connection.
bool XServerReachable(const std::string& display);
