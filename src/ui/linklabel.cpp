// Link labels: hover colour, hand cursor, click.
#include "ui/linklabel.h"

#include <QCursor>
#include <QUrl>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPalette>

#include "config/programinfo.h"
#include "config/shippedfiles.h"

namespace settings {

TLinkLabel::TLinkLabel(const QString& caption, QWidget* parent) : QLabel(caption, parent) {
    // Plain text, so the caption is shown exactly as given and is never read as rich text.
    setTextFormat(Qt::PlainText);
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    // Qt sets and restores the cursor of a widget as the mouse enters and leaves.
    setCursor(Qt::PointingHandCursor);
}

// Maps the cursor's global position into the label, so the answer is right even when no enter or
// leave event arrived; a hidden label is never under the mouse.
bool TLinkLabel::mouseOver() const { return isVisible() && rect().contains(mapFromGlobal(QCursor::pos())); }

void TLinkLabel::setTextColor(const QColor& c) {
    // paintEvent calls this on every paint, and setPalette asks for another paint, so an unchanged
    // colour returns here instead of setting the palette again and again.
    if (palette().color(QPalette::WindowText) == c) return;
    QPalette p = palette();
    p.setColor(QPalette::WindowText, c);
    setPalette(p);
}

void TLinkLabel::enterEvent(QEnterEvent* event) {
    // The normal colour is recorded from the palette at the first enter or paint, before any hover
    // colour is set; recorded after setTextColor it would be maroon.
    if (!normalColor_.isValid()) normalColor_ = palette().color(QPalette::WindowText);
    setTextColor(hoverColor());
    QLabel::enterEvent(event);
}

void TLinkLabel::leaveEvent(QEvent* event) {
    // Nothing was recorded if the label was never entered or painted, so there is nothing to
    // restore.
    if (normalColor_.isValid()) setTextColor(normalColor_);
    QLabel::leaveEvent(event);
}

void TLinkLabel::paintEvent(QPaintEvent* event) {
    if (!normalColor_.isValid()) normalColor_ = palette().color(QPalette::WindowText);
    setTextColor(mouseOver() ? hoverColor() : normalColor_);
    QLabel::paintEvent(event);
}

void TLinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    // Only a left release inside the label counts: pressing, moving off and then releasing emits
    // nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
    QLabel::mouseReleaseEvent(event);
}

}  // namespace settings

namespace settings {

QString WebLinkAddress(const QString& webCaption) { return "https://" + webCaption + "/index.html"; }

QString MailLinkAddress(const QString& mailCaption, const QString& programId) {
    // Two recipients, the caption and MakerMailCopy, joined by a comma, with the subject "program:
    // " followed by programId.
    return "mailto:" + mailCaption + "," + QString::fromUtf8(MakerMailCopy) + "?subject=program: " + programId;
}

QString ManualLinkAddress() {
    const std::string local = frame::ManualIndexFile();
    // A local manual found by ManualIndexFile wins and opens as a file URL; otherwise the
    // documentation base and the manual's file name are joined as they stand.
    if (!local.empty()) return QUrl::fromLocalFile(QString::fromStdString(local)).toString();
    return QString::fromUtf8(MakerDocumentation) + QString::fromUtf8(ManualFile);
}

}  // namespace settings
