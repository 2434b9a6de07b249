#pragma once

#include "Cobro.h"
#include "Login.h"
#include "OpenSale.h"

#include <QDateTime>
#include <QSqlDatabase>

#include <optional>

// What the database gave the stored document.
struct StoredDocument
{
    int idf = 0;
    int numero = 0;
    // Found stored by an earlier try of the same sale whose answer was lost; nothing new stored.
    bool yaGuardado = false;
};

// The document stored with that sale token (yaGuardado set), if any; inside the caller's
// transaction. Throws DbError.
std::optional<StoredDocument> storedByToken(const QSqlDatabase &db, const QString &token);

// Stores the open sale whole, in one transaction: the DOCUMENTOS row (its IDF and NUMERO come
// from the insert itself, unless cobro gives the number), one DETALLE_DOC row per line in the order of entry, and each sold
// article's quantity added to its CANTIDAD_V, article by article in the order of their ids. When
// another register changed the same rows first, the whole transaction is tried again, for up to
// sql::kRetryLimit. The sale's token goes with the document: a sale whose token is stored already
// is not stored again, and its document is returned (yaGuardado). When the connection is lost on
// the way, it is opened again and the token looked up; while the database cannot be reached,
// DbError says that whether the sale was stored is not known yet. On any error nothing new is
// stored and DbError is thrown (in Spanish, saying the sale stays open); a sale with no line is
// refused the same way. The sale itself is left as it is: the caller empties it once stored.
// The document keeps the register's name and how it was paid (cobro): one PAGOS row per
// method, in the same block, and the change.
StoredDocument GuardarDocumento(const QSqlDatabase &db, const OpenSale &sale,
                                const Usuario &operador, const DatosDeCobro &cobro = {},
                                const QDateTime &when = QDateTime::currentDateTime());
