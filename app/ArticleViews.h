#pragma once

#include "Articles.h"
#include "Options.h"

#include <QStackedWidget>

#include <optional>

class QLabel;

// The views beside the counter's grid, one at a time, in the order of Options::Vista: the article
// found last with its price and photo, the touch keypad, and the shop's logo.
class ArticleViews : public QStackedWidget
{
    Q_OBJECT

public:
    explicit ArticleViews(const QSqlDatabase &db, QWidget *parent = nullptr);

    void mostrarArticulo(const Articulo *articulo);
    // Shows the view; the logo is read again each time it is chosen.
    void mostrarVista(Options::Vista vista);
    // Reads logo.jpg of the data folder; one that cannot be read is told.
    void loadLogo();

private:
    QWidget *buildPhotoView();
    QWidget *buildLogoView();
    void showPhoto();

    const QSqlDatabase &m_db;
    std::optional<Articulo> m_articulo;
    QLabel *m_descripcion;
    QLabel *m_foto;
    QLabel *m_precio;
    QLabel *m_logo;
};
