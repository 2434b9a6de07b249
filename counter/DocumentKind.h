#pragma once

#include <QList>
#include <QString>

// The kinds of sale document, by the letter stored in DOCUMENTOS.LETRA.
struct DocumentKind
{
    QString letra;
    QString caption;     // the button of the new-document dialog
    QString estado;      // what the main window's status field says while it is open
    QString objectName;  // the button's name
};

namespace documentKinds {

const QList<DocumentKind> &all();
// The kind of a letter, or nullptr for a letter that names no kind.
const DocumentKind *find(const QString &letra);

} // namespace documentKinds
