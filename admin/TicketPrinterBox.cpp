/*
 * Builds the ticket printer controls and keeps them and the options in step both ways. Each
 * control reacts only to user-only signals (textEdited, activated, clicked) and passes a small
 * change to edit, which copies the current TicketPrinterSettings, applies the change and writes
 * the whole copy back. showSettings works the other way, from the options to every control. It
 * runs once after the controls exist and again on each Options::changed. Programmatic setText,
 * setCurrentIndex and setChecked do not emit those user-only signals, so a refresh never feeds
 * back into edit.
 */
#include "TicketPrinterBox.h"

#include "Options.h"
#include "RadioGroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// The paper widths offered, in millimetres. Each is stored as its item's data so showSettings can
// find it again by value.
constexpr int kPapeles[] = {58, 80};

} // namespace

TicketPrinterBox::TicketPrinterBox(Options &options, QWidget *parent)
    : QWidget(parent)
    , m_options(options)
{
    r_ticket = new RadioGroup(
        QStringLiteral("Impresora de tickets:"),
        {QStringLiteral("&Diálogo del sistema"), QStringLiteral("ESC/&POS directa")}, 2);
    r_ticket->setObjectName(QStringLiteral("r_ticket"));

    panelEscPos = new QGroupBox(QStringLiteral("ESC/POS directa:"));
    panelEscPos->setObjectName(QStringLiteral("panelEscPos"));
    EDestino = new QLineEdit;
    EDestino->setObjectName(QStringLiteral("EDestino"));
    EDestino->setPlaceholderText(QStringLiteral("cola de CUPS o equipo:9100"));
    CMB_papel = new QComboBox;
    CMB_papel->setObjectName(QStringLiteral("CMB_papel"));
    for (int mm : kPapeles)
        CMB_papel->addItem(QStringLiteral("%1 mm (%2 columnas)")
                               .arg(mm)
                               .arg(TicketPrinterSettings::columnasDe(mm)),
                           mm);
    CMB_pagina = new QComboBox;
    CMB_pagina->setObjectName(QStringLiteral("CMB_pagina"));
    CMB_pagina->addItems(TicketPrinterSettings::paginasDeCodigos());
    ChkCajon = new QCheckBox(QStringLiteral("Abre el ca&jón de dinero"));
    ChkCajon->setObjectName(QStringLiteral("ChkCajon"));
    ChkQrImagen = new QCheckBox(
        QStringLiteral("Código QR como i&magen (impresora sin comando QR)"));
    ChkQrImagen->setObjectName(QStringLiteral("ChkQrImagen"));

    auto *form = new QFormLayout(panelEscPos);
    form->addRow(QStringLiteral("Enviar a:"), EDestino);
    form->addRow(QStringLiteral("Papel:"), CMB_papel);
    form->addRow(QStringLiteral("Página de códigos:"), CMB_pagina);
    form->addRow(ChkCajon);
    form->addRow(ChkQrImagen);

    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(r_ticket);
    box->addWidget(panelEscPos);

    showSettings();

    connect(r_ticket, &RadioGroup::itemClicked, this, [this](int index) {
        // The radio index is cast straight to Modo, so the order of the two labels above must
        // match the enum's order.
        edit([index](TicketPrinterSettings &s) { s.modo = TicketPrinterSettings::Modo(index); });
    });
    connect(EDestino, &QLineEdit::textEdited, this, [this](const QString &text) {
        edit([text](TicketPrinterSettings &s) { s.destino = text.trimmed(); });
    });
    connect(CMB_papel, &QComboBox::activated, this, [this] {
        edit([this](TicketPrinterSettings &s) { s.papelMm = CMB_papel->currentData().toInt(); });
    });
    connect(CMB_pagina, &QComboBox::activated, this, [this] {
        edit([this](TicketPrinterSettings &s) { s.paginaCodigos = CMB_pagina->currentText(); });
    });
    connect(ChkCajon, &QCheckBox::clicked, this,
            [this](bool on) { edit([on](TicketPrinterSettings &s) { s.cajon = on; }); });
    connect(ChkQrImagen, &QCheckBox::clicked, this, [this](bool on) {
        edit([on](TicketPrinterSettings &s) {
            s.codigoQr = on ? TicketPrinterSettings::QrImagen : TicketPrinterSettings::QrComando;
        });
    });
    connect(&m_options, &Options::changed, this, &TicketPrinterBox::showSettings);
}

void TicketPrinterBox::edit(const std::function<void(TicketPrinterSettings &)> &change)
{
    // The whole settings value is read, changed and written, so one control's edit never drops the
    // values the other controls set.
    TicketPrinterSettings s = m_options.impresoraTickets();
    change(s);
    m_options.setImpresoraTickets(s);
}

void TicketPrinterBox::showSettings()
{
    const TicketPrinterSettings &s = m_options.impresoraTickets();
    r_ticket->setItemIndex(s.modo);
    panelEscPos->setEnabled(s.escPos());
    // The texts are compared trimmed because edit stores the text trimmed. If the user types
    // "cola1 ", "cola1" is stored, the two match, and the box keeps the trailing blank and its
    // cursor instead of being rewritten under the user.
    if (EDestino->text().trimmed() != s.destino)
        EDestino->setText(s.destino);
    // A width other than 58 or 80 makes findData return -1, which leaves the paper box with no
    // item chosen.
    CMB_papel->setCurrentIndex(CMB_papel->findData(s.papelMm));
    CMB_pagina->setCurrentText(s.paginaCodigos);
    ChkCajon->setChecked(s.cajon);
    ChkQrImagen->setChecked(s.codigoQr == TicketPrinterSettings::QrImagen);
}
