/*
 * Builds the shared data of the import tests: a sheet of three articles under a header, its column
 * map by letter, settings around that map, and a text rendering of ARTICULOS to compare with
 * kExpected after an import.
 */
#include "ImportCases.h"

#include "TestDatabase.h"

#include <QFile>

namespace importcases {

QString scratch(const QString &name)
{
    return TestDatabase::scratchFolder() + u'/' + name;
}

QStringList articles(const QSqlDatabase &db)
{
    // The numeric columns are cast to text so they compare as written, 12.50 and 21.00 rather than
    // as doubles. The LEFT JOIN keeps an article that has no category.
    return testdb::rows(
        db, "SELECT TRIM(A.CODIGO), A.DESCRIPCION, CAST(A.PRECIO_VTA AS VARCHAR(20)), R.RUBRO, "
            "CAST(A.IVA AS VARCHAR(20)), CAST(A.CANTIDAD_C AS VARCHAR(20)), A.COD_EXTRA "
            "FROM ARTICULOS A LEFT JOIN RUBRO R ON R.ID = A.ID_RUBRO ORDER BY A.ID");
}

// Traced from sheetRows(): the double 7790001.0 becomes the code "7790001", the formula gives its
// stored value 1000.00, and the text "0,99" becomes 0.99.
const QStringList kExpected{
    "7790001|LECHE ENTERA|12.50|LACTEOS|21.00|1.000|0",
    "ABC-1|Ñandú café \"especial\"|1000.00|VARIOS|21.00|1.000|0",
    "55|YERBA; 1 kg|0.99|LACTEOS|21.00|1.000|0",
};

fixtures::Rows sheetRows()
{
    return {
        {"Código", "Descripción", "Precio", "Rubro"},
        {7790001.0, "LECHE ENTERA", 12.5, "LACTEOS"},
        {"ABC-1", "Ñandú café \"especial\"", QVariant::fromValue(fixtures::Formula{"=999+1", 1000}),
         "VARIOS"},
        {"55", "YERBA; 1 kg", "0,99", "LACTEOS"},
    };
}

ImportSettings settings(ImportReader::Kind kind, QList<std::pair<QString, QString>> columns)
{
    ImportSettings s;
    s.tipo = kind;
    // Row 1 of sheetRows() is the header, so the data starts at row 2.
    s.filaInicial = 2;
    s.columnas = std::move(columns);
    return s;
}

const QList<std::pair<QString, QString>> kLetters{
    {"CODIGO", "A"}, {"DESCRIPCION", "B"}, {"PRECIO_VTA", "C"}, {"RUBRO", "D"}};

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // Empty when the file is missing or cannot be opened.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace importcases
