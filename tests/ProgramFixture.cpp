/*
 * Prepares a program under test: ProgramSettings writes a settings file in the scratch folder, and
 * Program lists it as its first base, so that file exists before Programa receives it and create()
 * builds the windows.
 */
#include "ProgramFixture.h"

#include "TFMain.h"
#include "TestDatabase.h"

#include <QFile>
#include <QLineEdit>

namespace programfixture {

ProgramSettings::ProgramSettings(const QString &caja, const DatabaseSettings &database)
    : file(TestDatabase::scratchFolder() + "/programa.ini")
{
    // Every program writes the same path, so an earlier program's keys are dropped first.
    QFile::remove(file.path());
    if (database.database.isEmpty()) {
        file.setValue("Database", "Database", TestDatabase::freshFile());
    } else {
        file.setValue("Database", "Database", database.database);
        file.setValue("Database", "Password", database.password);
    }
    file.setValue("Inicio", "EsperaSplash", "0");
    if (!caja.isEmpty())
        file.setValue("Config", "Caja", caja);
}

Program::Program(const QString &caja, const DatabaseSettings &database)
    : ProgramSettings(caja, database)
    , Programa(file)
{
    create();
}

QLineEdit *codigo(TFMain &w)
{
    return w.findChild<QLineEdit *>(QStringLiteral("Ecodigo"));
}

} // namespace programfixture
