#pragma once

#include "Decimal.h"

#include <QAbstractTableModel>
#include <QSqlDatabase>

#include <optional>

// One article as the counter sees it. CODIGO comes trimmed of the padding of its CHAR column.
struct Articulo
{
    int id = 0;
    QString codigo;
    QString descripcion;
    Money precio;
    Rate iva;
    int idRubro = 0;
    bool porPeso = false; // sold by weight: a typed quantity may have decimals
};

class ReadingConnection;

// The counter's reads of articles, each in one short transaction of its own. Throw DbError.
namespace articulos {

// The article whose CODIGO is the code exactly as given.
std::optional<Articulo> porCodigo(const QSqlDatabase &db, const QString &code);
// The same through the quick reads of a register's scans.
std::optional<Articulo> porCodigo(ReadingConnection &reading, const QString &code);
// Those whose DESCRIPCION is LIKE the pattern ("%" and "_" its wildcards) whatever the case and
// the accents of either ("azucar%" finds "AZÚCAR"), by description.
QList<Articulo> porDescripcion(const QSqlDatabase &db, const QString &pattern);
// The picture bytes of an article (empty when it has none).
QByteArray foto(const QSqlDatabase &db, int articleId);

} // namespace articulos

// The articles a lookup grid shows and the one the cashier points at. The window that looks
// articles up tells the list what it found.
class ArticleList : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { CODIGO, DESCRIPCION, PRECIO_VTA, ColumnCount };

    explicit ArticleList(QObject *parent = nullptr);

    // Shows these articles, the first one current.
    void setArticles(QList<Articulo> articles);
    // Empties the list, as when a lookup window is shown.
    void clear() { setArticles({}); }

    bool isEmpty() const { return m_rows.isEmpty(); }
    int currentRow() const { return m_current; }
    void setCurrentRow(int row);
    // The current article, or nullptr when the list is empty.
    const Articulo *current() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

signals:
    // The current article changed (another row, other articles, or emptied).
    void currentChanged();

private:
    QList<Articulo> m_rows;
    int m_current = -1;
};
