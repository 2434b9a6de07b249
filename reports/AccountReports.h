#pragma once

#include "ReportData.h"

#include <QSqlDatabase>
#include <QString>

// What is printed of customers' current accounts: a receipt for a payment received, and the
// list of balances. Reads throw DbError.
namespace reports {

inline const QString kReceiptTemplate = QStringLiteral("frxRecibo");
inline const QString kBalancesTemplate = QStringLiteral("frxSaldos");

// The receipt with its payments, for template "frxRecibo": dataset "frxRecibo" (NUMERO, FECHA,
// HORA, CAJA, OPERADOR, CLIENTE, DOC_CLIENTE, TOTAL and SALDO, the customer's balance once
// this receipt counted, as constants; one row per payment: MEDIO, REFERENCIA, IMPORTE) and the
// shop ("frxEMPRESA").
ReportData loadReceipt(const QSqlDatabase &db, int idRecibo);

// The customers whose balance is not zero, for template "frxSaldos": dataset "frxSaldos" (rows
// CLIENTE, NUMDOC, SALDO; constants TOTAL, the sum of the balances, and FECHA, the day it was
// read) and the shop.
ReportData loadBalances(const QSqlDatabase &db, const QDate &today = QDate::currentDate());

// Writes the balances as an .xlsx workbook: the shop, the title and the day, the headings, one
// row per customer with the balance as a number, and the total. Written whole or not at all.
// Returns an empty text, or a Spanish reason.
QString exportBalancesXlsx(const ReportData &balances, const QString &path);

// "saldos-AAAA-MM-DD.xlsx", with the day the balances were read.
QString suggestedBalancesName(const ReportData &balances);

} // namespace reports
