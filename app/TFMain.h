#pragma once

#include "CounterPanel.h"
#include "Options.h"
#include "SaleCounter.h"

#include <QMainWindow>

class ArticleViews;
class CodeEdit;
class LedDisplay;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;
class StatusLine;

// The counter: the one window the cashier works in all day. It shows the open sale (grid and
// total), the article found last, the change, and offers every command as a function-key button.
// Commands that open another window are signals; the program wires them to the windows. The
// window reads the sale and the counter; nothing outside writes into its controls.
class TFMain : public QMainWindow, public CounterPanel
{
    Q_OBJECT

public:
    static inline const QString kEstadoInicial = QStringLiteral(
        "Estado: Ningún documento en curso. Presione F10 para comenzar");
    static inline const QString kPreguntaSalir = QStringLiteral(
        "Esta seguro de que desea cerrar Tarvo 2013?");

    explicit TFMain(SaleCounter &counter, QWidget *parent = nullptr);

    // CounterPanel
    std::optional<Quantity> cantidad() override;
    void setCantidad(int units = 1) override;
    int filaActual() const override;
    void clearCodeBoxes() override;
    void mostrarArticulo(const Articulo *articulo) override;

    // The view of the options, applied at every activation.
    void setVistaPorDefecto(Options::Vista vista) { m_vistaPorDefecto = vista; }
    // Shows one of the three views now.
    void mostrarVista(Options::Vista vista);
    // The change the payment dialog computes, with a point ("" while an amount is unreadable).
    void mostrarCambio(const QString &text);
    // Administrators get the menu's commands that only they may use.
    void setAdministrador(bool administrador);
    // Loads logo.jpg of the data folder into the logo view.
    void loadLogo();
    void FormActivate();
    // Back at the counter: this window active, the focus in the visible code box.
    void volverAlCodigo();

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

private:
    QHBoxLayout *buildCodeRow();
    QHBoxLayout *buildMiddle();
    QWidget *buildDisplays();
    // The command table: each command's button, placed in the code row or the grid, and its key.
    void addCommands(QHBoxLayout *codeRow, QGridLayout *grid);
    void buildMenu();
    void anular();
    // F4: the payment, or a word in the status line when there is nothing to pay.
    void cobrar();
    void cerrar();
    void switchScaleMode();
    void enterBarcode();
    void enterScaleLabel();
    void lineAdded(const SaleCounter::Result &r);
    void totalChanged(Money total);
    void enableSaleCommands(bool on);

    SaleCounter &m_counter;
    OpenSale &m_sale;
    Options::Vista m_vistaPorDefecto = Options::VistaFotos;
    int m_filaElegida = 0;
    bool m_salidaConfirmada = false;

    QLineEdit *m_cantidad;
    QLabel *m_codigoLabel;
    CodeEdit *m_codigo;
    CodeEdit *m_etiqueta;
    QPushButton *m_balanza;
    QList<QPushButton *> m_saleCommands;
    QTableView *m_grid;
    ArticleViews *m_views;
    LedDisplay *m_total;
    LedDisplay *m_cambio;
    StatusLine *m_status;
    QMenu *m_menu;
    // Shown to administrators only (setAdministrador).
    QAction *m_abrirCajon;
};
