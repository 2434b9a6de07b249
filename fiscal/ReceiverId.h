#pragma once

#include <QString>
#include <QVariant>

// A customer's document as the authority takes it: the kind (`DocTipo`) and the number, digits
// only. A CUIT or CUIL must pass its check digit, a DNI has 7 or 8 digits, "none" has no number.
struct ReceiverId
{
    QVariant docTipo; // null: not given
    QString docNro;   // digits only; empty for none or not given
    QString error;    // a Spanish sentence saying what to fix; empty when valid

    bool isValid() const { return error.isEmpty(); }

    // As a request names the receiver: its kind and number, or "none" (99) with number 0.
    int sentDocTipo() const;
    QString sentDocNro() const;
};

namespace receiverId {

// Checks a kind (null: not given) and the number typed for it.
ReceiverId check(const QVariant &docTipo, const QString &number);
// Why an invoice A cannot go to a receiver with this document (it needs a valid CUIT), or empty.
QString errorForA(const QVariant &docTipo, const QString &number);
// The receiver's VAT condition as a request names it: a condition not given is a final
// consumer's.
int sentCondition(const QVariant &condition);

} // namespace receiverId
