// A status bar of side-by-side panels, each a sunken text field of its own
// width; the last panel takes the rest of the bar. The main window uses it
// for its four information bars and the message history.
#pragma once

#include <QFrame>
#include <QString>
#include <vector>

class QLabel;

namespace frame {

class TStatusPanels : public QFrame {
    Q_OBJECT
public:
    TStatusPanels(int panelCount, QWidget* parent = nullptr);
    int panelCount() const { return static_cast<int>(panels_.size()); }
    QString panelText(int i) const;
    void setPanelText(int i, const QString& text);
    int panelWidth(int i) const;
    void setPanelWidth(int i, int width);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placePanels();
    std::vector<QLabel*> panels_;
    std::vector<int> widths_;
};

}  // namespace frame
