#pragma once
// What assistive technology reads of the layouts' labels, link boxes and windows: exactly a
// label's text as its name (Qt would name an empty label after its group box), a link role for
// link boxes, which a click opens, and the window role for the program's windows, which Qt
// would present as a mere client area (a "filler") so that no screen reader announces them.
// Message boxes keep Qt's alert role.

namespace zorvik::ui::qt {

// Once per process; later calls do nothing.
void InstallAccessibleLabels();

// The control kind (an int) on a label: set it before anything else is done to the label,
// since Qt may ask for the label's interface as soon as it is shown text or a font.
inline constexpr char kAccessibleKindProperty[] = "zorvikKind";

}  // namespace zorvik::ui::qt
