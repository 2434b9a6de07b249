/*
 * Loads an article's photo from the database and the logo from its file, turning a failure into a
 * null image, with the reason given through error when a pointer is passed.
 */
#include "CounterPictures.h"

#include "AppPaths.h"
#include "Articles.h"
#include "DbError.h"

#include <QFile>
#include <QImageReader>

QImage counterPictures::foto(const QSqlDatabase &db, int articleId, QString *error)
{
    try {
        // A DbError is reported; data that is not a readable image gives a null image without a
        // message.
        return QImage::fromData(articulos::foto(db, articleId));
    } catch (const DbError &e) {
        if (error)
            *error = e.fullText();
        return {};
    }
}

QImage counterPictures::logo(QString *error)
{
    const QString path = AppPaths::logoFile();
    // A missing logo file is not an error, so no message is set.
    if (!QFile::exists(path))
        return {};
    QImageReader reader(path);
    const QImage image = reader.read();
    if (image.isNull() && error)
        *error = QStringLiteral("No se pudo cargar el logo %1: %2").arg(path, reader.errorString());
    return image;
}
