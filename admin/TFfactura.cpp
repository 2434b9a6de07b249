/*
 * Edits the electronic-invoicing settings kept in the IniFile. Every time the dialog is shown,
 * showEvent reloads the boxes from the file, so unsaved edits are lost on reopening; it also
 * rereads the certificate and clears the result box. enPantalla collects the boxes into a
 * FiscalSettings, which feeds both the connection test and guardar. guardar validates those
 * settings, writes and saves the file, and only then emits guardada. Key generation, certificate
 * import and the connection test are only requested through signals. Their answers come back
 * through mostrarResultado, which also refreshes the certificate text. m_entorno remembers the
 * environment last shown, so entornoChanged can tell which default addresses to replace.
 */
#include "TFfactura.h"

#include "CertificateExpiry.h"
#include "IniFile.h"
#include "Layouts.h"
#include "Messages.h"
#include "ShopLocale.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QSslCertificate>
#include <QVBoxLayout>

TFfactura::TFfactura(IniFile &ini, QWidget *parent)
    : QDialog(parent)
    , m_ini(ini)
{
    setWindowTitle(QStringLiteral("Factura electrónica"));
    setObjectName(QStringLiteral("Ffactura"));
    ChkActiva = new QCheckBox(QStringLiteral("&Emitir comprobantes electrónicos"), this);
    ChkActiva->setObjectName(QStringLiteral("ChkActiva"));
    CmbEntorno = new QComboBox(this);
    CmbEntorno->setObjectName(QStringLiteral("CmbEntorno"));
    // The item order must match FiscalSettings::Entorno, because the index is cast to that enum
    // and set back from s.entorno.
    CmbEntorno->addItems({QStringLiteral("Homologación (pruebas)"), QStringLiteral("Producción")});
    EUrlWsaa = new QLineEdit(this);
    EUrlWsaa->setObjectName(QStringLiteral("EUrlWsaa"));
    EUrlWsfe = new QLineEdit(this);
    EUrlWsfe->setObjectName(QStringLiteral("EUrlWsfe"));
    for (QLineEdit *e : {EUrlWsaa, EUrlWsfe})
        e->setMinimumWidth(55 * e->fontMetrics().averageCharWidth());
    EPuntoDeVenta = new QSpinBox(this);
    EPuntoDeVenta->setObjectName(QStringLiteral("EPuntoDeVenta"));
    // The spin box takes the range from FiscalSettings::kPuntoDeVenta, so it can only hold values
    // within those limits.
    EPuntoDeVenta->setRange(FiscalSettings::kPuntoDeVenta.min, FiscalSettings::kPuntoDeVenta.max);

    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight);
    form->addRow(QString(), ChkActiva);
    form->addRow(buddyLabel(QStringLiteral("E&ntorno"), CmbEntorno), CmbEntorno);
    form->addRow(buddyLabel(QStringLiteral("Servicio de &autenticación (WSAA)"), EUrlWsaa),
                 EUrlWsaa);
    form->addRow(buddyLabel(QStringLiteral("Servicio de &facturación (WSFE)"), EUrlWsfe), EUrlWsfe);
    form->addRow(buddyLabel(QStringLiteral("&Punto de venta de esta caja"), EPuntoDeVenta),
                 EPuntoDeVenta);
    ELimiteConsumidorFinal = new QLineEdit(this);
    ELimiteConsumidorFinal->setObjectName(QStringLiteral("ELimiteConsumidorFinal"));
    // An empty box means no limit: showSettings leaves it empty when the stored limit is absent.
    ELimiteConsumidorFinal->setPlaceholderText(QStringLiteral("sin límite"));
    ELimiteConsumidorFinal->setToolTip(
        QStringLiteral("El total desde el que ARCA exige identificar al consumidor final: "
                       "consulte el importe vigente."));
    form->addRow(buddyLabel(QStringLiteral("&Límite para consumidor final sin identificar"),
                            ELimiteConsumidorFinal),
                 ELimiteConsumidorFinal);

    LCertificado = new QLabel(this);
    LCertificado->setObjectName(QStringLiteral("LCertificado"));
    LCertificado->setTextInteractionFlags(Qt::TextSelectableByMouse);
    LCertificado->setWordWrap(true);
    LResultado = new QLabel;
    LResultado->setObjectName(QStringLiteral("LResultado"));
    // A long answer scrolls in a box of fixed height: the form above keeps its size.
    QScrollArea *resultado = scrollingText(LResultado, 6, this);

    Btn_generar = namedButton(QStringLiteral("&Generar clave y pedido"), "Btn_generar", this);
    Btn_importar = namedButton(QStringLiteral("&Importar certificado"), "Btn_importar", this);
    Btn_probar = namedButton(QStringLiteral("Probar &conexión"), "Btn_probar", this);
    Btn_guardar = namedButton(QStringLiteral("Guar&dar"), "Btn_guardar", this);
    Btn_cerrar = namedButton(QStringLiteral("&Salir"), "Btn_cerrar", this);
    // With autoDefault off, pressing Enter in a box does not trigger one of these buttons.
    for (QPushButton *b : {Btn_generar, Btn_importar, Btn_probar, Btn_guardar, Btn_cerrar})
        b->setAutoDefault(false);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buddyLabel(QStringLiteral("Certificado de la empresa:"), LCertificado));
    layout->addWidget(LCertificado);
    layout->addLayout(buttonRow({Btn_generar, Btn_importar, Btn_probar}));
    layout->addWidget(resultado);
    layout->addStretch();
    layout->addLayout(buttonRow({Btn_guardar, Btn_cerrar}));

    connect(CmbEntorno, &QComboBox::currentIndexChanged, this, &TFfactura::entornoChanged);
    connect(Btn_generar, &QPushButton::clicked, this, [this] {
        // The question is asked only when a key file already exists. It comes before the save
        // dialog, so answering no leaves everything as it is.
        if (QFile::exists(FiscalSettings::keyFile())
            && !preguntarSiNo(
                this, appTitle(),
                QStringLiteral("Ya hay una clave de la empresa. Una clave nueva deja sin "
                               "uso el certificado de la clave anterior: habrá que pedir "
                               "otro a la autoridad fiscal. ¿Generar una clave nueva?")))
            return;
        const QString path = QFileDialog::getSaveFileName(
            this, QStringLiteral("Guardar el pedido de certificado"),
            QDir::home().filePath(QStringLiteral("pedido-certificado.csr")),
            QStringLiteral("Pedido de certificado (*.csr)"));
        // A cancelled save dialog returns an empty path, and then nothing is requested.
        if (!path.isEmpty())
            emit generarClavePedida(path);
    });
    connect(Btn_importar, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(
            this, QStringLiteral("Certificado de la autoridad fiscal"), QDir::homePath(),
            QStringLiteral("Certificados (*.crt *.pem *.cer);;Todos los archivos (*)"));
        if (!path.isEmpty())
            emit certificadoElegido(path);
    });
    connect(Btn_probar, &QPushButton::clicked, this, [this] {
        // The test uses the values on screen, saved or not. A validation error goes to the result
        // box instead of a message box, and no request is emitted.
        const FiscalSettings s = enPantalla();
        if (const QString error = s.error(); !error.isEmpty()) {
            LResultado->setText(error);
            return;
        }
        LResultado->setText(QStringLiteral("Probando la conexión…"));
        emit pruebaPedida(s);
    });
    connect(Btn_guardar, &QPushButton::clicked, this, &TFfactura::guardar);
    connect(Btn_cerrar, &QPushButton::clicked, this, &QDialog::reject);
}

void TFfactura::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Reloading on every show throws away edits left unsaved at the last close.
    showSettings();
    mostrarCertificado();
    LResultado->clear();
}

void TFfactura::showSettings()
{
    const FiscalSettings s = FiscalSettings::read(m_ini);
    ChkActiva->setChecked(s.activa);
    m_entorno = s.entorno;
    {
        // The blocker keeps this programmatic change from reaching entornoChanged, which could
        // rewrite the addresses that are loaded just below.
        const QSignalBlocker quiet(CmbEntorno);
        CmbEntorno->setCurrentIndex(s.entorno);
    }
    EUrlWsaa->setText(s.urlWsaa);
    EUrlWsfe->setText(s.urlWsfe);
    EPuntoDeVenta->setValue(s.puntoDeVenta);
    // The limit is optional: when it is absent, the box is emptied.
    ELimiteConsumidorFinal->setText(s.limiteConsumidorFinal ? s.limiteConsumidorFinal->toString()
                                                            : QString());
}

// An address left as the authority's for the former environment becomes the new one's; an
// address of the shop's own choice stays.
void TFfactura::entornoChanged(int entorno)
{
    // Example: switching from environment 0 to 1 while the WSAA box holds defaultWsaa(0), or is
    // blank, puts defaultWsaa(1) in the box; an address of the shop's own stays.
    const auto before = FiscalSettings::Entorno(m_entorno);
    const auto now = FiscalSettings::Entorno(entorno);
    if (EUrlWsaa->text().trimmed().isEmpty()
        || EUrlWsaa->text().trimmed() == FiscalSettings::defaultWsaa(before))
        EUrlWsaa->setText(FiscalSettings::defaultWsaa(now));
    if (EUrlWsfe->text().trimmed().isEmpty()
        || EUrlWsfe->text().trimmed() == FiscalSettings::defaultWsfe(before))
        EUrlWsfe->setText(FiscalSettings::defaultWsfe(now));
    // The environment is remembered so the next switch compares against the defaults of this one.
    m_entorno = entorno;
}

void TFfactura::mostrarResultado(const QString &text)
{
    LResultado->setText(text);
    // An import or key generation may have changed the certificate file, so it is read again.
    mostrarCertificado();
}

void TFfactura::mostrarCertificado()
{
    const QString path = FiscalSettings::certificateFile();
    // PEM is tried first, then DER, so a file in either encoding is accepted.
    QList<QSslCertificate> certs = QSslCertificate::fromPath(path, QSsl::Pem);
    if (certs.isEmpty())
        certs = QSslCertificate::fromPath(path, QSsl::Der);
    if (certs.isEmpty()) {
        // A missing file and an unreadable one get different messages.
        LCertificado->setText(
            QFile::exists(path)
                ? QStringLiteral("El archivo %1 no es un certificado que se pueda leer.").arg(path)
                : QStringLiteral("No hay certificado: genere la clave y el pedido, y "
                                 "luego importe el certificado que entrega la "
                                 "autoridad fiscal."));
        return;
    }
    const QSslCertificate &c = certs.first();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Expiry is checked before the start date. Both dates are compared in UTC, and a certificate
    // in its valid period adds no suffix.
    const QString estado = c.expiryDate() < now      ? QStringLiteral(" (VENCIDO)")
                           : c.effectiveDate() > now ? QStringLiteral(" (todavía no vigente)")
                                                     : QString();
    // The dates are converted to local time before the day is taken, so the days shown follow the
    // local calendar.
    LCertificado->setText(QStringLiteral("%1\nEmitido por: %2\nVálido desde el %3 hasta el %4%5")
                              .arg(c.subjectDisplayName(), c.issuerDisplayName(),
                                   shoplocale::date(c.effectiveDate().toLocalTime().date()),
                                   shoplocale::date(c.expiryDate().toLocalTime().date()), estado));
    // The subject's serialNumber attribute, when present, is added on a line of its own; only its
    // first value is used.
    const QStringList serial = c.subjectInfo(QByteArrayLiteral("serialNumber"));
    if (!serial.isEmpty())
        LCertificado->setText(LCertificado->text() + QStringLiteral("\n") + serial.first());
    // certificateExpiry::warning adds a line only when it returns text.
    const QString due = certificateExpiry::warning(path, now);
    if (!due.isEmpty())
        LCertificado->setText(LCertificado->text() + QStringLiteral("\n") + due);
}

FiscalSettings TFfactura::enPantalla() const
{
    FiscalSettings s;
    s.activa = ChkActiva->isChecked();
    // The combo index is cast straight to the enum, relying on the item order set in the
    // constructor.
    s.entorno = FiscalSettings::Entorno(CmbEntorno->currentIndex());
    s.urlWsaa = EUrlWsaa->text().trimmed();
    s.urlWsfe = EUrlWsfe->text().trimmed();
    s.puntoDeVenta = EPuntoDeVenta->value();
    // The limit is parsed from the trimmed text into an optional Money. guardar separately rejects
    // text that is not empty but gives no positive amount.
    s.limiteConsumidorFinal = Money::parse(ELimiteConsumidorFinal->text().trimmed());
    return s;
}

bool TFfactura::guardar()
{
    const FiscalSettings s = enPantalla();
    // FiscalSettings::error is checked first; its message is shown and nothing is written.
    if (const QString error = s.error(); !error.isEmpty()) {
        QMessageBox::warning(this, appTitle(), error);
        return false;
    }
    // Text that does not parse, or that parses to zero or less (for example "0"), is rejected; an
    // empty box is allowed and means no limit.
    if (!ELimiteConsumidorFinal->text().trimmed().isEmpty()
        && (!s.limiteConsumidorFinal || *s.limiteConsumidorFinal <= Money())) {
        QMessageBox::warning(this, appTitle(),
                             QStringLiteral("El límite para consumidor final sin identificar debe "
                                            "ser un importe mayor que cero, por ejemplo 150000,00, "
                                            "o quedar vacío."));
        return false;
    }
    QString error;
    // Short-circuit: if write fails, save is never tried and error stays empty, so the message
    // shows only the file path.
    if (!s.write(m_ini) || !m_ini.save(&error)) {
        QMessageBox::critical(this, appTitle(),
                              QStringLiteral("No se pudo guardar la configuración en %1: %2")
                                  .arg(m_ini.path(), error));
        return false;
    }
    // guardada is emitted before the confirmation box, so listeners react without waiting for the
    // user to close it.
    emit guardada();
    QMessageBox::information(
        this, appTitle(), QStringLiteral("La configuración de la factura electrónica se guardó."));
    return true;
}
