#pragma once

#include "Decimal.h"
#include "PaymentMethods.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QTime>

#include <vector>

// A customer's current account: what the customer bought paying with a method of the customer
// account kind (a sale adds to the balance, a credit note takes off it, each by its kind's
// takings sign) and the payments received for it (receipts). A positive balance is what the
// customer owes. Reads run in a short transaction of their own; they throw DbError.
namespace customerAccount {

// One line of the account, oldest first. A receipt has idRecibo set, a document idf.
struct Movement
{
    QDate fecha;
    QTime hora;
    QString comprobante; // "Ticket Nº 12", "Recibo Nº 3"
    Money debe;          // what the customer came to owe
    Money haber;         // what the customer paid or was credited
    Money saldo;         // the balance after this line
    int idf = 0;
    int idRecibo = 0;
};

struct CustomerBalance
{
    int idCliente = 0;
    QString apellidos;
    QString nombres;
    QString numdoc;
    Money saldo;
};

// The customer's balance now.
Money balance(const QSqlDatabase &db, int idCliente);
// Every movement of the customer's account, oldest first, with the running balance.
std::vector<Movement> movements(const QSqlDatabase &db, int idCliente);
// The customers whose balance is not zero, by surname and names.
std::vector<CustomerBalance> balances(const QSqlDatabase &db);

// A customer as documents and windows name one: "SURNAME, Names", or the surname alone.
QString customerName(const QString &apellidos, const QString &nombres);

// The customer every sale without a chosen customer is stored for has no account.
bool isWalkIn(int idCliente, const QString &apellidos);
// Why a payment on that customer's account is refused, in Spanish.
QString walkInRefusal();

// A payment received on a customer's account, to be stored as a receipt.
struct PaymentReceived
{
    int idCliente = 0;
    std::vector<PagoLinea> pagos;
    QString caja;
    int idOperador = 0;
    // Made once per payment (QUuid): a payment tried again after an answer lost on the way is
    // found stored, not stored twice.
    QString token;
    QDateTime when = QDateTime::currentDateTime();
};

struct StoredReceipt
{
    int id = 0;
    int numero = 0;
    bool yaGuardado = false; // stored by an earlier try with the same token
};

// Why the payment cannot be stored with these methods (each line: an amount above zero, a method
// among them, active, other than the customer account itself), in Spanish; empty when it can.
QString paymentRefusal(const std::vector<PagoLinea> &pagos, const std::vector<MedioPago> &medios);

// Stores the receipt in one transaction: the RECIBOS row (its ID and NUMERO from the insert,
// IMPORTE the sum of the lines) and one PAGOS row per line. A token stored already returns its
// receipt (yaGuardado) and stores nothing. Refused, with a Spanish DbError and nothing stored:
// an unknown customer, the walk-in customer, a line paymentRefusal refuses.
StoredReceipt receivePayment(const QSqlDatabase &db, const PaymentReceived &payment);

} // namespace customerAccount
