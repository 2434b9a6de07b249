#pragma once

#include "Decimal.h"

#include <QLCDNumber>

#include <optional>

// A seven-segment display of an amount written as the shop writes it, "15.700,50": QLCDNumber
// draws no comma, so the segments are drawn here. value() stays the amount shown, as a
// QLCDNumber keeps it.
class LedDisplay : public QLCDNumber
{
    Q_OBJECT

public:
    LedDisplay(const QString &name, const QColor &segments, QWidget *parent = nullptr);

    // The amount with two decimals, grouped by thousands; nullopt leaves the display blank.
    void showAmount(std::optional<Money> amount);
    QString text() const { return m_text; }
    // The text the display shows for an amount.
    static QString textOf(Money amount);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
};
