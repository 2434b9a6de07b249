#pragma once

#include "AuthorityTables.h"
#include "FiscalTotals.h"
#include "SoapTransport.h"
#include "Wsaa.h"

#include <QDate>
#include <QStringList>

#include <optional>

// The invoice a credit or debit note corrects (`CbtesAsoc`).
struct AssociatedDocument
{
    int cbteTipo = 0;
    int ptoVta = 0;
    qint64 number = 0;
    QDate fecha;
};

// One document to authorise (`FECAESolicitar` with one detail).
struct CaeRequest
{
    int ptoVta = 0;
    int cbteTipo = 0;
    qint64 number = 0;
    QDate fecha;
    int docTipo = 0;
    qint64 docNro = 0;
    int condicionIva = 0;
    FiscalTotals totals;
    std::optional<AssociatedDocument> associated;
};

// What the authority said of one document: by FECAESolicitar, or FECompConsultar of one
// authorised before.
struct CaeAnswer
{
    QString resultado; // A, R, P; empty when the service answered only errors
    QString cae;
    QDate caeVto;
    // The document the answer speaks of, as the answer names it (0 or empty when it does not).
    int ptoVta = 0;
    int cbteTipo = 0;
    qint64 number = 0;
    int docTipo = 0;          // FECompConsultar only
    qint64 docNro = 0;        // FECompConsultar only
    QDate fecha;              // FECompConsultar only
    Money impTotal;           // FECompConsultar only
    QStringList observations; // "code: message"
    QStringList errors;
    QList<int> errorCodes;

    bool hasError(int code) const { return errorCodes.contains(code); }
    // Why this answer cannot be taken as the approval of that document, in Spanish; empty when
    // it can: approved, with a CAE of 14 digits and its expiry, for that very point of sale,
    // kind and number. Nothing else may be stored as approved, or printed as final.
    QString approvalFault(int ptoVta, int cbteTipo, qint64 number) const;
};

// The authority's error codes the client acts on.
namespace wsfeErrors {
constexpr int ticketInvalid = 600;
constexpr int wrongNextNumber = 10016;
} // namespace wsfeErrors

// The invoicing service (WSFEv1): each request written in the schema's order, each answer read.
// Every call returns with error set when no answer came (see CallError).
class Wsfe
{
public:
    Wsfe(SoapTransport &transport, QString url);

    // FEDummy: the state the service gives of each of its three parts, "OK" when it is up.
    struct ServerStates
    {
        QString app;
        QString db;
        QString auth;

        bool allOk() const;
    };
    ServerStates dummy(CallError *error);
    // FECompUltimoAutorizado: the last number authorised for that point of sale and kind.
    struct LastNumber
    {
        qint64 number = 0;
        QStringList errors;
        QList<int> errorCodes;
    };
    LastNumber lastAuthorized(const AccessTicket &ticket, qint64 cuit, int ptoVta, int cbteTipo,
                              CallError *error);
    CaeAnswer request(const AccessTicket &ticket, qint64 cuit, const CaeRequest &r,
                      CallError *error);
    // The FEParamGet tables: this CUIT's points of sale, the kinds of document and of other
    // taxes in force on `today`, and the receiver's VAT conditions. Empty with error or errors
    // set when a table could not be read.
    AuthorityTables parameters(const AccessTicket &ticket, qint64 cuit, const QDate &today,
                               CallError *error, QStringList *errors);
    // FECompConsultar: the document of that number, if the authority holds it (resultado "A").
    CaeAnswer consult(const AccessTicket &ticket, qint64 cuit, int ptoVta, int cbteTipo,
                      qint64 number, CallError *error);

    // The body of FECAESolicitar (for the tests of its order and amounts).
    static QByteArray requestBody(const AccessTicket &ticket, qint64 cuit, const CaeRequest &r);

private:
    SoapAnswer call(const char *operation, const QByteArray &body, CallError *error);
    SoapTransport &m_transport;
    QString m_url;
};
