// The window scale every dialog of the program applies when it is created:
// fonts, fixed sizes, the places of controls that are not in a layout, and
// the window's own size grow by FrameScale over 100.
#pragma once

class QWidget;

namespace settings {

// Rescales w and all its child widgets by m over d (d > 0).
void ScaleWidget(QWidget* w, int m, int d);

// ScaleWidget(dialog, FrameScale, 100).
void ScaleDialog(QWidget* dialog);

}  // namespace settings
