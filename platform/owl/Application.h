// TApplication: the application object and its message loop.
//
// A program derives from it, overrides InitMainWindow (create the frame, SetMainWindow it,
// SetIcon / AssignMenu on it) and calls Run from OwlMain:
//
//   int OwlMain(int, char*[]) { TZUBApp app; return app.Run(); }
//
// Run: InitMainWindow, create the main window (its SetupWindow runs there, before the window
// is visible), show it, run the message loop until the main window is gone, return the exit
// status (0 unless SetExitStatus changed it; 1 when the console backend finds that the loop
// would wait for a user who cannot see anything). The application deletes the main window
// object when it is destroyed itself.
#pragma once

class TFrameWindow;

class TApplication {
public:
  explicit TApplication(const char* name = nullptr);
  virtual ~TApplication();
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  virtual void InitMainWindow();
  virtual int Run();
  // Whether the application may end; the base asks the main window.
  virtual bool CanClose();

  // Makes `window` the main window (owned from now on); returns the previous one, which the
  // caller then owns.
  TFrameWindow* SetMainWindow(TFrameWindow* window);
  TFrameWindow* GetMainWindow() const { return MainWindow; }

  // The three-dimensional control look is the toolkit's own here: nothing to switch on.
  void EnableCtl3d(bool = true) {}

  // For a program that can do its job without showing anything (an automatic run): no
  // toolkit is loaded and no window made until something must be shown (a message box, a
  // dialog, or the main window once start-up is over and it is still there), and a display
  // that cannot be opened counts as none: the console shows what must be shown. Otherwise a
  // display that cannot be opened ends the program with one line on standard error. Call it
  // before Run.
  void SetDisplayOnDemand(bool onDemand = true);

  // Whether a user can see the program's windows: false when nothing can be shown (the
  // console backend). Asking chooses the backend if nothing has chosen it yet.
  bool CanShowWindows() const;
  // Dots per inch of the screen, as text is sized for it; 96 where nothing can be shown.
  int ScreenDpi() const;

  void SetExitStatus(int status) { ExitStatus = status; }
  int GetExitStatus() const { return ExitStatus; }

  // The application object being run (or constructed last); null when there is none.
  static TApplication* Current();

private:
  TFrameWindow* MainWindow = nullptr;
  int ExitStatus = 0;
};

// The program's main function, called by the class library's start-up (zub_owl_main).
int OwlMain(int argc, char* argv[]);

// The command line as start-up received it (the Qt backend hands it to the toolkit).
void SetOwlCommandLine(int argc, char** argv);
