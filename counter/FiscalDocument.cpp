#include "FiscalDocument.h"

#include "DbError.h"
#include "DocumentKinds.h"
#include "ExecuteBlock.h"
#include "FiscalKind.h"
#include "FiscalSettings.h"
#include "OpenSale.h"
#include "ReceiverId.h"
#include "Sql.h"

#include <QSqlQuery>

namespace fiscalDocument {

namespace {

[[noreturn]] void refuse(const QString &reason)
{
    throw DbError(QStringLiteral("La venta no se guardó; sigue abierta.\n\n") + reason + u'.');
}

ShopCondition shopCondition(const QSqlDatabase &db)
{
    QSqlQuery q = sql::run(db, QStringLiteral("SELECT FIRST 1 CUIT, CONDICION_IVA FROM EMPRESA"));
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
    return QStringLiteral("d.LETRA IN ('%1')").arg(kInvoiceLetters.join(QStringLiteral("', '")));
}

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
    const QString letter = sale.letter().trimmed();
    // A kind that is never sent (whoever the shop and the customer) asks nothing of either.
    if (!settings.activa
        || !fiscalKind::of(ShopCondition::Monotributo, letter, fiscalCodes::consumidorFinal)
                .isSent())
        return std::nullopt;
    return sql::inTransaction(db, [&]() -> std::optional<FiscalDocument> {
        const ShopCondition shop = shopCondition(db);
        QSqlQuery q = sql::run(
            db,
            QStringLiteral("SELECT DOC_TIPO, DOC_NRO, CONDICION_IVA FROM CLIENTES "
                           "WHERE ID = :id"),
            {{QStringLiteral(":id"), sale.customerId()}});
        const bool found = q.next();
        const QVariant docTipo = found ? q.value(0) : QVariant();
        const QString docNro = found ? q.value(1).toString() : QString();
        const QVariant condition = found ? q.value(2) : QVariant();
        // A condition not given counts as a final consumer's, except for an invoice A.
        if (condition.isNull() && letter == QLatin1String("A"))
            refuse(QStringLiteral(
                "La Factura A requiere la condición frente al IVA del cliente: "
                "cárguela en sus datos (Configuración, Clientes) o emita una Factura B"));
        const int receiver = receiverId::sentCondition(condition);
        const FiscalKind kind = fiscalKind::of(shop, letter, receiver);
        if (!kind.error.isEmpty())
            refuse(kind.error);
        if (!kind.isSent())
            return std::nullopt;
        if (kind.fiscalClass == FiscalClass::A)
            if (const QString e = receiverId::errorForA(docTipo, docNro); !e.isEmpty())
                refuse(e);
        const ReceiverId id = receiverId::check(docTipo, docNro);
        if (!id.isValid())
            refuse(id.error + QStringLiteral(": corríjalo en los datos del cliente"));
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
        f.asocIdf = documentKindTable::isNote(letter) ? sale.facturaAsociada() : 0;
        return f;
    });
}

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

int facturaPorNumero(const QSqlDatabase &db, int numero, int idCliente)
{
    return sql::inTransaction(db, [&] {
        QSqlQuery q = sql::run(
            db,
            QStringLiteral("SELECT d.IDF, d.ID_CLIENTE, TRIM(d.LETRA), "
                           "(SELECT 1 FROM COMPROBANTES_FISCALES f WHERE f.IDF = d.IDF) "
                           "FROM DOCUMENTOS d WHERE d.NUMERO = :n"),
            {{QStringLiteral(":n"), numero}});
        if (!q.next())
            throw DbError(QStringLiteral("No hay ningún comprobante Nº %1.").arg(numero));
        if (!kInvoiceLetters.contains(q.value(2).toString()))
            throw DbError(QStringLiteral("El comprobante Nº %1 no es una factura.").arg(numero));
        if (q.value(1).toInt() != idCliente)
            throw DbError(QStringLiteral("La factura Nº %1 es de otro cliente.").arg(numero));
        if (q.value(3).isNull())
            throw DbError(
                QStringLiteral("La factura Nº %1 no se envió a la autoridad fiscal: una nota "
                               "electrónica solo puede corregir una factura electrónica.")
                    .arg(numero));
        return q.value(0).toInt();
    });
}

int ultimaDelCliente(const QSqlDatabase &db, int idCliente)
{
    return sql::inTransaction(db, [&] {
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
