// A label that stands for a link: under the mouse it shows the hand cursor
// and turns maroon, and it puts both back when the mouse leaves; a click
// emits clicked(). What the click opens is the owner's business. The colour
// follows where the mouse really is each time the label is painted, so a
// menu or window that closed over it (and took the leave event) leaves no
// maroon label behind.
#pragma once

#include <QColor>
#include <QLabel>

namespace settings {

class TLinkLabel : public QLabel {
    Q_OBJECT
public:
    explicit TLinkLabel(const QString& caption, QWidget* parent = nullptr);
    static QColor hoverColor() { return QColor(0x80, 0x00, 0x00); }  // maroon
    // True when the mouse is over the label now.
    bool mouseOver() const;

signals:
    void clicked();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setTextColor(const QColor& c);
    QColor normalColor_;
};

}  // namespace settings

namespace settings {

// The addresses behind the three link labels of the program's windows.
// webCaption is the web label's caption (a host), mailCaption the mail
// label's (an address).
QString WebLinkAddress(const QString& webCaption);
QString MailLinkAddress(const QString& mailCaption, const QString& programId);
QString ManualLinkAddress();

}  // namespace settings
