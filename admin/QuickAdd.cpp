/*
 * Checks the typed values in order and keeps only the first refusal, then stores the article in
 * one transaction and reports the outcome in a Result. A DbError from the transaction becomes the
 * result's error.
 */
#include "QuickAdd.h"

#include "ArticleFields.h"
#include "Sql.h"

#include <QLocale>

namespace quickadd {

Result agregar(const QSqlDatabase &db, const QString &codigo, const QString &descripcion,
               const QString &precio)
{
    Result r;
    r.error = articles::codeRefusal(codigo);
    if (r.error.isEmpty() && descripcion.trimmed().isEmpty())
        r.error = QStringLiteral("Ingrese la descripción del artículo.");
    if (r.error.isEmpty() && descripcion.size() > articles::kDescripcionMax)
        r.error = QStringLiteral("La descripción tiene más de %1 caracteres.")
                      .arg(articles::kDescripcionMax);
    QString why;
    // The price is converted even after an earlier refusal, but its message counts only when
    // nothing came first. A missing result gives the reason in why, and a null stored value means
    // the box was empty.
    const auto pre = articles::toStored(*articles::field(QStringLiteral("PRECIO_VTA")), precio,
                                        QLocale().decimalPoint().at(0), &why);
    if (r.error.isEmpty() && (!pre || pre->isNull()))
        r.error = QStringLiteral("El precio %1.").arg(pre ? QStringLiteral("está vacío") : why);
    if (!r.error.isEmpty())
        return r;
    try {
        r.id = sql::inTransaction(db, [&] {
            // Returning 0 from inside the transaction marks a code already taken. The check and
            // the insert share one transaction, and r.id 0 is turned into the codeTaken sentence
            // below.
            if (articles::idByCode(db, codigo) != 0)
                return 0;
            return articles::insert(db, {{QStringLiteral("CODIGO"), codigo},
                                         {QStringLiteral("DESCRIPCION"), descripcion},
                                         {QStringLiteral("PRECIO_VTA"), *pre}});
        });
    } catch (const DbError &e) {
        r.error = e.fullText();
        return r;
    }
    if (r.id == 0) {
        r.error = articles::codeTaken(codigo);
        return r;
    }
    r.stored = true;
    return r;
}

} // namespace quickadd
