#pragma once

#include <QString>

#include <memory>

// The settings file (Tarvo.ini): read once into memory, edited there, written back whole.
// Keys are found whatever their case; other sections and keys, and their order, are kept.
// Saving writes a new file beside the old one and then replaces it, so a crash while
// saving never leaves a broken file.
class IniFile
{
public:
    explicit IniFile(QString path);
    ~IniFile();
    IniFile(const IniFile &) = delete;
    IniFile &operator=(const IniFile &) = delete;

    const QString &path() const { return m_path; }
    // A missing file counts as empty. Returns false (with the reason) on an unreadable file.
    bool load(QString *error = nullptr);
    bool contains(const QString &section, const QString &key) const;
    QString value(const QString &section, const QString &key, const QString &fallback = {}) const;
    // A key not yet in the section is appended at its end; the section is created when missing.
    void setValue(const QString &section, const QString &key, const QString &value);
    bool save(QString *error = nullptr) const;

private:
    struct Impl;
    QString m_path;
    std::unique_ptr<Impl> d;
};
