// The sum-group chart window and its picture for printing.
#include "reports/windows/sumgroupchart.h"

#include <QChart>
#include <QChartView>
#include <QDialogButtonBox>
#include <QImage>
#include <QLineSeries>
#include <QPainter>
#include <QPushButton>
#include <QValueAxis>
#include <QCategoryAxis>
#include <QVBoxLayout>

#include <algorithm>

#include "config/glodefs.h"
#include "reports/windows/rapportdlg.h"
#include "text/codepage.h"
#include "text/messages.h"

namespace reports {

namespace {
// Record-store text is Windows-1252 and is converted to UTF-8 before it reaches Qt.
QString shown(const std::string& ansi) { return QString::fromStdString(text::AnsiToUtf8(ansi)); }
}  // namespace

QChart* MakeSumGroupChart(const SumGroupMonths& data) {
    auto* chart = new QChart;
    chart->setTitle(QStringLiteral("Summagrupper m\u00e5nad f\u00f6r m\u00e5nad"));
    chart->legend()->setAlignment(Qt::AlignBottom);
    // low and high start at 0, so the amount axis always includes zero. For balances 100..500 the
    // range is 0..500, and for balances -50..20 it is -50..20.
    double low = 0, high = 0;
    for (const SumGroupSeries& s : data.series) {
        // Each series has the chart as its parent and is freed with it.
        auto* line = new QLineSeries(chart);
        line->setName(QStringLiteral("#%1 ").arg(s.group) + shown(s.definition));
        for (std::size_t i = 0; i < s.balances.size(); ++i) {
            line->append(static_cast<double>(i), s.balances[i]);
            low = std::min(low, s.balances[i]);
            high = std::max(high, s.balances[i]);
        }
        chart->addSeries(line);
    }
    auto* months = new QCategoryAxis(chart);
    // Month labels sit on the points 0, 1, 2…, one for each month.
    months->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    for (std::size_t i = 0; i < data.months.size(); ++i)
        months->append(QString::fromStdString(data.months[i]), static_cast<double>(i));
    // With a single month the range is 0..1 instead of the empty 0..0.
    months->setRange(0, std::max<double>(1, static_cast<double>(data.months.size()) - 1));
    auto* amounts = new QValueAxis(chart);
    // When all balances are zero, or there are no series, the range becomes low..low+1 so the axis
    // is not empty.
    if (high == low) high = low + 1;
    amounts->setRange(low, high);
    // applyNiceNumbers may widen the range to round tick values.
    amounts->applyNiceNumbers();
    amounts->setLabelFormat("%.0f");
    chart->addAxis(months, Qt::AlignBottom);
    chart->addAxis(amounts, Qt::AlignLeft);
    // The axes are attached after addAxis so that every series is drawn against both of them.
    for (QAbstractSeries* s : chart->series()) {
        s->attachAxis(months);
        s->attachAxis(amounts);
    }
    return chart;
}

platform::Picture SumGroupChartPicture(const SumGroupMonths& data, int width, int height) {
    // The view on the stack owns the chart and frees it on return.
    QChartView view(MakeSumGroupChart(data));
    view.setRenderHint(QPainter::Antialiasing);
    view.resize(width, height);
    view.chart()->resize(width, height);
    QImage image(width, height, QImage::Format_ARGB32);
    // The white fill makes the parts the chart leaves unpainted white in the printed picture.
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        view.chart()->scene()->render(&painter, QRectF(0, 0, width, height), QRectF(0, 0, width, height));
    }
    platform::Picture p;
    p.width = width;
    p.height = height;
    p.pixels.resize(static_cast<std::size_t>(width) * height);
    // Rows are copied one by one through constScanLine, so the copy does not depend on the image's
    // row stride. Each pixel is a 32-bit ARGB value.
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
        std::copy(line, line + width, p.pixels.begin() + static_cast<std::ptrdiff_t>(y) * width);
    }
    p.source = "summagrupper";
    return p;
}

SumGroupChartWindow::SumGroupChartWindow(QWidget* owner, SumGroupMonths data)
    : QDialog(owner), data_(std::move(data)) {
    setObjectName("sumgroupchart");
    setWindowTitle(QStringLiteral("Summagrupper grafiskt"));
    // ShowSumGroupChart creates the window with new and does not keep it. Deleting on close frees
    // it.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    view_ = new QChartView(MakeSumGroupChart(data_), this);
    view_->setObjectName("chartview");
    view_->setRenderHint(QPainter::Antialiasing);
    view_->setMinimumSize(720, 460);
    layout->addWidget(view_);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* printButton = buttons->addButton(QStringLiteral("S&kriv"), QDialogButtonBox::ActionRole);
    printButton->setObjectName("printbtn");
    QPushButton* close = buttons->addButton(QStringLiteral("St\u00e4ng"), QDialogButtonBox::RejectRole);
    close->setObjectName("closebtn");
    connect(printButton, &QPushButton::clicked, this, [this] { print(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void SumGroupChartWindow::print() {
    // The progress window is placed over the chart window, and the job prints this window's own
    // copy of the data.
    ReportWriter writer(ProgressWindowsOver(this));
    ReportRun run{&frame::CurrentReportEnv(), nullptr};
    SumGroupChartReport(writer, run, data_, SumGroupChartPicture(data_, 2400, 1500));
}

}  // namespace reports
