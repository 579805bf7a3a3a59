#pragma once
// What assistive technology reads of the layouts' labels and link boxes: exactly their text
// as the name (Qt would name an empty label after its group box), and a link role for link
// boxes, which a click opens.

namespace zorvik::ui::qt {

// Once per process; later calls do nothing.
void InstallAccessibleLabels();

// The control kind (an int) on a label: set it before anything else is done to the label,
// since Qt may ask for the label's interface as soon as it is shown text or a font.
inline constexpr char kAccessibleKindProperty[] = "zorvikKind";

}  // namespace zorvik::ui::qt
