#include "ProgramFixture.h"

#include "TFMain.h"
#include "TestDatabase.h"

#include <QFile>
#include <QLineEdit>

namespace programfixture {

ProgramSettings::ProgramSettings(const QString &caja)
    : file(TestDatabase::scratchFolder() + "/programa.ini")
{
    QFile::remove(file.path());
    file.setValue("Database", "Database", TestDatabase::freshFile());
    file.setValue("Inicio", "EsperaSplash", "0");
    if (!caja.isEmpty())
        file.setValue("Config", "Caja", caja);
}

Program::Program(const QString &caja)
    : ProgramSettings(caja)
    , Programa(file)
{
    create();
}

QLineEdit *codigo(TFMain &w)
{
    return w.findChild<QLineEdit *>(QStringLiteral("Ecodigo"));
}

} // namespace programfixture
