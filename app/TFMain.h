#pragma once

#include "CounterPanel.h"
#include "SaleCounter.h"
#include "Styles.h"

#include <QMainWindow>
#include <functional>

class QAction;
class QLCDNumber;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStackedWidget;
class QTableView;
class QTimer;
class TouchKeyboard;

// The counter: the one window the cashier works in all day. It shows the open sale (grid and
// total), the article found last, the change, and offers every command as a function-key button.
// Commands that open another window are signals; the program wires them to the windows.
class TFMain : public QMainWindow, public CounterPanel
{
    Q_OBJECT

public:
    static inline const QString kEstadoInicial =
        QStringLiteral("Estado: Ningún documento en curso. Presione F10 para comenzar");
    static inline const QString kPreguntaSalir =
        QStringLiteral("Esta seguro de que desea cerrar Tarvo 2013?");

    explicit TFMain(SaleCounter &counter, QWidget *parent = nullptr);

    // CounterPanel
    std::optional<Quantity> cantidad() override;
    void setCantidad(int units = 1) override;
    int filaActual() const override;
    void clearCodeBoxes() override;

    // Default view of the options (0 photos, 1 keypad, other: left as it is), applied at every
    // activation.
    int vistaPorDefecto = 0;
    // Asks a yes/no question; replaced in tests.
    std::function<bool(const QString &title, const QString &text)> confirm;
    // Reads a scale label; set when the scale reader is wired.
    std::function<SaleCounter::Result(const QString &label)> leerEtiqueta;

    // Top strip
    QLabel *Label3;
    QLineEdit *Ecant;
    QLabel *LABEL_CODIGO;
    QLineEdit *Ecodigo;
    QLineEdit *COD_PESABLE;
    QPushButton *Btn_ticket;
    QPushButton *BTN_balanza;
    QPushButton *btn_manual;
    QPushButton *btnTouch1;
    QPushButton *BtnFotos;
    QPushButton *Btn_ayuda;
    // Middle
    QTableView *Grid1;
    QStackedWidget *views;
    QWidget *PanelFotos;
    QLabel *DBText1;
    QLabel *DBImage1;
    QLabel *DBText2;
    QWidget *PanelKeyb;
    TouchKeyboard *TouchKeyBoard1;
    QWidget *plogo;
    QLabel *img1;
    // Commands
    QPushButton *Btn_consulta;
    QPushButton *Btn_anular;
    QPushButton *Btn_Cobrar;
    QPushButton *Btn_cierreX;
    QPushButton *Btn_devolucion;
    QPushButton *Btn_config;
    QPushButton *Btn_pago;
    QPushButton *Image1;
    QPushButton *Btn_cerrar;
    QLCDNumber *LEDTOTAL;
    QLCDNumber *LEDVUELTO;
    QLabel *RzClockStatus1;
    QLabel *labelEstado;
    // Popup menu
    QMenu *Menu1;
    QAction *Windows1;
    QAction *Rubi1;
    QAction *Aqua1;
    QAction *Cantidad1;
    QAction *CodigodeBalanza1;
    QAction *VentaManual1;
    QAction *Reimprimir1;
    // Shown to administrators only (see setAdministrador).
    QAction *AbrirCajon1;

    void FormActivate();
    void Btn_cerrarClick();
    void Btn_anularClick();
    void BtnFotosClick();
    void btnTouch1Click();
    void showLogoView();
    void BTN_balanzaClick();
    void CodigodeBalanza1Click();
    void Cantidad1Click();
    // Barcode entry from the code box (Enter or Tab).
    void enterBarcode();
    // Scale label entry from the scale box (Enter or Tab).
    void enterScaleLabel();
    void setEstado(const QString &text);
    void setCambio(const QString &text);
    // Administrators get the menu's commands that only they may use.
    void setAdministrador(bool administrador);
    // Loads logo.jpg of the data folder into the logo panel.
    void loadLogo();

signals:
    void consultaRequested();
    void cobrarRequested();
    void cierreRequested();
    void devolucionRequested();
    void configRequested();
    void pagoRequested();
    void nuevaRequested();
    void manualRequested();
    void aboutRequested();
    void reprintRequested();
    void drawerRequested();
    void helpRequested(int context);
    void styleRequested(Options::Estilo estilo);
    // The counter closed: the program ends, whatever dialogs are still open.
    void closed();

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildTop(QWidget *parent);
    void buildMiddle(QWidget *parent);
    void buildBottom(QWidget *parent);
    void buildMenu();
    void bindKeys();
    void showArticle();
    void totalChanged(Money total);
    void lineAdded(const SaleCounter::Result &r);

    SaleCounter &m_counter;
    OpenSale &m_sale;
    int m_filaElegida = 0;
    bool m_salidaConfirmada = false;
    QTimer *m_blink;
    bool m_blinkOn = false;
};
