// The class library's start-up: main hands the command line to the program's OwlMain.
#include "owl/Application.h"
#include "owl/OutOfMemory.h"

int main(int argc, char* argv[]) {
  SetOwlCommandLine(argc, argv);
  try {
    return OwlMain(argc, argv);
  } catch (const std::bad_alloc&) {
    // The program's objects are gone by now, with any replacement file they had begun.
    SayOutOfMemory();
    return 1;
  }
}
