#pragma once

#include "Decimal.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

// A stored document still without the authority's approval: pending ('P', never answered or
// still to be sent) or rejected ('R', to be sent again once mended).
struct PendingDocument
{
    int idf = 0;
    int numero = 0; // the program's own number (DOCUMENTOS.NUMERO)
    QDate fecha;
    QString letra;
    int idCliente = 0;
    QString cliente;
    Money total;
    QString caja;
    int ptoVta = 0;
    int cbteTipo = 0;
    QVariant cbteNro; // null before the first request
    QChar estado;     // never empty: ESTADO is NOT NULL
    int intentos = 0;
    QString observaciones;
};

// What the shop does about a document still without approval, read from the authority's
// observations: the sentence to show and where the mending is done.
struct PendingAdvice
{
    enum Place {
        Nowhere,  // nothing to mend: send it again, or wait
        Customer, // the customer's fiscal data ("Clientes")
        Shop,     // the shop's own ("Empresa")
        Settings, // this register's ("Factura electrónica")
    };
    Place place = Nowhere;
    QString text; // Spanish, whole sentences
};

namespace pendingDocuments {

// The document as the shop knows it: "Ticket C Nº 8 del 14/12/2026 a PÉREZ ANA, total 133,05".
QString description(const PendingDocument &p);
// What to do about it, from its state and the codes of its observations ("10017: ..." lines).
PendingAdvice advice(const PendingDocument &p);

// The register's documents without approval (every register's for an empty caja), oldest first.
// Each is one short transaction; errors throw DbError.
int count(const QSqlDatabase &db, const QString &caja = {});
QList<PendingDocument> list(const QSqlDatabase &db, const QString &caja = {});
// Before rejected documents go again: each row takes its customer's fiscal data as they are now
// (mended in "Clientes" after the refusal), when they are valid. A row pending or approved is
// left alone: its request may have gone out with what it holds. Throws DbError.
void takeCustomerData(const QSqlDatabase &db, const QList<int> &idfs);
// The state of a document's row ('P', 'A' or 'R'); a null QChar when it has none. Throws DbError.
QChar state(const QSqlDatabase &db, int idf);
// The line the main window, the till closing and the day's report show for count documents:
// "3 comprobantes pendientes de CAE"; empty for none.
QString line(int count);

} // namespace pendingDocuments
