#pragma once

#include "ReportEngine.h"
#include "SalesReport.h"
#include "TestDatabase.h"

#include <QDate>
#include <QSqlDatabase>

// The stored sales the sales report tests read.
namespace salesfixture {

inline const QDate kDay(2026, 3, 14);

// Users ADM (1), ANA (2), BETO (3); categories VARIOS (1), BEBIDAS (2), ALMACÉN (3).
// On 14/03/2026: #101 ticket of ANA at 9:15 with the same line twice and a manual line of
// VARIOS (650,00); #102 invoice A of BETO at 11:40 for customer PÉREZ, a line at 10,5 % and a
// line of an article deleted since (1230,50); #103 credit note of ANA (150,00); #104 ticket of
// an operator and a customer deleted since, one manual line without category (20,00).
// #100 on the day before and #105 on the day after.
void seed(const QSqlDatabase &db);

// A day of paid documents, as the counter stores them: the documents with their payments and
// change, the payments received on customers' accounts, the shop's VAT condition.
struct Payment
{
    int method; // MEDIOS_PAGO.ID: 1 cash, 2 debit card, 4 transfer, 6 customer's account...
    const char *amount;
};
struct PaidDocument
{
    int number;
    const char *letter;
    QList<const char *> amounts; // one manual line of VARIOS at 21 % each
    QList<Payment> payments;     // as tendered: the cash before the change
    const char *change = "0";
    int cbteTipo = 0; // its fiscal row's kind; 0: none
};
struct PaidDay
{
    QString shop; // EMPRESA.CONDICION_IVA; empty: not set
    QList<PaidDocument> documents;
    QList<Payment> receipts;
};
// Stores the day on kDay, the documents of ANA (2) for customer PÉREZ (7).
void storePaidDay(const QSqlDatabase &db, const PaidDay &day);

// A request for kDay.
reports::SalesRequest requestFor(reports::SalesSelection selection, const QString &text = {});
// A request from kDay to `to`, the period taken or not.
reports::SalesRequest requestFor(reports::SalesSelection selection, const QString &text,
                                 bool period, const QDate &to);

// Documents of kDay for ANA, letter C, with these numbers, each with three manual lines
// L1, L2, L3 of 1,00 without category.
void storeNumbered(const QSqlDatabase &db, const QList<int> &numbers);

// The seed and 300 documents like storeNumbered's, numbered 200, 207, 214…: many pages of ANA
// spread over several blocks.
void seedMany(const QSqlDatabase &db);

// The seed's date listing with its pages out, and then the database closed under them.
struct LostDatabase
{
    LostDatabase();

    TestDatabase t;
    reports::SalesReport report{t.dm.DB};
    std::optional<reports::PageSource> pages;
};

} // namespace salesfixture

Q_DECLARE_METATYPE(reports::SalesRequest)
Q_DECLARE_METATYPE(salesfixture::PaidDay)
