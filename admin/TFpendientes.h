#pragma once

#include <QDialog>
#include <QList>
#include <QSqlDatabase>

class QPushButton;
class QTableWidget;

// "Comprobantes pendientes de CAE": every register's documents still without the authority's
// approval, pending or rejected, with the authority's observations. The send buttons ask the
// queue, through reenvioPedido, to send the selected ones or all of them again; showing the
// window or "&Actualizar" reads the list again.
class TFpendientes : public QDialog
{
    Q_OBJECT

public:
    explicit TFpendientes(QSqlDatabase db, QWidget *parent = nullptr);

public slots:
    // Reads the list again; false (with a message) when the database could not be read.
    bool actualizar();

signals:
    // Send these documents (their IDF) to the authority again.
    void reenvioPedido(const QList<int> &idfs);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QList<int> m_idfs; // of the rows shown, in order
    QSqlDatabase m_db;

    QTableWidget *lista;
    QPushButton *Btn_enviar;
    QPushButton *Btn_todos;
    QPushButton *Btn_actualizar;
    QPushButton *Btn_cerrar;
};
