// The program's main function: the run mode from the command line, then the application.
#include "Application.h"
#include "RunMode.h"
#include "ZUBApp.h"

int OwlMain(int argc, char* argv[]) {
  RunMode = RunInteractive;
  RunMode = ParseRunMode(argc, argv);
  int status;
  {
    TZUBApp app;
    status = app.Run();
  }
  return status;
}
