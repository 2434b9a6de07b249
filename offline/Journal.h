#pragma once

#include "DatabaseSettings.h"

#include <QSqlDatabase>
#include <QString>

// The journal of a register that sells while its server is away: the sales stored in its local
// copy (an ordinary database of the program's schema, whose DOCUMENTOS and the rows under them
// hold only those sales) until the server has confirmed each.
namespace journal {

// The status line while the register sells from its local copy.
QString estado(int porEnviar);

// The sales of the register named caja (of every register for an empty name) still in the local
// copy's journal. Throws DbError.
int pendientes(const QSqlDatabase &local, const QString &caja = {});

// What the till closing says while some of the register's sales have not reached the server:
// empty when none.
QString sinEnviarEnCierre(int porEnviar);

} // namespace journal
