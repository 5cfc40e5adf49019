// Shared pieces of the window tests: a started bookkeeping with one open
// base in a temporary data directory (built through the bookkeeping's own
// operations), a counting beep, a script that drives every modal dialog the
// code under test opens, and small helpers to find controls and texts.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QStatusBar>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "bookkeeping/bfdata.h"
#include "bookkeeping/bftestsupport.h"
#include "config/glodefs.h"
#include "recordstore/efiler.h"
#include "ui/edialog.h"
#include "text/codepage.h"
#include "support/fakeservices.h"

namespace regtest {

// The bookkeeping started in a fresh data directory, with the base file and
// base 1 "Testbas" open; everything ends and goes with the object.
class OpenBase {
public:
    OpenBase() {
        frame::Env().dirSlots[frame::ProgramIndex] = dir.str();
        frame::Env().baseSlots[frame::ProgramIndex] = 0;
        started = bf::BfStart();
        isam::CreateFileBlock(bf::DataFileName(bf::BaseFileStem), bf::InfoRecLen, 0, {});
        bf::OpenBaseFile();
        base = makeBase("Testbas");
        frame::Env().currentBase = base;
    }
    ~OpenBase() { bf::BfEnd(); }
    OpenBase(const OpenBase&) = delete;
    OpenBase& operator=(const OpenBase&) = delete;

    int makeBase(const std::string& name) {
        bf::InfoClear();
        bf::BfInfo.namn = name;
        std::int32_t k = 0;
        bf::InfoAddPut(true, k);
        bf::CreateBaseFiles();
        return k;
    }

    std::int32_t addAccount(const std::string& bet, const std::string& name, double inSaldo = 0.0, char dkCh = ' ') {
        bf::KontoClear();
        bf::Konto.Bet = bet;
        bf::Konto.KTxt = name;
        bf::Konto.dkCh = dkCh;
        bf::SetAmount(bf::Konto.inSaldo, inSaldo);
        bf::SetAmount(bf::Konto.utSaldo, inSaldo);
        std::int32_t rec = 0;
        bf::KontoAddPut(true, rec);
        return rec;
    }

    // Reads an account into the account buffer.
    static bool findAccount(const std::string& bet) {
        std::int32_t rc = 0;
        bool exst = false, fileEnd = false;
        bf::KontoSelect(isam::FindRtn, bet, rc, exst, fileEnd);
        return exst;
    }

    bool ready() const { return started && bf::BaseOpen && base == 1; }

    bftest::TempDir dir;
    bftest::FakeClock clock;
    testfakes::CountingBeeper beeper;
    testfakes::FakeCursor cursor;
    platform::ScopedService<platform::Clock> clockGuard{platform::services().clock, &clock};
    platform::ScopedService<platform::Beeper> beeperGuard{platform::services().beeper, &beeper};
    platform::ScopedService<platform::CursorService> cursorGuard{platform::services().cursor, &cursor};
    bool started = false;
    int base = 0;
};

// While it lives, every dialog shown modally goes to the next step of the
// script instead of a modal loop: the step sees the dialog shown and
// returns the dialog's result. A dialog beyond the script is cancelled.
class ModalScript {
public:
    using Step = std::function<int(QDialog&)>;
    explicit ModalScript(std::vector<Step> steps) : steps_(std::move(steps)) {
        registers::SetModalRunner([this](QDialog& d) {
            ++shown;
            d.show();
            QApplication::setActiveWindow(&d);
            if (next_ >= steps_.size()) return static_cast<int>(QDialog::Rejected);
            return steps_[next_++](d);
        });
    }
    ~ModalScript() { registers::SetModalRunner({}); }
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;
    int shown = 0;

private:
    std::vector<Step> steps_;
    std::size_t next_ = 0;
};

// The result a step returns after it clicked a button that closes the dialog.
inline int ResultOf(QDialog& d) { return d.result(); }

// UTF-8 source text on screen.
inline QString U(const char* utf8) { return QString::fromUtf8(utf8); }

inline QString StatusOf(QWidget* dialog) {
    auto* bar = dialog->findChild<QStatusBar*>("StatusBar1");
    return bar ? bar->currentMessage() : QString();
}

inline QStringList LinesOf(const QAbstractItemView* list) {
    QStringList lines;
    for (int i = 0; i < list->model()->rowCount(); ++i) lines << list->model()->index(i, 0).data().toString();
    return lines;
}

inline QList<int> SelectedRows(const QAbstractItemView* list) {
    QList<int> rows;
    for (int i = 0; i < list->model()->rowCount(); ++i)
        if (list->selectionModel()->isRowSelected(i, {})) rows << i;
    return rows;
}

// Replaces a field's text the way a user does: select all, type.
inline void Retype(QLineEdit* field, const QString& typed) {
    field->setFocus();
    field->selectAll();
    if (typed.isEmpty())
        QTest::keyClick(field, Qt::Key_Delete);
    else
        QTest::keyClicks(field, typed);
}

}  // namespace regtest
