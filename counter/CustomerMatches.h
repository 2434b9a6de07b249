#pragma once

#include "Customers.h"

#include <QAbstractListModel>

// The customers whose surname begins with a text, whatever its case, in surname order: the
// drop-down list of the new-document dialog. Rows are read a page at a time, each page in a short
// transaction of its own, as the list is scrolled, so a shop with thousands of customers reads
// only what is shown. The display text is "surname, names"; the edit text the surname.
class CustomerMatches : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { ClienteIdRole = Qt::UserRole, NombresRole };
    static constexpr int kPage = 50;

    explicit CustomerMatches(QSqlDatabase db, QObject *parent = nullptr);

    // Starts a new list for the prefix (an empty prefix lists nothing). Throws DbError.
    void setPrefix(const QString &prefix);
    Cliente cliente(int row) const { return m_rows.at(row); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    // Reads the next page; a database error leaves the list as it is, with no more pages.
    void fetchMore(const QModelIndex &parent) override;

private:
    QList<Cliente> readPage(qsizetype from) const;

    QSqlDatabase m_db;
    QString m_prefix;
    QList<Cliente> m_rows;
    bool m_more = false;
};
