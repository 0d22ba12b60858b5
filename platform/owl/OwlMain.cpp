// The class library's start-up: main hands the command line to the program's OwlMain, and
// ends the program with one line and status 1 when memory runs out or a display's backend
// cannot start.
#include "owl/Application.h"
#include "owl/Backend.h"
#include "owl/OutOfMemory.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace {

// With memory so short that not even the exception telling of it can be made, the run time
// calls std::terminate with no exception active (before main too, while static objects are
// made). That is running out of memory as well: one line and status 1, never an abort.
[[noreturn]] void Terminated() {
  if (!std::current_exception()) ExitOutOfMemory();
  std::abort();
}

struct TTerminateHandler {
  TTerminateHandler() { std::set_terminate(Terminated); }
};
// Made before every other static object of the program.
__attribute__((init_priority(101))) TTerminateHandler InstallTerminateHandler;

}  // namespace

int main(int argc, char* argv[]) {
  SetOwlCommandLine(argc, argv);
  try {
    return OwlMain(argc, argv);
  } catch (const std::bad_alloc&) {
    // The program's objects are gone by now, with any replacement file they had begun; the
    // toolkit's are not, and tearing them down short of memory only adds noise or worse.
    ExitOutOfMemory();
  } catch (const TBackendFailure& failure) {
    std::fprintf(stderr, "zub: cannot open the display backend: %s\n", failure.what());
    return 1;
  }
}
