#pragma once

#include "SalesReport.h"

#include <QImage>
#include <QWidget>

class QChart;
class QChartView;

// The chart of the chosen day: sales by hour and by category, side by side.
namespace reports {

// The largest number of categories drawn; the rest are added up as "Otros".
inline constexpr int kChartCategories = 8;

// Two charts of the summary; the caller owns them.
QChart *hourChart(const DaySummary &summary);
QChart *categoryChart(const DaySummary &summary);

// Both charts drawn side by side on a white image, for the printed page: laid out on that many
// screen pixels and drawn at twice that resolution.
QImage chartImage(const DaySummary &summary, QSize size);

// The two charts in the report window, redrawn for each day shown.
class SalesChartView : public QWidget
{
    Q_OBJECT

public:
    explicit SalesChartView(QWidget *parent = nullptr);
    void showDay(const DaySummary &summary);

private:
    QChartView *m_hours = nullptr;
    QChartView *m_categories = nullptr;
};

} // namespace reports
