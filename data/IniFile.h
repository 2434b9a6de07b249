#pragma once

#include <QString>

#include <memory>

// The settings file (Tarvo.ini): read once into memory, edited there, written back whole.
// Keys are found whatever their case; other sections and keys, and their order, are kept.
// Saving writes a new file beside the old one and then replaces it, so a crash or a full disk
// while saving never leaves a broken file; the file is readable by its owner only. A value is one
// line: a line break in it could start a section of its own.
class IniFile
{
public:
    explicit IniFile(QString path);
    ~IniFile();
    IniFile(const IniFile &) = delete;
    IniFile &operator=(const IniFile &) = delete;

    const QString &path() const { return m_path; }
    // A missing file counts as empty. Returns false (with the reason) on an unreadable file.
    // Warns in the log when others may read a file that holds a password.
    bool load(QString *error = nullptr);
    bool contains(const QString &section, const QString &key) const;
    // A stored value with a line break counts as absent.
    QString value(const QString &section, const QString &key, const QString &fallback = {}) const;
    // A whole number from min to max; any other text, or none, gives fallback.
    int intValue(const QString &section, const QString &key, int fallback, int min, int max) const;
    // A key not yet in the section is appended at its end; the section is created when missing.
    // Returns false, changing nothing, for a value with a line break.
    bool setValue(const QString &section, const QString &key, const QString &value);
    bool save(QString *error = nullptr) const;
    static bool hasLineBreak(const QString &text);

private:
    bool holdsPassword() const;
    struct Impl;
    QString m_path;
    std::unique_ptr<Impl> d;
};
