/*
 * Gives each test a database file of its own. A template database is created once in a scratch
 * folder that also becomes TARVO_HOME, and freshFile copies it under a new name for every case.
 * TestDatabase opens such a copy. The testdb functions run setup statements and read results, each
 * call in its own transaction through sql::inTransaction. UncommittedChange holds a change open on
 * a second connection and thread, and TmpfsMount mounts and fills a small file system.
 */
#include "TestDatabase.h"

#include "Passwords.h"
#include "Sql.h"
#include "TestTables.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSemaphore>
#include <QSqlRecord>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QTemporaryDir &scratch()
{
    // A function-local static, so the folder exists from the first call and is removed with
    // everything in it at program exit.
    static QTemporaryDir dir;
    // The lambda runs once, so TARVO_HOME is set before any caller gets the folder.
    static const bool init = [] {
        qputenv("TARVO_HOME", dir.path().toUtf8());
        return true;
    }();
    Q_UNUSED(init);
    return dir;
}

QString templateFile()
{
    // The template database is created on the first call only; every later call returns the same
    // path.
    static const QString path = [] {
        const QString p = scratch().filePath(QStringLiteral("template.gdb"));
        const DatabaseSettings s = TestDatabase::settingsFor(p);
        Tdm::createDatabase(p, s.user, s.password);
        return p;
    }();
    return path;
}

} // namespace

QString TestDatabase::scratchFolder()
{
    return scratch().path();
}

DatabaseSettings TestDatabase::settingsFor(const QString &file)
{
    DatabaseSettings s;
    s.database = file;
    return s;
}

QString TestDatabase::serverPassword()
{
    return qEnvironmentVariable("TARVO_TEST_SERVER_PASSWORD");
}

DatabaseSettings TestDatabase::settingsFor(const QString &file, bool server)
{
    DatabaseSettings s = settingsFor(file);
    if (server) {
        s.database = QStringLiteral("localhost:") + file;
        s.password = serverPassword();
    }
    return s;
}

QString TestDatabase::freshFile()
{
    // Atomic, so calls from different threads still get distinct names: case0.gdb, case1.gdb, ….
    static QAtomicInt counter;
    const QString p = scratch().filePath(
        QStringLiteral("case%1.gdb").arg(counter.fetchAndAddRelaxed(1)));
    // QFile::copy fails when the target exists, so a leftover file of the same name is removed
    // first.
    QFile::remove(p);
    if (!QFile::copy(templateFile(), p))
        qFatal("cannot copy the template database");
    // Read and write for owner, group and others, so a process other than the test, such as a
    // server reached through settingsFor(file, true), can open it.
    QFile::setPermissions(p, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                 | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther);
    return p;
}

// path is declared before dm, so it is already set when the body opens it with the embedded
// settings.
TestDatabase::TestDatabase(const QString &connectionName)
    : path(freshFile())
    , dm(connectionName)
{
    dm.open(settingsFor(path));
}

namespace testdb {

void embeddedAndServer()
{
    // The column is named server; its false row is called embedded and its true row server.
    bothWays("server", "embedded", "server");
}

QVariant scalar(const QSqlDatabase &db, const QString &statement, const QVariantMap &params)
{
    return sql::inTransaction(db, [&] { return sql::firstValue(db, statement, params); });
}

QStringList rows(const QSqlDatabase &db, const QString &statement)
{
    // Values are read by position up to the record's column count; a NULL's toString gives empty
    // text.
    return sql::inTransaction(db, [&] {
        QSqlQuery q = sql::run(db, statement);
        const int columns = q.record().count();
        QStringList out;
        while (q.next()) {
            QStringList row;
            for (int c = 0; c < columns; ++c)
                row << q.value(c).toString();
            out << row.join(u'|');
        }
        return out;
    });
}

namespace {

int insertDocument(const QSqlDatabase &db, const Document &d)
{
    // IDF goes in as 0 and the stored row's IDF comes back through RETURNING, which the lines then
    // reference.
    QSqlQuery doc = sql::prepare(
        db, QStringLiteral(
                "INSERT INTO DOCUMENTOS (IDF, NUMERO, FECHA, ID_CLIENTE, LETRA, TOTAL, HORA, "
                "ID_OPERADOR) VALUES (0, :NUM, :FEC, :CLI, :LET, :TOT, :HOR, :OPE) RETURNING IDF"));
    doc.bindValue(":NUM", d.number);
    doc.bindValue(":FEC", d.when.date());
    doc.bindValue(":CLI", d.customer);
    doc.bindValue(":LET", d.letter);
    doc.bindValue(":TOT", d.total.toDouble());
    doc.bindValue(":HOR", d.when.time());
    doc.bindValue(":OPE", d.operatorId);
    sql::exec(doc);
    doc.next();
    const int idf = doc.value(0).toInt();
    QSqlQuery q = sql::prepare(
        db,
        QStringLiteral(
            "INSERT INTO DETALLE_DOC (IDD, IDFAC, IDART, CANTIDAD, PRECIO_VTA, FECHA, OPERADOR, "
            "IVA, IMPORTE_IVA, IDRUB, DESCRIPCION) VALUES (0, :F, :A, :C, :P, :FEC, :O, :R, :I, "
            ":RUB, :D)"));
    // One prepared statement serves every line; all placeholders are rebound each time, and each
    // line takes the document's date and operator.
    for (const DocumentLine &l : d.lines) {
        q.bindValue(":F", idf);
        q.bindValue(":A", l.article);
        q.bindValue(":C", l.quantity.toDouble());
        q.bindValue(":P", l.price.toDouble());
        q.bindValue(":FEC", d.when.date());
        q.bindValue(":O", d.operatorId);
        q.bindValue(":R", l.rate.toDouble());
        q.bindValue(":I", l.vatPerUnit.toDouble());
        q.bindValue(":RUB", l.category);
        // A null description is bound as a typed null string, so the column gets NULL rather than
        // empty text.
        q.bindValue(":D", l.description.isNull() ? QVariant(QMetaType::fromType<QString>())
                                                 : l.description);
        sql::exec(q);
    }
    return idf;
}

} // namespace

int storeDocument(const QSqlDatabase &db, const Document &d)
{
    // The document and its lines are written in one transaction.
    return sql::inTransaction(db, [&] { return insertDocument(db, d); });
}

void storeDocuments(const QSqlDatabase &db, const QList<Document> &documents)
{
    sql::inTransaction(db, [&] {
        for (const Document &d : documents)
            insertDocument(db, d);
    });
}

QStringList columnsOf(const QSqlDatabase &db, const QString &table)
{
    return sql::inTransaction(db, [&] {
        QStringList cols;
        // Columns come in their stored order, each name trimmed, since the system table keeps
        // names in fixed-width text.
        QSqlQuery q = sql::run(
            db,
            QStringLiteral("SELECT TRIM(rf.RDB$FIELD_NAME), f.RDB$FIELD_TYPE, "
                           "f.RDB$FIELD_SUB_TYPE, f.RDB$FIELD_PRECISION, "
                           "f.RDB$FIELD_SCALE, f.RDB$CHARACTER_LENGTH, rf.RDB$NULL_FLAG, "
                           "f.RDB$COMPUTED_SOURCE "
                           "FROM RDB$RELATION_FIELDS rf JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = "
                           "rf.RDB$FIELD_SOURCE "
                           "WHERE rf.RDB$RELATION_NAME = :t ORDER BY rf.RDB$FIELD_POSITION"),
            {{QStringLiteral(":t"), table}});
        while (q.next()) {
            const int type = q.value(1).toInt();
            const int sub = q.value(2).toInt();
            // RDB$FIELD_SCALE is stored negative for decimals, so a scale of -2 becomes 2 here.
            const int scale = -q.value(4).toInt();
            QString t;
            // Integer storage types with subtype 1 or 2 print as NUMERIC: precision 15 and scale
            // -2 give NUMERIC(15,2). Any code not listed below prints as its bare number.
            if ((type == 7 || type == 8 || type == 16) && (sub == 1 || sub == 2))
                t = QStringLiteral("NUMERIC(%1,%2)").arg(q.value(3).toInt()).arg(scale);
            else if (type == 7)
                t = QStringLiteral("SMALLINT");
            else if (type == 8)
                t = QStringLiteral("INTEGER");
            else if (type == 16)
                t = QStringLiteral("BIGINT");
            else if (type == 14)
                t = QStringLiteral("CHAR(%1)").arg(q.value(5).toInt());
            else if (type == 37)
                t = QStringLiteral("VARCHAR(%1)").arg(q.value(5).toInt());
            else if (type == 261)
                t = QStringLiteral("BLOB");
            else if (type == 12)
                t = QStringLiteral("DATE");
            else if (type == 13)
                t = QStringLiteral("TIME");
            else
                t = QString::number(type);
            // Flag 1 marks NOT NULL; a non-null computed source marks a computed column.
            if (q.value(6).toInt() == 1)
                t += QStringLiteral(" NOT NULL");
            if (!q.value(7).isNull())
                t += QStringLiteral(" COMPUTED");
            cols << q.value(0).toString() + u' ' + t;
        }
        return cols;
    });
}

void run(const QSqlDatabase &db, const QString &statement, const QVariantMap &params)
{
    sql::inTransaction(db, [&] { sql::run(db, statement, params); });
}

int addArticle(const QSqlDatabase &db, const Article &a)
{
    return sql::inTransaction(db, [&] {
        // The quantities are cast to NUMERIC(9,3) in the statement, so a null QVariant stays NULL
        // and a number is stored with three decimals.
        QSqlQuery q = sql::prepare(
            db,
            QStringLiteral("INSERT INTO ARTICULOS (ID, CODIGO, DESCRIPCION, PRECIO_VTA, IVA, "
                           "ID_RUBRO, CANTIDAD_C, CANTIDAD_V) VALUES (:id, :c, :d, :p, :i, :r, "
                           "CAST(:cc AS NUMERIC(9,3)), CAST(:cv AS NUMERIC(9,3))) RETURNING ID"));
        q.bindValue(QStringLiteral(":id"), a.id);
        q.bindValue(QStringLiteral(":c"), a.codigo);
        q.bindValue(QStringLiteral(":d"), a.descripcion);
        q.bindValue(QStringLiteral(":p"), a.precio);
        q.bindValue(QStringLiteral(":i"), a.iva);
        q.bindValue(QStringLiteral(":r"), a.idRubro);
        q.bindValue(QStringLiteral(":cc"), a.comprado);
        q.bindValue(QStringLiteral(":cv"), a.vendido);
        sql::exec(q);
        q.next();
        const int id = q.value(0).toInt();
        // The update uses the returned ID, so an article inserted with id 0 is found too.
        if (a.porPeso)
            sql::run(db, QStringLiteral("UPDATE ARTICULOS SET POR_PESO = 1 WHERE ID = :id"),
                     {{QStringLiteral(":id"), id}});
        return id;
    });
}

int addCustomer(const QSqlDatabase &db, const Customer &c)
{
    const auto orNull = [](const QString &text) {
        return text.isEmpty() ? QVariant() : QVariant(text);
    };
    // The INSERT goes through scalar so that RETURNING ID comes back as the result.
    return scalar(db,
                  QStringLiteral("INSERT INTO CLIENTES (ID, APELLIDOS, NOMBRES, NUMDOC) "
                                 "VALUES (:id, :a, :n, :d) RETURNING ID"),
                  {{QStringLiteral(":id"), c.id},
                   {QStringLiteral(":a"), orNull(c.apellidos)},
                   {QStringLiteral(":n"), orNull(c.nombres)},
                   {QStringLiteral(":d"), orNull(c.numdoc)}})
        .toInt();
}

void addUser(const QSqlDatabase &db, const User &u)
{
    run(db,
        QStringLiteral("INSERT INTO USUARIOS (ID, NOMBRE, TIPO, CLAVE) VALUES (:id, :n, :t, :c)"),
        {{QStringLiteral(":id"), u.id},
         {QStringLiteral(":n"), u.nombre},
         {QStringLiteral(":t"), u.tipo},
         {QStringLiteral(":c"),
          u.clave.isEmpty() ? QVariant() : QVariant(passwords::hash(u.clave))}});
}

} // namespace testdb

TmpfsMount::TmpfsMount(int kilobytes)
{
    // Runs mount with a size in kilobytes over the temporary directory; a nonzero exit code leaves
    // m_mounted false.
    const int rc = QProcess::execute(
        QStringLiteral("mount"),
        {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
         QStringLiteral("size=%1k").arg(kilobytes), QStringLiteral("tmpfs"), m_dir.path()});
    m_mounted = rc == 0;
}

UncommittedChange::UncommittedChange(const QString &databasePath, const QString &statement,
                                     int holdMs)
{
    // The semaphore lives on the constructor's stack; the thread touches it only up to release,
    // and the constructor waits in acquire until then.
    QSemaphore changed;
    m_thread = std::thread([&changed, databasePath, statement, holdMs] {
        // The semaphore's address makes this connection's name differ from the connections of
        // other UncommittedChange objects alive at the same time.
        Tdm dm(QStringLiteral("otra-caja-%1").arg(quintptr(&changed)));
        dm.open(TestDatabase::settingsFor(databasePath));
        sql::Transaction tx(dm.DB);
        sql::execDirect(dm.DB, statement);
        changed.release();
        // The transaction stays open through the hold and commits only after holdMs.
        QThread::msleep(holdMs);
        tx.commit();
    });
    changed.acquire();
}

UncommittedChange::~UncommittedChange()
{
    // Waits until the thread has committed and returned.
    m_thread.join();
}

TmpfsMount::~TmpfsMount()
{
    if (m_mounted)
        QProcess::execute(QStringLiteral("umount"), {m_dir.path()});
}

void TmpfsMount::fillLeaving(qint64 spare) const
{
    QFile filler(QDir(m_dir.path()).filePath(QStringLiteral("relleno")));
    // Unbuffered, so every write goes to the file system at once and fills it as it goes.
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        qFatal("cannot create the filler file");
    // Free space is measured after the filler exists and written in 4096-byte blocks with a
    // shorter last one: free 10000 and spare 1000 write 4096, 4096 and 808 bytes.
    const qint64 free = QStorageInfo(m_dir.path()).bytesAvailable();
    const QByteArray block(4096, 'x');
    for (qint64 left = free - spare; left > 0; left -= block.size())
        filler.write(block.constData(), qMin<qint64>(left, block.size()));
}
