#include "AppPaths.h"
#include "DbError.h"
#include "IniFile.h"
#include "Programa.h"
#include "Styles.h"

#include <QApplication>
#include <QMessageBox>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Velmira"));
    QApplication::setApplicationName(QStringLiteral("Tarvo"));
    QApplication::setApplicationDisplayName(QStringLiteral("Velmira Tarvo"));
    applyStyle(Estilo::Rubi);

    IniFile ini(AppPaths::settingsFile());
    QString error;
    if (!ini.load(&error))
        QMessageBox::warning(nullptr, QString(),
                             QStringLiteral("No se pudo leer %1: %2").arg(ini.path(), error));

    Programa programa(ini);
    try {
        programa.create();
    } catch (const DbError &e) {
        QMessageBox::critical(nullptr, QString(), e.fullText());
        return 1;
    }
    if (!programa.start())
        return 2;
    return app.exec();
}
