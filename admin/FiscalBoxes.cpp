/*
 * Implements the two widgets a record mapper binds through value: a code combo whose blank first
 * item stands for NULL, and a date line edit returning a QDate, NULL or the raw text.
 */
#include "FiscalBoxes.h"

#include "ShopLocale.h"

#include <QDate>

CodeChoice::CodeChoice(QWidget *parent)
    : QComboBox(parent)
{
    addItem(QString(), QVariant());
}

void CodeChoice::addCode(const QString &text, const QVariant &code)
{
    addItem(text, code);
}

QVariant CodeChoice::value() const
{
    return currentIndex() > 0 ? currentData() : QVariant();
}

void CodeChoice::setValue(const QVariant &code)
{
    // Codes compare as text, so the int 5 selects an item holding "5". An unknown or blank code
    // selects the blank item.
    int at = 0;
    if (!code.isNull() && !code.toString().isEmpty()) {
        for (int i = 1; i < count(); ++i) {
            if (itemData(i).toString() == code.toString())
                at = i;
        }
    }
    setCurrentIndex(at);
}

DateBox::DateBox(QWidget *parent)
    : QLineEdit(parent)
{
    setPlaceholderText(QStringLiteral("dd/mm/aaaa"));
    setMaxLength(10);
}

QVariant DateBox::value() const
{
    const QString t = text().trimmed();
    if (t.isEmpty())
        return {};
    const QDate d = QDate::fromString(t, shoplocale::kDateFormat);
    return d.isValid() ? QVariant(d) : QVariant(t);
}

void DateBox::setValue(const QVariant &date)
{
    const QDate d = date.toDate();
    setText(d.isValid() ? shoplocale::date(d) : date.toString());
}
