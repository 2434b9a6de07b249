/*
 * Keeps each register's series of document numbers in table SERIES_CAJA, on the server and in the
 * local copy. elegir picks a series from the rows the server holds, and registrar claims it and
 * returns the last number the register gave in it. continuarLocal then writes that series and
 * number into the local copy, so numbering there goes on from it. Each read-then-write runs inside
 * sql::inTransaction, and serieDe and numeroEnSerie split a NUMERO by kTamano, the reverse of S *
 * kTamano + N.
 */
#include "RegisterSeries.h"

#include "DbError.h"
#include "FiscalSettings.h"
#include "Sql.h"

#include <QSet>

#include <algorithm>

namespace serieCaja {

int deLaCaja(const IniFile &ini)
{
    const int serie = ini.intValue(kSerie);
    // A Serie key of 0, its default, falls back to the point of sale of electronic invoicing,
    // which elegir then only prefers.
    return serie > 0 ? serie : FiscalSettings::read(ini).puntoDeVenta;
}

bool fijada(const IniFile &ini)
{
    return ini.intValue(kSerie) > 0;
}

int elegir(const QSqlDatabase &server, const QString &caja, int preferida)
{
    return sql::inTransaction(server, [&] {
        QSqlQuery q = sql::run(server, QStringLiteral("SELECT SERIE, CAJA FROM SERIES_CAJA"));
        QSet<int> tomadas;
        while (q.next()) {
            // Names are compared trimmed, so trailing blanks stored with a name still match. The
            // register's own row wins over preferida, so a register keeps the series it already
            // holds.
            if (q.value(1).toString().trimmed() == caja)
                return q.value(0).toInt();
            tomadas.insert(q.value(0).toInt());
        }
        if (preferida >= 1 && preferida <= kMaxima && !tomadas.contains(preferida))
            return preferida;
        // Example: with series 1 and 2 held, preferida 2 is skipped and the loop returns 3. A
        // preferida of 0 or 214 is out of range and goes straight to the loop.
        for (int serie = 1; serie <= kMaxima; ++serie) {
            if (!tomadas.contains(serie))
                return serie;
        }
        throw DbError(QStringLiteral("Todas las series de numeración tienen ya su caja: libere "
                                     "una en el servidor o fije la clave Serie de la sección "
                                     "[Caja] de Tarvo.ini."));
    });
}

int registrar(const QSqlDatabase &server, const QString &caja, int serie)
{
    // The range is checked before the transaction opens, so a bad series writes nothing.
    if (serie < 1 || serie > kMaxima)
        throw DbError(QStringLiteral("La serie de numeración de la caja debe ir de 1 a %1: "
                                     "corrija la clave Serie de la sección [Caja] de Tarvo.ini.")
                          .arg(kMaxima));
    return sql::inTransaction(server, [&] {
        QSqlQuery q = sql::run(
            server, QStringLiteral("SELECT CAJA, ULTIMO FROM SERIES_CAJA WHERE SERIE = :s"),
            {{QStringLiteral(":s"), serie}});
        if (q.next()) {
            const QString duena = q.value(0).toString().trimmed();
            if (duena != caja)
                throw DbError(
                    QStringLiteral("La serie de numeración %1 ya es de la caja %2: dos cajas no "
                                   "pueden numerar en la misma serie. Elija otra en la clave "
                                   "Serie de la sección [Caja] de Tarvo.ini (o otro punto de venta "
                                   "de factura electrónica) y vuelva a abrir el programa.")
                        .arg(serie)
                        .arg(duena));
            // The series is already this register's: nothing is written and the stored last number
            // is returned.
            return q.value(1).toInt();
        }
        // A register that moves to another series leaves its old one free. The new one goes on
        // after the highest number it holds (none, unless it was used before).
        sql::run(server, QStringLiteral("DELETE FROM SERIES_CAJA WHERE CAJA = :c"),
                 {{QStringLiteral(":c"), caja}});
        // Example: series 5 searches NUMERO strictly between 50000000 and 60000000, so a highest
        // 50000017 gives 17, and no document gives 0. With kMaxima 213 the upper bound,
        // 2140000000, still fits an int.
        const int ultimo = sql::firstValue(
                               server,
                               QStringLiteral("SELECT MAX(NUMERO) FROM DOCUMENTOS "
                                              "WHERE NUMERO > :desde AND NUMERO < :hasta"),
                               {{QStringLiteral(":desde"), serie * kTamano},
                                {QStringLiteral(":hasta"), (serie + 1) * kTamano}})
                               .toInt();
        sql::run(
            server,
            QStringLiteral("INSERT INTO SERIES_CAJA (SERIE, CAJA, ULTIMO) VALUES (:s, :c, :u)"),
            {{QStringLiteral(":s"), serie},
             {QStringLiteral(":c"), caja},
             {QStringLiteral(":u"), numeroEnSerie(ultimo)}});
        return numeroEnSerie(ultimo);
    });
}

void continuarLocal(const QSqlDatabase &local, const QString &caja, int serie, int ultimo)
{
    sql::inTransaction(local, [&] {
        // Only a row with both this series and this register counts; a number stored under another
        // register or another series is ignored.
        const int guardado = sql::firstValue(
                                 local,
                                 QStringLiteral("SELECT ULTIMO FROM SERIES_CAJA WHERE SERIE = :s "
                                                "AND CAJA = :c"),
                                 {{QStringLiteral(":s"), serie}, {QStringLiteral(":c"), caja}})
                                 .toInt();
        // Clears any row that holds the series or names the register, so the copy ends with one
        // row for each, the one inserted next.
        sql::run(local, QStringLiteral("DELETE FROM SERIES_CAJA WHERE SERIE = :s OR CAJA = :c"),
                 {{QStringLiteral(":s"), serie}, {QStringLiteral(":c"), caja}});
        // The higher number wins: given ultimo 12 and 17 stored by sales made away from the
        // server, numbering goes on from 17.
        sql::run(
            local,
            QStringLiteral("INSERT INTO SERIES_CAJA (SERIE, CAJA, ULTIMO) VALUES (:s, :c, :u)"),
            {{QStringLiteral(":s"), serie},
             {QStringLiteral(":c"), caja},
             {QStringLiteral(":u"), std::max(guardado, ultimo)}});
    });
}

int serieDe(int numero)
{
    // Example: 30000042 gives series 3 and number 42; a shared number below kTamano gives series
    // 0.
    return numero / kTamano;
}

int numeroEnSerie(int numero)
{
    return numero % kTamano;
}

} // namespace serieCaja
