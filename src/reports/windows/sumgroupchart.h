// The sum-group chart: each chosen group's balance month by month over the
// base's period, labelled with the group's definition.
#pragma once

#include <QDialog>

#include "platform/printsurface.h"
#include "reports/bookreports.h"

class QChart;
class QChartView;

namespace reports {

// The chart of the data (owned by the caller's view or deleted by it).
QChart* MakeSumGroupChart(const SumGroupMonths& data);
// The chart drawn into a picture of width × height pixels.
platform::Picture SumGroupChartPicture(const SumGroupMonths& data, int width, int height);

class SumGroupChartWindow final : public QDialog {
    Q_OBJECT
public:
    SumGroupChartWindow(QWidget* owner, SumGroupMonths data);

private:
    void print();
    SumGroupMonths data_;
    QChartView* view_ = nullptr;
};

}  // namespace reports
