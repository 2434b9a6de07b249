/*
 * Takes one stored document through electronic authorisation. It reads the document's
 * COMPROBANTES_FISCALES row with its lines and total, checks the recomputed fiscal totals and the
 * authority's tables, and logs in for an access ticket. It then asks the service for the last
 * authorised number, and either recognises an earlier request as already approved or sends the
 * next number. Each outcome is written back to the row ('A', 'R', or 'P' with a retry time) and
 * handed to the listener. A row is marked ENVIADO with its number before the request goes out, so
 * an answer that never came is later looked up by that number.
 */
#include "Authorizer.h"

#include "AuthorityTables.h"
#include "Cuit.h"
#include "FiscalKind.h"
#include "FiscalTotals.h"
#include "Sql.h"
#include "Wsaa.h"
#include "Wsfe.h"

#include <QHash>
#include <QLocale>
#include <QSqlQuery>

#include <optional>

namespace {

// One COMPROBANTES_FISCALES row with what its request needs from the stored document.
struct Row
{
    int idf = 0;
    // Trimmed ESTADO: 'A' approved, 'R' rejected or 'P' pending, as the updates below write it.
    QString estado;
    int ptoVta = 0;
    int cbteTipo = 0;
    // Empty while CBTE_NRO is NULL, i.e. no number has been tried yet.
    std::optional<qint64> number;
    // ENVIADO = 1: a request with number may have reached the service, so it must be looked up
    // before anything is sent again.
    bool sent = false;
    int docTipo = 0;
    qint64 docNro = 0;
    int condicionIva = 0;
    // The invoice this note corrects; send() needs that invoice to be approved first.
    std::optional<int> asocIdf;
    // Attempts so far; failed() adds one and derives the retry delay from the result.
    int intentos = 0;
    QDate fecha;
    Money total;
    QList<FiscalLine> lines;
};

constexpr int kLastNumberAgain = 1; // 10016 is resolved by asking once more, then left pending

// Joins the messages one per line and cuts the result at 4000 characters, so every OBSERVACIONES
// value written here stays within that length.
QString lines(const QStringList &messages)
{
    return messages.join(QLatin1Char('\n')).left(4000);
}

} // namespace

struct Authorizer::Impl
{
    QSqlDatabase db;
    AuthorizerSetup setup;
    SoapTransport transport;
    Wsaa wsaa;
    Wsfe wsfe;
    // Kept between documents and reused by login() while still valid.
    AccessTicket ticket;
    // The shop's CUIT, read again from EMPRESA at each run().
    qint64 cuit = 0;
    std::function<void(int, const AuthorizationOutcome &)> listener;
    // Rows whose next try could not be written to the database: they wait here instead, so that
    // a database that refuses the row never has it sent again at every scan.
    QHash<int, QDateTime> heldUntil;

    // Each outcome written to a row passes through here so the listener hears it. authorize()'s
    // early return for an already approved row bypasses it.
    AuthorizationOutcome tell(int idf, AuthorizationOutcome outcome)
    {
        if (listener)
            listener(idf, outcome);
        return outcome;
    }

    // Members are built in declaration order: setup before transport (which reads its timeout),
    // and transport before wsaa and wsfe, which are given it.
    Impl(QSqlDatabase database, AuthorizerSetup s)
        : db(std::move(database))
        , setup(std::move(s))
        , transport(setup.timeoutMs, setup.extraAuthorities)
        , wsaa(transport, {setup.wsaaUrl, setup.keyPath, setup.certificatePath, setup.ticketPath})
        , wsfe(transport, setup.wsfeUrl)
    {
    }

    // The number a row is sent with, unless the authority already holds it for this document.
    struct Next
    {
        // Set when the looked-up number turns out to be this document's own approval.
        std::optional<CaeAnswer> own;
        qint64 number = 0;
        // Non-empty ends the try; the row stays pending with this text.
        QString failure;
    };

    std::optional<Row> read(int idf) const;
    Next next(const Row &row, std::optional<qint64> asked);
    AuthorizationOutcome run(Row row);
    AuthorizationOutcome send(Row &row, qint64 number);
    // The ticket, renewed once when the service said it is not valid (600).
    bool login(CallError *error, bool renew = false);
    template <class Call>
    auto withTicket(Call call, CallError *error);

    void markSent(int idf, qint64 number);
    AuthorizationOutcome approved(const Row &row, const CaeAnswer &answer);
    void store(const Row &row, const CaeAnswer &answer);
    AuthorizationOutcome rejected(const Row &row, const QStringList &messages);
    AuthorizationOutcome failed(const Row &row, const QString &message);
    std::optional<int> inFlight(const Row &row) const;
};

Authorizer::Authorizer(QSqlDatabase db, AuthorizerSetup setup)
    : d(std::make_unique<Impl>(std::move(db), std::move(setup)))
{
}

Authorizer::~Authorizer() = default;

void Authorizer::setListener(std::function<void(int, const AuthorizationOutcome &)> listener)
{
    d->listener = std::move(listener);
}

int Authorizer::retryDelaySeconds(int attempts)
{
    static constexpr int delays[]{10, 30, 60, 300, 900};
    // attempts is clamped to 1..5, e.g. 1 gives 10 s, 3 gives 60 s, 0 or less gives 10 s and 7 or
    // more gives 900 s.
    return delays[qBound(1, attempts, int(std::size(delays))) - 1];
}

QList<int> Authorizer::pending(const QDateTime &now, bool all) const
{
    return sql::inTransaction(d->db, [&] {
        // ENVIADO DESC puts rows whose request may have gone out first, so their numbers are
        // settled before new ones are taken; the rest follow in IDF order.
        QSqlQuery q = sql::run(
            d->db,
            QStringLiteral(
                "SELECT IDF FROM COMPROBANTES_FISCALES WHERE ESTADO = 'P' AND PTO_VTA = :p "
                "AND (:todos = 1 OR PROXIMO_INTENTO IS NULL OR PROXIMO_INTENTO <= :ahora) "
                "ORDER BY ENVIADO DESC, IDF"),
            {{QStringLiteral(":p"), d->setup.ptoVta},
             {QStringLiteral(":todos"), all ? 1 : 0},
             {QStringLiteral(":ahora"), now}});
        QList<int> out;
        while (q.next()) {
            const int idf = q.value(0).toInt();
            // A row that is not held defaults to now and passes. A held row passes once its time
            // has come, or at once when all is set.
            if (all || d->heldUntil.value(idf, now) <= now)
                out << idf;
        }
        return out;
    });
}

std::optional<Row> Authorizer::Impl::read(int idf) const
{
    return sql::inTransaction(db, [&]() -> std::optional<Row> {
        QSqlQuery q = sql::run(
            db,
            QStringLiteral(
                "SELECT f.ESTADO, f.PTO_VTA, f.CBTE_TIPO, f.CBTE_NRO, f.ENVIADO, f.DOC_TIPO, "
                "f.DOC_NRO, f.CONDICION_IVA, f.ASOC_IDF, f.INTENTOS, d.FECHA, "
                "CAST(d.TOTAL AS VARCHAR(24)) FROM COMPROBANTES_FISCALES f "
                "JOIN DOCUMENTOS d ON d.IDF = f.IDF WHERE f.IDF = :idf"),
            {{QStringLiteral(":idf"), idf}});
        if (!q.next())
            return std::nullopt;
        Row r;
        r.idf = idf;
        // Trimmed so that a padded value still compares equal to "A".
        r.estado = q.value(0).toString().trimmed();
        r.ptoVta = q.value(1).toInt();
        r.cbteTipo = q.value(2).toInt();
        if (!q.value(3).isNull())
            r.number = q.value(3).toLongLong();
        r.sent = q.value(4).toInt() == 1;
        r.docTipo = q.value(5).toInt();
        r.docNro = q.value(6).toString().toLongLong();
        r.condicionIva = q.value(7).toInt();
        if (!q.value(8).isNull())
            r.asocIdf = q.value(8).toInt();
        r.intentos = q.value(9).toInt();
        r.fecha = q.value(10).toDate();
        // Amounts are cast to text in SQL and parsed as Money, so no floating-point value comes
        // between the database and the totals.
        r.total = sql::moneyText(q.value(11));
        // Each line worked with the counter's one rounding rule, as it was stored.
        QSqlQuery l = sql::run(
            db,
            QStringLiteral(
                "SELECT CAST(PRECIO_VTA AS VARCHAR(24)), CAST(CANTIDAD AS VARCHAR(24)), "
                "CAST(IVA AS VARCHAR(24)) FROM DETALLE_DOC WHERE IDFAC = :idf ORDER BY IDD"),
            {{QStringLiteral(":idf"), idf}});
        while (l.next()) {
            const auto amount = money::lineAmount(sql::moneyText(l.value(0)),
                                                  sql::decimalText<Quantity>(l.value(1)));
            // One uncomputable line aborts the whole read; the DbError leaves authorize() to its
            // caller.
            if (!amount)
                throw DbError(QStringLiteral("Una línea del comprobante %1 tiene un importe "
                                             "que no se puede calcular.")
                                  .arg(idf));
            r.lines << FiscalLine{*amount, sql::decimalText<Rate>(l.value(2))};
        }
        return r;
    });
}

bool Authorizer::Impl::login(CallError *error, bool renew)
{
    // The cached ticket is used while valid at the current UTC time; renew forces a new one.
    if (!renew && ticket.isValidAt(QDateTime::currentDateTimeUtc()))
        return true;
    ticket = wsaa.ticket(error, renew);
    // error must be non-null; a failed login leaves the old ticket replaced by whatever wsaa
    // returned.
    return !error->isError();
}

template <class Call>
auto Authorizer::Impl::withTicket(Call call, CallError *error)
{
    auto answer = call();
    // Only an answer carrying the ticket-invalid code is retried, once, after a forced renewal. A
    // transport error or a failed renewal returns the first answer.
    if (!error->isError() && answer.errorCodes.contains(wsfeErrors::ticketInvalid)
        && login(error, true))
        answer = call();
    return answer;
}

AuthorizationOutcome Authorizer::authorize(int idf)
{
    const std::optional<Row> row = d->read(idf);
    if (!row)
        return d->tell(idf, {AuthorizationOutcome::Rejected,
                             QStringLiteral("El documento %1 no tiene datos para la factura "
                                            "electrónica.")
                                 .arg(idf)});
    // An approved row is left untouched, and the listener is not told again.
    if (row->estado == QLatin1String("A"))
        return {AuthorizationOutcome::Approved, {}};
    return d->run(*row);
}

std::optional<int> Authorizer::Impl::inFlight(const Row &row) const
{
    // Another row of the same point of sale and kind that was sent but not approved; the lowest
    // such IDF is returned.
    const QVariant other = sql::inTransaction(db, [&] {
        return sql::firstValue(
            db,
            QStringLiteral("SELECT FIRST 1 IDF FROM COMPROBANTES_FISCALES WHERE PTO_VTA = :p AND "
                           "CBTE_TIPO = :t "
                           "AND ENVIADO = 1 AND ESTADO <> 'A' AND IDF <> :idf ORDER BY IDF"),
            {{QStringLiteral(":p"), row.ptoVta},
             {QStringLiteral(":t"), row.cbteTipo},
             {QStringLiteral(":idf"), row.idf}});
    });
    return other.isValid() ? std::optional<int>(other.toInt()) : std::nullopt;
}

AuthorizationOutcome Authorizer::Impl::run(Row row)
{
    const QVariant shopCuit = sql::inTransaction(db, [&] {
        return sql::firstValue(db, QStringLiteral("SELECT FIRST 1 CUIT FROM EMPRESA"));
    });
    // A missing or invalid shop CUIT is a pending failure, retried later, rather than a rejection.
    if (!cuit::check(shopCuit.toString()).isValid())
        return failed(row,
                      QStringLiteral("Falta el CUIT del comercio en los datos de la empresa."));
    cuit = shopCuit.toString().toLongLong();

    // Totals are recomputed from the stored lines. An invalid result or a sum that differs from
    // the stored total rejects the document, since retrying cannot change it.
    FiscalTotals totals = fiscalTotals::of(row.lines, fiscalKind::classOf(row.cbteTipo));
    if (!totals.isValid())
        return rejected(row, {totals.error});
    if (totals.impTotal != row.total)
        return rejected(row, {QStringLiteral("Las líneas del documento suman %1 y su total es %2: "
                                             "el documento no puede autorizarse así.")
                                  .arg(totals.impTotal.toString(), row.total.toString())});

    // A code the authority no longer lists is told, not sent (a request that may have gone out
    // is still looked up).
    if (!row.sent) {
        // Checked only for unsent rows; without a tables file nothing is checked here.
        if (const std::optional<AuthorityTables> tables = AuthorityTables::load(setup.tablesPath)) {
            const QString refusal = tables->refusal(row.cbteTipo, row.condicionIva);
            if (!refusal.isEmpty())
                return rejected(row, {refusal});
        }
    }

    CallError error;
    if (!login(&error))
        return failed(row, error.message);

    if (!row.sent) {
        if (const std::optional<int> earlier = inFlight(row)) {
            // An earlier document of this kind may hold the next number: it goes first.
            const std::optional<Row> other = read(*earlier);
            // Only an earlier document that stays pending holds this one back. E.g. if 12 is sent
            // and pending and 15 is new, 15 runs 12 first; once 12 is approved or rejected, 15
            // goes on.
            if (!other || run(*other).state == AuthorizationOutcome::Pending)
                return failed(row, QStringLiteral("Espera la respuesta del comprobante anterior."));
        }
    }
    // A request that went out without an answer is looked up before anything is sent again.
    const Next n = next(row, row.sent ? row.number : std::nullopt);
    if (!n.failure.isEmpty())
        return failed(row, n.failure);
    // The earlier request was approved for this very document, so it is stored, not sent again.
    if (n.own)
        return approved(row, *n.own);
    return send(row, n.number);
}

Authorizer::Impl::Next Authorizer::Impl::next(const Row &row, std::optional<qint64> asked)
{
    CallError error;
    Next out;
    const Wsfe::LastNumber last = withTicket(
        [&] { return wsfe.lastAuthorized(ticket, cuit, row.ptoVta, row.cbteTipo, &error); },
        &error);
    // A transport error or service errors on the last-number query leave the row pending.
    if (error.isError() || !last.errors.isEmpty()) {
        out.failure = error.isError() ? error.message : lines(last.errors);
        return out;
    }
    // E.g. a row sent with 41: if the last number is 43, 41 is consulted; if it matches this
    // document it is ours, otherwise the row takes 44. If the last number is 40, 41 never arrived
    // and is sent again.
    if (asked && last.number >= *asked) {
        const CaeAnswer found = withTicket(
            [&] { return wsfe.consult(ticket, cuit, row.ptoVta, row.cbteTipo, *asked, &error); },
            &error);
        if (error.isError()) {
            out.failure = error.message;
            return out;
        }
        // Ours when it is that number for this document's receiver, date and total; otherwise
        // another system took the number and this document takes the next one.
        if (found.approvalFault(row.ptoVta, row.cbteTipo, *asked).isEmpty()
            && found.impTotal == row.total && found.docTipo == row.docTipo
            && found.docNro == row.docNro && found.fecha == row.fecha)
            out.own = found;
    }
    // Set even when own is filled; the caller then ignores it.
    out.number = last.number + 1;
    return out;
}

AuthorizationOutcome Authorizer::Impl::send(Row &row, qint64 number)
{
    CaeRequest request;
    request.ptoVta = row.ptoVta;
    request.cbteTipo = row.cbteTipo;
    request.fecha = row.fecha;
    request.docTipo = row.docTipo;
    request.docNro = row.docNro;
    request.condicionIva = row.condicionIva;
    request.totals = fiscalTotals::of(row.lines, fiscalKind::classOf(row.cbteTipo));
    if (row.asocIdf) {
        const QVariantList asoc = sql::inTransaction(db, [&] {
            QSqlQuery q = sql::run(
                db,
                QStringLiteral(
                    "SELECT f.CBTE_TIPO, f.PTO_VTA, f.CBTE_NRO, d.FECHA FROM COMPROBANTES_FISCALES "
                    "f "
                    "JOIN DOCUMENTOS d ON d.IDF = f.IDF WHERE f.IDF = :idf AND f.ESTADO = 'A'"),
                {{QStringLiteral(":idf"), *row.asocIdf}});
            return q.next() ? QVariantList{q.value(0), q.value(1), q.value(2), q.value(3)}
                            : QVariantList{};
        });
        // The corrected invoice must already be approved ('A'); until then the note waits as
        // pending.
        if (asoc.isEmpty())
            return failed(row, QStringLiteral("La factura que corrige esta nota todavía no tiene "
                                              "CAE."));
        request.associated = AssociatedDocument{asoc[0].toInt(), asoc[1].toInt(),
                                                asoc[2].toLongLong(), asoc[3].toDate()};
    }

    CallError error;
    // At most kLastNumberAgain + 1 requests go out per call.
    for (int again = 0;; ++again) {
        request.number = number;
        try {
            // Marked before the request, so a crash or lost answer leaves ENVIADO and the number
            // for the next try to look up. If the mark fails, nothing is sent.
            markSent(row.idf, number);
        } catch (const DbError &e) {
            return failed(row, e.message());
        }
        row.sent = true;
        row.number = number;
        const CaeAnswer answer = withTicket(
            [&] { return wsfe.request(ticket, cuit, request, &error); }, &error);
        if (error.isError())
            return failed(row, error.message);
        if (answer.resultado == QLatin1String("A")) {
            // An approval that does not hold up is not stored: the number is asked about again.
            const QString fault = answer.approvalFault(row.ptoVta, row.cbteTipo, number);
            // An approval that fails its own checks goes to failed() with row.sent true, so the
            // number is kept and consulted next time.
            return fault.isEmpty() ? approved(row, answer) : failed(row, fault);
        }
        // The service refused the number as not the next one; next() checks whether the last
        // number is this request's, or takes the number after it.
        if (answer.hasError(wsfeErrors::wrongNextNumber) && again < kLastNumberAgain) {
            // The number may be this very request's, sent twice by a connection that dropped.
            const Next n = next(row, number);
            if (!n.failure.isEmpty())
                return failed(row, n.failure);
            if (n.own)
                return approved(row, *n.own);
            number = n.number;
            continue;
        }
        // Observations come before errors in the stored text.
        return rejected(row, answer.observations + answer.errors);
    }
}

// Also puts ESTADO back to 'P', so a row sent after a rejection counts as pending again.
void Authorizer::Impl::markSent(int idf, qint64 number)
{
    sql::inTransaction(db, [&] {
        sql::run(db,
                 QStringLiteral(
                     "UPDATE COMPROBANTES_FISCALES SET CBTE_NRO = :n, ENVIADO = 1, ESTADO = 'P' "
                     "WHERE IDF = :idf"),
                 {{QStringLiteral(":n"), number}, {QStringLiteral(":idf"), idf}});
    });
}

AuthorizationOutcome Authorizer::Impl::approved(const Row &row, const CaeAnswer &answer)
{
    // A row that cannot be written keeps its number and is looked up at its next try.
    try {
        store(row, answer);
    } catch (const DbError &e) {
        return failed(row, e.message());
    }
    heldUntil.remove(row.idf);
    return tell(row.idf, {AuthorizationOutcome::Approved, lines(answer.observations)});
}

void Authorizer::Impl::store(const Row &row, const CaeAnswer &answer)
{
    sql::inTransaction(db, [&] {
        // ENVIADO returns to 0 because the number is settled, and PROXIMO_INTENTO is cleared.
        sql::run(db,
                 QStringLiteral(
                     "UPDATE COMPROBANTES_FISCALES SET ESTADO = 'A', RESULTADO = 'A', ENVIADO = 0, "
                     "CAE = :cae, CAE_VTO = :vto, OBSERVACIONES = :obs, PROXIMO_INTENTO = NULL "
                     "WHERE IDF = :idf"),
                 {{QStringLiteral(":cae"), answer.cae},
                  {QStringLiteral(":vto"), answer.caeVto},
                  {QStringLiteral(":obs"), answer.observations.isEmpty()
                                               ? QVariant(QMetaType(QMetaType::QString))
                                               : QVariant(lines(answer.observations))},
                  {QStringLiteral(":idf"), row.idf}});
    });
}

AuthorizationOutcome Authorizer::Impl::rejected(const Row &row, const QStringList &messages)
{
    // The number was not used: the mended document asks for the next one when sent again.
    try {
        sql::inTransaction(db, [&] {
            // The attempt count still grows on rejection; the number is released with CBTE_NRO set
            // to NULL.
            sql::run(
                db,
                QStringLiteral(
                    "UPDATE COMPROBANTES_FISCALES SET ESTADO = 'R', RESULTADO = 'R', ENVIADO = 0, "
                    "CBTE_NRO = NULL, OBSERVACIONES = :obs, INTENTOS = INTENTOS + 1, "
                    "PROXIMO_INTENTO = NULL WHERE IDF = :idf"),
                {{QStringLiteral(":obs"), lines(messages)}, {QStringLiteral(":idf"), row.idf}});
        });
    } catch (const DbError &e) {
        return failed(row, e.message());
    }
    heldUntil.remove(row.idf);
    return tell(row.idf, {AuthorizationOutcome::Rejected, lines(messages)});
}

AuthorizationOutcome Authorizer::Impl::failed(const Row &row, const QString &message)
{
    // E.g. intentos 2 gives attempts 3 and a retry 60 s from now.
    const int attempts = row.intentos + 1;
    const QDateTime next = QDateTime::currentDateTime().addSecs(
        Authorizer::retryDelaySeconds(attempts));
    // A row whose request may have gone out keeps its number and ENVIADO: the next try asks.
    try {
        sql::inTransaction(db, [&] {
            // With conservar = 1 (a sent row) CBTE_NRO and ENVIADO are kept; an unsent row drops
            // its number.
            sql::run(db,
                     QStringLiteral(
                         "UPDATE COMPROBANTES_FISCALES SET ESTADO = 'P', INTENTOS = :intentos, "
                         "PROXIMO_INTENTO = :proximo, OBSERVACIONES = :obs, "
                         "CBTE_NRO = IIF(:conservar = 1, CBTE_NRO, NULL), "
                         "ENVIADO = IIF(:conservar = 1, ENVIADO, 0) WHERE IDF = :idf"),
                     {{QStringLiteral(":intentos"), attempts},
                      {QStringLiteral(":proximo"), next},
                      {QStringLiteral(":obs"), message.left(4000)},
                      {QStringLiteral(":conservar"), row.sent ? 1 : 0},
                      {QStringLiteral(":idf"), row.idf}});
        });
        heldUntil.remove(row.idf);
    } catch (const DbError &e) {
        qWarning("No se pudo anotar el reintento del documento %d: %s", row.idf,
                 qPrintable(e.technicalText()));
        // When even this update fails, the retry time lives only in this object's heldUntil, which
        // pending() honours.
        heldUntil.insert(row.idf, next);
    }
    // Always pending, whether or not the retry time could be written.
    return tell(row.idf, {AuthorizationOutcome::Pending, message});
}
