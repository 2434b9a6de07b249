#pragma once

#include "CashClosing.h"

#include <QDialog>

class Options;
class QLabel;
class QLineEdit;
class QPushButton;

// The closing of this register ("Cierre de caja"): on showing it reads the sales and receipts
// since the register's last closing, with the takings of each payment method; the operator types the opening float and the cash counted in the
// drawer and reads the expected cash and the difference. "Cerrar caja" asks first (a closing is
// never changed), then stores the closing as shown and hands it on through cierreGuardado. A
// storing error is shown and leaves the dialog up; nothing is stored then.
class TFcierre : public QDialog
{
    Q_OBJECT

public:
    // The register closed is the one the options name when the dialog shows.
    TFcierre(QSqlDatabase db, const Options &options, const Usuario &operador,
             QWidget *parent = nullptr);

    // The closing the dialog shows (not yet stored).
    const CierreCaja &pendiente() const { return m_pendiente; }

    void Btn_cerrarClick();

signals:
    void cierreGuardado(const CierreCaja &cierre);

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Reads the sales since the last closing; false (after saying why) when it cannot.
    bool load();
    void showFigures();

    QSqlDatabase m_db;
    const Options &m_options;
    const Usuario &m_operador;
    CierreCaja m_pendiente;

    QLabel *LCaja;
    QLabel *LComprobantes;
    QLineEdit *EFondo;
    QLabel *LEfectivo;
    QLabel *LVuelto;
    QLabel *LEsperado;
    QLabel *LTarjeta;
    QLineEdit *EContado;
    QLabel *LDiferencia;
    QLabel *LMedios;
    QLabel *LPendientesCae; // the register's documents still without the authority's CAE
    int m_pendientesCae = 0;
    QPushButton *Btn_cerrar;
    QPushButton *Btn_cancelar;
};
