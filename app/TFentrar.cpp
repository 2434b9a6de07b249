/*
 * Builds the login dialog: a drawn side picture, a name box kept in upper case and a masked
 * password box, both filled in from the constructor's arguments. Entrar runs one check of the pair
 * through login::check. A match accepts the dialog and keeps the user; a mismatch or a database
 * error rejects it, so each dialog gives one attempt. It also records whether the typed password
 * equals login::kClaveInicial, which the caller reads through claveInicial(). F1 is not handled
 * here but sent out as a help request with context 1011.
 */
#include "TFentrar.h"

#include "DbError.h"
#include "Layouts.h"
#include "LineEdits.h"
#include "Messages.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The picture on the left of the dialog: a drawn padlock on a gradient.
QPixmap sidePicture()
{
    // The width of 149 matches the fixed width the constructor gives the picture label, so the
    // picture is shown at its own size.
    QPixmap pm(149, 200);
    QPainter p(&pm);
    QLinearGradient g(0, 0, 0, 200);
    g.setColorAt(0, QColor(40, 70, 120));
    g.setColorAt(1, QColor(15, 30, 60));
    p.fillRect(pm.rect(), g);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(230, 200, 90), 8));
    // Qt angles are in sixteenths of a degree: 0 to 180*16 draws the upper half of the ellipse,
    // the shackle above the filled body drawn next.
    p.drawArc(QRect(47, 45, 55, 60), 0, 180 * 16);
    p.fillRect(QRect(37, 75, 75, 60), QColor(230, 200, 90));
    p.setPen(Qt::white);
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(22);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(0, 150, 149, 30), Qt::AlignCenter, QStringLiteral("Tarvo"));
    return pm;
}

} // namespace

TFentrar::TFentrar(QSqlDatabase db, const QString &usuarioInicial, const QString &claveInicial,
                   QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint
                          | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_db(std::move(db))
{
    setObjectName(QStringLiteral("Fentrar"));
    setWindowTitle(QStringLiteral("Seleccione un usuario y clave"));
    setFixedSize(395, 200);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(13);
    f.setBold(true);
    setFont(f);

    auto *picture = new QLabel;
    picture->setPixmap(sidePicture());
    picture->setFixedWidth(149);

    En = new QLineEdit(usuarioInicial.toUpper());
    En->setObjectName(QStringLiteral("En"));
    upperCaseAsTyped(En); // names are looked up in upper case
    Ecod = new QLineEdit(claveInicial);
    Ecod->setObjectName(QStringLiteral("Ecod"));
    Ecod->setEchoMode(QLineEdit::Password);
    QFont big = f;
    big.setPixelSize(19);
    Ecod->setFont(big);

    BitBtn2 = namedButton(QStringLiteral("&Entrar"), "BitBtn2");
    BitBtn2->setDefault(true);
    BitBtn2->setAutoDefault(true);
    BitBtn1 = namedButton(QStringLiteral("&Salir"), "BitBtn1");
    // Not auto-default, so Enter presses Entrar even when Salir has the focus.
    BitBtn1->setAutoDefault(false);
    connect(BitBtn2, &QPushButton::clicked, this, &TFentrar::BitBtn2Click);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);

    auto *fields = new QVBoxLayout;
    addLabelled(fields, QStringLiteral("Usuario"), En);
    addLabelled(fields, QStringLiteral("Contraseña"), Ecod);
    fields->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn1);
    fields->addLayout(buttons);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 10, 10);
    layout->addWidget(picture);
    layout->addLayout(fields);

    // The tab order runs name, password, Entrar, Salir, the order a user fills the form in.
    setTabOrder(En, Ecod);
    setTabOrder(Ecod, BitBtn2);
    setTabOrder(BitBtn2, BitBtn1);
    En->setFocus();
}

void TFentrar::BitBtn2Click()
{
    try {
        // When the pair does not match, check gives no user. The flag set next is read only
        // through claveInicial(), which also requires a user, so it matters only after a match.
        m_usuario = login::check(m_db, En->text(), Ecod->text());
        m_claveInicial = Ecod->text() == login::kClaveInicial;
    } catch (const DbError &e) {
        // Cleared so that a database failure always ends in the rejection below.
        m_usuario.reset();
        QMessageBox::critical(this, appTitle(), e.fullText());
    }
    // One attempt only: a failure closes the dialog instead of letting the user retype.
    if (m_usuario)
        accept();
    else
        reject();
}

void TFentrar::keyPressEvent(QKeyEvent *event)
{
    // F1 is taken before QDialog sees it; every other key, Enter and Escape included, goes to the
    // dialog's own handling.
    if (event->key() == Qt::Key_F1) {
        emit helpRequested(1011);
        return;
    }
    QDialog::keyPressEvent(event);
}
