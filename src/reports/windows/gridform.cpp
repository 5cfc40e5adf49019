// The grid window and its buttons.
#include "reports/windows/gridform.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTableView>
#include <QVBoxLayout>

#include "bookkeeping/windows/bfpick.h"
#include "config/glodefs.h"
#include "exchange/ixport.h"
#include "reports/gridexport.h"
#include "reports/gridpicture.h"
#include "reports/gridprint.h"
#include "reports/ledgerviews.h"
#include "reports/pdfwriter.h"
#include "reports/windows/rapportdlg.h"
#include "text/codepage.h"
#include "text/messages.h"
#include "ui/exportdialog.h"

namespace reports {

namespace {

// Minimum window size at a scale of 100 percent; buildControls scales both values by the grid's
// scale with integer division, e.g. scale 125 gives 625*125/100 = 781 by 526*125/100 = 657.
constexpr int MinWidth = 625;
constexpr int MinHeight = 526;
constexpr int FullScale = 100;
const QColor kWindowColour(0xF0, 0xFA, 0xFF);  // the light background 16776176
const QColor kFixedColour = QColor::fromRgba(GridFixedColour);  // as in the grid's picture

// Two overloads: a std::string is treated as Windows-1252 record text and converted through
// AnsiToUtf8. A string literal binds to the const char* overload as an exact match, so captions
// and hints written in this source are read as UTF-8.
QString Ui(const std::string& ansi) { return QString::fromStdString(text::AnsiToUtf8(ansi)); }
QString Ui(const char* utf8) { return QString::fromUtf8(utf8); }

QFont GridFont() {
    QFont f(GridFontFamily);
    f.setPixelSize(GridFontPixelSize);
    return f;
}

// Presenter installed by InstallGridWindows: each show opens a new top-level Tgridform owned by
// the given widget. Because the form sets WA_DeleteOnClose, it deletes itself when closed.
class GridWindows : public GridPresenter {
public:
    void show(void* owner, std::shared_ptr<GridModel> grid) override {
        auto* w = new Tgridform(static_cast<QWidget*>(owner), std::move(grid));
        w->show();
        w->activateWindow();
    }
};

// Function-local static, built on first use. Its address is what InstallGridWindows stores and
// what RemoveGridWindows compares against.
GridWindows& gridWindows() {
    static GridWindows g;
    return g;
}

}  // namespace

// ---- GridTableModel ----------------------------------------------------------------

GridTableModel::GridTableModel(std::shared_ptr<GridModel> grid, QObject* parent)
    : QAbstractTableModel(parent), grid_(std::move(grid)) {}

// Grid row 0 holds the column titles and is served as header data, so the table shows one row
// fewer than the grid. For example, 5 grid rows give 4 table rows, and an empty grid is clamped to
// 0 rather than -1.
int GridTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : std::max(grid_->rowCount() - 1, 0);
}

int GridTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : grid_->columnCount(); }

QVariant GridTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    // Table row r is grid row r+1, skipping the title row that headerData reads.
    if (role == Qt::DisplayRole) return Ui(grid_->cell(index.column(), index.row() + 1));
    // Only column 0 gets a background role; the delegate falls back to the palette base colour for
    // the other columns.
    if (role == Qt::BackgroundRole && index.column() == 0) return kFixedColour;  // the fixed first column
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignLeft | Qt::AlignTop);
    return {};
}

QVariant GridTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return Ui(grid_->cell(section, 0));
    return {};
}

// ---- GridHeader ----------------------------------------------------------------------

GridHeader::GridHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setSectionsClickable(false);
    setHighlightSections(false);
    setSectionResizeMode(QHeaderView::Interactive);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignTop);
}

// Draws each header section by hand: the fixed fill, the right and bottom grid lines, then the
// title clipped to the section and inset like the cells. This keeps the header looking like the
// grid's own first row.
void GridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    painter->save();
    painter->fillRect(rect, kFixedColour);
    painter->setPen(QColor::fromRgba(GridLineColour));
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    painter->setClipRect(rect);
    painter->setPen(Qt::black);
    painter->setFont(font());
    const QString text = model() ? model()->headerData(logicalIndex, Qt::Horizontal).toString() : QString();
    painter->drawText(rect.adjusted(GridTextInset, GridTextInset, 0, 0), Qt::AlignLeft | Qt::AlignTop, text);
    painter->restore();
}

// ---- GridCellDelegate ------------------------------------------------------------------

void GridCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The selection highlight replaces any background from the model, including the fixed first
    // column's colour. The text is clipped to the cell rect so that long values do not spill into
    // neighbouring cells.
    painter->save();
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    const QVariant background = index.data(Qt::BackgroundRole);
    QColor fill = background.isValid() ? background.value<QColor>() : option.palette.color(QPalette::Base);
    if (selected) fill = option.palette.color(QPalette::Highlight);
    painter->fillRect(option.rect, fill);
    painter->setClipRect(option.rect);
    painter->setFont(option.font);
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(option.rect.adjusted(GridTextInset, GridTextInset, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                      index.data(Qt::DisplayRole).toString());
    painter->restore();
}

// ---- Tgridform ------------------------------------------------------------------------

Tgridform::Tgridform(QWidget* owner, std::shared_ptr<GridModel> grid)
    : QWidget(owner, Qt::Window), grid_(std::move(grid)) {
    setObjectName("gridform");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(Ui(grid_->caption()));
    buildControls();
}

void Tgridform::buildControls() {
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kWindowColour);
    setPalette(pal);
    setAutoFillBackground(true);

    // The grid's scale is a percentage, with FullScale as 100.
    const int scale = grid_->scale();
    setMinimumSize(MinWidth * scale / FullScale, MinHeight * scale / FullScale);

    model_ = new GridTableModel(grid_, this);
    estringgrid_ = new QTableView(this);
    estringgrid_->setObjectName("estringgrid");
    estringgrid_->setFont(GridFont());
    estringgrid_->setHorizontalHeader(new GridHeader(estringgrid_));
    estringgrid_->horizontalHeader()->setFont(GridFont());
    estringgrid_->setModel(model_);
    estringgrid_->setItemDelegate(new GridCellDelegate(estringgrid_));
    estringgrid_->verticalHeader()->hide();
    estringgrid_->setShowGrid(true);
    estringgrid_->setSelectionMode(QAbstractItemView::ContiguousSelection);
    estringgrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    estringgrid_->setWordWrap(false);
    // Minimum section sizes of 0 let the grid's own row heights and column widths apply even when
    // they are smaller than the view's default minimums. The header is fixed to the same height as
    // a data row.
    estringgrid_->horizontalHeader()->setMinimumSectionSize(0);
    estringgrid_->horizontalHeader()->setFixedHeight(grid_->rowHeight());
    estringgrid_->verticalHeader()->setMinimumSectionSize(0);
    estringgrid_->verticalHeader()->setDefaultSectionSize(grid_->rowHeight());
    for (int c = 0; c < grid_->columnCount(); ++c) estringgrid_->setColumnWidth(c, grid_->columnWidth(c));
    // The user's widths are the grid's: the exports and the print take them.
    connect(estringgrid_->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int width) { grid_->setColumnWidth(column, width); });

    auto* close = new QPushButton(Ui("stäng"), this);
    close->setObjectName("BitBtn1");
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    auto* box = new QGroupBox(Ui("export"), this);
    box->setObjectName("GroupBox1");
    auto* boxLayout = new QHBoxLayout(box);
    // Each export button is built from this table; the handler member pointer is connected
    // directly to the button's clicked signal.
    struct Button {
        const char* name;
        const char* caption;
        const char* hint;
        void (Tgridform::*handler)();
    };
    const Button buttons[] = {
        {"printBtn", "skriv", "utskrift med windows utskriftsrutiner", &Tgridform::printBtnClick},
        {"bnHtm", "htm", "exportera till htm-fil för publicering på weben", &Tgridform::webdokumenthtm1Click},
        {"bnXml", "xml/xslt",
         "exportera till xml/xsl filer för publicering på weben och/eller för att hantera i xml applikationer",
         &Tgridform::extendedmarkuplanguagexml1Click},
        {"bnPdf", "pdf", "exportera till acrobat reader pdf filer för publicering på weben", &Tgridform::bnPdfClick},
        {"bnJpg", "jpg", "exportera till en jpg-bild av tabellen", &Tgridform::bnJpgClick},
    };
    for (const Button& b : buttons) {
        QPushButton* button = exportButton(b.name, b.caption, b.hint);
        connect(button, &QPushButton::clicked, this, b.handler);
        boxLayout->addWidget(button);
    }

    StatusBar1_ = new QStatusBar(this);
    StatusBar1_->setObjectName("StatusBar1");
    StatusBar1_->setSizeGripEnabled(true);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(box);
    bottom->addStretch(1);
    bottom->addWidget(close, 0, Qt::AlignBottom);
    auto* layout = new QVBoxLayout(this);
    // The bottom margin is 0 so the status bar sits flush with the window edge.
    layout->setContentsMargins(4, 4, 4, 0);
    layout->addWidget(estringgrid_, 1);
    layout->addLayout(bottom);
    layout->addWidget(StatusBar1_);

    // Centred on its owner (or on the screen).
    resize(minimumSize());
    const QRect around = parentWidget() ? parentWidget()->window()->frameGeometry()
                                        : (screen() ? screen()->availableGeometry() : QRect());
    if (around.isValid()) move(around.center() - rect().center());
}

// The hint is set as both the tooltip and the status tip; the status tip reaches event() as a
// QStatusTipEvent when the pointer enters the button.
QPushButton* Tgridform::exportButton(const char* name, const char* caption, const char* hint) {
    auto* b = new QPushButton(Ui(caption), this);
    b->setObjectName(name);
    b->setToolTip(Ui(hint));
    b->setStatusTip(Ui(hint));
    return b;
}

QString Tgridform::statusText() const { return StatusBar1_->currentMessage(); }

// Status tips are shown in this window's own status bar and consumed by returning true, so they
// are not passed on to the base class.
bool Tgridform::event(QEvent* e) {
    if (e->type() == QEvent::StatusTip) {
        StatusBar1_->showMessage(static_cast<QStatusTipEvent*>(e)->tip());
        return true;
    }
    return QWidget::event(e);
}

// Each action ends by showing text::LastMessage, converted from Windows-1252, so the user sees
// what the last print or export reported.
void Tgridform::showMessage() { StatusBar1_->showMessage(Ui(text::LastMessage())); }

// Returns true with the chosen path. Otherwise it calls IxportClose and shows the last message,
// and the caller returns without exporting.
bool Tgridform::chooseFile(const char* filter, const char* ext, std::string& path) {
    if (registers::ChooseExportFile(this, IxportCreateMode, filter, ext, path)) return true;
    IxportClose();
    showMessage();
    return false;
}

// The writer lives only for this click. Its progress window opens over this form, and PrintGrid
// lays out the grid with the current report setup, using the column widths the user may have
// dragged.
void Tgridform::printBtnClick() {
    ReportWriter writer(ProgressWindowsOver(this));
    PrintGrid(writer, *grid_, frame::CurrentReportEnv());
    showMessage();
}

void Tgridform::webdokumenthtm1Click() {
    std::string path;
    if (!chooseFile("*.htm;*.html", "htm", path)) return;
    WriteHtmlExport(*grid_, path, this);
    showMessage();
}

void Tgridform::extendedmarkuplanguagexml1Click() {
    std::string path;
    if (!chooseFile("*.xml", "xml", path)) return;
    WriteXmlExport(*grid_, path, this);
    showMessage();
}

void Tgridform::bnPdfClick() {
    std::string path;
    if (!chooseFile("*.pdf", "pdf", path)) return;
    WritePdfExport(*grid_, path, this, PdfSetupFromConfig());
    showMessage();
}

// The file is chosen with ChooseExportFile directly rather than through chooseFile, so a false
// result returns with no IxportClose and no message.
void Tgridform::bnJpgClick() {
    std::string path;
    if (!registers::ChooseExportFile(this, IxportCreateMode, "*.jpg;*.jpeg", "jpg", path)) return;
    WriteJpegExport(*grid_, path);
    showMessage();
}

// ---- entry points -------------------------------------------------------------------------

void InstallGridWindows() { gridPresenterSlot() = &gridWindows(); }

// The slot is cleared only while it still points at this presenter, leaving any other presenter
// installed since then in place.
void RemoveGridWindows() {
    if (gridPresenterSlot() == &gridWindows()) gridPresenterSlot() = nullptr;
}

// Nothing opens when the view is unavailable or the pick is cancelled; only a successful pick
// leads to GrundbokGrid.
void GrundbokView(QWidget* owner) {
    if (!GrundbokViewAvailable()) return;
    std::int32_t rec = -1;
    if (!registers::PickOneVer(owner, "V\xE4lj verifikation", rec)) return;
    GrundbokGrid(owner);
}

// Same flow as GrundbokView, but the user picks an account and the grid opened is HuvudbokGrid.
void HuvudbokView(QWidget* owner) {
    if (!HuvudbokViewAvailable()) return;
    std::int32_t rec = -1;
    if (!registers::PickOneKonto(owner, "V\xE4lj konto", rec)) return;
    HuvudbokGrid(owner);
}

}  // namespace reports
