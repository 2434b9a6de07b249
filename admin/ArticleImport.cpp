/*
 * Imports articles from a spreadsheet or text file into one transaction, following ImportSettings.
 * run maps each configured column to an article field and opens an ImportReader. For text files it
 * takes the row before filaInicial as the header, and it resolves the columns on the first
 * non-blank data row. convert turns each row into a values list with one slot per distinct field,
 * and the rows are queued in an ImportBatch, whose flush reports one outcome per queued row. With
 * logging on, refused rows are written to the log and counted; with logging off, the first refusal
 * ends the import. m_rubros caches category ids by name for one run, and the commit happens only
 * after every check at the end has passed.
 */
#include "ArticleImport.h"

#include "AppPaths.h"
#include "ArticleFields.h"
#include "ImportBatch.h"
#include "Sql.h"

#include <QDate>
#include <QFile>
#include <QLocale>
#include <QTextStream>

// One column mapping from the settings. where is "start-length" for fixed text, or else a header
// name, a 1-based number or sheet letters. index is -1 until resolve runs. When a field is mapped
// twice, its columns share a slot.
struct ArticleImport::Column
{
    QString field;  // article column
    QString where;  // as written in the settings, for messages
    int index = -1; // cell of the row
    int start = 0;  // fixed text: characters start..start+length-1 of the line
    int length = -1;
    bool seen = false;
    const articles::Field *f = nullptr;
    int slot = 0; // the field's place among the distinct mapped fields
};

QString ImportResult::summary() const
{
    // imported counts both added and updated rows, so added is imported minus updated. Example:
    // imported 5, updated 2, rejected 1 gives "3 artículos agregados, 2 actualizados, 1 fila
    // rechazada".
    const auto count = [](int n, const char *one, const char *many) {
        return QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(n == 1 ? one : many));
    };
    return QStringList{count(imported - updated, "artículo agregado", "artículos agregados"),
                       count(updated, "actualizado", "actualizados"),
                       count(rejected, "fila rechazada", "filas rechazadas")}
        .join(QStringLiteral(", "));
}

ArticleImport::ArticleImport(QSqlDatabase db, ImportSettings settings)
    : m_db(std::move(db))
    , m_settings(std::move(settings))
{
}

namespace {

using Kind = ImportReader::Kind;

bool isSheet(Kind k)
{
    return k == Kind::Xls || k == Kind::Xlsx || k == Kind::Ods;
}

// "A" is 0, "AB" is 27; -1 when the text is not column letters.
int letters(const QString &text)
{
    // At most three letters, which the caller uppercases first. "Z" gives 26 - 1 = 25; "AB" gives
    // 1*26 + 2 - 1 = 27.
    if (text.isEmpty() || text.size() > 3)
        return -1;
    int c = 0;
    for (QChar ch : text) {
        if (ch < u'A' || ch > u'Z')
            return -1;
        c = c * 26 + (ch.unicode() - 'A' + 1);
    }
    return c - 1;
}

QString asText(const QVariant &v)
{
    // A whole double below 1e15 is written without decimals, so a code read as the number 123456.0
    // becomes "123456". Any other double uses 15 significant digits in the C locale.
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        if (d == qint64(d) && qAbs(d) < 1e15)
            return QString::number(qint64(d));
        return QLocale::c().toString(d, 'g', 15);
    }
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(Qt::ISODate);
    return v.toString();
}

// An empty cell, or one of blanks only: a row of them is no row.
bool isBlank(const QVariant &v)
{
    if (v.isNull())
        return true;
    if (v.typeId() == QMetaType::QString) {
        const QString t = v.toString();
        return std::all_of(t.begin(), t.end(), [](QChar c) { return c.isSpace(); });
    }
    // Non-text values are blank when their text form is empty, as an invalid QVariant is.
    return asText(v).trimmed().isEmpty();
}

} // namespace

QString ArticleImport::place(const Column &c) const
{
    // Example for a sheet: "columna B (CODIGO)". For other text kinds the where part is left out.
    return isSheet(m_settings.tipo) || m_settings.tipo == Kind::Fixed
               ? QStringLiteral("columna %1 (%2)").arg(c.where, c.field)
               : QStringLiteral("columna %1").arg(c.field);
}

bool ArticleImport::resolve(QList<Column> &columns, const QStringList &names, QString *error) const
{
    for (Column &c : columns) {
        const QString w = c.where.trimmed();
        if (m_settings.tipo == Kind::Fixed) {
            // "1-13" gives start 0 and length 13. index 0 is used because convert cuts every fixed
            // column from the row's first cell, which is the whole line.
            const QStringList parts = w.split(u'-');
            bool ok1 = false;
            bool ok2 = false;
            if (parts.size() == 2) {
                c.start = parts.at(0).trimmed().toInt(&ok1) - 1;
                c.length = parts.at(1).trimmed().toInt(&ok2);
            }
            if (!ok1 || !ok2 || c.start < 0 || c.length < 1) {
                *error = QStringLiteral("%1=%2: en texto de columnas fijas escriba inicio-largo, "
                                        "por ejemplo 1-13.")
                             .arg(c.field, w);
                return false;
            }
            c.index = 0;
            continue;
        }
        // The tests run in a fixed order: header name (case-insensitive), then a 1-based number,
        // then sheet letters. So a header literally named "2" wins over the second column.
        bool isNumber = false;
        const int number = w.toInt(&isNumber);
        if (names.contains(w, Qt::CaseInsensitive)) {
            for (int i = 0; i < names.size(); ++i) {
                if (names.at(i).compare(w, Qt::CaseInsensitive) == 0) {
                    c.index = i;
                    break;
                }
            }
        } else if (isNumber && number >= 1) {
            c.index = number - 1;
        } else if (isSheet(m_settings.tipo) && letters(w.toUpper()) >= 0) {
            c.index = letters(w.toUpper());
        } else {
            *error =
                QStringLiteral("No existe la columna «%1» (%2) en el archivo.").arg(w, c.field);
            return false;
        }
        // Without a header, an index beyond the row is not refused here; run catches it later
        // through seen.
        if (!names.isEmpty() && c.index >= names.size()) {
            *error =
                QStringLiteral("No existe la columna «%1» (%2) en el archivo.").arg(w, c.field);
            return false;
        }
    }
    return true;
}

bool ArticleImport::convert(const QVariantList &row, const QList<Column> &columns,
                            QVariantList &values, QString *why, QStringList *notes)
{
    // Every slot is reset so that nothing from the previous row carries over.
    values.fill(QVariant());
    for (const Column &c : columns) {
        // A cell beyond the row's end reads as an invalid QVariant and so counts as empty.
        QVariant cell = row.value(c.index);
        if (m_settings.tipo == Kind::Fixed)
            cell = cell.toString().mid(c.start, c.length).trimmed();
        const auto refuse = [&](QString reason) {
            if (reason.endsWith(u'.'))
                reason.chop(1);
            *why = place(c) + QStringLiteral(": ") + reason;
            return false;
        };
        if (cell.typeId() == QMetaType::QString) {
            const QString t = cell.toString().trimmed();
            // A spreadsheet in Spanish writes VERDADERO where the settings say Verdadero.
            const auto is = [&t](const QString &text) {
                return t.size() == text.size() && t.compare(text, Qt::CaseInsensitive) == 0;
            };
            if (t.isEmpty() || is(m_settings.textoNulo))
                cell = QVariant();
            else if (is(m_settings.textoVerdadero))
                cell = true;
            else if (is(m_settings.textoFalso))
                cell = false;
        }
        const articles::Field &f = *c.f;
        QVariant &value = values[c.slot];
        // A boolean cell in a text field is written with the settings' true or false text.
        if (f.kind == articles::Field::Text || f.kind == articles::Field::Rubro) {
            if (cell.typeId() == QMetaType::Bool)
                cell = cell.toBool() ? m_settings.textoVerdadero : m_settings.textoFalso;
            QString text = asText(cell).trimmed();
            if (f.kind == articles::Field::Rubro) {
                if (text.isEmpty())
                    continue;
                // A numeric category cell is taken as an existing category id and checked. A text
                // cell is a name, which is looked up or created inside the import's transaction.
                if (cell.typeId() == QMetaType::Double) {
                    QSqlQuery q = sql::prepare(
                        m_db, QStringLiteral("SELECT 1 FROM RUBRO WHERE ID = :id"));
                    q.bindValue(QStringLiteral(":id"), text.toInt());
                    sql::exec(q);
                    if (!q.next())
                        return refuse(QStringLiteral("no existe el rubro %1").arg(text));
                    value = text.toInt();
                    continue;
                }
                // The name is cut to ID_RUBRO's 40 characters before lookup, so two names that
                // differ only after that share one category.
                text = text.left(f.maxLength);
                auto it = m_rubros.find(text);
                if (it == m_rubros.end())
                    it = m_rubros.insert(text, articles::rubroByName(m_db, text, true));
                value = *it;
                continue;
            }
            if (f.column == QLatin1String("CODIGO")) {
                const QString refusal = articles::codeRefusal(text);
                if (!refusal.isEmpty())
                    return refuse(refusal);
            } else if (text.size() > f.maxLength) {
                if (f.column != QLatin1String("DESCRIPCION"))
                    return refuse(QStringLiteral("«%1» tiene más de %2 caracteres")
                                      .arg(text)
                                      .arg(f.maxLength));
                *notes << place(c)
                              + QStringLiteral(": descripción cortada a %1 caracteres")
                                    .arg(f.maxLength);
                text = text.left(f.maxLength);
            }
            // An empty text leaves the slot as it was, so a field mapped twice keeps the last
            // non-empty cell.
            if (!text.isEmpty())
                value = text;
            continue;
        }
        // A date is refused outright rather than being converted to a number.
        if (cell.typeId() == QMetaType::QDate || cell.typeId() == QMetaType::QDateTime)
            return refuse(QStringLiteral("«%1» es una fecha, no un número").arg(asText(cell)));
        if (cell.typeId() == QMetaType::Bool)
            cell = cell.toBool() ? 1.0 : 0.0;
        QString reason;
        const auto stored = articles::toStored(f, cell, m_settings.separadorDecimal, &reason);
        if (!stored)
            return refuse(reason);
        // Exact: the stored value is a whole number of the column's units.
        if (!stored->isNull())
            value = qRound64(
                stored->toDouble()
                * double(f.kind == articles::Field::Quantity ? Quantity::unit : Money::unit));
    }
    return true;
}

ImportResult ArticleImport::run(const QString &path, const Progress &progress)
{
    ImportResult result;
    QList<Column> columns;
    bool hasCode = false;
    for (const auto &[field, where] : m_settings.columnas) {
        // RUBRO in the settings names the ID_RUBRO field.
        const QString name = field == QLatin1String("RUBRO") ? QStringLiteral("ID_RUBRO") : field;
        if (!articles::field(name)) {
            result.error =
                QStringLiteral("[Columnas] %1: no es un campo de los artículos.").arg(field);
            return result;
        }
        hasCode = hasCode || name == QLatin1String("CODIGO");
        columns.append({name, where});
    }
    // A field mapped twice takes the last non-empty cell of its columns.
    QList<const articles::Field *> fields;
    for (Column &c : columns) {
        c.f = articles::field(c.field);
        // Example: CODIGO mapped to columns B and C gives both columns slot 0.
        c.slot = int(fields.indexOf(c.f));
        if (c.slot < 0) {
            c.slot = int(fields.size());
            fields << c.f;
        }
    }
    if (!hasCode) {
        result.error = QStringLiteral("Indique en qué columna está el código (CODIGO).");
        return result;
    }
    std::optional<QString> pricePlace;
    for (const Column &c : std::as_const(columns)) {
        // The last PRECIO_VTA column names the place used in the NoPrice message. Whether one
        // exists is passed on to ImportBatch.
        if (c.field == QLatin1String("PRECIO_VTA"))
            pricePlace = place(c);
    }
    auto reader = ImportReader::open(m_settings.tipo, path, m_settings.textOptions(),
                                     &result.error);
    if (!reader)
        return result;
    if (!reader->open(m_settings.hoja)) {
        result.error = reader->error();
        return result;
    }

    QFile log;
    QTextStream logText(&log);
    // The log is truncated on each run, and its path is returned even when the import fails.
    if (m_settings.registrarErrores) {
        result.logPath = AppPaths::filePath(QStringLiteral("error.log"));
        log.setFileName(result.logPath);
        if (!log.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
            result.error =
                QStringLiteral("No se pudo escribir %1: %2").arg(result.logPath, log.errorString());
            return result;
        }
        logText << QStringLiteral("Importación de %1\n").arg(path);
    }
    // Counters are reset to zero but the log path is kept, and the error is also written to the
    // log.
    const auto fail = [&](const QString &error) {
        result = ImportResult{0, 0, 0, false, false, error, result.logPath};
        if (log.isOpen())
            logText << error << u'\n';
        return result;
    };

    // The cache is cleared so that each run looks names up again in its own transaction.
    m_rubros.clear();
    try {
        sql::Transaction tx(m_db);
        ImportBatch batch(m_db, fields, m_settings.actualizar, pricePlace.has_value());
        // The rows in the batch, for their outcomes: the row's number, code and notes.
        struct Pending
        {
            qint64 row;
            QString code;
            QStringList notes;
        };
        QList<Pending> pending;
        // A refused row: logged and skipped, or with logging off the reason nothing is stored.
        const auto refused = [&](qint64 row, const QString &why) -> std::optional<QString> {
            const QString message = QStringLiteral("Fila %1, %2").arg(row).arg(why);
            if (!m_settings.registrarErrores)
                return message + QStringLiteral(". No se importó nada.");
            ++result.rejected;
            logText << message << u'\n';
            return std::nullopt;
        };
        const auto writeNotes = [&](qint64 row, const QStringList &notes) {
            for (const QString &note : notes) {
                if (log.isOpen())
                    logText << QStringLiteral("Fila %1, %2\n").arg(row).arg(note);
            }
        };
        // Writes the batch and settles its rows in order; the first refusal that stops the import.
        const auto flush = [&]() -> std::optional<QString> {
            // The outcomes are assumed to match pending in count and order, one outcome for each
            // row added since the last flush.
            const QList<ImportBatch::Outcome> outcomes = batch.flush();
            for (qsizetype i = 0; i < outcomes.size(); ++i) {
                const Pending &p = pending.at(i);
                writeNotes(p.row, p.notes);
                QString why;
                switch (outcomes.at(i)) {
                case ImportBatch::Outcome::Updated:
                    ++result.updated;
                    [[fallthrough]];
                case ImportBatch::Outcome::Added:
                    ++result.imported;
                    continue;
                case ImportBatch::Outcome::CodeTaken:
                    // Stored before, by another register while this import ran, or by an
                    // earlier row of the list.
                    why = articles::codeTakenReason(p.code);
                    break;
                case ImportBatch::Outcome::NoPrice:
                    // An article sold at no price is never what an empty cell meant. FreeXL
                    // gives a formula cell of an .xls no value, neither the formula nor its result.
                    why = *pricePlace + QStringLiteral(": falta el precio");
                    if (m_settings.tipo == Kind::Xls)
                        why += QStringLiteral(" (si la celda tiene una fórmula, guarde la lista "
                                              "como .xlsx: de un .xls no se puede leer su valor)");
                    break;
                }
                if (auto stop = refused(p.row, why))
                    return stop;
            }
            pending.clear();
            return std::nullopt;
        };
        // Always found, because run returned earlier when no column maps CODIGO.
        const int codeSlot = int(fields.indexOf(articles::field(QStringLiteral("CODIGO"))));
        QStringList header = reader->columnNames();
        bool resolved = false;
        qint64 dataRows = 0;
        QVariantList row;
        QVariantList values(fields.size());
        while (reader->next(row)) {
            const qint64 n = reader->rowNumber();
            // Progress is reported every 200 rows; a false answer cancels the import before
            // anything is committed.
            if (progress && n % 200 == 0 && !progress(n)) {
                result = ImportResult{};
                result.cancelled = true;
                result.error = QStringLiteral("Importación cancelada: no se guardó nada.");
                return result;
            }
            // Example: with filaInicial 2, row 1 becomes the header of a text file that gave no
            // column names.
            if (n < m_settings.filaInicial) {
                if (n == m_settings.filaInicial - 1 && header.isEmpty()
                    && !isSheet(m_settings.tipo))
                    for (const QVariant &v : std::as_const(row))
                        header << asText(v).trimmed();
                continue;
            }
            // Blank rows are skipped before the data row count, so a sheet of blank rows counts as
            // having no data.
            if (std::all_of(row.begin(), row.end(), isBlank))
                continue;
            // Resolution waits for the first data row so that a header taken from the text file is
            // available.
            if (!resolved) {
                QString error;
                if (!resolve(columns, header, &error))
                    return fail(error);
                resolved = true;
            }
            ++dataRows;
            for (Column &c : columns)
                c.seen = c.seen || c.index < row.size();
            QString why;
            QStringList notes;
            // A row can pass convert yet have no code, because an empty code cell leaves its slot
            // null.
            if (convert(row, columns, values, &why, &notes) && values.at(codeSlot).isNull())
                why = QStringLiteral("sin código");
            if (why.isEmpty()) {
                batch.add(values);
                pending.append({n, values.at(codeSlot).toString(), notes});
                if (batch.isFull()) {
                    if (auto stop = flush())
                        return fail(*stop);
                }
                continue;
            }
            // The rows before it settle first, so that rows are reported in their order.
            if (auto stop = flush())
                return fail(*stop);
            writeNotes(n, notes);
            if (auto stop = refused(n, why))
                return fail(*stop);
        }
        if (auto stop = flush())
            return fail(*stop);
        // A reader error after the loop means the file was not read to its end.
        if (!reader->error().isEmpty())
            return fail(reader->error() + QStringLiteral(" No se importó nada."));
        if (dataRows == 0)
            return fail(QStringLiteral("La hoja no tiene filas para importar desde la fila %1.")
                            .arg(m_settings.filaInicial));
        // A column that no row reached is reported as missing. Fixed text is excluded because its
        // columns always read cell 0.
        for (const Column &c : std::as_const(columns)) {
            if (!c.seen && m_settings.tipo != Kind::Fixed)
                return fail(QStringLiteral("No existe la columna «%1» (%2) en el archivo.")
                                .arg(c.where, c.field));
        }
        // Even with logging on, an import where every row was refused stores nothing.
        if (result.imported == 0)
            return fail(QStringLiteral("Ninguna fila se pudo importar: %1.").arg(result.summary()));
        tx.commit();
    } catch (const DbError &e) {
        return fail(e.fullText());
    }
    // Reached only after the commit, so stored is true only when the transaction was committed.
    result.stored = true;
    if (log.isOpen())
        logText << result.summary() << u'\n';
    return result;
}
