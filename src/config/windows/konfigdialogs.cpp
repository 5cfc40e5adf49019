/*
 * Shows the configuration's small sub-dialogs with Qt: a font dialog, a printer, paper and
 * orientation choice built by hand, the Qt page set-up dialog and an image-file picker. Each
 * method fills its dialog from the caller's struct and writes back into that struct only when the
 * user confirms. It returns false otherwise and leaves the struct as it was. The helpers convert
 * platform::FontSpec to and from QFont, and platform paper codes to and from QPageSize, so callers
 * never handle Qt types.
 */
#include "config/windows/konfigdialogs.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFormLayout>
#include <QImageReader>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/printer.h"

namespace konfig {

namespace {

QFont toQFont(const platform::FontSpec& f) {
    // A point size of zero or below in the spec falls back to 10 points, because QFont needs a
    // positive size.
    QFont q(QString::fromStdString(f.family), f.pointSize > 0 ? f.pointSize : 10);
    q.setBold(f.bold);
    q.setItalic(f.italic);
    q.setUnderline(f.underline);
    q.setStrikeOut(f.strikeOut);
    q.setFixedPitch(f.fixedPitch);
    return q;
}

void fromQFont(const QFont& q, platform::FontSpec& f) {
    f.family = q.family().toStdString();
    // QFont reports -1 here when its size was set in pixels; the spec then keeps its previous
    // point size rather than taking a negative one.
    if (q.pointSize() > 0) f.pointSize = q.pointSize();
    f.bold = q.bold();
    f.italic = q.italic();
    f.underline = q.underline();
    f.strikeOut = q.strikeOut();
    f.fixedPitch = q.fixedPitch();
}

void swedishButtons(QDialogButtonBox* box) {
    // Expects a box created with Ok and Cancel; button() gives null for any standard button the
    // box lacks.
    box->button(QDialogButtonBox::Ok)->setText("OK");
    box->button(QDialogButtonBox::Cancel)->setText("Avbryt");
}

QPageSize pageSizeOf(int paperCode) {
    const platform::PaperKind* paper = platform::PaperByCode(paperCode);
    // A code that is not in the platform paper table opens the dialog on A4.
    if (paper == nullptr) return QPageSize(QPageSize::A4);
    // FuzzyMatch lets Qt map the millimetre size to a standard page size when one is close, with
    // the table's name as the label.
    return QPageSize(QSizeF(paper->widthMm, paper->heightMm), QPageSize::Millimeter, QString::fromUtf8(paper->name),
                     QPageSize::FuzzyMatch);
}

// The table's paper nearest to a page size (within a millimetre), or 0.
int paperCodeOf(const QPageSize& size) {
    const QSizeF mm = size.size(QPageSize::Millimeter);
    // The first table entry within 1 mm on both width and height wins, so table order settles
    // ties; for example, a 210.4 x 297.3 mm page matches a 210 x 297 entry.
    for (const platform::PaperKind& p : platform::PaperKinds) {
        if (std::abs(mm.width() - p.widthMm) < 1.0 && std::abs(mm.height() - p.heightMm) < 1.0) return p.code;
    }
    return 0;
}

}  // namespace

bool QtKonfigDialogs::chooseFont(QWidget* owner, platform::FontSpec& font) {
    bool ok = false;
    // ok stays false when the user cancels, and font is then left untouched.
    const QFont chosen = QFontDialog::getFont(&ok, toQFont(font), owner, QStringLiteral("Välj typsnitt"));
    if (ok) fromQFont(chosen, font);
    return ok;
}

bool QtKonfigDialogs::choosePrinter(QWidget* owner, const std::vector<std::string>& printers, PrinterChoice& choice) {
    QDialog dialog(owner);
    dialog.setObjectName("PrinterChoice");
    dialog.setWindowTitle(QStringLiteral("skrivare"));
    auto* printerBox = new QComboBox(&dialog);
    printerBox->setObjectName("printer");
    for (const std::string& p : printers) printerBox->addItem(QString::fromStdString(p));
    // The current device is preselected only when its exact name is in the list; otherwise the
    // combo keeps its first entry.
    const int at = printerBox->findText(QString::fromStdString(choice.device));
    if (at >= 0) printerBox->setCurrentIndex(at);
    auto* paperBox = new QComboBox(&dialog);
    paperBox->setObjectName("paper");
    // Each item carries its paper code as item data, which currentData reads back on acceptance.
    for (const platform::PaperKind& p : platform::PaperKinds) paperBox->addItem(QString::fromUtf8(p.name), p.code);
    const int paperAt = paperBox->findData(choice.paperCode);
    // An unknown paper code selects the first table entry.
    paperBox->setCurrentIndex(paperAt >= 0 ? paperAt : 0);
    // Both radio buttons end up with the same parent, so they exclude each other; any orientation
    // value other than landscape preselects portrait.
    auto* portrait = new QRadioButton(QStringLiteral("stående"), &dialog);
    auto* landscape = new QRadioButton(QStringLiteral("liggande"), &dialog);
    portrait->setObjectName("portrait");
    landscape->setObjectName("landscape");
    (choice.orientation == platform::OrientationLandscape ? landscape : portrait)->setChecked(true);
    auto* orientationRow = new QHBoxLayout;
    orientationRow->addWidget(portrait);
    orientationRow->addWidget(landscape);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("skrivare"), printerBox);
    form->addRow(QStringLiteral("papper"), paperBox);
    form->addRow(QStringLiteral("orientering"), orientationRow);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    swedishButtons(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // An empty printer list leaves the combo at index -1, so even OK returns false and choice
    // keeps its old values.
    if (dialog.exec() != QDialog::Accepted || printerBox->currentIndex() < 0) return false;
    choice.device = printerBox->currentText().toStdString();
    choice.paperCode = paperBox->currentData().toInt();
    choice.orientation = landscape->isChecked() ? platform::OrientationLandscape : platform::OrientationPortrait;
    return true;
}

bool QtKonfigDialogs::pageSetup(QWidget* owner, frame::MarginsMm& margins, PrinterChoice& paper) {
    QPrinter printer(QPrinter::HighResolution);
    // PDF output lets the page set-up dialog run without an installed printer; only the page
    // layout it edits is read back.
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QPageLayout::Orientation orientation =
        paper.orientation == platform::OrientationLandscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    // Margins go in millimetres, in the left, top, right, bottom order that QMarginsF and
    // MarginsMm share.
    printer.setPageLayout(QPageLayout(pageSizeOf(paper.paperCode), orientation,
                                      QMarginsF(margins.left, margins.top, margins.right, margins.bottom),
                                      QPageLayout::Millimeter));
    QPageSetupDialog dialog(&printer, owner);
    dialog.setWindowTitle(QStringLiteral("utskriftsformat"));
    if (dialog.exec() != QDialog::Accepted) return false;
    const QPageLayout layout = printer.pageLayout();
    const QMarginsF m = layout.margins(QPageLayout::Millimeter);
    margins = frame::MarginsMm{m.left(), m.top(), m.right(), m.bottom()};
    const int code = paperCodeOf(layout.pageSize());
    // A page size that matches no table paper within a millimetre leaves paperCode unchanged,
    // while margins and orientation are still taken.
    if (code != 0) paper.paperCode = code;
    paper.orientation = layout.orientation() == QPageLayout::Landscape ? platform::OrientationLandscape
                                                                       : platform::OrientationPortrait;
    return true;
}

bool QtKonfigDialogs::choosePicture(QWidget* owner, std::string& fileName) {
    QStringList patterns;
    // One wildcard per format that Qt can read, such as "*.png *.jpg", joined with spaces inside
    // the filter's parentheses.
    for (const QByteArray& format : QImageReader::supportedImageFormats()) patterns << "*." + QString::fromLatin1(format);
    // The dialog opens in the folder of the current file; with no file, the empty start leaves the
    // folder to the dialog.
    const QString start = fileName.empty() ? QString() : QFileInfo(QString::fromStdString(fileName)).absolutePath();
    const QString chosen = QFileDialog::getOpenFileName(owner, QStringLiteral("Välj bildfil"), start,
                                                        QStringLiteral("Bilder (%1)").arg(patterns.join(' ')));
    // The dialog returns an empty string on cancel, so fileName keeps its old value.
    if (chosen.isEmpty()) return false;
    fileName = chosen.toStdString();
    return true;
}

}  // namespace konfig
