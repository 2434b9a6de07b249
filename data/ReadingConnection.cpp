/*
 * Runs single-row, read-only queries through a Firebird attachment of its own, made with the
 * client API from the QSqlDatabase's name, user and password. The attachment is opened lazily by
 * firstRow and opened again when the name or user changes. It holds one read-only transaction and
 * a cache of prepared statements keyed by their SQL text. Any failure detaches everything before
 * throwing DbError, so the next call starts fresh.
 */
#include "ReadingConnection.h"

#include "DbError.h"
#include "FbStatement.h"
#include "FbStatus.h"

#include <ibase.h>

#include <QSqlError>

#include <map>
#include <memory>
#include <vector>

using fb::Statement;

struct ReadingConnection::Attachment
{
    ~Attachment() { detach(); }
    void attach(const QSqlDatabase &db);
    void detach();
    [[noreturn]] void fail(const QString &what, const ISC_STATUS *status);
    Statement &statement(const QString &text);
    std::optional<QVariantList> firstRow(const QString &text, const QVariantList &params);

    QString attachedTo;
    isc_db_handle handle = 0;
    isc_tr_handle tr = 0;
    std::map<QString, std::unique_ptr<Statement>> statements;
};

ReadingConnection::ReadingConnection(QSqlDatabase db)
    : m_db(std::move(db))
    , m_attachment(std::make_unique<Attachment>())
{
}

ReadingConnection::~ReadingConnection() = default;

std::optional<QVariantList> ReadingConnection::firstRow(const QString &statement,
                                                        const QVariantList &params)
{
    m_attachment->attach(m_db);
    return m_attachment->firstRow(statement, params);
}

void ReadingConnection::Attachment::fail(const QString &what, const ISC_STATUS *status)
{
    const QSqlError error(fbStatusText(status), QString(), QSqlError::StatementError);
    detach();
    throw DbError(what, error);
}

void ReadingConnection::Attachment::attach(const QSqlDatabase &db)
{
    // Only name and user form the key; a changed password alone does not reattach.
    const QString target = db.databaseName() + u'|' + db.userName();
    if (handle && target == attachedTo)
        return;
    detach();
    const QByteArray name = db.databaseName().toUtf8();
    const QByteArray user = db.userName().toUtf8();
    const QByteArray password = db.password().toUtf8();
    // Version byte first, then for each item a tag, a single length byte and its bytes.
    std::vector<char> dpb{isc_dpb_version1};
    const auto add = [&](char tag, const QByteArray &value) {
        dpb.push_back(tag);
        dpb.push_back(char(value.size()));
        dpb.insert(dpb.end(), value.begin(), value.end());
    };
    add(isc_dpb_user_name, user);
    add(isc_dpb_password, password);
    add(isc_dpb_lc_ctype, QByteArrayLiteral("UTF8"));
    ISC_STATUS_ARRAY status;
    if (isc_attach_database(status, short(name.size()), name.constData(), &handle,
                            short(dpb.size()), dpb.data()))
        fail(QStringLiteral("No se pudo abrir la base de datos para consultas."), status);
    // Read committed with record versions and no wait: each query sees the latest committed rows
    // and never waits on a lock, so this one transaction can stay open across calls.
    static const char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed,
                               isc_tpb_rec_version, isc_tpb_nowait};
    if (isc_start_transaction(status, &tr, 1, &handle, short(sizeof tpb), tpb))
        fail(QStringLiteral("No se pudo iniciar la consulta en la base de datos."), status);
    attachedTo = target;
}

void ReadingConnection::Attachment::detach()
{
    ISC_STATUS_ARRAY status;
    for (auto &[text, s] : statements) {
        if (s->handle)
            isc_dsql_free_statement(status, &s->handle, DSQL_drop);
    }
    statements.clear();
    // A failed commit or detach zeroes the handle by hand, so detach always ends with no handles
    // and the next attach begins from scratch.
    if (tr && isc_commit_transaction(status, &tr))
        tr = 0; // the attachment is gone: nothing left to end
    if (handle && isc_detach_database(status, &handle))
        handle = 0;
    attachedTo.clear();
}

Statement &ReadingConnection::Attachment::statement(const QString &text)
{
    if (const auto found = statements.find(text); found != statements.end())
        return *found->second;
    auto s = std::make_unique<Statement>();
    ISC_STATUS_ARRAY status;
    // A failed prepare may still have allocated a handle; it is dropped here because the cache
    // never receives it.
    if (!fb::prepare(status, &handle, &tr, *s, text)) {
        ISC_STATUS_ARRAY ignored;
        if (s->handle)
            isc_dsql_free_statement(ignored, &s->handle, DSQL_drop);
        fail(QStringLiteral("Error al preparar una consulta a la base de datos."), status);
    }
    return *statements.emplace(text, std::move(s)).first->second;
}

std::optional<QVariantList> ReadingConnection::Attachment::firstRow(const QString &text,
                                                                    const QVariantList &params)
{
    Statement &s = statement(text);
    fb::bind(s, params);
    ISC_STATUS_ARRAY status;
    if (isc_dsql_execute(status, &tr, &s.handle, SQL_DIALECT_V6, s.in.da()))
        fail(QStringLiteral("Error en la base de datos."), status);
    // A return of 0 means a row and 100 means none; only the first row is fetched.
    const ISC_STATUS fetched = isc_dsql_fetch(status, &s.handle, SQL_DIALECT_V6, s.out.da());
    std::optional<QVariantList> row;
    if (fetched == 0) {
        row = fb::row(s);
    } else if (fetched != 100) {
        fail(QStringLiteral("Error en la base de datos."), status);
    }
    // DSQL_close ends the cursor but keeps the prepared statement, so the cached entry can be
    // executed again.
    if (isc_dsql_free_statement(status, &s.handle, DSQL_close))
        fail(QStringLiteral("Error en la base de datos."), status);
    return row;
}
