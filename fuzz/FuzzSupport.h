#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// What every fuzz target shares: one application object for Qt's file and text classes, and a
// private folder where an input is written as the file a reader is given.
namespace fuzz {

inline QCoreApplication &app()
{
    static int argc = 1;
    static char name[] = "tarvo-fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication a(argc, argv);
    return a;
}

inline const QDir &scratch()
{
    static QTemporaryDir dir;
    static const QDir d(dir.path());
    return d;
}

// Writes the input as a file of the scratch folder and returns its path.
inline QString writeInput(const QString &name, const uint8_t *data, size_t size)
{
    app();
    const QString path = scratch().filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || f.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
        std::abort();
    return path;
}

// A broken promise of the code under test: libFuzzer keeps the input that led here.
inline void check(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace fuzz
