// The display decision, from the environment and a connect() to the X server's socket.
#include "owl/Display.h"

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The last X server connection that answered a probe, held open for the rest of the run.
// An X server with no other client (Xvfb, xvfb-run, a bare kiosk server) resets itself
// when its last client leaves; a probe that connected and closed at once would make the
// toolkit's connection, a moment later, meet a server in the middle of its reset.
int HeldXProbe = -1;

void Hold(int fd) {
  if (HeldXProbe >= 0) ::close(HeldXProbe);
  HeldXProbe = fd;
}

// Connects to a Unix socket; on success the socket is held (`hold`) or closed.
bool ConnectUnix(const std::string& path, bool abstract, bool hold = false) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::size_t offset = abstract ? 1 : 0;  // an abstract name starts with a NUL
  if (path.size() + offset >= sizeof addr.sun_path) {
    ::close(fd);
    return false;
  }
  std::memcpy(addr.sun_path + offset, path.data(), path.size());
  auto len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size() + (abstract ? 0 : 1));
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), len) == 0;
  if (ok && hold) Hold(fd);
  else ::close(fd);
  return ok;
}

// A TCP connect that gives up after a second, so that a stale forwarded display cannot
// hold up a run from cron.
bool ConnectTcp(const std::string& host, int port) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return false;
  bool ok = false;
  for (addrinfo* ai = found; ai && !ok; ai = ai->ai_next) {
    int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, ai->ai_protocol);
    if (fd < 0) continue;
    if (::connect(fd, ai->ai_addr, ai->ai_addrlen) == 0) {
      ok = true;
    } else if (errno == EINPROGRESS) {
      pollfd p{fd, POLLOUT, 0};
      int err = 0;
      socklen_t errLen = sizeof err;
      ok = ::poll(&p, 1, 1000) == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &errLen) == 0 && err == 0;
    }
    if (ok) Hold(fd);
    else ::close(fd);
  }
  ::freeaddrinfo(found);
  return ok;
}

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

// The compositor's socket: WAYLAND_DISPLAY is a name in XDG_RUNTIME_DIR, or a full path.
// One that no compositor listens on (a session that is gone) counts as none.
bool WaylandThere() {
  if (!Set("WAYLAND_DISPLAY")) return false;
  std::string socket = std::getenv("WAYLAND_DISPLAY");
  if (socket.front() != '/') {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return false;
    socket = std::string(runtime) + "/" + socket;
  }
  return ConnectUnix(socket, false);
}

bool XThere() {
  const char* display = std::getenv("DISPLAY");
  return display && *display && XServerReachable(display);
}

// One platform name of QT_QPA_PLATFORM ("xcb", "offscreen", "wayland-egl", "vnc:size=...").
bool PlatformUsable(std::string name) {
  name = name.substr(0, name.find(':'));
  if (name.empty()) return false;
  if (name == "xcb") return XThere();
  if (name.rfind("wayland", 0) == 0) return WaylandThere();
  return true;  // offscreen, minimal, vnc, linuxfb, eglfs ... need no display server
}

}  // namespace

bool XServerReachable(const std::string& display) {
  auto colon = display.rfind(':');
  if (colon == std::string::npos) return false;
  std::string host = display.substr(0, colon);
  std::string rest = display.substr(colon + 1);
  char* end = nullptr;
  long number = std::strtol(rest.c_str(), &end, 10);
  if (end == rest.c_str() || number < 0 || number > 65535 - 6000) return false;
  if (!host.empty() && host.back() == ':') return false;  // DECnet "::"
  if (host.empty() || host == "unix") {
    std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    return ConnectUnix(path, true, true) || ConnectUnix(path, false, true);
  }
  return ConnectTcp(host, 6000 + static_cast<int>(number));
}

bool DisplayAvailable(std::string* why, bool* waylandOnly) {
  if (waylandOnly) *waylandOnly = false;
  if (const char* qpa = std::getenv("QT_QPA_PLATFORM"); qpa && *qpa) {
    std::string list = qpa;
    std::size_t start = 0;
    while (start <= list.size()) {
      std::size_t stop = list.find(';', start);
      if (PlatformUsable(list.substr(start, stop == std::string::npos ? std::string::npos : stop - start)))
        return true;
      if (stop == std::string::npos) break;
      start = stop + 1;
    }
    if (why) *why = std::string("QT_QPA_PLATFORM=") + qpa + " names no usable display";
    return false;
  }
  if (XThere()) return true;
  if (WaylandThere()) {
    if (waylandOnly) *waylandOnly = true;
    return true;
  }
  if (why)
    *why = Set("DISPLAY")           ? "the X server that DISPLAY names does not answer"
           : Set("WAYLAND_DISPLAY") ? "no Wayland compositor answers at WAYLAND_DISPLAY"
                                    : "neither DISPLAY nor WAYLAND_DISPLAY is set";
  return false;
}
