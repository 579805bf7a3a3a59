#pragma once
// The Qt application the window layer runs in.

#include <QApplication>

#include <memory>

namespace zorvik::ui::qt {

// Makes the application with what must precede it (the browser engine, loaded later, shares
// OpenGL contexts), the style and the CJK font. argc must outlive the application.
std::unique_ptr<QApplication> MakeApplication(int& argc, char** argv);

}  // namespace zorvik::ui::qt
