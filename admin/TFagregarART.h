#pragma once

#include <QDialog>
#include <QSqlDatabase>

class QLineEdit;
class QPushButton;

// "Nuevo Artículo": adds an article by code, description and price (quickadd::agregar) and stays
// open for the next one. A refusal keeps what was typed, to be corrected.
class TFagregarART : public QDialog
{
    Q_OBJECT

public:
    explicit TFagregarART(QSqlDatabase db, QWidget *parent = nullptr);

    void BTN_GClick();

signals:
    void articuloAgregado(int id);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLineEdit *Ecod;
    QLineEdit *Edes;
    QLineEdit *importe;
    QPushButton *BTN_G;
    QPushButton *SpeedButton2; // "&Salir"

    void clear();

    QSqlDatabase m_db;
};
