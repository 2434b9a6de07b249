// One kind of import file (TARVO_FUZZ_KIND) read as the import reads it: every sheet, every row.
// Any file is either refused with a reason or read to its end, ending in a reason when damaged.
#include "FuzzSupport.h"
#include "ImportReader.h"

namespace {

constexpr ImportReader::Kind kKind = ImportReader::Kind::TARVO_FUZZ_KIND;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ImportReader::TextOptions text;
    if (kKind == ImportReader::Kind::Csv || kKind == ImportReader::Kind::Fixed) {
        // The first byte picks the separator and the encoding the settings would give.
        if (size == 0)
            return 0;
        static const QChar separators[] = {u';', u',', u'\t', u'|'};
        text.separator = separators[data[0] & 3];
        text.encoding = data[0] & 4 ? QStringLiteral("Windows-1252") : QStringLiteral("UTF-8");
        ++data;
        --size;
    }
    const QString path = fuzz::writeInput(
        QStringLiteral("entrada.") + ImportReader::kindName(kKind), data, size);
    QString error;
    const auto reader = ImportReader::open(kKind, path, text, &error);
    if (!reader) {
        fuzz::check(!error.isEmpty());
        return 0;
    }
    const QStringList sheets = reader->sheets();
    fuzz::check(!sheets.isEmpty());
    for (const QString &sheet : sheets) {
        if (!reader->open(sheet)) {
            fuzz::check(!reader->error().isEmpty());
            continue;
        }
        reader->columnNames();
        QVariantList row;
        while (reader->next(row)) {
            fuzz::check(reader->rowNumber() > 0);
            for (const QVariant &cell : row)
                cell.toString();
        }
    }
    return 0;
}
