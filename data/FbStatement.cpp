/*
 * Prepares statements through the client library's DSQL calls and converts values between QVariant
 * and the XSQLDA buffers of a Statement. prepare describes the output and input columns, enlarging
 * a Descriptor and describing again when it has too little room, records each text parameter's
 * character set, and points each output column at its own buffer and null indicator. bind rewrites
 * every input XSQLVAR on each call, either as a 64-bit integer or as text, in buffers owned by the
 * input Descriptor. row reads the output buffers after a fetch. The order of calls is prepare
 * once, then bind, execute and, for output, fetch and row on each run.
 */
#include "FbStatement.h"

#include "DbError.h"

#include <QDate>
#include <QTime>

#include <cstring>

namespace fb {

namespace {

// The digits of the absolute value are padded to at least scale + 1 so the point always has a
// digit before it: units -1250, scale 2 gives "1250", then "12.50", then "-12.50"; units 5, scale
// 2 gives "005", then "0.05".
QString decimalText(qint64 units, int scale)
{
    QString digits = QString::number(units < 0 ? -units : units).rightJustified(scale + 1, u'0');
    digits.insert(digits.size() - scale, u'.');
    return units < 0 ? u'-' + digits : digits;
}

QVariant valueOf(const XSQLVAR &v)
{
    // An odd sqltype marks a nullable column, whose indicator is negative for NULL.
    if ((v.sqltype & 1) && *v.sqlind < 0)
        return {};
    // A NUMERIC or DECIMAL column has a negative sqlscale, so scale is its number of digits after
    // the point.
    const int scale = -v.sqlscale;
    const auto whole = [&](qint64 n) {
        return scale > 0 ? QVariant(decimalText(n, scale)) : QVariant(n);
    };
    switch (v.sqltype & ~1) {
    case SQL_SHORT:
        // Without a scale, SHORT and LONG come back as int, while INT64 comes back as qint64
        // through whole.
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
        // CHAR is padded with blanks up to its length, so the trailing ones are dropped.
        QString s = QString::fromUtf8(v.sqldata, v.sqllen);
        while (s.endsWith(u' '))
            s.chop(1);
        return s;
    }
    case SQL_VARYING:
        // VARYING data starts with a short holding its length in bytes.
        return QString::fromUtf8(v.sqldata + sizeof(short),
                                 *reinterpret_cast<const short *>(v.sqldata));
    default:
        // Dates, times, blobs and other types are not read here.
        throw DbError(QStringLiteral("Tipo de columna no previsto en una lectura rápida."));
    }
}

// What a value that is neither text nor a whole number goes to the engine as.
QByteArray textOf(const QVariant &p)
{
    switch (p.typeId()) {
    case QMetaType::QDate:
        return p.toDate().toString(Qt::ISODate).toLatin1();
    case QMetaType::QTime:
        return p.toTime().toString(Qt::ISODateWithMs).toLatin1();
    default:
        // A double as its shortest text that reads back the same: "12.1", never "12.0999…".
        return p.toString().toUtf8();
    }
}

// Bool counts as whole, so it is bound as 1 or 0.
bool isWhole(const QVariant &p)
{
    switch (p.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

} // namespace

// The buffer holds the XSQLDA with room for n XSQLVARs; sqln records that room for the describe
// calls.
Descriptor::Descriptor(short n)
    : bytes(XSQLDA_LENGTH(n))
{
    da()->version = SQLDA_VERSION1;
    da()->sqln = n;
}

bool prepare(ISC_STATUS *status, isc_db_handle *db, isc_tr_handle *tr, Statement &s,
             const QString &text)
{
    // A descriptor with too little room for the statement's columns is made larger, described again.
    const auto fit = [&](Descriptor &d, auto describe) {
        // After a describe, sqld is the number of columns the statement has: with 3 output columns
        // and room for 1, the descriptor is rebuilt for 3 and described again.
        if (d.da()->sqld <= d.da()->sqln)
            return true;
        d = Descriptor(d.da()->sqld);
        return describe(status, &s.handle, SQL_DIALECT_V6, d.da()) == 0;
    };
    const QByteArray sql = text.toUtf8();
    // The chain stops at the first failing call, leaving that call's error in status.
    if (isc_dsql_allocate_statement(status, db, &s.handle)
        || isc_dsql_prepare(status, tr, &s.handle, 0, sql.constData(), SQL_DIALECT_V6, s.out.da())
        || !fit(s.out, isc_dsql_describe)
        || isc_dsql_describe_bind(status, &s.handle, SQL_DIALECT_V6, s.in.da())
        || !fit(s.in, isc_dsql_describe_bind))
        return false;
    XSQLDA *in = s.in.da();
    s.charsets.clear();
    for (int i = 0; i < in->sqld; ++i) {
        const XSQLVAR &v = in->sqlvar[i];
        const int type = v.sqltype & ~1;
        // A text parameter's sqlsubtype holds its character set; bind gives it back when it
        // rewrites that parameter as text.
        s.charsets.push_back(type == SQL_TEXT || type == SQL_VARYING ? v.sqlsubtype : 0);
    }
    XSQLDA *out = s.out.da();
    s.out.data.resize(out->sqld);
    s.out.nulls.resize(out->sqld);
    for (int i = 0; i < out->sqld; ++i) {
        XSQLVAR &v = out->sqlvar[i];
        // sqllen bytes plus room for the length that leads a VARYING value.
        s.out.data[i].resize(size_t(v.sqllen) + sizeof(short));
        // These pointers stay valid while the vectors are not resized, which prepare alone does;
        // row reads through them after each fetch.
        v.sqldata = s.out.data[i].data();
        v.sqlind = &s.out.nulls[i];
    }
    return true;
}

void bind(Statement &s, const QVariantList &params)
{
    XSQLDA *in = s.in.da();
    // The check comes before any buffer is touched.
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
        if (isWhole(p)) {
            const ISC_INT64 n = p.toLongLong();
            buffer.resize(sizeof n);
            std::memcpy(buffer.data(), &n, sizeof n);
            // The +1 marks the value nullable, so the engine reads the indicator just set.
            v.sqltype = SQL_INT64 + 1;
            v.sqllen = sizeof n;
            v.sqlscale = 0;
        } else {
            const QByteArray bytes = p.isNull()                         ? QByteArray()
                                     : p.typeId() == QMetaType::QString ? p.toString().toUtf8()
                                                                        : textOf(p);
            buffer.assign(bytes.begin(), bytes.end());
            buffer.push_back(0); // never an empty buffer
            v.sqltype = SQL_TEXT + 1;
            v.sqlsubtype = s.charsets.at(size_t(i));
            v.sqlscale = 0;
            // The length excludes the terminator: "12.5" fills a 5-byte buffer and sets sqllen to
            // 4.
            v.sqllen = short(bytes.size());
        }
        // Set last, after the buffer reached its size, because resizing may move its data.
        v.sqldata = buffer.data();
    }
}

QVariantList row(Statement &s)
{
    QVariantList r;
    for (int i = 0; i < s.out.da()->sqld; ++i)
        r.append(valueOf(s.out.da()->sqlvar[i]));
    return r;
}

} // namespace fb
