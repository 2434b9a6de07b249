#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>

#include <functional>

// Fills a new database with the rows of a busy shop, inside the engine: each batch is one
// EXECUTE BLOCK that loops over its rows, one transaction per batch, the secondary indexes off
// while the rows go in. Throws DbError.
namespace shopgen {

struct ShopSize
{
    int articles = 1'000'000;
    int categories = 50;   // RUBRO 1 ("VARIOS") and RUBRO 2..n
    int customers = 2'000; // CLIENTES 1 ("CONSUMIDOR FINAL") and CLIENTE 2..n
    int users = 10;        // ADM and OPERADOR 2..n
    int documents = 1'000'000;
    // Five lines each; every thousandth line is a manual amount without article.
    QDate first = QDate(2025, 1, 1);
    int days = 730;
};

// The code of the article with the given identifier (identifiers run 1..articles).
QString articleCode(int id);

// Adds articles 1..count (the ARTICULOS table of a new database must be empty): "ARTICULO n",
// prices from 1.00 to 50.99, VAT 21, categories 1..categories.
void addArticles(const QSqlDatabase &db, int count, int categories = 1);

// Adds the categories, customers, users, articles and documents of `size` to a database that
// holds only the rows of a new one. 90 % of the documents are of OPERADOR 2; 80 % are tickets
// (letter C); invoices A and B go to the customers in turn. `progress` gets a line per batch.
void generate(const QSqlDatabase &db, const ShopSize &size,
              const std::function<void(const QString &)> &progress = {});

} // namespace shopgen
