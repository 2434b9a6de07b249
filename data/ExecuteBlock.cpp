/*
 * Builds the text of an EXECUTE BLOCK from the parameters, variables, output columns and body
 * lines gathered by ExecuteBlock, and runs such blocks in BlockTransaction, a write transaction
 * started through the client library on the attachment the Qt driver reports. Prepared statements
 * are kept in one process-wide map, keyed by connection name and then by block text, and guarded
 * by one mutex. A connection's statements are dropped when its attachment changes or when
 * forgetKeptStatements is called. run takes the kept statement for the block's text, preparing it
 * on first use, binds the block's values and executes it; a block with RETURNS also has its single
 * row fetched and its cursor closed. Unless commit succeeds, the destructor rolls the transaction
 * back.
 */
#include "ExecuteBlock.h"

#include "DbError.h"
#include "FbStatement.h"
#include "FbStatus.h"
#include "Tdm.h"

#include <QMutex>
#include <QSqlDriver>
#include <QSqlError>

#include <map>
#include <memory>

namespace sql {

// The header stores both handles as unsigned and passes their addresses to the client library, so
// the sizes must match.
static_assert(sizeof(isc_db_handle) == sizeof(unsigned)
              && sizeof(isc_tr_handle) == sizeof(unsigned));

QString ExecuteBlock::param(const QString &column, const QVariant &value)
{
    return typedParam(QStringLiteral("TYPE OF COLUMN ") + column, value);
}

QString ExecuteBlock::typedParam(const QString &type, const QVariant &value)
{
    // Names follow position, so each name's number is its index in m_values, which bind matches to
    // the "?" marks in order: with three parameters already declared, the next one is "P3 TYPE OF
    // COLUMN T.C = ?" and it is referred to as ":P3".
    const QString name = QStringLiteral("P%1").arg(m_params.size());
    m_params << name + u' ' + type + QStringLiteral(" = ?");
    m_values << value;
    return u':' + name;
}

void ExecuteBlock::declare(const QString &variable)
{
    m_variables << variable;
}

void ExecuteBlock::returns(const QString &columns)
{
    m_returns = columns;
}

void ExecuteBlock::add(const QString &statement)
{
    m_body << statement + u';';
}

void ExecuteBlock::beginIf(const QString &condition)
{
    // Each beginIf opens a BEGIN that only endIf closes; an unmatched call leaves the text
    // unbalanced and its preparation fails.
    m_body << QStringLiteral("IF (") + condition + QStringLiteral(") THEN BEGIN");
}

void ExecuteBlock::endIf()
{
    m_body << QStringLiteral("END");
}

// Only the block's shape goes into the text. For example, one INTEGER parameter, RETURNS "ID
// INTEGER" and one statement give "EXECUTE BLOCK (P0 INTEGER = ?) RETURNS (ID INTEGER)
// AS\nBEGIN\n…;\nSUSPEND;\nEND", the same text whatever the value.
QString ExecuteBlock::text() const
{
    QString t = QStringLiteral("EXECUTE BLOCK");
    if (!m_params.isEmpty())
        t += QStringLiteral(" (") + m_params.join(QStringLiteral(", ")) + u')';
    if (!m_returns.isEmpty())
        t += QStringLiteral(" RETURNS (") + m_returns + u')';
    t += QStringLiteral(" AS\n");
    for (const QString &v : m_variables)
        t += QStringLiteral("DECLARE ") + v + QStringLiteral(";\n");
    t += QStringLiteral("BEGIN\n");
    for (const QString &s : m_body)
        t += s + u'\n';
    if (!m_returns.isEmpty())
        t += QStringLiteral("SUSPEND;\n");
    return t + QStringLiteral("END");
}

namespace {

// The statements kept on each connection (by its name), with the attachment they belong to.
struct Kept
{
    // The attachment the statements were prepared on; 0 while there are none.
    isc_db_handle attachment = 0;
    // Keyed by the whole block text, so each shape of block has one prepared statement per
    // connection.
    std::map<QString, std::unique_ptr<fb::Statement>> statements;

    void drop()
    {
        ISC_STATUS_ARRAY ignored; // a lost attachment took its statements with it
        for (auto &[text, s] : statements)
            isc_dsql_free_statement(ignored, &s->handle, DSQL_drop);
        statements.clear();
        // With the attachment reset to 0, the next run records its own attachment and prepares
        // again.
        attachment = 0;
    }
};

// A single lock guards the map of every connection.
QMutex g_keptLock;
std::map<QString, Kept> g_kept;

QSqlError errorOf(const ISC_STATUS *status)
{
    return QSqlError(QString(), fbStatusText(status), QSqlError::StatementError,
                     QString::number(isc_sqlcode(status)));
}

// A closed database, a missing driver, or a handle of some other size all give 0, which makes
// beginning a transaction fail.
isc_db_handle attachmentOf(const QSqlDatabase &db)
{
    const QVariant h = db.isOpen() && db.driver() ? db.driver()->handle() : QVariant();
    if (!h.isValid() || h.metaType().sizeOf() != sizeof(isc_db_handle))
        return 0;
    return *static_cast<const isc_db_handle *>(h.constData());
}

} // namespace

void forgetKeptStatements(const QSqlDatabase &db)
{
    QMutexLocker lock(&g_keptLock);
    // The entry is erased after its statements are freed, so the next run starts a fresh one.
    if (const auto found = g_kept.find(db.connectionName()); found != g_kept.end()) {
        found->second.drop();
        g_kept.erase(found);
    }
}

BlockTransaction::BlockTransaction(QSqlDatabase db)
    : m_db(std::move(db))
{
    static const char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_concurrency, isc_tpb_wait};
    ISC_STATUS_ARRAY status;
    // The attachment is read again on each try, because reopenLost may give the connection a new
    // one.
    const auto begin = [&] {
        m_attachment = attachmentOf(m_db);
        return m_attachment
               && isc_start_transaction(status, &m_tr, 1, &m_attachment, short(sizeof tpb), tpb)
                      == 0;
    };
    // A connection lost since the last action (server restarted, attachment cut) is opened again.
    if (!begin() && !(Tdm::reopenLost(m_db) && begin())) {
        // Cleared so that the destructor does not roll back a transaction that never started.
        m_tr = 0;
        if (Tdm::isLost(m_db))
            throw DbError(Tdm::kSinConexion, m_db.lastError());
        throw DbError(QStringLiteral("No se pudo iniciar la operación en la base de datos."),
                      errorOf(status));
    }
}

BlockTransaction::~BlockTransaction()
{
    ISC_STATUS_ARRAY ignored;
    if (m_tr)
        isc_rollback_transaction(ignored, &m_tr);
}

QVariantList BlockTransaction::run(const ExecuteBlock &block)
{
    const QString text = block.text();
    ISC_STATUS_ARRAY status;
    fb::Statement *s = nullptr;
    {
        QMutexLocker lock(&g_keptLock);
        // The connection's entry is created on its first run.
        Kept &kept = g_kept[m_db.connectionName()];
        // After the connection was opened again, the old attachment's statements are freed before
        // any of them could be reused.
        if (kept.attachment != m_attachment) {
            kept.drop();
            kept.attachment = m_attachment;
        }
        auto found = kept.statements.find(text);
        if (found == kept.statements.end()) {
            auto prepared = std::make_unique<fb::Statement>();
            if (!fb::prepare(status, &m_attachment, &m_tr, *prepared, text)) {
                ISC_STATUS_ARRAY ignored;
                // Allocation may have succeeded before the prepare failed; the handle is freed so
                // nothing is left behind.
                if (prepared->handle)
                    isc_dsql_free_statement(ignored, &prepared->handle, DSQL_drop);
                throw DbError(
                    QStringLiteral("Error al preparar una operación en la base de datos."),
                    errorOf(status));
            }
            // A statement is kept only once it is prepared, so the map holds no half-prepared
            // statement.
            found = kept.statements.emplace(text, std::move(prepared)).first;
        }
        s = found->second.get();
    }
    // Turns the current status into a DbError, closing the cursor of a returning block first.
    const auto failed = [&] {
        const QSqlError err = errorOf(status);
        ISC_STATUS_ARRAY ignored; // a cursor left open would refuse the next run
        if (block.returnsRow())
            isc_dsql_free_statement(ignored, &s->handle, DSQL_close);
        throw DbError(QStringLiteral("Error en la base de datos."), err);
    };
    fb::bind(*s, block.values());
    if (isc_dsql_execute(status, &m_tr, &s->handle, SQL_DIALECT_V6, s->in.da()))
        failed();
    if (!block.returnsRow())
        return {};
    // A block that returns a row runs its statements while the row is fetched: their errors
    // (a refused row, a conflict with another register) come from the fetch.
    const ISC_STATUS fetched = isc_dsql_fetch(status, &s->handle, SQL_DIALECT_V6, s->out.da());
    // 0 means a row was fetched and 100 means there was none; anything else is an error.
    if (fetched != 0 && fetched != 100)
        failed();
    QVariantList row = fetched == 0 ? fb::row(*s) : QVariantList();
    // The cursor is closed so that the next run can open it again.
    if (isc_dsql_free_statement(status, &s->handle, DSQL_close))
        failed();
    if (row.isEmpty())
        throw DbError(QStringLiteral("La base de datos no devolvió el resultado de la operación."));
    return row;
}

void BlockTransaction::commit()
{
    ISC_STATUS_ARRAY status;
    // On success m_tr is cleared, so the destructor does not roll back.
    if (isc_commit_transaction(status, &m_tr) == 0) {
        m_tr = 0;
        return;
    }
    const QSqlError err = errorOf(status);
    ISC_STATUS_ARRAY ignored;
    if (isc_rollback_transaction(ignored, &m_tr) == 0)
        m_tr = 0;
    // The database may still hold the transaction and its locks until the attachment ends.
    Tdm::reopen(m_db);
    // Cleared even if the rollback failed, since the attachment was ended and the handle must not
    // reach the destructor.
    m_tr = 0;
    throw DbError(QStringLiteral("No se pudieron guardar los cambios en la base de datos."), err);
}

} // namespace sql
