#pragma once

#include <QImage>
#include <QSqlDatabase>

// The pictures the counter shows: an article's photo from the database and the shop's logo
// (logo.jpg of the data folder). A picture that cannot be read comes back null, with the reason
// in error; a missing one comes back null with no error.
namespace counterPictures {

QImage foto(const QSqlDatabase &db, int articleId, QString *error);
QImage logo(QString *error);

} // namespace counterPictures
