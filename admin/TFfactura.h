#pragma once

#include "FiscalSettings.h"

#include <QDialog>

class IniFile;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// "Factura electrónica": electronic invoicing on this register (on or off, environment, the
// authority's two addresses, point of sale), kept in the settings file by "Guar&dar". The key,
// the certificate request, the certificate and the connection test are work of the authority's
// client: the buttons ask for them through signals, and the answer comes back to
// mostrarResultado, in a box of its own that scrolls rather than squeezing the form. The
// connection test tries the addresses on screen, saved or not. The window shows the certificate of the data folder: its subject and dates.
class TFfactura : public QDialog
{
    Q_OBJECT

public:
    explicit TFfactura(IniFile &ini, QWidget *parent = nullptr);

public slots:
    // The client's answer to a button, in Spanish.
    void mostrarResultado(const QString &text);
    // Reads the certificate of the data folder again (after an import).
    void mostrarCertificado();

signals:
    // Make the shop's key and write a certificate request to csrPath.
    void generarClavePedida(const QString &csrPath);
    // Take the certificate at path as the shop's.
    void certificadoElegido(const QString &path);
    // Ask the services at the addresses on screen (saved or not) whether they answer, and log in.
    void pruebaPedida(const FiscalSettings &enPantalla);
    // The settings were written.
    void guardada();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showSettings();
    void entornoChanged(int entorno);
    // The settings as the boxes hold them now.
    FiscalSettings enPantalla() const;
    bool guardar();

    IniFile &m_ini;
    int m_entorno = 0;

    QCheckBox *ChkActiva;
    QComboBox *CmbEntorno;
    QLineEdit *EUrlWsaa;
    QLineEdit *EUrlWsfe;
    QSpinBox *EPuntoDeVenta;
    QLineEdit *ELimiteConsumidorFinal;
    QLabel *LCertificado;
    QLabel *LResultado;
    QPushButton *Btn_generar;
    QPushButton *Btn_importar;
    QPushButton *Btn_probar;
    QPushButton *Btn_guardar;
    QPushButton *Btn_cerrar;
};
