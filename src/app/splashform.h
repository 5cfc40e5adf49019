// TSplashScreen: the borderless window shown while the main window is
// created. A click closes it.
#pragma once

#include <QWidget>

namespace frame {

class TSplashScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int ClientWidth = 424;
    static constexpr int ClientHeight = 350;
    explicit TSplashScreen(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;  // FormClick
};

}  // namespace frame
