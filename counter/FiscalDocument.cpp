/*
 * Decides, before a sale is stored, whether it goes to the tax authority and with which codes, and
 * builds the pending COMPROBANTES_FISCALES row that addRow adds to the store's execute block. para
 * reads the shop's CUIT and VAT condition and the customer's document and condition. It refuses,
 * with a DbError, any document the authority would reject, so the sale stays open. The remaining
 * functions serve credit and debit notes: they list or look up the customer's electronic invoices,
 * and each invoice found by number passes the same checks in checkedInvoice. lineasDe reads an
 * invoice's lines back as sale lines. Each database read runs inside sql::inTransaction.
 */
#include "FiscalDocument.h"

#include "DbError.h"
#include "DocumentKinds.h"
#include "ExecuteBlock.h"
#include "FiscalKind.h"
#include "FiscalSettings.h"
#include "OpenSale.h"
#include "ReceiverId.h"
#include "SaleLine.h"
#include "Sql.h"

#include <QSqlQuery>

namespace fiscalDocument {

namespace {

// Every refusal carries the same opening sentence telling the cashier the sale is kept open. Being
// noreturn lets callers such as shopCondition call it on a branch that returns no value.
[[noreturn]] void refuse(const QString &reason)
{
    throw DbError(QStringLiteral("La venta no se guardó; sigue abierta.\n\n") + reason + u'.');
}

// Only the first EMPRESA row is read. Both shopCondition and condicionDeLaEmpresa use this query.
const QString kShopSql = QStringLiteral("SELECT FIRST 1 CUIT, CONDICION_IVA FROM EMPRESA");

ShopCondition shopCondition(const QSqlDatabase &db)
{
    QSqlQuery q = sql::run(db, kShopSql);
    // With no EMPRESA row the CUIT is empty, so the shop is refused whatever the condition lookup
    // below gives.
    const QString cuit = q.next() ? q.value(0).toString().trimmed() : QString();
    const auto condition = fiscalCodes::shopConditionFromName(q.value(1).toString().trimmed());
    if (cuit.isEmpty() || !condition)
        refuse(QStringLiteral("Para emitir comprobantes electrónicos cargue el CUIT y la condición "
                              "frente al IVA de la empresa (Configuración, Empresa)"));
    return *condition;
}

// Letters whose documents are invoices a note may correct.
const QStringList kInvoiceLetters{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};

// The same as a condition on d.LETRA (constant text: the letters are the program's own).
QString invoiceLetterCondition()
{
    // With the three letters the condition reads d.LETRA IN ('A', 'B', 'C'); the values are joined
    // into the text rather than bound.
    return QStringLiteral("d.LETRA IN ('%1')").arg(kInvoiceLetters.join(QStringLiteral("', '")));
}

// A MAX over no rows yields NULL rather than no row, so a null value is treated as not found, the
// same as an invalid one.
int invoiceFound(const QVariant &idf, const QString &notFound)
{
    if (!idf.isValid() || idf.isNull())
        throw DbError(notFound);
    return idf.toInt();
}

} // namespace

std::optional<FiscalDocument> para(const QSqlDatabase &db, const OpenSale &sale,
                                   const FiscalSettings &settings)
{
    // The letter the document is stored with is the one the authority's kind goes by.
    const QString letter = documentKindTable::storedLetter(sale.letter().trimmed());
    // A kind that is never sent (whoever the shop and the customer) asks nothing of either.
    if (!settings.activa
        || !fiscalKind::of(ShopCondition::ResponsableInscripto, letter,
                           fiscalCodes::responsableInscripto)
                .isSent())
        return std::nullopt;
    // The shop and customer reads share one transaction; a refuse inside throws out of the lambda,
    // so no FiscalDocument is returned.
    return sql::inTransaction(db, [&]() -> std::optional<FiscalDocument> {
        const ShopCondition shop = shopCondition(db);
        QSqlQuery q = sql::run(
            db,
            QStringLiteral("SELECT DOC_TIPO, DOC_NRO, CONDICION_IVA FROM CLIENTES "
                           "WHERE ID = :id"),
            {{QStringLiteral(":id"), sale.customerId()}});
        // An unknown customer leaves every value invalid. Its null condition then refuses an
        // invoice A and is handed on as not given for any other letter.
        const bool found = q.next();
        const QVariant docTipo = found ? q.value(0) : QVariant();
        const QString docNro = found ? q.value(1).toString() : QString();
        const QVariant condition = found ? q.value(2) : QVariant();
        // A condition not given counts as a final consumer's, except for an invoice A.
        if (condition.isNull() && letter == QLatin1String("A"))
            refuse(QStringLiteral(
                "La Factura A requiere la condición frente al IVA del cliente: "
                "cárguela en sus datos (Configuración, Clientes) o emita una Factura B"));
        // The same receiver code chooses the authority's kind and is stored as CONDICION_IVA.
        const int receiver = receiverId::sentCondition(condition);
        const FiscalKind kind = fiscalKind::of(shop, letter, receiver);
        if (!kind.error.isEmpty())
            refuse(kind.error);
        // Checked again with the real shop condition, since the probe above assumed a responsable
        // inscripto.
        if (!kind.isSent())
            return std::nullopt;
        // Class A gets its own document rules before the general check of the identification.
        if (kind.fiscalClass == FiscalClass::A)
            if (const QString e = receiverId::errorForA(docTipo, docNro); !e.isEmpty())
                refuse(e);
        const ReceiverId id = receiverId::check(docTipo, docNro);
        if (!id.isValid())
            refuse(id.error + QStringLiteral(": corríjalo en los datos del cliente"));
        // Applies only when a limit is configured and the customer has no document. For example,
        // with a limit of 100000, a total of 150000 is refused, while a total of exactly 100000
        // passes because the comparison is strict.
        if (id.sentDocTipo() == fiscalCodes::docNone && settings.limiteConsumidorFinal
            && sale.total() > *settings.limiteConsumidorFinal)
            refuse(
                QStringLiteral(
                    "Un comprobante de %1 a un consumidor final sin identificar supera el límite "
                    "de %2 que fija ARCA: pida el documento del cliente, cárguelo en Clientes y "
                    "elíjalo con F10")
                    .arg(sale.total().toString(), settings.limiteConsumidorFinal->toString()));
        // A note must already carry the invoice it corrects; 0 means none was chosen.
        if (documentKindTable::isNote(letter) && sale.facturaAsociada() == 0)
            refuse(QStringLiteral(
                "Una nota de crédito o débito debe nombrar la factura que corrige: "
                "elija otra vez el documento (Nuevo documento) e indique la factura"));

        FiscalDocument f;
        f.ptoVta = settings.puntoDeVenta;
        f.cbteTipo = kind.cbteTipo;
        f.docTipo = id.sentDocTipo();
        f.docNro = id.sentDocNro();
        f.condicionIva = receiver;
        // Only notes keep the associated invoice; any other letter stores 0 even if the sale still
        // holds one.
        f.asocIdf = documentKindTable::isNote(letter) ? sale.facturaAsociada() : 0;
        return f;
    });
}

// Unlike shopCondition, it does not require a CUIT and does not refuse. It gives nothing when
// there is no row or when the stored name maps to no condition.
std::optional<ShopCondition> condicionDeLaEmpresa(const QSqlDatabase &db)
{
    return sql::inTransaction(db, [&] {
        QSqlQuery q = sql::run(db, kShopSql);
        return q.next() ? fiscalCodes::shopConditionFromName(q.value(1).toString().trimmed())
                        : std::nullopt;
    });
}

// Each value is passed through block.param under its qualified column name instead of being
// written into the SQL text. Only idf, which is already the block's own expression, goes in as
// text.
void addRow(sql::ExecuteBlock &block, const QString &idf, const FiscalDocument &f,
            const QString &caja)
{
    const auto col = [&](const char *column, const QVariant &value) {
        return block.param(QStringLiteral("COMPROBANTES_FISCALES.") + QLatin1String(column), value);
    };
    block.add(
        QStringLiteral("INSERT INTO COMPROBANTES_FISCALES (IDF, CAJA, PTO_VTA, CBTE_TIPO, ESTADO, "
                       "DOC_TIPO, DOC_NRO, CONDICION_IVA, ASOC_IDF) VALUES (%1, %2, %3, %4, 'P', "
                       "%5, %6, %7, %8)")
            .arg(idf, col("CAJA", caja), col("PTO_VTA", f.ptoVta), col("CBTE_TIPO", f.cbteTipo),
                 col("DOC_TIPO", f.docTipo), col("DOC_NRO", f.docNro),
                 col("CONDICION_IVA", f.condicionIva),
                 col("ASOC_IDF",
                     f.asocIdf ? QVariant(f.asocIdf) : QVariant(QMetaType(QMetaType::Int)))));
}

namespace {

// How far back the customer's invoices are offered: a note corrects a recent sale, and the
// documents are read through their date's index.
constexpr int kDiasOfrecidos = 180;
// The cap for the FIRST clause in facturasDelCliente. Invoices beyond it are not offered, and a
// bare number typed for one of them falls through to the own-number search in facturaPorNumero.
constexpr int kFacturasOfrecidas = 50;

// The checks every invoice a note names must pass, on its IDF.
int checkedInvoice(const QSqlDatabase &db, int idf, const QString &name, int idCliente)
{
    // The subquery yields 1 when the document has a fiscal row and NULL otherwise. Column 2 tells
    // whether the invoice was ever sent.
    QSqlQuery q = sql::run(
        db,
        QStringLiteral("SELECT d.ID_CLIENTE, TRIM(d.LETRA), "
                       "(SELECT 1 FROM COMPROBANTES_FISCALES f WHERE f.IDF = d.IDF) "
                       "FROM DOCUMENTOS d WHERE d.IDF = :f"),
        {{QStringLiteral(":f"), idf}});
    if (!q.next())
        throw DbError(QStringLiteral("No hay ningún comprobante %1.").arg(name));
    // LETRA is trimmed in SQL so a padded letter still matches the list.
    if (!kInvoiceLetters.contains(q.value(1).toString()))
        throw DbError(QStringLiteral("El comprobante %1 no es una factura.").arg(name));
    if (q.value(0).toInt() != idCliente)
        throw DbError(QStringLiteral("La factura %1 es de otro cliente.").arg(name));
    if (q.value(2).isNull())
        throw DbError(QStringLiteral("La factura %1 no se envió a la autoridad fiscal: una nota "
                                     "electrónica solo puede corregir una factura electrónica.")
                          .arg(name));
    return idf;
}

// The name of an invoice in the customer's list: as printed once authorised, else its kind and
// its own number.
QString offeredName(const QSqlQuery &q)
{
    // Column positions follow the facturasDelCliente query: 1 is NUMERO, 4 is CBTE_TIPO, 5 is
    // ESTADO, 6 is CBTE_NRO and 7 is PTO_VTA. The printed name is used only for state A with a
    // number.
    const int cbteTipo = q.value(4).toInt();
    if (q.value(5).toString().trimmed() == u"A" && !q.value(6).isNull())
        return fiscalKind::documentName(cbteTipo, q.value(7).toInt(), q.value(6).toLongLong());
    return QStringLiteral("%1 %2 Nº %3 (sin CAE)")
        .arg(fiscalKind::nameOf(cbteTipo), fiscalKind::letterOf(cbteTipo))
        .arg(q.value(1).toLongLong());
}

} // namespace

QList<FacturaCorregible> facturasDelCliente(const QSqlDatabase &db, int idCliente, const QDate &hoy)
{
    return sql::inTransaction(db, [&] {
        // The join keeps only documents that have a fiscal row. The cut-off date is inclusive, 180
        // days before hoy. Ties on the same date are ordered by descending IDF.
        QSqlQuery q = sql::run(
            db,
            QStringLiteral("SELECT FIRST %1 d.IDF, d.NUMERO, d.FECHA, "
                           "CAST(d.TOTAL AS VARCHAR(24)), f.CBTE_TIPO, f.ESTADO, f.CBTE_NRO, "
                           "f.PTO_VTA FROM DOCUMENTOS d JOIN COMPROBANTES_FISCALES f "
                           "ON f.IDF = d.IDF WHERE d.FECHA >= :desde AND d.ID_CLIENTE = :c AND ")
                    .arg(kFacturasOfrecidas)
                + invoiceLetterCondition() + QStringLiteral(" ORDER BY d.FECHA DESC, d.IDF DESC"),
            {{QStringLiteral(":desde"), hoy.addDays(-kDiasOfrecidos)},
             {QStringLiteral(":c"), idCliente}});
        QList<FacturaCorregible> out;
        // A missing authorised number becomes 0, which is what the bare-number search in
        // facturaPorNumero compares against.
        while (q.next())
            out.append({q.value(0).toInt(), offeredName(q), q.value(4).toInt(),
                        q.value(6).isNull() ? 0 : q.value(6).toLongLong(), q.value(2).toDate(),
                        sql::moneyText(q.value(3))});
        return out;
    });
}

int facturaPorNumero(const QSqlDatabase &db, const QString &escrito, int cbteTipo, int idCliente,
                     const QDate &hoy)
{
    // Each path below ends in checkedInvoice or in a number match among the offered invoices, so
    // whatever is returned belongs to the customer and went to the authority.
    const auto typed = fiscalCodes::parsePrintedNumber(escrito);
    if (!typed)
        throw DbError(QStringLiteral("«%1» no es un número de comprobante: escríbalo como está "
                                     "impreso, por ejemplo 00001-00000123.")
                          .arg(escrito.trimmed()));
    // A typed point of sale means the full printed form, looked up among authorised rows only.
    if (typed->ptoVta > 0) {
        const QString name = fiscalKind::documentName(cbteTipo, typed->ptoVta, typed->number);
        return sql::inTransaction(db, [&] {
            // Through the index of the authorised numbers (UNQ_CBTE in schema.sql).
            const QVariant idf = sql::firstValue(
                db,
                QStringLiteral("SELECT IDF FROM COMPROBANTES_FISCALES WHERE ESTADO = 'A' AND "
                               "IIF(CBTE_NRO IS NULL, NULL, PTO_VTA || '-' || CBTE_TIPO || '-' "
                               "|| CBTE_NRO) = :clave"),
                {{QStringLiteral(":clave"),
                  QStringLiteral("%1-%2-%3").arg(typed->ptoVta).arg(cbteTipo).arg(typed->number)}});
            if (!idf.isValid() || idf.isNull())
                throw DbError(QStringLiteral("No hay ninguna %1 autorizada.").arg(name));
            // Found by its printed number, it must still be an invoice of this customer that has a
            // fiscal row.
            return checkedInvoice(db, idf.toInt(), name, idCliente);
        });
    }
    // A bare number: the printed number of one of the invoices offered, else the own number of
    // a document that has no printed one.
    for (const FacturaCorregible &f : facturasDelCliente(db, idCliente, hoy)) {
        // Matches on kind and authorised number among the offered invoices.
        if (f.cbteTipo == cbteTipo && f.cbteNro == typed->number)
            return f.idf;
    }
    const QString name = QStringLiteral("Nº %1").arg(typed->number);
    return sql::inTransaction(db, [&] {
        // The state-A condition is in the ON clause, so a document without an authorised fiscal
        // row keeps null fiscal columns instead of being dropped. Only the first document with
        // that NUMERO is used.
        QSqlQuery q = sql::run(
            db,
            QStringLiteral("SELECT d.IDF, f.CBTE_TIPO, f.PTO_VTA, f.CBTE_NRO FROM DOCUMENTOS d "
                           "LEFT JOIN COMPROBANTES_FISCALES f ON f.IDF = d.IDF AND "
                           "f.ESTADO = 'A' WHERE d.NUMERO = :n"),
            {{QStringLiteral(":n"), typed->number}});
        if (!q.next())
            throw DbError(QStringLiteral("No hay ningún comprobante %1.").arg(name));
        // Its own number is not what its paper shows: the cashier read another document's.
        if (!q.value(3).isNull())
            throw DbError(
                QStringLiteral("No hay ninguna %1 Nº %2 del cliente; el comprobante interno Nº %2 "
                               "se imprimió como %3. Escriba el número con su punto de venta, "
                               "por ejemplo 00001-00000123.")
                    .arg(fiscalKind::nameOf(cbteTipo) + u' ' + fiscalKind::letterOf(cbteTipo))
                    .arg(typed->number)
                    .arg(fiscalKind::documentName(q.value(1).toInt(), q.value(2).toInt(),
                                                  q.value(3).toLongLong())));
        // A document with no printed number still has to pass the invoice, customer and sent
        // checks.
        return checkedInvoice(db, q.value(0).toInt(), name, idCliente);
    });
}

QList<SaleLine> lineasDe(const QSqlDatabase &db, int idf)
{
    return sql::inTransaction(db, [&] {
        // The decimal columns are read as text and parsed by sql::moneyText and sql::decimalText.
        // COALESCE prefers the description stored on the line over the article's own.
        QSqlQuery q = sql::run(
            db,
            QStringLiteral("SELECT L.IDART, CAST(L.CANTIDAD AS VARCHAR(24)), "
                           "CAST(L.PRECIO_VTA AS VARCHAR(24)), CAST(L.IVA AS VARCHAR(24)), "
                           "L.IDRUB, COALESCE(L.DESCRIPCION, A.DESCRIPCION), A.CODIGO "
                           "FROM DETALLE_DOC L LEFT JOIN ARTICULOS A ON A.ID = L.IDART "
                           "WHERE L.IDFAC = :f ORDER BY L.IDD"),
            {{QStringLiteral(":f"), idf}});
        QList<SaleLine> out;
        while (q.next()) {
            SaleLine l;
            l.idArticulo = q.value(0).toInt();
            // An IDART of 0 or NULL reads as 0 and makes a manual line.
            l.kind = l.idArticulo == 0 ? SaleLine::Kind::Manual : SaleLine::Kind::Article;
            l.precio = sql::moneyText(q.value(2));
            l.iva = sql::decimalText<Rate>(q.value(3));
            l.idRubro = q.value(4).toInt();
            l.descripcion = q.value(5).toString().trimmed();
            l.codigo = q.value(6).toString().trimmed();
            // The subtotal and the VAT it contains worked again, as a scan works them.
            l.setCantidad(sql::decimalText<Quantity>(q.value(1)));
            out.append(l);
        }
        return out;
    });
}

int ultimaDelCliente(const QSqlDatabase &db, int idCliente)
{
    return sql::inTransaction(db, [&] {
        // The highest IDF among the customer's invoices that have a fiscal row is taken as the
        // last one. A customer with none gets NULL, and invoiceFound turns it into the error.
        return invoiceFound(
            sql::firstValue(
                db,
                QStringLiteral("SELECT MAX(d.IDF) FROM DOCUMENTOS d JOIN COMPROBANTES_FISCALES f "
                               "ON f.IDF = d.IDF WHERE d.ID_CLIENTE = :c AND ")
                    + invoiceLetterCondition(),
                {{QStringLiteral(":c"), idCliente}}),
            QStringLiteral("El cliente no tiene ninguna factura electrónica."));
    });
}

} // namespace fiscalDocument
