// The grid window Tgridform: a table (reports/grid.h) on screen with its
// heading row, resizable columns, a status line that shows the controls'
// hints and the messages, "stäng", and the five export buttons: "skriv"
// (print), "htm", "xml/xslt", "pdf" and "jpg". Each gridshow opens a window
// of its own that does not block its caller, so several can be open at once.
//
// The window is a thin view: the table, the exports and the printing live
// in the plain layer and are the same ones the command line uses.
#pragma once

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QWidget>
#include <memory>

#include "reports/grid.h"

class QLabel;
class QPushButton;
class QStatusBar;
class QTableView;

namespace reports {

// The grid as a Qt model: grid rows 1.. are the table's rows; row 0 is the
// heading row, shown by the header (GridHeader) so that it stays in place.
class GridTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridTableModel(std::shared_ptr<GridModel> grid, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::shared_ptr<GridModel> grid_;
};

// The heading row drawn as the grid draws its fixed cells: the fixed-cell
// colour and the text 2 pixels right of and below the corner, clipped.
class GridHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit GridHeader(QWidget* parent);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
};

// The cells drawn as the grid draws them: the text 2 pixels right of and
// below the cell's corner, clipped to the cell, never shortened with dots.
class GridCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class Tgridform : public QWidget {
    Q_OBJECT
public:
    Tgridform(QWidget* owner, std::shared_ptr<GridModel> grid);

    GridModel& grid() { return *grid_; }
    QTableView* table() const { return estringgrid_; }
    QStatusBar* statusBar() const { return StatusBar1_; }
    QString statusText() const;

    void printBtnClick();
    void webdokumenthtm1Click();
    void extendedmarkuplanguagexml1Click();
    void bnPdfClick();
    void bnJpgClick();

protected:
    bool event(QEvent* e) override;

private:
    void buildControls();
    QPushButton* exportButton(const char* name, const char* caption, const char* hint);
    // The export-file dialog; on a cancel the export file helpers are closed
    // all the same, so the status line tells what happened.
    bool chooseFile(const char* filter, const char* ext, std::string& path);
    void showMessage();

    std::shared_ptr<GridModel> grid_;
    GridTableModel* model_ = nullptr;
    QTableView* estringgrid_ = nullptr;
    QStatusBar* StatusBar1_ = nullptr;
};

// Makes gridshow open a Tgridform for each grid (the main window installs
// it at start and removes it at the end).
void InstallGridWindows();
void RemoveGridWindows();

// "visa grundbok" and "visa huvudbok": pick one voucher or one account and
// show it in a grid window; the message line says why when there is nothing.
void GrundbokView(QWidget* owner);
void HuvudbokView(QWidget* owner);

}  // namespace reports
