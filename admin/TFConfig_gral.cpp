/*
 * Builds the general options dialog and keeps it two-way with an Options object. Each edit goes to
 * Options at once through its setters, and Options::changed calls showOptions to refresh the
 * controls. showOptions runs once before the connections are made, so the first filling writes
 * nothing back. "&Salir" saves the options and hides the dialog, and a failed save keeps the
 * dialog open with the error.
 */
#include "TFConfig_gral.h"

#include "Layouts.h"
#include "LineEdits.h"
#include "Messages.h"
#include "Options.h"
#include "RadioGroup.h"
#include "TicketPrinterBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Skips setText when the text is already shown, so a refresh caused by typing leaves the cursor
// where it is.
void setTextIfChanged(QLineEdit *edit, const QString &text)
{
    if (edit->text() != text)
        edit->setText(text);
}

} // namespace

TFConfig_gral::TFConfig_gral(Options &options, QWidget *parent)
    : QDialog(parent)
    , m_options(options)
{
    setWindowTitle(QStringLiteral("Opciones Generales"));

    EIva = new QLineEdit;
    EIva->setObjectName(QStringLiteral("EIva"));
    // Accepts an optional minus sign, up to three digits and up to two decimals after a point or a
    // comma. For example "-21,5" passes while "1234" cannot be typed. It limits the typing only.
    EIva->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("-?[0-9]{0,3}([.,][0-9]{0,2})?")), EIva));
    EIva->setMaximumWidth(80);
    EIva->setAlignment(Qt::AlignRight);

    r_impre = new RadioGroup(
        QStringLiteral("Tipo de impresora:"),
        {QStringLiteral("&Impresora de ticket"), QStringLiteral("Controlador &Fiscal")}, 2);
    r_impre->setObjectName(QStringLiteral("r_impre"));

    panelFiscal = new QGroupBox(QStringLiteral("Controladores Fiscales:"));
    panelFiscal->setObjectName(QStringLiteral("panelFiscal"));
    Epuerto = new QSpinBox;
    Epuerto->setObjectName(QStringLiteral("Epuerto"));
    Epuerto->setRange(0, 255);
    QFont bold = Epuerto->font();
    bold.setBold(true);
    Epuerto->setFont(bold);
    Combo_IMP = new QComboBox;
    Combo_IMP->setObjectName(QStringLiteral("Combo_IMP"));
    Combo_IMP->addItems(
        {QStringLiteral("Hasar"), QStringLiteral("Epson"), QStringLiteral("Bematech")});
    CMB_modelo = new QComboBox;
    CMB_modelo->setObjectName(QStringLiteral("CMB_modelo"));
    CMB_modelo->addItems({QStringLiteral("715F"), QStringLiteral("441F"), QStringLiteral("TM-U220"),
                          QStringLiteral("FIA35"), QString()});
    auto *fiscal = new QHBoxLayout(panelFiscal);
    fiscal->addWidget(buddyLabel(QStringLiteral("Puerto &COM:"), Epuerto));
    fiscal->addWidget(Epuerto);
    fiscal->addWidget(buddyLabel(QStringLiteral("Marca:"), Combo_IMP));
    fiscal->addWidget(Combo_IMP);
    fiscal->addWidget(buddyLabel(QStringLiteral("Modelo:"), CMB_modelo));
    fiscal->addWidget(CMB_modelo);
    // Printing through a fiscal controller does not exist yet, so its settings are shown only.
    panelFiscal->setEnabled(false);

    Ecliente = new QLineEdit;
    Ecliente->setObjectName(QStringLiteral("Ecliente"));

    rcolor = new RadioGroup(
        QStringLiteral("Estilos:"),
        {QStringLiteral("&Windows"), QStringLiteral("&Rubi"), QStringLiteral("&Aqua")}, 3);
    rcolor->setObjectName(QStringLiteral("rcolor"));
    // The style row sits in a plain widget with no margins, so its label lines up with the rest of
    // the form.
    auto *estilos = new QWidget;
    auto *estilosRow = new QHBoxLayout(estilos);
    estilosRow->setContentsMargins(0, 0, 0, 0);
    estilosRow->addWidget(new QLabel(QStringLiteral("Estilo predeterminado:")));
    estilosRow->addWidget(rcolor, 1);

    Rvista = new RadioGroup(
        QStringLiteral("Vista Por defecto"),
        {QStringLiteral("&Fotos"), QStringLiteral("&Táctil"), QStringLiteral("&Logo")}, 3);
    Rvista->setObjectName(QStringLiteral("Rvista"));

    EBALuni = new QLineEdit;
    EBALuni->setObjectName(QStringLiteral("EBALuni"));
    EBALpeso = new QLineEdit;
    EBALpeso->setObjectName(QStringLiteral("EBALpeso"));
    for (QLineEdit *e : {EBALuni, EBALpeso})
        e->setMaximumWidth(60);
    auto *balanza = new QGroupBox(QStringLiteral("Códigos de balanza:"));
    auto *balanzaRow = new QHBoxLayout(balanza);
    balanzaRow->addWidget(buddyLabel(QStringLiteral("Unidades:"), EBALuni));
    balanzaRow->addWidget(EBALuni);
    balanzaRow->addSpacing(20);
    balanzaRow->addWidget(buddyLabel(QStringLiteral("Peso:"), EBALpeso));
    balanzaRow->addWidget(EBALpeso);
    balanzaRow->addStretch();

    // The ticket printer settings are a separate box that works on the same Options.
    impresoraTickets = new TicketPrinterBox(m_options);
    impresoraTickets->setObjectName(QStringLiteral("impresoraTickets"));

    ChkVolverTicket = new QCheckBox(QStringLiteral("Volver a Ticket C al terminar cada venta"));
    ChkVolverTicket->setObjectName(QStringLiteral("ChkVolverTicket"));

    Btn_cerrar = namedButton(QStringLiteral("&Salir"), "Btn_cerrar");

    auto *top = new QFormLayout;
    top->addRow(buddyLabel(QStringLiteral("&I.V.A"), EIva), EIva);
    auto *cliente = new QFormLayout;
    cliente->addRow(buddyLabel(QStringLiteral("Cliente Predeterminado:"), Ecliente), Ecliente);
    QHBoxLayout *bottom = buttonRow({Btn_cerrar});

    auto *main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(r_impre);
    main->addWidget(panelFiscal);
    main->addWidget(impresoraTickets);
    main->addLayout(cliente);
    main->addWidget(estilos);
    main->addWidget(Rvista);
    main->addWidget(balanza);
    main->addWidget(ChkVolverTicket);
    main->addLayout(bottom);
    // The dialog takes its layout's size and follows it when the contents change.
    main->setSizeConstraint(QLayout::SetFixedSize);

    // Runs before the connections below exist, so setting the controls here writes nothing to
    // Options.
    showOptions();

    // textEdited fires only for typing and not for setText in showOptions, so a refresh does not
    // loop back into Options.
    connect(EIva, &QLineEdit::textEdited, &m_options, &Options::setIva);
    upperCaseAsTyped(Ecliente);
    connect(Ecliente, &QLineEdit::textEdited, this,
            [this] { m_options.setCliente(Ecliente->text()); });
    connect(EBALuni, &QLineEdit::textEdited, &m_options, &Options::setPrefijoUnidades);
    connect(EBALpeso, &QLineEdit::textEdited, &m_options, &Options::setPrefijoPeso);
    connect(r_impre, &RadioGroup::itemClicked, &m_options, &Options::setTipoImpresora);
    connect(rcolor, &RadioGroup::itemClicked, &m_options, &Options::setEstilo);
    connect(Rvista, &RadioGroup::itemClicked, &m_options, &Options::setVista);
    // valueChanged also fires for setValue, which is why showOptions blocks Epuerto's signals
    // while it sets the value.
    connect(Epuerto, &QSpinBox::valueChanged, this, [this](int v) { m_options.setPuerto(v); });
    // activated comes only from the user, so setCurrentIndex in showOptions does not call
    // setMarca.
    connect(Combo_IMP, &QComboBox::activated, &m_options, &Options::setMarca);
    // toggled also fires for setChecked in showOptions, but only when the state differs, so a
    // refresh to the value just set emits nothing.
    connect(ChkVolverTicket, &QCheckBox::toggled, &m_options, &Options::setVolverATicket);
    connect(&m_options, &Options::changed, this, &TFConfig_gral::showOptions);
    connect(Btn_cerrar, &QPushButton::clicked, this, &TFConfig_gral::Btn_cerrarClick);
}

void TFConfig_gral::showOptions()
{
    setTextIfChanged(EIva, m_options.iva());
    setTextIfChanged(Ecliente, m_options.cliente());
    setTextIfChanged(EBALuni, m_options.prefijoUnidades());
    ChkVolverTicket->setChecked(m_options.volverATicket());
    setTextIfChanged(EBALpeso, m_options.prefijoPeso());
    r_impre->setItemIndex(m_options.tipoImpresora());
    rcolor->setItemIndex(m_options.estilo());
    Rvista->setItemIndex(m_options.vista());
    // The blocker lasts to the end of the function. puerto() is rounded to the nearest whole
    // number, so 2.5 becomes 3.
    const QSignalBlocker block(Epuerto);
    Epuerto->setValue(qRound(m_options.puerto()));
    Combo_IMP->setCurrentIndex(m_options.marca());
}

void TFConfig_gral::Btn_cerrarClick()
{
    QString error;
    // save fills error when it fails; the dialog then stays shown, and the edits stay in Options
    // for the run.
    if (!m_options.save(&error)) {
        QMessageBox::warning(this, appTitle(), error);
        return;
    }
    hide();
}
