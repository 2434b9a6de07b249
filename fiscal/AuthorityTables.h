#pragma once

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// The authority's own tables the program depends on, as the invoicing service listed them the
// last time the connection was tested (FEParamGet...): this CUIT's points of sale, the kinds of
// document, the receiver's VAT conditions and the kinds of other taxes. Kept in a file of the
// data folder per environment, so that a code the authority no longer lists is told to the
// shop before a document is sent with it.
struct AuthorityTables
{
    struct PointOfSale
    {
        int number = 0;
        QString emission; // "CAE" or "CAEA"
        bool blocked = false;
        QDate closedOn; // invalid while in use
    };
    QList<PointOfSale> pointsOfSale;
    QMap<int, QString> documentKinds;      // in force: code -> the authority's description
    QMap<int, QString> receiverConditions; // code -> description
    QMap<int, QString> taxes;              // in force: code -> description

    // std::nullopt when the file is missing or cannot be read (nothing is then checked).
    static std::optional<AuthorityTables> load(const QString &path);
    // Written whole (a new file that replaces the old one); false with the reason in error.
    bool save(const QString &path, QString *error) const;

    // Why a document of that kind for a receiver of that condition cannot be sent, in Spanish
    // with what to do; empty when the tables list both.
    QString refusal(int cbteTipo, int condicionIva) const;
    // What is wrong with issuing with CAE on that point of sale, in Spanish with what to do;
    // empty when it exists for web services with CAE, unblocked and not closed.
    QString pointOfSaleProblem(int ptoVta) const;
};
