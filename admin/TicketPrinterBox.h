#pragma once

#include <QWidget>

#include <functional>

class Options;
class RadioGroup;
struct TicketPrinterSettings;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;

// The ticket printer part of the general options: the system's print dialog or ESC/POS sent
// straight to a thermal printer, and for the latter where to send it, the paper, the code page
// and whether a cash drawer hangs on the printer. Edits the options live, like the rest of the
// options window.
class TicketPrinterBox : public QWidget
{
    Q_OBJECT

public:
    explicit TicketPrinterBox(Options &options, QWidget *parent = nullptr);

private:
    RadioGroup *r_ticket;
    QGroupBox *panelEscPos;
    QLineEdit *EDestino;
    QComboBox *CMB_papel;
    QComboBox *CMB_pagina;
    QCheckBox *ChkCajon;
    QCheckBox *ChkQrImagen;

    void showSettings();
    void edit(const std::function<void(TicketPrinterSettings &)> &change);

    Options &m_options;
};
