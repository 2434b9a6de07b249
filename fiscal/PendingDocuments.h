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

namespace pendingDocuments {

// The register's documents without approval (every register's for an empty caja), oldest first.
// Each is one short transaction; errors throw DbError.
int count(const QSqlDatabase &db, const QString &caja = {});
QList<PendingDocument> list(const QSqlDatabase &db, const QString &caja = {});
// The state of a document's row ('P', 'A' or 'R'); a null QChar when it has none. Throws DbError.
QChar state(const QSqlDatabase &db, int idf);
// The line the main window, the till closing and the day's report show for count documents:
// "3 comprobantes pendientes de CAE"; empty for none.
QString line(int count);

} // namespace pendingDocuments
