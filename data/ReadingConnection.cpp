#include "ReadingConnection.h"

#include "DbError.h"
#include "FbStatus.h"

#include <ibase.h>

#include <QSqlError>

#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace {

// An XSQLDA with room for n columns, and the buffers its columns point into.
struct Descriptor
{
    explicit Descriptor(short n)
        : bytes(XSQLDA_LENGTH(n))
    {
        da()->version = SQLDA_VERSION1;
        da()->sqln = n;
    }
    XSQLDA *da() { return reinterpret_cast<XSQLDA *>(bytes.data()); }
    std::vector<char> bytes;
    std::vector<std::vector<char>> data;
    std::vector<short> nulls;
};

QString decimalText(qint64 units, int scale)
{
    QString digits = QString::number(units < 0 ? -units : units).rightJustified(scale + 1, u'0');
    digits.insert(digits.size() - scale, u'.');
    return units < 0 ? u'-' + digits : digits;
}

QVariant valueOf(const XSQLVAR &v)
{
    if ((v.sqltype & 1) && *v.sqlind < 0)
        return {};
    const int scale = -v.sqlscale;
    const auto whole = [&](qint64 n) {
        return scale > 0 ? QVariant(decimalText(n, scale)) : QVariant(n);
    };
    switch (v.sqltype & ~1) {
    case SQL_SHORT:
        return scale > 0 ? whole(*reinterpret_cast<const ISC_SHORT *>(v.sqldata))
                         : QVariant(int(*reinterpret_cast<const ISC_SHORT *>(v.sqldata)));
    case SQL_LONG:
        return scale > 0 ? whole(*reinterpret_cast<const ISC_LONG *>(v.sqldata))
                         : QVariant(int(*reinterpret_cast<const ISC_LONG *>(v.sqldata)));
    case SQL_INT64:
        return whole(*reinterpret_cast<const ISC_INT64 *>(v.sqldata));
    case SQL_DOUBLE:
        return *reinterpret_cast<const double *>(v.sqldata);
    case SQL_FLOAT:
        return double(*reinterpret_cast<const float *>(v.sqldata));
    case SQL_TEXT: {
        QString s = QString::fromUtf8(v.sqldata, v.sqllen);
        while (s.endsWith(u' '))
            s.chop(1);
        return s;
    }
    case SQL_VARYING:
        return QString::fromUtf8(v.sqldata + sizeof(short),
                                 *reinterpret_cast<const short *>(v.sqldata));
    default:
        throw DbError(QStringLiteral("Tipo de columna no previsto en una lectura rápida."));
    }
}

struct Statement
{
    isc_stmt_handle handle = 0;
    Descriptor in{1};
    Descriptor out{1};
};

} // namespace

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
    const QString target = db.databaseName() + u'|' + db.userName();
    if (handle && target == attachedTo)
        return;
    detach();
    const QByteArray name = db.databaseName().toUtf8();
    const QByteArray user = db.userName().toUtf8();
    const QByteArray password = db.password().toUtf8();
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
    const auto failed = [&] {
        fail(QStringLiteral("Error al preparar una consulta a la base de datos."), status);
    };
    // A descriptor with too little room for the statement's columns is made larger, described again.
    const auto fit = [&](Descriptor &d, auto describe) {
        if (d.da()->sqld > d.da()->sqln) {
            d = Descriptor(d.da()->sqld);
            if (describe(status, &s->handle, SQL_DIALECT_V6, d.da()))
                failed();
        }
    };
    const QByteArray sql = text.toUtf8();
    if (isc_dsql_allocate_statement(status, &handle, &s->handle)
        || isc_dsql_prepare(status, &tr, &s->handle, 0, sql.constData(), SQL_DIALECT_V6,
                            s->out.da()))
        failed();
    fit(s->out, isc_dsql_describe);
    if (isc_dsql_describe_bind(status, &s->handle, SQL_DIALECT_V6, s->in.da()))
        failed();
    fit(s->in, isc_dsql_describe_bind);
    XSQLDA *out = s->out.da();
    s->out.data.resize(out->sqld);
    s->out.nulls.resize(out->sqld);
    for (int i = 0; i < out->sqld; ++i) {
        XSQLVAR &v = out->sqlvar[i];
        s->out.data[i].resize(size_t(v.sqllen) + sizeof(short));
        v.sqldata = s->out.data[i].data();
        v.sqlind = &s->out.nulls[i];
    }
    return *statements.emplace(text, std::move(s)).first->second;
}

std::optional<QVariantList> ReadingConnection::Attachment::firstRow(const QString &text,
                                                                    const QVariantList &params)
{
    Statement &s = statement(text);
    XSQLDA *in = s.in.da();
    if (in->sqld != params.size())
        throw DbError(QStringLiteral("Una consulta recibió %1 valores para %2 parámetros.")
                          .arg(params.size())
                          .arg(in->sqld));
    s.in.data.resize(in->sqld);
    s.in.nulls.resize(in->sqld);
    for (int i = 0; i < in->sqld; ++i) {
        XSQLVAR &v = in->sqlvar[i];
        const QVariant &p = params.at(i);
        std::vector<char> &buffer = s.in.data[i];
        s.in.nulls[i] = p.isNull() ? -1 : 0;
        v.sqlind = &s.in.nulls[i];
        if (p.typeId() == QMetaType::QString) {
            const QByteArray bytes = p.toString().toUtf8();
            buffer.assign(bytes.begin(), bytes.end());
            v.sqltype = SQL_TEXT + 1; // the described character set (sqlsubtype) stays
            v.sqllen = short(bytes.size());
        } else {
            const ISC_INT64 n = p.toLongLong();
            buffer.resize(sizeof n);
            std::memcpy(buffer.data(), &n, sizeof n);
            v.sqltype = SQL_INT64 + 1;
            v.sqllen = sizeof n;
            v.sqlscale = 0;
        }
        v.sqldata = buffer.data();
    }
    ISC_STATUS_ARRAY status;
    if (isc_dsql_execute(status, &tr, &s.handle, SQL_DIALECT_V6, in))
        fail(QStringLiteral("Error en la base de datos."), status);
    const ISC_STATUS fetched = isc_dsql_fetch(status, &s.handle, SQL_DIALECT_V6, s.out.da());
    std::optional<QVariantList> row;
    if (fetched == 0) {
        row.emplace();
        for (int i = 0; i < s.out.da()->sqld; ++i)
            row->append(valueOf(s.out.da()->sqlvar[i]));
    } else if (fetched != 100) {
        fail(QStringLiteral("Error en la base de datos."), status);
    }
    if (isc_dsql_free_statement(status, &s.handle, DSQL_close))
        fail(QStringLiteral("Error en la base de datos."), status);
    return row;
}
