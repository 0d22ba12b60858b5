// The class library's start-up: main hands the command line to the program's OwlMain.
#include "owl/Application.h"

int main(int argc, char* argv[]) {
  SetOwlCommandLine(argc, argv);
  return OwlMain(argc, argv);
}
