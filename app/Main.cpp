// The program's main function: the run mode from the command line, then the application.
#include "app/RunMode.h"
#include "app/ZUBApp.h"
#include "owl/Application.h"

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
