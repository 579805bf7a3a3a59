#pragma once
// The Qt application the window layer runs in.

#include <QApplication>

#include <memory>

namespace zorvik::ui::qt {

// Makes the application with its style and CJK font. argc must outlive the application. The
// OpenGL sharing that the browser engine needs is set up when the engine loads
// (BrowserModule), not here: at start it would cost every run the whole OpenGL stack.
std::unique_ptr<QApplication> MakeApplication(int& argc, char** argv);

}  // namespace zorvik::ui::qt
