#pragma once

#include <QString>

#include <memory>

// A key of the settings file and what it reads as when absent. Each key is declared once, beside
// the class that uses it, so a new setting is one more line.
struct IniKey
{
    QString section;
    QString key;
    QString fallback;
};

// A whole-number key: fallback when absent, not a number, or outside min..max.
struct IniNumberKey
{
    QString section;
    QString key;
    int fallback;
    int min;
    int max;
};

// The settings file (Tarvo.ini): read once into memory, edited there, written back whole. The
// program keeps one such object, read at start, and hands each section to its user from it.
// Keys are found whatever their case; other sections and keys, and their order, are kept.
// Saving writes a new file beside the old one and then replaces it, so a crash or a full disk
// while saving never leaves a broken file; the file is readable by its owner only. A value is one
// line: a line break in it could start a section of its own. A ';' after a blank starts a comment
// at the end of a value ("Modo=1   ; 0 print dialog" reads as "1"); a value between double quotes
// is read whole, comment signs and blanks at its ends included, and setValue writes a value that
// needs it so (a password holding " ;").
class IniFile
{
public:
    explicit IniFile(QString path);
    ~IniFile();
    Q_DISABLE_COPY(IniFile)

    const QString &path() const { return m_path; }
    // A missing file counts as empty. Returns false (with the reason, in Spanish) on a file that
    // cannot be read whole: unreadable, or holding a NUL byte, where the parser would stop. Warns
    // in the log when others may read a file that holds a password.
    bool load(QString *error = nullptr);
    // Whether the last load succeeded; a file never read must not be replaced by what is in memory.
    bool isLoaded() const { return m_loaded; }
    bool contains(const QString &section, const QString &key) const;
    // A stored value with a line break counts as absent.
    QString value(const QString &section, const QString &key, const QString &fallback = {}) const;
    QString value(const IniKey &key) const { return value(key.section, key.key, key.fallback); }
    // A whole number from min to max; any other text, or none, gives fallback.
    int intValue(const QString &section, const QString &key, int fallback, int min, int max) const;
    int intValue(const IniNumberKey &k) const
    {
        return intValue(k.section, k.key, k.fallback, k.min, k.max);
    }
    // A key not yet in the section is appended at its end; the section is created when missing.
    // Returns false, changing nothing, for a value with a line break.
    bool setValue(const QString &section, const QString &key, const QString &value);
    // Refused, leaving the file as it is, after a load that failed: what is in memory is not
    // the whole file.
    bool save(QString *error = nullptr) const;
    static bool hasLineBreak(const QString &text);

private:
    bool holdsPassword() const;
    struct Impl;
    QString m_path;
    bool m_loaded = false;
    bool m_readFailed = false;
    std::unique_ptr<Impl> d;
};
