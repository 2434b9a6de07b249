#pragma once

#include "Decimal.h"

#include <QAbstractTableModel>
#include <QSqlDatabase>

// One article as the counter sees it. CODIGO comes trimmed of the padding of its CHAR column.
struct Articulo
{
    int id = 0;
    QString codigo;
    QString descripcion;
    Money precio;
    Rate iva;
    int idRubro = 0;
};

// The shared article query: the result of the last lookup of any counter window (barcode,
// scale label, price lookup, return). The main window's article panel and the lookup grids
// show its current row, so they always show the article found last. Each lookup reads its
// rows in one short transaction and keeps them in memory. Lookups throw DbError.
class ArticleQuery : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { CODIGO, DESCRIPCION, PRECIO_VTA, ColumnCount };

    explicit ArticleQuery(QObject *parent = nullptr);
    void setDatabase(const QSqlDatabase &db) { m_db = db; }

    // CODIGO equal to the code exactly as given. Returns whether anything was found.
    bool byCode(const QString &code);
    // DESCRIPCION LIKE the pattern, "%" and "_" being wildcards of the pattern.
    bool byDescription(const QString &pattern);
    // Empties the result, as when a lookup window is shown.
    void close();

    bool isEmpty() const { return m_rows.isEmpty(); }
    int currentRow() const { return m_current; }
    void setCurrentRow(int row);
    // The current article, or nullptr when the result is empty.
    const Articulo *current() const;
    // The picture bytes of an article (empty when it has none). Throws DbError.
    QByteArray photo(int articleId) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // The current article changed (another row, another lookup, or closed).
    void currentChanged();

private:
    bool load(const QString &statement, const QString &param, const QString &value);

    QSqlDatabase m_db;
    QList<Articulo> m_rows;
    int m_current = -1;
};
