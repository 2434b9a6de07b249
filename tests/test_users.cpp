/*
 * Tests the users' record window, driven through UserAccounts on a fresh TestDatabase per test. It
 * checks that a password reaches USUARIOS only as a hash and never as a column of the window, and
 * that a new user must give a password with a matching repetition. It checks that an empty
 * password on an edit keeps the stored hash, and which demotions, deletions and renames are
 * refused, with their exact messages. Every test opens UserAccounts as some Usuario and calls
 * refresh on its RecordModel before touching rows, then changes rows through model() and
 * setClaveNueva before save or remove.
 */
#include "Login.h"
#include "Passwords.h"
#include "RecordsFixture.h"
#include "TestDatabase.h"
#include "UserAccounts.h"

#include <QtTest>

using recordsfixture::count;
using recordsfixture::goTo;
using testdb::addUser;
using testdb::run;
using testdb::scalar;

namespace {

// The session user for the tests that act as the administrator; usersRefused expects the row with
// ID 1 to remain ADMINISTRADOR whatever is refused.
const Usuario kAdm{1, QStringLiteral("ADM"), QStringLiteral("ADMINISTRADOR")};

// Reads CLAVE straight from the table, since the model shows no CLAVE column; the name must be
// given as stored, which is upper case for names typed in lower case.
QString storedHash(const QSqlDatabase &db, const QString &nombre)
{
    return scalar(db, "SELECT CLAVE FROM USUARIOS WHERE NOMBRE = :n", {{":n", nombre}}).toString();
}

// A new user typed into the users' rows; returns whether it was saved.
bool insertUser(UserAccounts &a, const QString &nombre, const QString &tipo, const QString &clave,
                const QString &repeticion)
{
    // The password goes in after the row's values and before save, because save is where a bad
    // password is refused, as newUserNeedsAGoodPassword shows.
    a.model().insert();
    a.model().setValue("NOMBRE", nombre);
    a.model().setValue("TIPO", tipo);
    a.setClaveNueva(clave, repeticion);
    return a.model().save();
}

} // namespace

// The users' rows: passwords stored as hashes, and the users that may not be changed or deleted.
class TestUsers : public QObject
{
    Q_OBJECT

private slots:
    void passwordStoredAsHash();
    void newUserNeedsAGoodPassword();
    void emptyPasswordKeepsTheOld();
    // Supplies the rows that QtTest runs usersRefused with, once per row.
    void usersRefused_data();
    void usersRefused();
    void newUserLogsIn();
};

void TestUsers::passwordStoredAsHash()
{
    // The model must save "ana" without error while acting as the administrator.
    TestDatabase t;
    UserAccounts a(t.dm.DB, kAdm);
    QVERIFY(a.model().refresh());
    QCOMPARE(a.model().column("CLAVE"), -1); // the hash never reaches the window
    QVERIFY2(insertUser(a, "ana", "VENDEDOR", "Secreta1", "Secreta1"),
             qPrintable(a.model().lastError()));
    // Looked up as ANA although typed as ana: the compare at the end of this test shows that the
    // saved row holds the name upper-cased.
    const QString stored = storedHash(t.dm.DB, "ANA");
    QVERIFY(passwords::isHash(stored));
    QVERIFY(passwords::verify(stored, "Secreta1"));
    // CONTAINING is Firebird's case-insensitive substring test, so this also catches the plain
    // password embedded in any stored value.
    QCOMPARE(count(t.dm.DB, "SELECT COUNT(*) FROM USUARIOS WHERE CLAVE CONTAINING 'Secreta1'"), 0);
    // The name is stored as the login looks it up.
    QCOMPARE(a.model().value("NOMBRE").toString(), QString("ANA"));
}

// The rules themselves are the login's (tested with it); here, that a new user is held to them.
void TestUsers::newUserNeedsAGoodPassword()
{
    TestDatabase t;
    UserAccounts a(t.dm.DB, kAdm);
    QVERIFY(a.model().refresh());
    // An empty password is refused on its own, before its repetition is looked at.
    QVERIFY(!insertUser(a, "LUIS", "VENDEDOR", "", ""));
    QCOMPARE(a.model().lastError(), QString("Ingrese la clave nueva."));
    // A refused save leaves the row in Insert state, so the same row can be corrected and saved
    // again without a new insert.
    QCOMPARE(a.model().state(), RecordModel::State::Insert);
    a.setClaveNueva("uno", "");
    QVERIFY(!a.model().save());
    QCOMPARE(a.model().lastError(), QString("La clave y su repetición no coinciden."));
    // Only the row the test database starts with: neither refused save wrote anything.
    QCOMPARE(count(t.dm.DB, "SELECT COUNT(*) FROM USUARIOS"), 1);
}

void TestUsers::emptyPasswordKeepsTheOld()
{
    TestDatabase t;
    UserAccounts a(t.dm.DB, kAdm);
    QVERIFY(a.model().refresh());
    const QString before = storedHash(t.dm.DB, "ADM");
    // A trailing space in TIPO still saves. ADM is the only administrator, and demoting it is
    // refused, so the space is not taken as a demotion.
    a.model().setValue("TIPO", "ADMINISTRADOR ");
    // An empty pair on an edit means keep the stored hash; the next two checks prove the hash is
    // unchanged and the old password still logs in.
    a.setClaveNueva({}, {});
    QVERIFY2(a.model().save(), qPrintable(a.model().lastError()));
    QCOMPARE(storedHash(t.dm.DB, "ADM"), before);
    QVERIFY(login::check(t.dm.DB, "ADM", "958"));
    a.model().edit();
    // A matching non-empty pair replaces the hash, so afterwards the old password fails and the
    // new one logs in.
    a.setClaveNueva("Nueva.1", "Nueva.1");
    QVERIFY(a.model().save());
    QVERIFY(!login::check(t.dm.DB, "ADM", "958"));
    QVERIFY(login::check(t.dm.DB, "ADM", "Nueva.1"));
}

void TestUsers::usersRefused_data()
{
    // Actions are words: the verb, then the target user's name, and for renames the new name after
    // " to ". The sesion column picks the session user: 1 is ADM, anything else is VEN.
    QTest::addColumn<QString>("action"); // "demote ADM", "delete ADM", "delete JEFE", ...
    QTest::addColumn<int>("sesion");
    QTest::addColumn<bool>("withSecondAdministrator");
    QTest::addColumn<QString>("problem"); // empty: allowed
    const QString last = "Debe quedar al menos un usuario ADMINISTRADOR.";
    const QString self = "No puede eliminar el usuario con el que ingresó.";
    QTest::newRow("demote the last administrator") << "demote ADM" << 2 << false << last;
    // DUEÑO is not ADMINISTRADOR, so setting it on the only administrator counts as demoting it.
    QTest::newRow("type typed by hand is not an administrator")
        << "retype ADM" << 2 << false << last;
    QTest::newRow("demote one of two administrators") << "demote ADM" << 2 << true << "";
    QTest::newRow("delete the last administrator") << "delete ADM" << 2 << false << last;
    QTest::newRow("delete oneself") << "delete ADM" << 1 << true << self;
    QTest::newRow("delete another administrator") << "delete JEFE" << 1 << true << "";
    QTest::newRow("rename to a name in use")
        << "rename VEN to ADM" << 1 << false << "Ya existe un usuario con el nombre «ADM».";
    // "adm " with a trailing space collides with ADM, so a new name is compared trimmed and
    // upper-cased.
    QTest::newRow("rename, other case")
        << "rename VEN to adm " << 1 << false << "Ya existe un usuario con el nombre «ADM».";
    // Two spaces after "to": section leaves a name of one space, which counts as empty.
    QTest::newRow("empty name") << "rename VEN to  " << 1 << false
                                << "Ingrese el nombre del usuario.";
    QTest::newRow("user with stored sales")
        << "delete VEN with sales" << 1 << false
        << "El usuario registró ventas guardadas: no se puede eliminar.";
}

void TestUsers::usersRefused()
{
    QFETCH(QString, action);
    QFETCH(int, sesion);
    QFETCH(bool, withSecondAdministrator);
    QFETCH(QString, problem);
    TestDatabase t;
    const QSqlDatabase &db = t.dm.DB;
    // JEFE's type is lower case, yet with JEFE present demoting ADM is allowed, so the type is
    // compared without regard to case.
    addUser(db, {2, "VEN", "VENDEDOR", "v"});
    if (withSecondAdministrator)
        addUser(db, {3, "JEFE", "administrador"});
    // Gives VEN (ID_OPERADOR 2) a stored sale, only for the action that ends in "with sales".
    if (action.endsWith("with sales"))
        run(db,
            "INSERT INTO DOCUMENTOS (IDF, NUMERO, FECHA, ID_CLIENTE, LETRA, TOTAL, ID_OPERADOR) "
            "VALUES (0, 0, CURRENT_DATE, 1, 'C', 10, 2)");
    // The session user's id matches the row of the same name: 1 for ADM, and 2 for VEN as added
    // above.
    const Usuario user{sesion, sesion == 1 ? "ADM" : "VEN",
                       sesion == 1 ? "ADMINISTRADOR" : "VENDEDOR"};
    UserAccounts a(db, user);
    RecordModel &m = a.model();
    QVERIFY(m.refresh());
    const QStringList words = action.split(' ');
    // words.at(1) is the target's name; goTo moves the model onto the row whose NOMBRE equals it.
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
    // The action must succeed exactly when no problem is expected, and lastError must then be
    // empty.
    QCOMPARE(done, problem.isEmpty());
    QCOMPARE(m.lastError(), problem);
    // On refusal nothing reached the table: the same count, ADM still ID 1 and ADMINISTRADOR, and
    // VEN still named VEN.
    if (!problem.isEmpty()) {
        QCOMPARE(count(db, "SELECT COUNT(*) FROM USUARIOS"), before);
        QCOMPARE(count(db, "SELECT COUNT(*) FROM USUARIOS WHERE ID = 1 AND TIPO = 'ADMINISTRADOR'"),
                 1);
        QCOMPARE(count(db, "SELECT COUNT(*) FROM USUARIOS WHERE NOMBRE = 'VEN'"), 1);
    }
}

void TestUsers::newUserLogsIn()
{
    TestDatabase t;
    UserAccounts a(t.dm.DB, kAdm);
    QVERIFY(a.model().refresh());
    QVERIFY(insertUser(a, "CAJA2", "CAJERO", "c4ja", "c4ja"));
    // The login must see the row just saved; its id equals the ID the model holds for the current
    // row.
    const auto u = login::check(t.dm.DB, "CAJA2", "c4ja");
    QVERIFY(u);
    QCOMPARE(u->id, a.model().value("ID").toInt());
    // Stored as typed, but only ADMINISTRADOR opens the configuration.
    QCOMPARE(u->tipo, QString("CAJERO"));
    QVERIFY(!u->esAdministrador());
}

QTEST_GUILESS_MAIN(TestUsers)
#include "test_users.moc"
