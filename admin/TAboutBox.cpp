/*
 * Builds the about dialog: a raised panel with a painted 96-pixel picture beside the product name
 * and version, and an OK button that accepts. The dialog keeps a fixed size and centres itself on
 * the primary screen each time it is shown.
 */
#include "TAboutBox.h"

#include "Layouts.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// The program's picture: a till under a shop awning.
QPixmap picture()
{
    // Filled transparent first, so the parts outside the drawn shapes show the dialog's
    // background.
    QPixmap pm(96, 96);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Four 20-pixel stripes from x 8 to x 88, navy for even i and light blue for odd i.
    for (int i = 0; i < 4; ++i)
        p.fillRect(QRect(8 + i * 20, 8, 20, 18), i % 2 ? QColor(120, 160, 220) : QColor(0, 0, 128));
    p.setPen(QPen(QColor(40, 40, 40), 2));
    p.setBrush(QColor(200, 215, 230));
    p.drawRoundedRect(QRect(16, 34, 64, 52), 6, 6);
    p.setBrush(QColor(20, 60, 20));
    p.drawRect(QRect(26, 42, 44, 14));
    p.setPen(QColor(120, 255, 120));
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(26, 42, 44, 14), Qt::AlignCenter, QStringLiteral("1.0"));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(80, 80, 80));
    // Two rows of four keys under the display, 11 pixels apart across and 10 pixels apart down.
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 4; ++c)
            p.drawRect(QRect(27 + c * 11, 62 + r * 10, 8, 6));
    }
    return pm;
}

} // namespace

TAboutBox::TAboutBox(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("Acerca de"));

    auto *panel = new QFrame(this);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(2);
    auto *image = new QLabel(panel);
    image->setObjectName(QStringLiteral("ProgramIcon"));
    image->setPixmap(picture());
    auto *product = new QLabel(QStringLiteral("Tarvo"), panel);
    product->setObjectName(QStringLiteral("ProductName"));
    QFont serif(QStringLiteral("Times New Roman"));
    serif.setStyleHint(QFont::Serif);
    serif.setPixelSize(40);
    serif.setBold(true);
    product->setFont(serif);
    product->setStyleSheet(QStringLiteral("color: navy;"));
    auto *version = new QLabel(QStringLiteral("Versión: 1.0"), panel);
    version->setObjectName(QStringLiteral("Version"));

    auto *texts = new QVBoxLayout;
    texts->addStretch();
    texts->addWidget(product);
    texts->addWidget(version);
    texts->addStretch();
    auto *inside = new QHBoxLayout(panel);
    inside->setContentsMargins(16, 16, 24, 16);
    inside->setSpacing(20);
    inside->addWidget(image);
    inside->addLayout(texts);

    OKButton = namedButton(QStringLiteral("OK"), "OKButton", this);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addWidget(OKButton, 0, Qt::AlignHCenter);
    // With SetFixedSize the dialog takes its layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TAboutBox::showEvent(QShowEvent *event)
{
    // The base class runs first, and the fixed size is already set, so rect().center() gives the
    // real middle. With no primary screen the dialog stays where it is.
    QDialog::showEvent(event);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}
