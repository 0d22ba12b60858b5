// Inside the layer: the backend in use, the posted-message queue, the modal hook's caller.
// Not for the program.
#pragma once

#include "owl/Backend.h"

class TWindow;
class TFrameWindow;

namespace Layer {

// The backend that shows things, loading it on first use: Qt when a display is there, the
// console backend otherwise. A display whose backend cannot start throws TBackendFailure
// (Backend.h), which the program's main turns into one line and exit status 1; unless the
// display is needed only on demand, where it counts as no display. Frames made before it
// was chosen get their native windows now.
TBackend& Backend();
// The backend already chosen, or null.
TBackend* CurrentBackend();
TBackendHost& Host();

// The display needed only for what must be shown (TApplication::SetDisplayOnDemand).
void SetDisplayOnDemand(bool onDemand);
bool DisplayOnDemand();
// A frame made while no backend is chosen and the display is needed only on demand: its
// native window is made when a backend is chosen.
void DeferFrame(TFrameWindow& frame);

// The queue of posted messages: run in order by the message loop.
void Post(TWindow& window, UINT msg, WPARAM wParam);
bool RunPosted();            // runs every queued message; true when any ran
bool HasPosted();
void ForgetWindow(TWindow& window);  // drops its queued messages (the object is going)

// Runs the command `id` on `window` through its Find; true when a handler took it.
bool RouteCommand(TWindow& window, int id);

void TellShown(TFrameWindow& frame);

// The window (and its children) exists / no longer exists.
void MarkCreated(TWindow& window);
void MarkDestroyed(TWindow& window);

}  // namespace Layer
