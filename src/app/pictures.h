// The pictures of the frame, drawn rather than loaded: the eleven
// backgrounds of the main window, the toolbar images, the giro menu images
// and the splash window's pictures.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>

class QPainter;

namespace frame {

constexpr int BackgroundCount = 12;      // bg_mainframe1..12
constexpr int ChosenBackgrounds = 11;    // the twelfth is never chosen

// Paints background n (1..12) into rect.
void PaintBackground(QPainter& p, const QRect& rect, int n);

// Toolbar image of the image list by index (0 voucher, 4 chart of accounts,
// 6 copy).
QIcon ToolbarImage(int index);

// The image of a giro menu item: kind 0 plusgiro, 1 postgiro, 3 bankgiro.
QIcon GiroMenuImage(int kind);

// Splash picture i (0..2) at size.
QPixmap SplashPicture(int i, QSize size);

}  // namespace frame
