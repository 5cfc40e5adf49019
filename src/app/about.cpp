// The about box and the links box.
#include "app/about.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "config/glodefs.h"
#include "platform/qt/desktopshell.h"
#include "platform/services.h"
#include "ui/dialogscale.h"
#include "ui/linklabel.h"
#include "app/memoryreport.h"
#include "config/programinfo.h"
#include "text/tider.h"

namespace settings {

namespace {

constexpr int IconSize = 48;
constexpr int LogoSize = 96;
// CustomizeWindowHint turns off the default title-bar buttons and only WindowTitleHint is turned
// back on. Both boxes show a title but none of the usual window buttons.
constexpr Qt::WindowFlags NoBorderIcons = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;

// The label is fixed to the picture's size so the layout never stretches it.
QLabel* pictureLabel(int size, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setPixmap(ProgramPicture(size));
    l->setFixedSize(size, size);
    return l;
}

QPushButton* okButton(QDialog* box) {
    auto* ok = new QPushButton("OK", box);
    ok->setObjectName("OKButton");
    // The default button, so Enter accepts the box.
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, box, &QDialog::accept);
    return ok;
}

}  // namespace

QPixmap ProgramPicture(int size) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawing happens in a 100 × 100 space scaled to the requested size. At size 48 the factor is
    // 0.48, so the page rectangle (14, 8, 64, 84) lands near (6.7, 3.8, 30.7, 40.3).
    p.scale(size / 100.0, size / 100.0);
    // The page with its ruled lines and the column of amounts.
    p.setPen(QPen(QColor(0x30, 0x40, 0x60), 2));
    p.setBrush(QColor(0xFD, 0xFB, 0xF2));
    p.drawRoundedRect(QRectF(14, 8, 64, 84), 4, 4);
    p.setPen(QPen(QColor(0x7A, 0x9C, 0xC6), 1.5));
    // Eight ruled lines, at y = 24, 32, …, 80.
    for (int y = 24; y <= 80; y += 8) p.drawLine(QPointF(20, y), QPointF(72, y));
    p.setPen(QPen(QColor(0xC0, 0x30, 0x30), 1.5));
    // The red vertical line at x = 54 sets off the column of amounts.
    p.drawLine(QPointF(54, 14), QPointF(54, 86));
    // The pen across the page.
    p.setPen(QPen(QColor(0x20, 0x20, 0x20), 1));
    p.setBrush(QColor(0xA6, 0xCA, 0xF0));
    // Five corner points make the pen shape.
    const QPointF pen[] = {{88, 30}, {96, 38}, {52, 82}, {42, 88}, {46, 76}};
    p.drawPolygon(pen, 5);
    return pm;
}

TAboutBox::TAboutBox(QWidget* owner) : QDialog(owner, NoBorderIcons) {
    setObjectName("AboutBox");
    setWindowTitle(QString::fromUtf8(ApplicationTitle));

    auto* panel = new QFrame(this);
    panel->setObjectName("Panel1");
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // The labels are kept as members so the accessors and refreshMemoryReport can reach them after
    // construction.
    ProductName_ = new QLabel(QString::fromStdString(frame::ProgramId), panel);
    ProductName_->setObjectName("ProductName");
    Version_ = new QLabel(QString("ver ") + QString::fromUtf8(VersionText), panel);
    Version_->setObjectName("Version");
    Copyright_ = new QLabel(QString::fromUtf8(CreditLine) + QString::fromUtf8(BuildDate), panel);
    Copyright_->setObjectName("Copyright");
    Copyright_->setWordWrap(true);
    Comments_ = new QLabel(panel);
    Comments_->setObjectName("Comments");
    Comments_->setWordWrap(true);
    // Plain text, so the report is never read as markup.
    Comments_->setTextFormat(Qt::PlainText);

    auto* grid = new QGridLayout(panel);
    auto* icon = pictureLabel(IconSize, panel);
    icon->setObjectName("ProgramIcon");
    grid->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(ProductName_, 0, 1);
    grid->addWidget(Version_, 1, 1);
    grid->addWidget(Copyright_, 2, 0, 1, 2);
    grid->addWidget(Comments_, 3, 0, 1, 2);
    auto* logo = pictureLabel(LogoSize, panel);
    logo->setObjectName("Logo");
    grid->addWidget(logo, 0, 2, 4, 1, Qt::AlignTop);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addWidget(okButton(this), 0, Qt::AlignHCenter);
    // Filled once here so commentsText has a value even before the box is first shown.
    refreshMemoryReport();
    // Scaled last, after every widget and layout is in place.
    ScaleDialog(this);
}

QString TAboutBox::productName() const { return ProductName_->text(); }
QString TAboutBox::versionText() const { return Version_->text(); }
QString TAboutBox::commentsText() const { return Comments_->text(); }

void TAboutBox::refreshMemoryReport() {
    // Combines the current memory figures with the low-water mark of physical memory.
    const std::string report =
        MemoryReportText(platform::activeMemory().figures(), text::LowWaterPhysical());
    // CR LF ends a line of the report; a label breaks at LF alone.
    Comments_->setText(QString::fromStdString(report).remove('\r'));
}

// The figures are those of the moment the window is shown.
void TAboutBox::showEvent(QShowEvent* event) {
    // Refreshed before the base class shows the window, so the box appears with fresh figures.
    refreshMemoryReport();
    QDialog::showEvent(event);
}

TLinksBox::TLinksBox(QWidget* owner, platform::qt::DesktopShell& shell) : QDialog(owner, NoBorderIcons) {
    setObjectName("LinksBox");
    setWindowTitle(QString::fromUtf8(ApplicationTitle));
    auto* web = new TLinkLabel(QString::fromUtf8(MakerWebHost), this);
    web->setObjectName("WebLabel");
    auto* mail = new TLinkLabel(QString::fromUtf8(MakerMail), this);
    mail->setObjectName("MailLabel");
    auto* manual = new TLinkLabel("manual och info", this);
    manual->setObjectName("ManualLabel");

    // Captures the shell by reference, so the shell must outlive the box. A failed open beeps
    // instead of reporting an error.
    auto open = [&shell](const QString& address) {
        if (!shell.openUrl(QUrl(address))) platform::activeBeeper().beep();
    };
    // The address is built from the label's text when it is clicked.
    connect(web, &TLinkLabel::clicked, this, [open, web] { open(WebLinkAddress(web->text())); });
    connect(mail, &TLinkLabel::clicked, this,
            [open, mail] { open(MailLinkAddress(mail->text(), QString::fromStdString(frame::ProgramId))); });
    connect(manual, &TLinkLabel::clicked, this, [open] { open(ManualLinkAddress()); });

    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    // Only the small icon appears here; the links box has no large logo.
    row->addWidget(pictureLabel(IconSize, this));
    auto* links = new QVBoxLayout;
    links->addWidget(web);
    links->addWidget(mail);
    links->addWidget(manual);
    row->addLayout(links);
    layout->addLayout(row);
    layout->addWidget(okButton(this), 0, Qt::AlignHCenter);
    ScaleDialog(this);
}

}  // namespace settings
