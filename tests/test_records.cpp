#include "CompanyRecord.h"
#include "CustomerRecords.h"
#include "Login.h"
#include "Passwords.h"
#include "RecordModel.h"
#include "Sql.h"
#include "TestDatabase.h"
#include "UserAccounts.h"

#include <QtTest>

using testdb::run;
using testdb::scalar;

namespace {

RecordModel::Source rubros()
{
    return {QStringLiteral("RUBRO"), {QStringLiteral("ID"), QStringLiteral("RUBRO")}, QStringLiteral("ID"),
            QStringLiteral("ID")};
}

// Selects the row whose column holds value; fails the test when there is none.
void goTo(RecordModel &m, const QString &column, const QVariant &value)
{
    for (int r = 0; r < m.rowCount(); ++r) {
        if (m.data(m.index(r, m.column(column))).toString() == value.toString()) {
            QVERIFY(m.setCurrent(r));
            return;
        }
    }
    QFAIL(qPrintable("no row with " + column + " = " + value.toString()));
}

int count(const QSqlDatabase &db, const QString &statement, const QVariantMap &params = {})
{
    return scalar(db, statement, params).toInt();
}

// A second register on the same database file.
struct OtherRegister
{
    explicit OtherRegister(const TestDatabase &t)
        : dm(QStringLiteral("otro"))
    {
        dm.open(TestDatabase::settingsFor(t.path));
    }
    Tdm dm;
};

} // namespace

class TestRecords : public QObject
{
    Q_OBJECT

private slots:
    void pagesLoadAsNeeded();
    void saveCommitsAtOnce();
    void moveWhileEditingSavesFirst();
    void refusedSaveWritesNothingAndKeepsEditing();
    void cancelRestores();
    void rowChangedElsewhere();
    void rowWithoutKeyEditedAlone();

    void passwordStoredAsHash();
    void passwordRules_data();
    void passwordRules();
    void emptyPasswordKeepsTheOld();
    void usersRefused_data();
    void usersRefused();
    void newUserLogsIn();

    void customerNeedsSurname();
    void customersNotDeleted_data();
    void customersNotDeleted();
    void customerSearch_data();
    void customerSearch();

    void oneCompanyRow();
};

void TestRecords::saveCommitsAtOnce()
{
    TestDatabase t;
    OtherRegister other(t);
    RecordModel m(t.dm.DB, rubros());
    QVERIFY(m.refresh());
    QCOMPARE(m.rowCount(), 1);
    QVERIFY(m.insert());
    QCOMPARE(m.state(), RecordModel::State::Insert);
    m.setValue("RUBRO", "LÁCTEOS");
    QVERIFY2(m.save(), qPrintable(m.lastError()));
    QCOMPARE(m.state(), RecordModel::State::Browse);
    const int id = m.value("ID").toInt();
    QVERIFY(id > 1);
    // Another register sees it at once: nothing is left waiting for a later commit.
    QCOMPARE(scalar(other.dm.DB, "SELECT RUBRO FROM RUBRO WHERE ID = :id", {{":id", id}}).toString(),
             QString("LÁCTEOS"));
    m.setValue("RUBRO", "LACTEOS");
    QCOMPARE(m.state(), RecordModel::State::Edit);
    QVERIFY(m.save());
    QCOMPARE(scalar(other.dm.DB, "SELECT RUBRO FROM RUBRO WHERE ID = :id", {{":id", id}}).toString(),
             QString("LACTEOS"));
    QVERIFY(m.remove());
    QCOMPARE(count(other.dm.DB, "SELECT COUNT(*) FROM RUBRO"), 1);
    QCOMPARE(m.rowCount(), 1);
    QCOMPARE(m.current(), 0);
}

void TestRecords::moveWhileEditingSavesFirst()
{
    TestDatabase t;
    run(t.dm.DB, "INSERT INTO RUBRO (ID, RUBRO) VALUES (2, 'BEBIDAS')");
    RecordModel m(t.dm.DB, rubros());
    QVERIFY(m.refresh());
    m.setValue("RUBRO", "VARIOS 2");
    QVERIFY(m.next());
    QCOMPARE(m.state(), RecordModel::State::Browse);
    QCOMPARE(scalar(t.dm.DB, "SELECT RUBRO FROM RUBRO WHERE ID = 1").toString(), QString("VARIOS 2"));
    m.setSaveHook([](const QSqlDatabase &, RecordModel::Change &) { return QStringLiteral("no"); });
    m.setValue("RUBRO", "GASEOSAS");
    QVERIFY(!m.first());
    QCOMPARE(m.lastError(), QString("no"));
    QCOMPARE(m.current(), 1);
    QCOMPARE(m.state(), RecordModel::State::Edit);
}

void TestRecords::refusedSaveWritesNothingAndKeepsEditing()
{
    TestDatabase t;
    RecordModel m(t.dm.DB, rubros());
    // The hook writes first, then refuses: its write must not stay either.
    m.setSaveHook([](const QSqlDatabase &db, RecordModel::Change &) {
        sql::execDirect(db, "INSERT INTO RUBRO (ID, RUBRO) VALUES (9, 'HUERFANO')");
        return QStringLiteral("Rechazado");
    });
    QVERIFY(m.refresh());
    QVERIFY(m.insert());
    m.setValue("RUBRO", "NUEVO");
    QVERIFY(!m.save());
    QCOMPARE(m.lastError(), QString("Rechazado"));
    QCOMPARE(m.state(), RecordModel::State::Insert);
    QCOMPARE(m.value("RUBRO").toString(), QString("NUEVO"));
    QCOMPARE(count(t.dm.DB, "SELECT COUNT(*) FROM RUBRO"), 1);
}

void TestRecords::cancelRestores()
{
    TestDatabase t;
    RecordModel m(t.dm.DB, rubros());
    QVERIFY(m.refresh());
    m.setValue("RUBRO", "OTRO");
    m.cancel();
    QCOMPARE(m.value("RUBRO").toString(), QString("VARIOS"));
    QVERIFY(m.insert());
    QCOMPARE(m.rowCount(), 2);
    m.cancel();
    QCOMPARE(m.rowCount(), 1);
    QCOMPARE(m.current(), 0);
    QCOMPARE(m.state(), RecordModel::State::Browse);
    QCOMPARE(scalar(t.dm.DB, "SELECT RUBRO FROM RUBRO WHERE ID = 1").toString(), QString("VARIOS"));
}

void TestRecords::rowChangedElsewhere()
{
    TestDatabase t;
    OtherRegister other(t);
    RecordModel m(t.dm.DB, rubros());
    QVERIFY(m.refresh());
    run(other.dm.DB, "DELETE FROM RUBRO WHERE ID = 1");
    m.setValue("RUBRO", "PERDIDO");
    QVERIFY(!m.save());
    QVERIFY2(m.lastError().contains("desde otro puesto"), qPrintable(m.lastError()));
    QCOMPARE(m.state(), RecordModel::State::Edit);
    QCOMPARE(count(t.dm.DB, "SELECT COUNT(*) FROM RUBRO"), 0);
}

void TestRecords::rowWithoutKeyEditedAlone()
{
    TestDatabase t;
    // Two identical rows, as an older database may hold: an edit changes one of them only.
    run(t.dm.DB, "INSERT INTO EMPRESA (NOMBRE, LOCALIDAD, DIRECCION, TELEFONOS, EMAIL, WEB) "
                 "SELECT NOMBRE, LOCALIDAD, DIRECCION, TELEFONOS, EMAIL, WEB FROM EMPRESA");
    CompanyRecord c(t.dm.DB);
    QVERIFY(c.model().refresh());
    QCOMPARE(c.model().rowCount(), 2);
    c.model().setValue("EMAIL", "ventas@kiosco.test");
    QVERIFY2(c.model().save(), qPrintable(c.model().lastError()));
    QCOMPARE(count(t.dm.DB, "SELECT COUNT(*) FROM EMPRESA WHERE EMAIL = 'ventas@kiosco.test'"), 1);
    QCOMPARE(count(t.dm.DB, "SELECT COUNT(*) FROM EMPRESA"), 2);
    QVERIFY(c.model().remove());
    QCOMPARE(count(t.dm.DB, "SELECT COUNT(*) FROM EMPRESA"), 1);
    QCOMPARE(count(t.dm.DB, "SELECT COUNT(*) FROM EMPRESA WHERE EMAIL = 'ventas@kiosco.test'"), 0);
}

namespace {

const Usuario kAdm{1, QStringLiteral("ADM"), QStringLiteral("ADMINISTRADOR")};

QString storedHash(const QSqlDatabase &db, const QString &nombre)
{
    return scalar(db, "SELECT CLAVE FROM USUARIOS WHERE NOMBRE = :n", {{":n", nombre}}).toString();
}

// A new user typed into the users' rows; returns whether it was saved.
bool addUser(UserAccounts &a, const QString &nombre, const QString &tipo, const QString &clave,
             const QString &repeticion)
{
    a.model().insert();
    a.model().setValue("NOMBRE", nombre);
    a.model().setValue("TIPO", tipo);
    a.setClaveNueva(clave, repeticion);
    return a.model().save();
}

} // namespace

void TestRecords::passwordStoredAsHash()
{
    TestDatabase t;
    UserAccounts a(t.dm.DB, kAdm);
    QVERIFY(a.model().refresh());
    QCOMPARE(a.model().column("CLAVE"), -1); // the hash never reaches the window
    QVERIFY2(addUser(a, "ana", "VENDEDOR", "Secreta1", "Secreta1"), qPrintable(a.model().lastError()));
    const QString stored = storedHash(t.dm.DB, "ANA");
    QVERIFY(passwords::isHash(stored));
    QVERIFY(passwords::verify(stored, "Secreta1"));
    QCOMPARE(count(t.dm.DB, "SELECT COUNT(*) FROM USUARIOS WHERE CLAVE CONTAINING 'Secreta1'"), 0);
    // The name is stored as the login looks it up.
    QCOMPARE(a.model().value("NOMBRE").toString(), QString("ANA"));
}

void TestRecords::passwordRules_data()
{
    QTest::addColumn<QString>("clave");
    QTest::addColumn<QString>("repeticion");
    QTest::addColumn<QString>("problem");
    QTest::newRow("new user without password") << "" << "" << "Ingrese la clave nueva.";
    QTest::newRow("repetition differs") << "uno" << "dos" << "La clave y su repetición no coinciden.";
    QTest::newRow("repetition missing") << "uno" << "" << "La clave y su repetición no coinciden.";
}

void TestRecords::passwordRules()
{
    QFETCH(QString, clave);
    QFETCH(QString, repeticion);
    QFETCH(QString, problem);
    TestDatabase t;
    UserAccounts a(t.dm.DB, kAdm);
    QVERIFY(a.model().refresh());
    QVERIFY(!addUser(a, "LUIS", "VENDEDOR", clave, repeticion));
    QCOMPARE(a.model().lastError(), problem);
    QCOMPARE(a.model().state(), RecordModel::State::Insert);
    QCOMPARE(count(t.dm.DB, "SELECT COUNT(*) FROM USUARIOS"), 1);
}

void TestRecords::emptyPasswordKeepsTheOld()
{
    TestDatabase t;
    UserAccounts a(t.dm.DB, kAdm);
    QVERIFY(a.model().refresh());
    const QString before = storedHash(t.dm.DB, "ADM");
    a.model().setValue("TIPO", "ADMINISTRADOR ");
    a.setClaveNueva({}, {});
    QVERIFY2(a.model().save(), qPrintable(a.model().lastError()));
    QCOMPARE(storedHash(t.dm.DB, "ADM"), before);
    QVERIFY(login::check(t.dm.DB, "ADM", "958"));
    a.model().edit();
    a.setClaveNueva("Nueva.1", "Nueva.1");
    QVERIFY(a.model().save());
    QVERIFY(!login::check(t.dm.DB, "ADM", "958"));
    QVERIFY(login::check(t.dm.DB, "ADM", "Nueva.1"));
}

void TestRecords::usersRefused_data()
{
    QTest::addColumn<QString>("action"); // "demote ADM", "delete ADM", "delete JEFE", ...
    QTest::addColumn<int>("sesion");
    QTest::addColumn<bool>("withSecondAdministrator");
    QTest::addColumn<QString>("problem"); // empty: allowed
    const QString last = "Debe quedar al menos un usuario ADMINISTRADOR.";
    const QString self = "No puede eliminar el usuario con el que ingresó.";
    QTest::newRow("demote the last administrator") << "demote ADM" << 2 << false << last;
    QTest::newRow("type typed by hand is not an administrator") << "retype ADM" << 2 << false << last;
    QTest::newRow("demote one of two administrators") << "demote ADM" << 2 << true << "";
    QTest::newRow("delete the last administrator") << "delete ADM" << 2 << false << last;
    QTest::newRow("delete oneself") << "delete ADM" << 1 << true << self;
    QTest::newRow("delete another administrator") << "delete JEFE" << 1 << true << "";
    QTest::newRow("rename to a name in use") << "rename VEN to ADM" << 1 << false
                                             << "Ya existe un usuario con el nombre «ADM».";
    QTest::newRow("rename, other case") << "rename VEN to adm " << 1 << false
                                        << "Ya existe un usuario con el nombre «ADM».";
    QTest::newRow("empty name") << "rename VEN to  " << 1 << false << "Ingrese el nombre del usuario.";
    QTest::newRow("user with stored sales") << "delete VEN with sales" << 1 << false
                                            << "El usuario registró ventas guardadas: no se puede eliminar.";
}

void TestRecords::usersRefused()
{
    QFETCH(QString, action);
    QFETCH(int, sesion);
    QFETCH(bool, withSecondAdministrator);
    QFETCH(QString, problem);
    TestDatabase t;
    const QSqlDatabase &db = t.dm.DB;
    run(db, "INSERT INTO USUARIOS (ID, NOMBRE, TIPO, CLAVE) VALUES (2, 'VEN', 'VENDEDOR', :h)",
        {{":h", passwords::hash("v")}});
    if (withSecondAdministrator)
        run(db, "INSERT INTO USUARIOS (ID, NOMBRE, TIPO) VALUES (3, 'JEFE', 'administrador')");
    if (action.endsWith("with sales"))
        run(db, "INSERT INTO DOCUMENTOS (IDF, NUMERO, FECHA, ID_CLIENTE, LETRA, TOTAL, ID_OPERADOR) "
                "VALUES (0, 0, CURRENT_DATE, 1, 'C', 10, 2)");
    const Usuario user{sesion, sesion == 1 ? "ADM" : "VEN", sesion == 1 ? "ADMINISTRADOR" : "VENDEDOR"};
    UserAccounts a(db, user);
    RecordModel &m = a.model();
    QVERIFY(m.refresh());
    const QStringList words = action.split(' ');
    goTo(m, "NOMBRE", words.at(1));
    const int before = count(db, "SELECT COUNT(*) FROM USUARIOS");
    bool done = false;
    if (words.at(0) == "delete") {
        done = m.remove();
    } else {
        if (words.at(0) == "demote")
            m.setValue("TIPO", "VENDEDOR");
        else if (words.at(0) == "retype")
            m.setValue("TIPO", "DUEÑO");
        else
            m.setValue("NOMBRE", action.section(" to ", 1));
        done = m.save();
    }
    QCOMPARE(done, problem.isEmpty());
    QCOMPARE(m.lastError(), problem);
    if (!problem.isEmpty()) {
        QCOMPARE(count(db, "SELECT COUNT(*) FROM USUARIOS"), before);
        QCOMPARE(count(db, "SELECT COUNT(*) FROM USUARIOS WHERE ID = 1 AND TIPO = 'ADMINISTRADOR'"), 1);
        QCOMPARE(count(db, "SELECT COUNT(*) FROM USUARIOS WHERE NOMBRE = 'VEN'"), 1);
    }
}

void TestRecords::newUserLogsIn()
{
    TestDatabase t;
    UserAccounts a(t.dm.DB, kAdm);
    QVERIFY(a.model().refresh());
    QVERIFY(addUser(a, "CAJA2", "CAJERO", "c4ja", "c4ja"));
    const auto u = login::check(t.dm.DB, "CAJA2", "c4ja");
    QVERIFY(u);
    QCOMPARE(u->id, a.model().value("ID").toInt());
    // Stored as typed, but only ADMINISTRADOR opens the configuration.
    QCOMPARE(u->tipo, QString("CAJERO"));
    QVERIFY(!u->esAdministrador());
}

void TestRecords::customerNeedsSurname()
{
    TestDatabase t;
    CustomerRecords c(t.dm.DB);
    QVERIFY(c.buscar({}));
    QVERIFY(c.model().insert());
    c.model().setValue("NOMBRES", "JUAN");
    c.model().setValue("APELLIDOS", "   ");
    QVERIFY(!c.model().save());
    QCOMPARE(c.model().lastError(), QString("Ingrese el apellido del cliente"));
    QCOMPARE(c.model().state(), RecordModel::State::Insert);
    c.model().setValue("APELLIDOS", "GÓMEZ");
    QVERIFY2(c.model().save(), qPrintable(c.model().lastError()));
    QVERIFY(c.model().value("ID").toInt() > 1);
    QCOMPARE(count(t.dm.DB, "SELECT COUNT(*) FROM CLIENTES WHERE APELLIDOS = 'GÓMEZ'"), 1);
}

void TestRecords::customersNotDeleted_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("problem");
    QTest::newRow("customer 1") << 1
                                << "El cliente 1 es el de todas las ventas sin cliente elegido: "
                                   "no se puede eliminar.";
    QTest::newRow("with documents") << 7 << "El cliente tiene comprobantes guardados: no se puede eliminar.";
    QTest::newRow("without documents") << 8 << "";
}

void TestRecords::customersNotDeleted()
{
    QFETCH(int, id);
    QFETCH(QString, problem);
    TestDatabase t;
    run(t.dm.DB, "INSERT INTO CLIENTES (ID, APELLIDOS) VALUES (7, 'CON VENTAS')");
    run(t.dm.DB, "INSERT INTO CLIENTES (ID, APELLIDOS) VALUES (8, 'SIN VENTAS')");
    run(t.dm.DB, "INSERT INTO DOCUMENTOS (IDF, NUMERO, FECHA, ID_CLIENTE, LETRA, TOTAL, ID_OPERADOR) "
                 "VALUES (0, 0, CURRENT_DATE, 7, 'A', 10, 1)");
    CustomerRecords c(t.dm.DB);
    QVERIFY(c.buscar({}));
    goTo(c.model(), "ID", id);
    QCOMPARE(c.model().remove(), problem.isEmpty());
    QCOMPARE(c.model().lastError(), problem);
    QCOMPARE(count(t.dm.DB, "SELECT COUNT(*) FROM CLIENTES WHERE ID = :id", {{":id", id}}),
             problem.isEmpty() ? 0 : 1);
}

void TestRecords::customerSearch_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found"); // surnames, in the window's order
    QTest::newRow("surname, other case") << "pére" << QStringList{"PÉREZ", "PÉREZ GARCÍA"};
    QTest::newRow("first name") << "maría" << QStringList{"LÓPEZ"};
    QTest::newRow("document number") << "20123" << QStringList{"PÉREZ GARCÍA"};
    QTest::newRow("nothing") << "zzz" << QStringList{};
    QTest::newRow("empty: all") << " " << QStringList{"CONSUMIDOR FINAL", "LÓPEZ", "PÉREZ", "PÉREZ GARCÍA"};
    QTest::newRow("quote is only text") << "O'" << QStringList{};
}

void TestRecords::customerSearch()
{
    QFETCH(QString, text);
    QFETCH(QStringList, found);
    TestDatabase t;
    run(t.dm.DB, "INSERT INTO CLIENTES (ID, NOMBRES, APELLIDOS, NUMDOC) VALUES (0, 'JOSÉ', 'PÉREZ', '111')");
    run(t.dm.DB, "INSERT INTO CLIENTES (ID, NOMBRES, APELLIDOS, NUMDOC) "
                 "VALUES (0, 'ANA', 'PÉREZ GARCÍA', '20123456')");
    run(t.dm.DB, "INSERT INTO CLIENTES (ID, NOMBRES, APELLIDOS, NUMDOC) VALUES (0, 'MARÍA', 'LÓPEZ', '333')");
    CustomerRecords c(t.dm.DB);
    QVERIFY(c.buscar(text));
    QStringList surnames;
    for (int r = 0; r < c.model().rowCount(); ++r)
        surnames << c.model().data(c.model().index(r, c.model().column("APELLIDOS"))).toString();
    QCOMPARE(surnames, found);
    QCOMPARE(c.model().current(), found.isEmpty() ? -1 : 0);
}

void TestRecords::oneCompanyRow()
{
    TestDatabase t;
    OtherRegister other(t);
    CompanyRecord c(t.dm.DB);
    QVERIFY(c.model().refresh());
    QVERIFY(!c.model().canInsert());
    QVERIFY(!c.model().insert());
    QVERIFY(c.model().remove());
    QVERIFY(c.model().canInsert());
    // Meanwhile another register stored a row: this one's insert is refused.
    run(other.dm.DB, "INSERT INTO EMPRESA (NOMBRE) VALUES ('OTRO')");
    QVERIFY(c.model().insert());
    c.model().setValue("NOMBRE", "KIOSCO");
    QVERIFY(!c.model().save());
    QCOMPARE(c.model().lastError(), QString("Los datos de la empresa ya están cargados: modifíquelos."));
    QCOMPARE(count(t.dm.DB, "SELECT COUNT(*) FROM EMPRESA"), 1);
}

void TestRecords::pagesLoadAsNeeded()
{
    TestDatabase t;
    for (int i = 2; i <= 8; ++i)
        run(t.dm.DB, "INSERT INTO RUBRO (ID, RUBRO) VALUES (0, :r)", {{":r", QString("R%1").arg(i)}});
    RecordModel::Source source = rubros();
    source.pageSize = 3;
    RecordModel m(t.dm.DB, source);
    QVERIFY(m.refresh());
    QCOMPARE(m.rowCount(), 3);
    QVERIFY(m.canFetchMore());
    m.fetchMore();
    QCOMPARE(m.rowCount(), 6);
    // A row inserted before the rest is loaded is listed once, after the loaded ones.
    QVERIFY(m.insert());
    QVERIFY(!m.canFetchMore());
    m.setValue("RUBRO", "NUEVO");
    QVERIFY(m.save());
    m.fetchMore();
    QStringList ids;
    for (int r = 0; r < m.rowCount(); ++r)
        ids << m.data(m.index(r, 0)).toString();
    QCOMPARE(ids.join(","), QString("1,2,3,4,5,6,7,8,9"));
    QCOMPARE(m.value("RUBRO").toString(), QString("NUEVO"));
    m.fetchMore();
    QCOMPARE(m.rowCount(), 9);
    QVERIFY(!m.canFetchMore());

    // The current row is kept by a refresh even beyond the first page.
    QVERIFY(m.setCurrent(7));
    QVERIFY(m.refresh());
    QCOMPARE(m.value("ID").toInt(), 8);
    QVERIFY(m.first());
    QVERIFY(m.refresh());
    QCOMPARE(m.rowCount(), 3);

    // "Last" and a seek load the page they land on, never the rows up to it; the rows before
    // come a page at a time as they are asked for, the current row staying the same.
    const auto loadedIds = [&] {
        QStringList ids;
        for (int r = 0; r < m.rowCount(); ++r)
            ids << m.data(m.index(r, 0)).toString();
        return ids.join(",");
    };
    QVERIFY(m.last());
    QCOMPARE(loadedIds(), QString("7,8,9"));
    QCOMPARE(m.value("RUBRO").toString(), QString("NUEVO"));
    QVERIFY(!m.canFetchMore());
    QCOMPARE(m.fetchBefore(), 3);
    QCOMPARE(loadedIds(), QString("4,5,6,7,8,9"));
    QCOMPARE(m.value("ID").toInt(), 9);
    QVERIFY(m.seek(2));
    QCOMPARE(m.value("ID").toInt(), 2);
    QVERIFY(m.last());
    QVERIFY(m.seek(5));
    QCOMPARE(loadedIds(), QString("4,5,6,7"));
    QVERIFY(m.previous());
    QVERIFY(m.previous());
    QCOMPARE(m.value("ID").toInt(), 3);
    QCOMPARE(loadedIds(), QString("1,2,3,4,5,6,7"));
    QCOMPARE(m.fetchBefore(), 0);
    QVERIFY(!m.canFetchBefore());
    QVERIFY(!m.seek(42));
    QCOMPARE(m.value("ID").toInt(), 3);
}

QTEST_GUILESS_MAIN(TestRecords)
#include "test_records.moc"
