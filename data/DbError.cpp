/*
 * Turns a failed database action into text for the shop and for the log. A DbError keeps the
 * caller's Spanish sentence and the engine's trimmed text. advice() reads that text in three
 * steps: first a schema exception's own message, then the first matching row of kAdvice, then a
 * general sentence. fullText() writes the technical text to the log and adds the advice for the
 * user. The predicates use the same table lookup to sort a failure into a conflict, a full disk or
 * an unreachable server.
 */
#include "DbError.h"

#include <QDebug>
#include <QRegularExpression>

#include <array>
#include <vector>

namespace {

// The kinds of failure the table tells apart. Only Conflict, DiskFull and Network are tested by
// name, in the predicates at the end.
enum class Cause {
    Locked,
    DiskFull,
    Login,
    Permission,
    NotFound,
    Network,
    Repeated,
    InUse,
    Conflict,
    TooLong,
    Missing
};

// One row of kAdvice: the row matches when any of its texts appears in the engine's text, ignoring
// case. Its sentence is then the advice.
struct Advice
{
    Cause cause;
    std::vector<const char *> texts; // any of them in the engine's text
    const char *sentence;
};

// Checked in this order: the engine's text of one failure may name several causes (a lock
// failure is an I/O error too).
const std::array kAdvice{
    Advice{Cause::Locked,
           {"Database already opened with engine instance", "\"lock\" operation"},
           "La base de datos está abierta en otro programa de esta computadora (Tarvo u otro). "
           "Ciérrelo y vuelva a intentarlo; para usarla desde varios programas a la vez, "
           "compártala a través de un servidor Firebird."},
    Advice{Cause::DiskFull,
           {"No space left on device", "Disk quota exceeded"},
           "El disco de la base de datos está lleno. Libere espacio en ese disco y vuelva a "
           "intentarlo."},
    Advice{Cause::Login,
           {"Your user name and password are not defined"},
           "El usuario o la contraseña de la base de datos no son válidos. Corríjalos en la "
           "sección Database de Tarvo.ini y vuelva a abrir el programa."},
    Advice{Cause::Permission,
           {"Permission denied", "no permission for"},
           "El programa no tiene permiso para usar la base de datos o su archivo. Pida a quien "
           "administra la computadora que le dé acceso y vuelva a intentarlo."},
    Advice{Cause::NotFound,
           {"No such file or directory", "\"open\" operation"},
           "No se encontró el archivo de la base de datos. Revise la ubicación en la sección "
           "Database de Tarvo.ini o restaure una copia de seguridad."},
    Advice{Cause::Network,
           {"Connection refused", "Unable to complete network request", "connection lost",
            "connection shutdown", "Error reading data from the connection",
            "Error writing data to the connection", "Failed to establish a connection",
            "connection rejected", "Connection reset"},
           "No se pudo comunicar con el servidor de la base de datos. Revise que esté encendido "
           "y que la red funcione, y vuelva a intentarlo."},
    Advice{Cause::Repeated,
           {"violation of PRIMARY or UNIQUE KEY", "attempt to store duplicate value"},
           "Ya existe un registro con ese mismo dato (un código repetido, por ejemplo). "
           "Cámbielo y vuelva a guardar."},
    Advice{Cause::InUse,
           {"violation of FOREIGN KEY"},
           "El registro está en uso por otros datos, o se refiere a uno que no existe (un rubro "
           "que todavía tiene artículos, por ejemplo). Revíselo y vuelva a intentarlo."},
    Advice{Cause::Conflict,
           {"update conflicts with concurrent update", "deadlock"},
           "Otra caja cambió los mismos datos al mismo tiempo. Vuelva a intentarlo."},
    Advice{Cause::TooLong,
           {"string right truncation", "numeric value is out of range", "arithmetic exception"},
           "Un dato es más largo o más grande de lo que admite la base de datos. Acórtelo y "
           "vuelva a guardar."},
    Advice{Cause::Missing,
           {"validation error for column", "cannot be NULL"},
           "Falta un dato obligatorio. Complételo y vuelva a guardar."},
};

// Returns the first row, in table order, with any text contained in databaseText, or nullptr. An
// empty text contains none of the texts, so a DbError without engine text matches no row.
const Advice *adviceFor(const QString &databaseText)
{
    for (const Advice &a : kAdvice) {
        for (const char *text : a.texts) {
            if (databaseText.contains(QLatin1String(text), Qt::CaseInsensitive))
                return &a;
        }
    }
    return nullptr;
}

// The advice for an engine text that neither the schema-exception pattern nor any row of kAdvice
// recognises.
const QString kGeneral = QStringLiteral(
    "Falló la base de datos. Vuelva a intentarlo; si se repite, avise a quien le da soporte: el "
    "detalle quedó anotado en tarvo.log, en la carpeta de datos del programa.");

} // namespace

// The default, invalid QSqlError leaves m_dbText empty. Then fullText() and technicalText() return
// the message alone, and every predicate answers false.
DbError::DbError(QString message, const QSqlError &cause)
    : std::runtime_error(message.toStdString())
    , m_message(std::move(message))
    , m_dbText(cause.isValid() ? cause.text().trimmed() : QString())
{
}

// Takes only the engine text of the earlier error, not its message. The advice and the predicates
// still describe the original failure.
DbError::DbError(QString message, const DbError &cause)
    : std::runtime_error(message.toStdString())
    , m_message(std::move(message))
    , m_dbText(cause.m_dbText)
{
}

QString DbError::advice(const QString &databaseText)
{
    // Before the pattern and the table, empty text has no advice at all, not even the general
    // sentence.
    if (databaseText.isEmpty())
        return {};
    // "exception 3 NAME The text." : the schema's own exceptions carry a Spanish text.
    static const QRegularExpression own(
        QStringLiteral("exception \\d+\\s+-?\\s*[A-Z0-9_$]+\\s+-?\\s*(.+?)"
                       "(?:\\s+-?\\s*At (?:trigger|procedure|block).*)?$"),
        QRegularExpression::DotMatchesEverythingOption);
    // The match need not start the text. For "exception 3 NAME The text. At trigger 'X'", the lazy
    // capture stops before the optional "At trigger" tail and yields "The text.". simplified()
    // then collapses line breaks and runs of spaces.
    if (const auto m = own.match(databaseText); m.hasMatch())
        return m.captured(1).simplified();
    const Advice *a = adviceFor(databaseText);
    // Text that is not a schema exception gets its row's sentence, or the general one.
    return a ? QString::fromUtf8(a->sentence) : kGeneral;
}

QString DbError::fullText() const
{
    if (m_dbText.isEmpty())
        return m_message;
    // Each call logs the engine's English text, so the user never sees it but support can find it.
    qWarning().noquote() << technicalText();
    const QString what = advice(m_dbText);
    // A schema exception whose own text equals the caller's sentence is shown once, not twice.
    return what == m_message ? m_message : m_message + QStringLiteral("\n\n") + what;
}

QString DbError::technicalText() const
{
    if (m_dbText.isEmpty())
        return m_message;
    return m_message + QStringLiteral("\n") + m_dbText;
}

// The first matching row decides. An engine text that also matches a row above Conflict, such as a
// lock failure, is classified by that row, and this returns false.
bool DbError::isUpdateConflict() const
{
    const Advice *a = adviceFor(m_dbText);
    return a && a->cause == Cause::Conflict;
}

bool DbError::isDiskFull() const
{
    const Advice *a = adviceFor(m_dbText);
    return a && a->cause == Cause::DiskFull;
}

// True only when the first matching row is the Network one. A refused login or a missing file is a
// different cause.
bool DbError::isUnreachable() const
{
    const Advice *a = adviceFor(m_dbText);
    return a && a->cause == Cause::Network;
}
