// The open sale's journal as a new start reads it: whatever the file holds, the sale rebuilt from
// it is one the counter could have rung up. Each line of the input becomes one record with its
// checksum added, so that the fuzzer reaches the records themselves rather than the checksum.
#include "FuzzSupport.h"
#include "OpenSale.h"
#include "SaleJournal.h"

#include <zlib.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Each damaged end is logged; thousands of lines a second would only slow the run.
    static const auto quiet = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &) {});
    Q_UNUSED(quiet);
    QByteArray file;
    for (const QByteArray &json :
         QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size))
             .split('\n')) {
        const auto sum = quint32(
            ::crc32(0L, reinterpret_cast<const Bytef *>(json.constData()), uInt(json.size())));
        file += QByteArray::number(sum, 16).rightJustified(8, '0') + ' ' + json + '\n';
    }
    const QString path = fuzz::writeInput(QStringLiteral("venta.diario"),
                                          reinterpret_cast<const uint8_t *>(file.constData()),
                                          size_t(file.size()));
    SaleJournal journal(path);
    OpenSale sale;
    QString refused;
    journal.restore(sale, &refused);
    // Every line as a scan makes it, the total their sum, all within what can be stored.
    Money total;
    for (int row = 0; row < sale.rowCount(); ++row) {
        const SaleLine &l = sale.line(row);
        fuzz::check(OpenSale::lineAllowed(l, nullptr));
        fuzz::check(money::lineAmount(l.precio, l.cantidad) == l.subtotal);
        fuzz::check(money::vatContained(l.precio, l.iva) == l.importeIva);
        total += l.subtotal;
    }
    fuzz::check(total == sale.total());
    fuzz::check(total <= money::maxStorable && total >= -money::maxStorable);
    fuzz::check(OpenSale::tokenAllowed(sale.token()));
    fuzz::check(documentKindTable::find(sale.letter()) != nullptr);
    return 0;
}
