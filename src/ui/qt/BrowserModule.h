#pragma once
// The browser box as the layer makes it: a plain widget at once, the engine's view inside it
// on the first navigation or once it is asked to prepare. The engine's module loads on a thread
// of its own from the first box that prepares (after its window has drawn what it was given) or
// shows a page, so that neither its loading nor the engine's start holds up the window that is
// opening.

#include "ui/qt/BrowserBox.h"

namespace zorvik::ui::qt {

// A new browser box. Without the module the box stays empty.
BrowserBox* CreateBrowserBox(QWidget* parent, BrowserEvents events);

// Whether the browser engine has been loaded into this process.
bool BrowserModuleLoaded();

// Waits until the module's load, if one has started, has ended: neither the program nor Qt may
// end under a thread that is loading libraries into the process. GUI thread.
void WaitForBrowserModule();

}  // namespace zorvik::ui::qt
