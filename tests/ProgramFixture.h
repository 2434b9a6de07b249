#pragma once

#include "IniFile.h"
#include "Programa.h"

#include <QApplication>
#include <QTimer>

#include <functional>

class QLineEdit;
class TFMain;

// The whole program under test: its settings file, a database of its own, every window created
// and wired as main() does it.
namespace programfixture {

// The settings file of a program under test: a fresh database, no wait at the splash.
struct ProgramSettings
{
    // caja: the register's name in the settings file, none when empty; database: where the
    // database is (a fresh file when none given).
    explicit ProgramSettings(const QString &caja, const DatabaseSettings &database = {});
    IniFile file;
};

// The program with its windows created, nobody logged in yet.
struct Program : ProgramSettings, Programa
{
    explicit Program(const QString &caja = {}, const DatabaseSettings &database = {});
};

// The counter's code box.
QLineEdit *codigo(TFMain &w);

// Runs answer on the next modal dialog of type Dialog, as soon as it is up.
template <class Dialog>
void whenShown(std::function<void(Dialog &)> answer)
{
    QTimer::singleShot(10, [=] {
        if (auto *d = qobject_cast<Dialog *>(QApplication::activeModalWidget()))
            answer(*d);
        else
            whenShown<Dialog>(answer);
    });
}

} // namespace programfixture
