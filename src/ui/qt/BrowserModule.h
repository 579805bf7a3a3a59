#pragma once
// Loads the browser box module the first time a browser box is made.

#include "ui/qt/BrowserBox.h"

namespace zorvik::ui::qt {

// A new browser box, or nullptr when the module cannot be loaded.
BrowserBox* CreateBrowserBox(QWidget* parent, BrowserEvents events);

// Whether the browser engine has been loaded into this process.
bool BrowserModuleLoaded();

}  // namespace zorvik::ui::qt
