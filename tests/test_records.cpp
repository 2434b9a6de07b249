/*
 * Tests RecordModel against a fresh TestDatabase whose RUBRO table starts with one row, ID 1
 * VARIOS, and whose EMPRESA table starts with one row. It covers paged loading forward and
 * backward, saves that commit at once, moves that save pending edits, save hooks that refuse,
 * cancel, and rows deleted by another connection. It also covers edits to rows with no key and
 * CompanyRecord's rule of a single company row. OtherRegister opens a second connection on the
 * same file, so its reads show only what the model has committed.
 */
#include "CompanyRecord.h"
#include "RecordModel.h"
#include "RecordsFixture.h"
#include "Sql.h"
#include "TestDatabase.h"

#include <QtTest>

using recordsfixture::count;
using testdb::run;
using testdb::scalar;

namespace {

RecordModel::Source rubros()
{
    // The RUBRO table with its two columns; the page tests below rely on rows listing in ID order.
    return {QStringLiteral("RUBRO"),
            {QStringLiteral("ID"), QStringLiteral("RUBRO")},
            QStringLiteral("ID"),
            QStringLiteral("ID")};
}

// A second register on the same database file.
struct OtherRegister
{
    // A separate Tdm under the connection name otro, opened on the same database file as the
    // test's own.
    explicit OtherRegister(const TestDatabase &t)
        : dm(QStringLiteral("otro"))
    {
        dm.open(TestDatabase::settingsFor(t.path));
    }
    Tdm dm;
};

} // namespace

// The rows of a maintenance window: pages, saves, refusals, and rows changed elsewhere.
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
    void oneCompanyRow();
};

void TestRecords::pagesLoadAsNeeded()
{
    TestDatabase t;
    // Rows stored with ID 0 come back numbered 2 to 8 after the fixture's row 1, eight rows in
    // all.
    for (int i = 2; i <= 8; ++i)
        run(t.dm.DB, "INSERT INTO RUBRO (ID, RUBRO) VALUES (0, :r)",
            {{":r", QString("R%1").arg(i)}});
    RecordModel::Source source = rubros();
    // With pages of 3, the refresh loads IDs 1 to 3 and each fetchMore loads the next three.
    source.pageSize = 3;
    RecordModel m(t.dm.DB, source);
    QVERIFY(m.refresh());
    QCOMPARE(m.rowCount(), 3);
    QVERIFY(m.canFetchMore());
    m.fetchMore();
    QCOMPARE(m.rowCount(), 6);
    // A row inserted before the rest is loaded is listed once, after the loaded ones.
    QVERIFY(m.insert());
    // While the insert is pending, no further page is offered.
    QVERIFY(!m.canFetchMore());
    m.setValue("RUBRO", "NUEVO");
    QVERIFY(m.save());
    // After the save, this fetch brings IDs 7 and 8, while the saved row 9 keeps its place and
    // stays current.
    m.fetchMore();
    QStringList ids;
    for (int r = 0; r < m.rowCount(); ++r)
        ids << m.data(m.index(r, 0)).toString();
    QCOMPARE(ids.join(","), QString("1,2,3,4,5,6,7,8,9"));
    QCOMPARE(m.value("RUBRO").toString(), QString("NUEVO"));
    // With all nine loaded, another fetch adds nothing.
    m.fetchMore();
    QCOMPARE(m.rowCount(), 9);
    QVERIFY(!m.canFetchMore());

    // The current row is kept by a refresh even beyond the first page.
    QVERIFY(m.setCurrent(7));
    QVERIFY(m.refresh());
    QCOMPARE(m.value("ID").toInt(), 8);
    // Back on the first row, a refresh shrinks the list to one page again.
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
    // last loads only the page ending at the last row, 7 to 9.
    QVERIFY(m.last());
    QCOMPARE(loadedIds(), QString("7,8,9"));
    QCOMPARE(m.value("RUBRO").toString(), QString("NUEVO"));
    QVERIFY(!m.canFetchMore());
    // fetchBefore returns how many rows it added above, 3 here. The current row stays ID 9 though
    // its index moves from 2 to 5.
    QCOMPARE(m.fetchBefore(), 3);
    QCOMPARE(loadedIds(), QString("4,5,6,7,8,9"));
    QCOMPARE(m.value("ID").toInt(), 9);
    // In this table seek(n) lands on ID n, whether or not that row is loaded yet.
    QVERIFY(m.seek(2));
    QCOMPARE(m.value("ID").toInt(), 2);
    QVERIFY(m.last());
    QVERIFY(m.seek(5));
    QCOMPARE(loadedIds(), QString("4,5,6,7"));
    // Stepping back past the first loaded row loads the page before it.
    QVERIFY(m.previous());
    QVERIFY(m.previous());
    QCOMPARE(m.value("ID").toInt(), 3);
    QCOMPARE(loadedIds(), QString("1,2,3,4,5,6,7"));
    // Once ID 1 is loaded nothing is left before, so it returns 0.
    QCOMPARE(m.fetchBefore(), 0);
    QVERIFY(!m.canFetchBefore());
    // A position beyond the nine rows is refused and the current row stays ID 3.
    QVERIFY(!m.seek(42));
    QCOMPARE(m.value("ID").toInt(), 3);
}

// Insert, edit and remove are each committed by save or remove alone, as the second connection's
// reads show.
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
    // The new row's ID comes after the fixture's row 1.
    QVERIFY(id > 1);
    // Another register sees it at once: nothing is left waiting for a later commit.
    QCOMPARE(
        scalar(other.dm.DB, "SELECT RUBRO FROM RUBRO WHERE ID = :id", {{":id", id}}).toString(),
        QString("LÁCTEOS"));
    // setValue alone puts a browsed row into Edit; no separate edit call is needed.
    m.setValue("RUBRO", "LACTEOS");
    QCOMPARE(m.state(), RecordModel::State::Edit);
    QVERIFY(m.save());
    QCOMPARE(
        scalar(other.dm.DB, "SELECT RUBRO FROM RUBRO WHERE ID = :id", {{":id", id}}).toString(),
        QString("LACTEOS"));
    QVERIFY(m.remove());
    // The delete is visible to the other connection at once, and the model falls back to its one
    // remaining row.
    QCOMPARE(count(other.dm.DB, "SELECT COUNT(*) FROM RUBRO"), 1);
    QCOMPARE(m.rowCount(), 1);
    QCOMPARE(m.current(), 0);
}

// Moving from an edited row saves it first. When that save is refused, the move fails and the
// model stays on the edited row.
void TestRecords::moveWhileEditingSavesFirst()
{
    TestDatabase t;
    run(t.dm.DB, "INSERT INTO RUBRO (ID, RUBRO) VALUES (2, 'BEBIDAS')");
    RecordModel m(t.dm.DB, rubros());
    QVERIFY(m.refresh());
    m.setValue("RUBRO", "VARIOS 2");
    QVERIFY(m.next());
    QCOMPARE(m.state(), RecordModel::State::Browse);
    QCOMPARE(scalar(t.dm.DB, "SELECT RUBRO FROM RUBRO WHERE ID = 1").toString(),
             QString("VARIOS 2"));
    // A hook that returns "no" makes each save fail with that text as lastError.
    m.setSaveHook([](const QSqlDatabase &, RecordModel::Change &) { return QStringLiteral("no"); });
    m.setValue("RUBRO", "GASEOSAS");
    QVERIFY(!m.first());
    QCOMPARE(m.lastError(), QString("no"));
    // Still on index 1, BEBIDAS, with the unsaved value kept.
    QCOMPARE(m.current(), 1);
    QCOMPARE(m.state(), RecordModel::State::Edit);
}

void TestRecords::refusedSaveWritesNothingAndKeepsEditing()
{
    TestDatabase t;
    RecordModel m(t.dm.DB, rubros());
    // The hook writes first, then refuses: its write must not stay either.
    m.setSaveHook([](const QSqlDatabase &db, RecordModel::Change &) {
        // The hook writes through the same database it is given, so its insert can be undone along
        // with the refused save.
        sql::execDirect(db, "INSERT INTO RUBRO (ID, RUBRO) VALUES (9, 'HUERFANO')");
        return QStringLiteral("Rechazado");
    });
    QVERIFY(m.refresh());
    QVERIFY(m.insert());
    m.setValue("RUBRO", "NUEVO");
    QVERIFY(!m.save());
    QCOMPARE(m.lastError(), QString("Rechazado"));
    // The row stays in Insert with the typed value kept, so the user can correct it and save
    // again.
    QCOMPARE(m.state(), RecordModel::State::Insert);
    QCOMPARE(m.value("RUBRO").toString(), QString("NUEVO"));
    // Only the fixture's row remains: neither the new row nor the hook's ID 9 was kept.
    QCOMPARE(count(t.dm.DB, "SELECT COUNT(*) FROM RUBRO"), 1);
}

// Cancel restores the stored value of an edited row. On an inserted row, cancel removes it and
// returns to row 0 in Browse, and nothing reaches the database.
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

// The other connection deletes the row the model is showing, then the model edits and saves it.
void TestRecords::rowChangedElsewhere()
{
    TestDatabase t;
    OtherRegister other(t);
    RecordModel m(t.dm.DB, rubros());
    QVERIFY(m.refresh());
    run(other.dm.DB, "DELETE FROM RUBRO WHERE ID = 1");
    m.setValue("RUBRO", "PERDIDO");
    QVERIFY(!m.save());
    // The save is refused with a message naming the change elsewhere, and the model stays in Edit.
    QVERIFY2(m.lastError().contains("desde otro puesto"), qPrintable(m.lastError()));
    QCOMPARE(m.state(), RecordModel::State::Edit);
    // The refused save does not bring the deleted row back.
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
    // Exactly one of the two identical rows took the new email.
    QCOMPARE(count(t.dm.DB, "SELECT COUNT(*) FROM EMPRESA WHERE EMAIL = 'ventas@kiosco.test'"), 1);
    QCOMPARE(count(t.dm.DB, "SELECT COUNT(*) FROM EMPRESA"), 2);
    // The remove deletes only the edited row: one row is left, and it has the old email.
    QVERIFY(c.model().remove());
    QCOMPARE(count(t.dm.DB, "SELECT COUNT(*) FROM EMPRESA"), 1);
    QCOMPARE(count(t.dm.DB, "SELECT COUNT(*) FROM EMPRESA WHERE EMAIL = 'ventas@kiosco.test'"), 0);
}

// CompanyRecord allows one company row. It refuses an insert while its own list holds a row, and
// it refuses a save when the table already holds one.
void TestRecords::oneCompanyRow()
{
    TestDatabase t;
    OtherRegister other(t);
    CompanyRecord c(t.dm.DB);
    QVERIFY(c.model().refresh());
    QVERIFY(!c.model().canInsert());
    QVERIFY(!c.model().insert());
    // After the remove the model's list is empty, so an insert is allowed again.
    QVERIFY(c.model().remove());
    QVERIFY(c.model().canInsert());
    // Meanwhile another register stored a row: this one's insert is refused.
    run(other.dm.DB, "INSERT INTO EMPRESA (NOMBRE) VALUES ('OTRO')");
    // The insert is accepted because the model's list is still empty; the row stored by the other
    // connection is caught only at save.
    QVERIFY(c.model().insert());
    c.model().setValue("NOMBRE", "KIOSCO");
    QVERIFY(!c.model().save());
    QCOMPARE(c.model().lastError(),
             QString("Los datos de la empresa ya están cargados: modifíquelos."));
    // Only the other connection's row is stored.
    QCOMPARE(count(t.dm.DB, "SELECT COUNT(*) FROM EMPRESA"), 1);
}

QTEST_GUILESS_MAIN(TestRecords)
#include "test_records.moc"
