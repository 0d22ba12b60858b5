// Places a test can put a save in that ordinary runs seldom meet: a child process that runs
// as an unprivileged user (the tests run as root in CI, and root may create files in any
// directory) with a copy of the program it can reach, and a small file system of its own
// that can be filled up.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <grp.h>
#include <stdlib.h>

// The user a root test process becomes in RunUnprivileged (nobody on Debian).
constexpr uid_t UnprivilegedUid = 65534;
constexpr gid_t UnprivilegedGid = 65534;

// The user id the files a child of RunUnprivileged should own must have.
inline uid_t UnprivilegedUser() { return geteuid() == 0 ? UnprivilegedUid : geteuid(); }
inline gid_t UnprivilegedGroup() { return geteuid() == 0 ? UnprivilegedGid : getegid(); }

// Runs `body` in a child process, as nobody when the test runs as root, and returns the
// number it returned (0 to 125; 126 when the child could not drop its privileges, 127 when it
// died).
inline int RunUnprivilegedFor(const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid < 0) return 127;
  if (pid == 0) {
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(UnprivilegedGid) != 0 ||
                           setuid(UnprivilegedUid) != 0))
      _exit(126);
    _exit(body());
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 127;
}

// The same for a body that succeeds or not: true when it returned true.
inline bool RunUnprivileged(const std::function<bool()>& body) {
  return RunUnprivilegedFor([&] { return body() ? 0 : 1; }) == 0;
}

// A copy of a program, for RunUnprivileged to run, in a scratch directory of its own that
// every user can reach: the build tree may sit in a home that others cannot enter (0700).
struct TReachableProgram {
  std::string Dir;
  std::string Path;

  explicit TReachableProgram(const std::string& program) {
    namespace fs = std::filesystem;
    std::string tmpl = (fs::temp_directory_path() / "zub-program-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return;
    Dir = tmpl;
    fs::permissions(Dir, fs::perms(0755));
    Path = Dir + "/" + fs::path(program).filename().string();
    std::error_code ec;
    fs::copy_file(program, Path, ec);
    fs::permissions(Path, fs::perms(0755), ec);
  }
  ~TReachableProgram() {
    std::error_code ec;
    if (!Dir.empty()) std::filesystem::remove_all(Dir, ec);
  }
  TReachableProgram(const TReachableProgram&) = delete;
  TReachableProgram& operator=(const TReachableProgram&) = delete;
};

// A tmpfs of `kilobytes` mounted on an existing directory, in a mount namespace of this test
// process alone, so that nothing outlives the test. Why it could not be made is in `Reason`.
struct TSmallFileSystem {
  std::string Reason;
  std::string Path;

  TSmallFileSystem(const std::string& path, int kilobytes) {
    if (geteuid() != 0) {
      Reason = "mounting a small file system needs root";
    } else if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      Reason = "no mount namespace of our own here";
    } else if (mount("tmpfs", path.c_str(), "tmpfs", 0, ("size=" + std::to_string(kilobytes) + "k,mode=0755").c_str()) != 0) {
      Reason = "mounting a tmpfs is not allowed here";
    } else {
      Path = path;
    }
  }
  ~TSmallFileSystem() {
    if (!Path.empty()) umount2(Path.c_str(), MNT_DETACH);
  }
  bool Mounted() const { return !Path.empty(); }

  // Fills what room is left with a file named `name` inside it.
  void Fill(const std::string& name) const {
    const int fd = ::open((Path + "/" + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const std::string block(4096, '\0');
    while (fd >= 0 && ::write(fd, block.data(), block.size()) > 0) {
    }
    for (std::size_t n = 512; fd >= 0 && n > 0; n /= 2)
      while (::write(fd, block.data(), n) > 0) {
      }
    if (fd >= 0) ::close(fd);
  }
};
