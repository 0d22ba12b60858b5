// Runs a TApplication-derived program in-process on offscreen Qt, with test steps once its
// main window is shown: send commands, paint, grab the client area, then close.
//
//   TZUBApp app;
//   int status = RunAppWithSteps(app, [](TFrameWindow& w) {
//     w.SendCommand(CM_SAVESIGFILE); // as the menu would
//     w.PaintNow();                  // the paint the command asked for
//     QImage shot = GrabClientImage(w);
//   });                              // the window is closed afterwards unless a step did
//
// Modals opened by the steps (or by start-up) are answered by a ModalScript set up before.
#pragma once

#include <QImage>

#include <functional>
#include <string>

class TApplication;
class TFrameWindow;

int RunAppWithSteps(TApplication& app, const std::function<void(TFrameWindow&)>& steps,
                    bool closeAfterSteps = true);

// Runs what Qt has queued (posted messages, paints) without waiting for anything new.
void ProcessPendingEvents();

// The client area as an image, through the layer's PNG grab (a paint runs for it).
QImage GrabClientImage(TFrameWindow& window);
