#include "SalesChart.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QPainter>
#include <QValueAxis>

namespace reports {

namespace {

// Amounts in currency units; a chart needs no more than a double's precision.
double units(Money m)
{
    return m.toDouble();
}

QChart *barChart(const QString &title, const QStringList &labels, const QList<double> &values)
{
    auto *set = new QBarSet(QStringLiteral("Ventas"));
    set->setColor(QColor(70, 110, 160));
    for (double v : values)
        *set << v;
    auto *series = new QBarSeries;
    series->append(set);
    auto *chart = new QChart;
    chart->setTitle(title);
    chart->addSeries(series);
    chart->legend()->hide();
    chart->setAnimationOptions(QChart::NoAnimation);
    auto *x = new QBarCategoryAxis;
    x->append(labels);
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    auto *y = new QValueAxis;
    y->setLabelFormat(QStringLiteral("%.0f"));
    // Bars start at zero (credit notes may go below it); a day without sales still gets a scale.
    double low = 0, high = 0;
    for (double v : values) {
        low = qMin(low, v);
        high = qMax(high, v);
    }
    y->setRange(low, high > low ? high : low + 1);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
    y->applyNiceNumbers();
    return chart;
}

} // namespace

QChart *hourChart(const DaySummary &summary)
{
    // The hours from the first to the last one with sales, so a shop's day fills the chart.
    int first = 0, last = 23;
    while (first < 23 && first < summary.byHour.size() && summary.byHour[first].isZero())
        ++first;
    while (last > first && last < summary.byHour.size() && summary.byHour[last].isZero())
        --last;
    QStringList labels;
    QList<double> values;
    for (int h = first; h <= last && h < summary.byHour.size(); ++h) {
        labels << QString::number(h);
        values << units(summary.byHour[h]);
    }
    return barChart(QStringLiteral("Ventas por hora del día"), labels, values);
}

QChart *categoryChart(const DaySummary &summary)
{
    QStringList labels;
    QList<double> values;
    Money others;
    for (int i = 0; i < summary.byCategory.size(); ++i) {
        if (i < kChartCategories) {
            labels << summary.byCategory[i].name;
            values << units(summary.byCategory[i].amount);
        } else {
            others += summary.byCategory[i].amount;
        }
    }
    if (summary.byCategory.size() > kChartCategories) {
        labels << QStringLiteral("Otros");
        values << units(others);
    }
    return barChart(QStringLiteral("Ventas por rubro"), labels, values);
}

QImage chartImage(const DaySummary &summary, QSize size)
{
    // Drawn at twice the size, so the printed page stays sharp with fonts of a screen's size.
    constexpr int kSharpness = 2;
    QImage image(size * kSharpness, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(kSharpness, kSharpness);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF halves[2] = {QRectF(0, 0, size.width() / 2.0, size.height()),
                              QRectF(size.width() / 2.0, 0, size.width() / 2.0, size.height())};
    QChart *charts[2] = {hourChart(summary), categoryChart(summary)};
    for (int i = 0; i < 2; ++i) {
        QGraphicsScene scene;
        scene.addItem(charts[i]); // the scene owns the chart from here
        charts[i]->setGeometry(QRectF(QPointF(), halves[i].size()));
        scene.setSceneRect(charts[i]->geometry());
        scene.render(&painter, halves[i], scene.sceneRect());
    }
    return image;
}

SalesChartView::SalesChartView(QWidget *parent)
    : QWidget(parent)
    , m_hours(new QChartView(this))
    , m_categories(new QChartView(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QChartView *view : {m_hours, m_categories}) {
        view->setRenderHint(QPainter::Antialiasing);
        view->setMinimumSize(360, 240);
        layout->addWidget(view);
    }
}

void SalesChartView::showDay(const DaySummary &summary)
{
    // The view owns the chart it shows; the one it replaces is deleted here.
    for (auto [view, chart] : {std::pair{m_hours, hourChart(summary)},
                               std::pair{m_categories, categoryChart(summary)}}) {
        QChart *old = view->chart();
        view->setChart(chart);
        delete old;
    }
    show();
}

} // namespace reports
