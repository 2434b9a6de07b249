#include "OfflineLink.h"

#include "Checkout.h"
#include "DbError.h"
#include "FiscalSettings.h"
#include "IniFile.h"
#include "Journal.h"
#include "LocalCopy.h"
#include "Messages.h"
#include "RegisterSeries.h"
#include "Tdm.h"

#include <QMessageBox>

// The register asks the checkout for its ultimoNumero through this callback, and a change of
// database makes the checkout forget its last document.
OfflineLink::OfflineLink(const IniFile &ini, Tdm &dm, Checkout &checkout)
    : m_ini(ini)
    , m_dm(dm)
    , m_checkout(checkout)
    , m_register(dm, [&checkout] { return checkout.ultimoNumero(); })
{
    connect(&m_register, &OfflineRegister::estado, this, &OfflineLink::estado);
    connect(&m_register, &OfflineRegister::baseCambiada, this,
            [this] { m_checkout.olvidarUltimo(); });
}

void OfflineLink::abrir()
{
    // Both open and apply pass the register the database settings read from the ini file together
    // with the local copy's settings.
    m_register.abrir(DatabaseSettings::fromIni(m_ini), LocalCopy::settingsOf());
}

QString OfflineLink::apply(const QString &caja)
{
    // The copy LocalCopyLink keeps; never made here, so that a register never sells from an
    // empty one.
    return m_register.iniciar(DatabaseSettings::fromIni(m_ini), LocalCopy::settingsOf(), caja,
                              serieCaja::deLaCaja(m_ini), FiscalSettings::read(m_ini).puntoDeVenta,
                              serieCaja::fijada(m_ini));
}

// Asked before a window opens. The answer depends on whether the register is without its server,
// on the needServer set, and on whether the window is the closing window; any other window always
// opens.
bool OfflineLink::refuses(QWidget *window, QWidget *parent)
{
    if (!m_register.sinServidor())
        return false;
    QString motivo;
    // The closing window gives the reason from the sales still to send. A read error gives its own
    // text instead, and no reason at all falls back to the general one.
    if (window == m_closing) {
        try {
            motivo = journal::sinEnviarEnCierre(m_register.porEnviar());
        } catch (const DbError &e) {
            motivo = e.fullText();
        }
        if (motivo.isEmpty())
            motivo = kNecesitaServidor;
    } else if (m_needServer.contains(window)) {
        motivo = kNecesitaServidor;
    } else {
        return false;
    }
    QMessageBox::information(parent, appTitle(), motivo);
    return true;
}
