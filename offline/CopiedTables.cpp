/*
 * Lists the tables copied from the server into a register's local copy and builds the SQL text
 * that moves their rows: the server's read, the copy's write of one row, a many-row block for the
 * first copy, and the statement that frees a unique value. Each table starts from table(), which
 * reads and writes every column as itself, and make() then adjusts the articles and the payment
 * methods. copiedTables::all builds the list once and returns the same one on every call.
 */
#include "CopiedTables.h"

namespace {

QStringList split(const char *names)
{
    return QString::fromLatin1(names).split(u',', Qt::SkipEmptyParts);
}

// Every column starts as read plainly, written from one "?" and typed as its own column in the
// copy, so reads, writes and types always have as many entries as columns.
CopiedTable table(const char *name, const char *key, const char *columns)
{
    CopiedTable t;
    t.name = QString::fromLatin1(name);
    t.key = QString::fromLatin1(key);
    t.columns = split(columns);
    t.reads = t.columns;
    t.writes = QStringList(t.columns.size(), QStringLiteral("?"));
    for (const QString &c : t.columns)
        t.types << QStringLiteral("TYPE OF COLUMN %1.%2").arg(t.name, c);
    return t;
}

QList<CopiedTable> make()
{
    // The articles as the counter reads them; of the photo only whether there is one (an empty
    // picture in the copy), since photos would make the copy many times larger. The stock is
    // counted on the server when a sale arrives there, so it is not copied.
    CopiedTable articles = table("ARTICULOS", "ID",
                                 "ID,CODIGO,DESCRIPCION,COSTO,PRECIO_VTA,PRECIO_VTA_2,IVA,"
                                 "ID_RUBRO,COD_EXTRA,POR_PESO,FOTO");
    // The server sends 0 or 1 instead of the photo, and the copy turns 1 into an empty blob and 0
    // into NULL; the block parameter is therefore an INTEGER, not the blob's type.
    articles.reads.last() = QStringLiteral("IIF(FOTO IS NULL, 0, 1)");
    articles.writes.last() = QStringLiteral("IIF(CAST(? AS INTEGER) = 1, CAST('' AS BLOB), NULL)");
    articles.types.last() = QStringLiteral("INTEGER");
    articles.unique = QStringLiteral("CODIGO");
    articles.freed = QStringLiteral("NULL");

    CopiedTable methods = table("MEDIOS_PAGO", "ID",
                                "ID,NOMBRE,TIPO,ABRE_CAJON,DA_VUELTO,CUOTAS,ACTIVO,ORDEN");
    methods.unique = QStringLiteral("NOMBRE");
    // Unlike CODIGO, which is freed to NULL, a name is freed to '#' followed by the row's own ID,
    // e.g. '#7'.
    methods.freed = QStringLiteral("'#' || ID");

    // The articles' descriptions as the searches compare them, which the copy's trigger keeps
    // once the articles are there.
    CopiedTable search = table("ARTICULOS_BUSQUEDA", "ID", "ID,DESCRIPCION");
    search.firstCopyOnly = true;

    return {
        articles,
        search,
        table("RUBRO", "ID", "ID,RUBRO"),
        table("CLIENTES", "ID",
              "ID,NOMBRES,APELLIDOS,TIPODOC,NUMDOC,TIPO_RESPONSABLE,DOMICILIO,TELEFONO,LISTA_PRE,"
              "LIMITE_CREDITO,DOC_TIPO,DOC_NRO,CONDICION_IVA"),
        table("USUARIOS", "ID", "ID,NOMBRE,TIPO,CLAVE"),
        table("EMPRESA", "",
              "NOMBRE,LOCALIDAD,DIRECCION,TELEFONOS,EMAIL,WEB,LOGO,CUIT,CONDICION_IVA,IIBB,"
              "INICIO_ACTIVIDADES"),
        methods,
    };
}

} // namespace

QString CopiedTable::selectSql(bool changedOnly) const
{
    QString s = QStringLiteral("SELECT ") + reads.join(QStringLiteral(", "))
                + QStringLiteral(" FROM ") + name;
    if (changedOnly)
        s += QStringLiteral(" WHERE CAMBIO > ?");
    return s;
}

QString CopiedTable::writeSql(bool upsert) const
{
    // For RUBRO with upsert this gives "UPDATE OR INSERT INTO RUBRO (ID, RUBRO) VALUES (?, ?)
    // MATCHING (ID)".
    QString s = (upsert ? QStringLiteral("UPDATE OR INSERT INTO ") : QStringLiteral("INSERT INTO "))
                + name + QStringLiteral(" (") + columns.join(QStringLiteral(", "))
                + QStringLiteral(") VALUES (") + writes.join(QStringLiteral(", ")) + u')';
    if (upsert)
        s += QStringLiteral(" MATCHING (") + key + u')';
    return s;
}

QString CopiedTable::blockSql(int rows) const
{
    QStringList params;
    QString body;
    const QString insert = QStringLiteral("INSERT INTO ") + name + QStringLiteral(" (")
                           + columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (");
    for (int r = 0; r < rows; ++r) {
        QStringList values;
        for (int c = 0; c < columns.size(); ++c) {
            // Parameters are named by row, then column, so for RUBRO and two rows they run P0_0,
            // P0_1, P1_0, P1_1, the order in which the values must be bound.
            const QString p = QStringLiteral("P%1_%2").arg(r).arg(c);
            params << p + u' ' + types.at(c) + QStringLiteral(" = ?");
            // Every "?" of the write expression becomes this row's named parameter, so the FOTO
            // expression reads its flag from ":P0_10".
            values << QString(writes.at(c)).replace(u'?', u':' + p);
        }
        body += insert + values.join(QStringLiteral(", ")) + QStringLiteral(");\n");
    }
    return QStringLiteral("EXECUTE BLOCK (") + params.join(QStringLiteral(", "))
           + QStringLiteral(") AS BEGIN\n") + body + QStringLiteral("END");
}

QString CopiedTable::freeSql() const
{
    // For ARTICULOS: "UPDATE ARTICULOS SET CODIGO = NULL WHERE CODIGO = ? AND ID <> ?", which
    // leaves the arriving row itself untouched.
    return QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %2 = ? AND %4 <> ?")
        .arg(name, unique, freed, key);
}

const QList<CopiedTable> &copiedTables::all()
{
    // Built on the first call only; later calls return the same list.
    static const QList<CopiedTable> tables = make();
    return tables;
}
