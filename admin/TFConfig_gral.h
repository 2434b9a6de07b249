#pragma once

#include <QDialog>

class Options;
class RadioGroup;
class TicketPrinterBox;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

// The general options window ("Opciones Generales"): edits the Options object live; "&Salir"
// writes the settings file and hides the window, which stays open with a message when the file
// cannot be written. Closing it any other way keeps the edits for the run without writing them.
class TFConfig_gral : public QDialog
{
    Q_OBJECT

public:
    explicit TFConfig_gral(Options &options, QWidget *parent = nullptr);

private:
    QLineEdit *EIva;
    RadioGroup *r_impre;
    QGroupBox *panelFiscal;
    QSpinBox *Epuerto;
    QComboBox *Combo_IMP;
    QComboBox *CMB_modelo;
    QLineEdit *Ecliente;
    RadioGroup *rcolor;
    RadioGroup *Rvista;
    QLineEdit *EBALuni;
    QLineEdit *EBALpeso;
    TicketPrinterBox *impresoraTickets;
    QCheckBox *ChkVolverTicket;
    QPushButton *Btn_cerrar;

    void Btn_cerrarClick();
    // Shows the options' current values in the controls.
    void showOptions();

    Options &m_options;
};
