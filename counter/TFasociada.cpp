#include "TFasociada.h"

#include "DbError.h"
#include "FiscalDocument.h"
#include "Layouts.h"
#include "Messages.h"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>

TFasociada::TFasociada(QSqlDatabase db, int idCliente, QWidget *parent)
    : QDialog(parent)
    , m_db(std::move(db))
    , m_idCliente(idCliente)
{
    setObjectName(QStringLiteral("Fasociada"));
    setWindowTitle(QStringLiteral("Factura que corrige"));
    Enumero = new QLineEdit(this);
    Enumero->setObjectName(QStringLiteral("Enumero"));
    Enumero->setValidator(new QIntValidator(1, std::numeric_limits<int>::max(), Enumero));
    Btn_aceptar = namedButton(QStringLiteral("&Aceptar"), "Btn_aceptar", this);
    Btn_ultima = namedButton(QStringLiteral("La ú&ltima del cliente"), "Btn_ultima", this);
    Btn_cancelar = namedButton(QStringLiteral("&Cancelar"), "Btn_cancelar", this);
    Btn_aceptar->setDefault(true);

    auto *row = new QHBoxLayout;
    addLabelled(row, QStringLiteral("&Número de la factura"), Enumero, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("La nota corrige la factura:"), this));
    layout->addLayout(row);
    layout->addLayout(buttonRow({Btn_aceptar, Btn_ultima, Btn_cancelar}));

    connect(Btn_aceptar, &QPushButton::clicked, this, [this] {
        bool ok = false;
        const int numero = Enumero->text().toInt(&ok);
        if (!ok) {
            QMessageBox::information(this, appTitle(),
                                     QStringLiteral("Escriba el número de la factura."));
            return;
        }
        take([&] { return fiscalDocument::facturaPorNumero(m_db, numero, m_idCliente); });
    });
    connect(Btn_ultima, &QPushButton::clicked, this,
            [this] { take([&] { return fiscalDocument::ultimaDelCliente(m_db, m_idCliente); }); });
    connect(Btn_cancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void TFasociada::take(const std::function<int()> &find)
{
    try {
        m_idf = find();
    } catch (const DbError &e) {
        QMessageBox::information(this, appTitle(), e.fullText());
        return;
    }
    accept();
}
