/*
 * Builds the fixed-width side panel the counter shows one page at a time: a photo page with the
 * article's description, picture and price, a page holding the touch keypad, and a white logo
 * page. mostrarArticulo keeps its own copy of the article and fills the labels. The database read
 * for the picture runs only while the photo page is the current one. mostrarVista switches pages
 * by index and reads the picture when the photo page comes into view. It reads the logo again
 * every time the logo page is chosen.
 */
#include "ArticleViews.h"

#include "CounterPictures.h"
#include "Messages.h"
#include "TouchKeyboard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>

namespace {

// Bold font sized in pixels, used by the headings; the price value takes its font from the PRECIO
// heading.
QFont makeFont(const QString &family, int pixels)
{
    QFont f(family);
    f.setPixelSize(pixels);
    f.setBold(true);
    return f;
}

} // namespace

ArticleViews::ArticleViews(const QSqlDatabase &db, QWidget *parent)
    : QStackedWidget(parent)
    , m_db(db)
{
    setObjectName(QStringLiteral("views"));
    setFixedWidth(300);
    // The order of these three addWidget calls sets each page's index, and mostrarVista uses
    // Options::Vista values as those indices, so reordering them shows the wrong page.
    addWidget(buildPhotoView());
    auto *keypad = new QWidget;
    keypad->setObjectName(QStringLiteral("PanelKeyb"));
    auto *keys = new QVBoxLayout(keypad);
    keys->addWidget(new TouchKeyboard);
    addWidget(keypad);
    addWidget(buildLogoView());
}

QWidget *ArticleViews::buildPhotoView()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("PanelFotos"));
    auto *producto = new QLabel(QStringLiteral("PRODUCTO"));
    producto->setFont(makeFont(QStringLiteral("Tahoma"), 16));
    m_descripcion = new QLabel;
    m_descripcion->setObjectName(QStringLiteral("DBText1"));
    m_descripcion->setWordWrap(true);
    m_foto = new QLabel;
    m_foto->setObjectName(QStringLiteral("DBImage1"));
    m_foto->setAlignment(Qt::AlignCenter);
    m_foto->setMinimumHeight(150);
    auto *precio = new QLabel(QStringLiteral("PRECIO"));
    precio->setFont(makeFont(QStringLiteral("Arial"), 32));
    m_precio = new QLabel;
    m_precio->setObjectName(QStringLiteral("DBText2"));
    m_precio->setFont(precio->font());
    auto *priceRow = new QHBoxLayout;
    priceRow->addWidget(precio);
    // A stretch of 1 with right alignment pushes the price value to the row's right edge, away
    // from its heading.
    priceRow->addWidget(m_precio, 1, Qt::AlignRight);
    auto *layout = new QVBoxLayout(view);
    layout->addWidget(producto);
    layout->addWidget(m_descripcion);
    // The photo gets the spare height of the page, and showPhoto scales the picture to that size.
    layout->addWidget(m_foto, 1);
    layout->addLayout(priceRow);
    return view;
}

QWidget *ArticleViews::buildLogoView()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("plogo"));
    // Without auto-fill the palette's Window colour is never painted, so the page would not turn
    // white.
    view->setAutoFillBackground(true);
    QPalette white = view->palette();
    white.setColor(QPalette::Window, Qt::white);
    view->setPalette(white);
    m_logo = new QLabel;
    m_logo->setObjectName(QStringLiteral("img1"));
    m_logo->setAlignment(Qt::AlignCenter);
    auto *layout = new QVBoxLayout(view);
    layout->addWidget(m_logo);
    return view;
}

void ArticleViews::mostrarArticulo(const Articulo *articulo)
{
    // The copy outlives the caller's pointer, so showPhoto can still read the picture when the
    // page is switched later; a null article clears every label.
    m_articulo = articulo ? std::optional(*articulo) : std::nullopt;
    m_descripcion->setText(articulo ? articulo->descripcion : QString());
    // Shows the locale's currency symbol, a space, then the price text.
    m_precio->setText(articulo ? QLocale().currencySymbol() + u' ' + articulo->precio.toString()
                               : QString());
    showPhoto();
}

void ArticleViews::showPhoto()
{
    // The picture costs a read of its own: only while the photo view shows it.
    QImage picture;
    // Off the photo page the picture stays null, so the label is cleared and no database read
    // happens.
    if (m_articulo && currentIndex() == Options::VistaFotos) {
        QString error;
        picture = counterPictures::foto(m_db, m_articulo->id, &error);
        m_foto->setToolTip(error);
    }
    // Scaled to the label's current size with its aspect ratio kept.
    m_foto->setPixmap(picture.isNull()
                          ? QPixmap()
                          : QPixmap::fromImage(picture).scaled(m_foto->size(), Qt::KeepAspectRatio,
                                                               Qt::SmoothTransformation));
}

void ArticleViews::mostrarVista(Options::Vista vista)
{
    // Indexes outside the added pages, such as 3 with three pages, are ignored.
    if (vista < 0 || vista >= count())
        return;
    const bool already = currentIndex() == vista;
    setCurrentIndex(vista);
    // The photo is read only when coming from another page, while the logo is read again even if
    // it is already showing.
    if (vista == Options::VistaFotos && !already)
        showPhoto();
    else if (vista == Options::VistaLogo)
        loadLogo();
}

void ArticleViews::loadLogo()
{
    QString error;
    const QImage image = counterPictures::logo(&error);
    if (image.isNull())
        m_logo->clear();
    else
        m_logo->setPixmap(QPixmap::fromImage(image).scaled(280, 280, Qt::KeepAspectRatio,
                                                           Qt::SmoothTransformation));
    // A warning appears whenever error text came back, even if an image was still returned.
    if (!error.isEmpty())
        QMessageBox::warning(this, appTitle(), error);
}
