#pragma once

#include "Decimal.h"
#include "SaleLine.h"

#include <QByteArray>
#include <QString>

class OpenSale;

// The open sale of one register written through to a file in its data folder, change by change,
// so that a quit, a crash or a power cut loses nothing the cashier was shown. OpenSale hands
// every change here before it takes effect: a change is on the disk (written and fsync'ed)
// before the grid shows it, and one the disk refuses is refused with the reason.
//
// The file is a text file of records, one a line: a CRC-32 of the record in hex, a space, and
// the record as compact JSON. The first record of a sale names its document (letter and
// customer); then one record per line added, per quantity changed and per document changed.
// Every record carries the sale's token as it stands after the change, so the sale comes back
// with the token it would have been stored with, and a sale stored just before a crash is found
// by it instead of being stored again. A record cut short by a power cut fails its checksum and
// is dropped with everything after it; the rest is kept. Storing or voiding the sale removes
// the file.
class SaleJournal
{
public:
    explicit SaleJournal(QString path);

    // The journal of the register named caja, in folder.
    static QString pathFor(const QString &folder, const QString &caja);
    const QString &path() const { return m_path; }

    // Rebuilds into sale (empty) the sale the file holds, and follows sale from then on. Returns
    // false, leaving sale empty, when the file holds no line. Each record is checked as the
    // change it notes was, and each line's amounts are worked out again from its price, quantity
    // and rate. Records after a damaged or refused one are dropped and the file is rewritten
    // whole without them; refused, when given, then says in Spanish why a record whose checksum
    // held was refused (empty for none, and for an end cut short). The file is not otherwise
    // changed: the caller keeps the sale or clears it (which removes the file).
    bool restore(OpenSale &sale, QString *refused = nullptr);
    // Removes the file: nothing of the open sale is kept any more. Failures are logged; the
    // sale's token keeps a stored sale from being stored twice should it come back.
    void discard();

    // OpenSale's changes, before they take effect. false, with the reason in Spanish in error:
    // nothing was written and the change must not be made.
    bool lineAdded(const OpenSale &sale, const SaleLine &line, int row, const QString &token,
                   QString *error);
    bool quantityChanged(int row, Quantity quantity, const QString &token, QString *error);
    bool documentChanged(const OpenSale &sale, const QString &letter, int customerId,
                         const QString &customerName, QString *error);

private:
    // Appends the records, or with anew starts the file with them (what it held belongs to no
    // open sale); on any failure none of them stays in the file.
    bool write(const QByteArray &records, bool anew, QString *error);

    QString m_path;
};
