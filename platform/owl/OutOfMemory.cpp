// The out-of-memory exit.
#include "owl/OutOfMemory.h"

#include <unistd.h>

void ExitOutOfMemory() {
  static const char text[] = "zub: out of memory\n";
  const ssize_t n = ::write(2, text, sizeof text - 1);
  (void)n;
  // No destructors and no exit handlers: they may need memory there is none of. Files being
  // written are temporaries, never the file they replace.
  ::_exit(1);
}
