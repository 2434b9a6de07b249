#include "WindowDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QToolButton>
#include <QtTest>

namespace windowdriver {

void answerNextBox(const QString &answer, QString *shown)
{
    QTimer::singleShot(0, [=] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            answerNextBox(answer, shown);
            return;
        }
        *shown = box->text();
        for (QAbstractButton *b : box->buttons()) {
            if (b->text() == answer) {
                b->click();
                return;
            }
        }
        box->close();
    });
}

void click(RecordNavigator *n, RecordNavigator::Button b)
{
    QVERIFY(n->button(b)->isEnabled());
    QTest::mouseClick(n->button(b), Qt::LeftButton);
}

QString enabled(RecordNavigator *n)
{
    QString s;
    for (int b = 0; b < RecordNavigator::kButtons; ++b)
        s += n->button(RecordNavigator::Button(b))->isEnabled() ? u'1' : u'0';
    return s;
}

void typeInto(QLineEdit *box, const QString &text)
{
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, text);
}

} // namespace windowdriver
