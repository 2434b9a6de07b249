/*
 * Keeps an appendable file of the open sale's changes so that a sale cut short can be rebuilt.
 * Each record is one line: an 8-digit hex CRC-32 of the compact JSON, a space, the JSON and a
 * newline. A record is a document (D), an added line (L) or a quantity change (Q), and each
 * carries the sale's token. lineAdded, quantityChanged and documentChanged each hand their records
 * to write, which syncs them to disk or cuts the file back on failure. restore replays the records
 * in order through OpenSale's own checks, stops at the first bad or refused one, and rewrites the
 * file up to that point.
 */
#include "SaleJournal.h"

#include "OpenSale.h"
#include "PrivateFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <unistd.h>
#include <utility>
#include <zlib.h>

namespace {

const QString kTipo = QStringLiteral("t");
const QString kToken = QStringLiteral("token");
const QString kFila = QStringLiteral("fila");
const QString kCantidad = QStringLiteral("cantidad");

// The line kinds by name, so the file reads the same whatever the enum's order becomes.
const std::pair<SaleLine::Kind, QString> kKinds[] = {
    {SaleLine::Kind::Article, QStringLiteral("articulo")},
    {SaleLine::Kind::Manual, QStringLiteral("manual")},
    {SaleLine::Kind::Return, QStringLiteral("devolucion")},
};

// zlib's CRC-32 is taken with a starting value of 0 over the JSON bytes exactly as they are
// written.
quint32 crc(const QByteArray &bytes)
{
    return quint32(
        ::crc32(0L, reinterpret_cast<const Bytef *>(bytes.constData()), uInt(bytes.size())));
}

QByteArray record(const QJsonObject &o)
{
    const QByteArray json = QJsonDocument(o).toJson(QJsonDocument::Compact);
    // The sum is written in lower-case hex padded to 8 digits, which lets readRecord expect the
    // space at index 8: a sum of 0x1a2b becomes "00001a2b".
    return QByteArray::number(crc(json), 16).rightJustified(8, '0') + ' ' + json + '\n';
}

QByteArray documentRecord(const QString &letter, int customerId, const QString &customerName,
                          const QString &token)
{
    return record({{kTipo, QStringLiteral("D")},
                   {QStringLiteral("letra"), letter},
                   {QStringLiteral("cliente"), customerId},
                   {QStringLiteral("nombre"), customerName},
                   {kToken, token}});
}

QJsonObject lineObject(const SaleLine &l)
{
    QString kind;
    // A kind missing from kKinds leaves the name empty, and lineFrom refuses that on restore.
    for (const auto &[k, name] : kKinds) {
        if (k == l.kind)
            kind = name;
    }
    return {{QStringLiteral("tipo"), kind},
            {QStringLiteral("codigo"), l.codigo},
            {QStringLiteral("descripcion"), l.descripcion},
            {kCantidad, l.cantidad.units()},
            {QStringLiteral("precio"), l.precio.units()},
            {QStringLiteral("articulo"), l.idArticulo},
            {QStringLiteral("iva"), l.iva.units()},
            {QStringLiteral("rubro"), l.idRubro}};
}

// The line as a scan makes it: its amounts are worked out again from its price, quantity and
// rate, never taken from the file.
std::optional<SaleLine> lineFrom(const QJsonObject &o)
{
    SaleLine l;
    bool known = false;
    for (const auto &[k, name] : kKinds) {
        if (name == o.value(QStringLiteral("tipo")).toString()) {
            l.kind = k;
            known = true;
        }
    }
    if (!known)
        return std::nullopt;
    // Prices, rates and quantities are stored as integer units, so they read back exactly.
    const auto units = [&](const char *key) { return o.value(QLatin1String(key)).toInteger(); };
    l.codigo = o.value(QStringLiteral("codigo")).toString();
    l.descripcion = o.value(QStringLiteral("descripcion")).toString();
    l.precio = Money::fromUnits(units("precio"));
    l.idArticulo = o.value(QStringLiteral("articulo")).toInt();
    l.iva = Rate::fromUnits(units("iva"));
    l.idRubro = o.value(QStringLiteral("rubro")).toInt();
    // The quantity is set last, through setCantidad, so that the amounts it works out use the
    // price and rate already set.
    l.setCantidad(Quantity::fromUnits(units("cantidad")));
    return l;
}

// One line of the file, without its newline: the record if its checksum holds.
std::optional<QJsonObject> readRecord(const QByteArray &text)
{
    const qsizetype space = text.indexOf(' ');
    // A line with anything but 8 characters before its first space is no record; a torn line fails
    // here or on the checksum.
    if (space != 8)
        return std::nullopt;
    bool hex = false;
    const quint32 sum = text.left(space).toUInt(&hex, 16);
    const QByteArray json = text.mid(space + 1);
    if (!hex || sum != crc(json))
        return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    if (!doc.isObject())
        return std::nullopt;
    return doc.object();
}

// Applies one record to the sale being rebuilt, checked as the cashier's change was; false, with
// the reason in why, when the sale refuses it.
bool applyRecord(const QJsonObject &o, OpenSale &sale, QString *why)
{
    // Every record, of any type, must carry a token that OpenSale accepts.
    if (!OpenSale::tokenAllowed(o.value(kToken).toString())) {
        *why = QStringLiteral("La marca de la venta está dañada.");
        return false;
    }
    const QString type = o.value(kTipo).toString();
    const int row = o.value(kFila).toInt();
    if (type == QLatin1String("D")) {
        const QString letter = o.value(QStringLiteral("letra")).toString();
        // The letter is cut to 10 characters in the message.
        if (!documentKindTable::find(letter)) {
            *why = QStringLiteral("El comprobante \"%1\" no existe.").arg(letter.left(10));
            return false;
        }
        return sale.setDocument(letter, o.value(QStringLiteral("cliente")).toInt(),
                                o.value(QStringLiteral("nombre")).toString());
    }
    if (type == QLatin1String("L")) {
        const auto line = lineFrom(o);
        // A new line may go at rowCount, which appends it; a quantity change below must name an
        // existing row.
        if (!line || row < 0 || row > sale.rowCount()) {
            *why = QStringLiteral("Una línea está dañada.");
            return false;
        }
        return sale.addLine(*line, row, why);
    }
    if (type == QLatin1String("Q")) {
        if (row < 0 || row >= sale.rowCount()) {
            *why = QStringLiteral("Un cambio de cantidad no corresponde a ninguna línea.");
            return false;
        }
        return sale.setQuantity(row, Quantity::fromUnits(o.value(kCantidad).toInteger()), why);
    }
    *why = QStringLiteral("La anotación no es de ninguna clase conocida.");
    return false;
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// A file that was created or replaced is only there after a power cut once its folder's entry
// has reached the disk as well.
void syncFolder(const QString &file)
{
    // The folder is opened read-only only so that it can be fsynced; a failure to open it is
    // ignored.
    const int fd = ::open(QFile::encodeName(QFileInfo(file).absolutePath()).constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

bool writeAll(int fd, const QByteArray &bytes)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        // An interrupted write is retried, and a partial write continues from where it stopped; a
        // return of zero or an error gives up.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

} // namespace

SaleJournal::SaleJournal(QString path)
    : m_path(std::move(path))
{
}

QString SaleJournal::pathFor(const QString &folder, const QString &caja)
{
    // The register's name comes from the settings file: encoded, it can only name a file here.
    return QDir(folder).filePath(QStringLiteral("venta-abierta-%1.diario")
                                     .arg(QString::fromLatin1(QUrl::toPercentEncoding(caja))));
}

bool SaleJournal::write(const QByteArray &records, bool anew, QString *error)
{
    const auto fail = [&](int code) {
        if (error)
            *error = QStringLiteral(
                         "No se pudo anotar la venta en curso en %1 (%2): el cambio no se hizo. "
                         "Libere espacio en el disco o revise los permisos de la carpeta de datos.")
                         .arg(QDir::toNativeSeparators(m_path), systemError(code));
        return false;
    };
    const int fd = ::open(QFile::encodeName(m_path).constData(),
                          O_WRONLY | O_CREAT | O_CLOEXEC | (anew ? O_TRUNC : O_APPEND), 0600);
    if (fd < 0)
        return fail(errno);
    // The length before writing (0 after a truncation) is where the file is cut back to if
    // anything fails.
    const off_t before = ::lseek(fd, 0, SEEK_END);
    // Written and on the disk before the change shows: fdatasync also waits for the file's new
    // length, which is what makes the record readable after a power cut.
    if (before < 0 || !writeAll(fd, records) || ::fdatasync(fd) != 0) {
        // errno is saved before ftruncate and close can change it.
        const int code = errno;
        // A half-written record would hide every record appended after it.
        if (before >= 0 && ::ftruncate(fd, before) == 0)
            ::fdatasync(fd);
        ::close(fd);
        return fail(code);
    }
    ::close(fd);
    // A file just created or truncated also needs its folder entry synced.
    if (anew)
        syncFolder(m_path);
    return true;
}

bool SaleJournal::lineAdded(const OpenSale &sale, const SaleLine &line, int row,
                            const QString &token, QString *error)
{
    QJsonObject o = lineObject(line);
    o.insert(kTipo, QStringLiteral("L"));
    o.insert(kFila, row);
    o.insert(kToken, token);
    // The first line starts the file anew: whatever it held belongs to no open sale.
    const bool anew = sale.isEmpty();
    QByteArray records;
    // The document record and the line go in the same write, so a failure cuts both back together.
    if (anew)
        records = documentRecord(sale.letter(), sale.customerId(), sale.customerName(), token);
    return write(records + record(o), anew, error);
}

bool SaleJournal::quantityChanged(int row, Quantity quantity, const QString &token, QString *error)
{
    return write(record({{kTipo, QStringLiteral("Q")},
                         {kFila, row},
                         {kCantidad, quantity.units()},
                         {kToken, token}}),
                 false, error);
}

bool SaleJournal::documentChanged(const OpenSale &sale, const QString &letter, int customerId,
                                  const QString &customerName, QString *error)
{
    // An empty sale is not in the file; its first line writes the document it then has.
    if (sale.isEmpty())
        return true;
    // The D record carries the sale's current token, while lineAdded is given the token
    // explicitly.
    return write(documentRecord(letter, customerId, customerName, sale.token()), false, error);
}

bool SaleJournal::restore(OpenSale &sale, QString *refused)
{
    if (refused)
        refused->clear();
    QFile f(m_path);
    // With no file there is nothing to rebuild; the journal is attached for the changes to come.
    if (!f.exists()) {
        sale.setJournal(this);
        return false;
    }
    QByteArray all;
    // An unreadable file is treated as holding no records after the warning.
    if (f.open(QIODevice::ReadOnly))
        all = f.readAll();
    else
        qWarning("No se pudo leer %s: %s", qPrintable(m_path), qPrintable(f.errorString()));
    f.close();

    // The sale has no journal while the records are replayed; it is attached again at the end.
    sale.setJournal(nullptr);
    // The document from before the replay is kept, to be put back when nothing is recovered.
    const QString letter = sale.letter();
    const int customerId = sale.customerId();
    const QString customerName = sale.customerName();
    QString token;
    QString why; // a record whose checksum holds that the sale refuses, in Spanish
    qsizetype kept = 0;
    while (kept < all.size()) {
        // A last line with no newline is a torn record, and it ends the replay.
        const qsizetype end = all.indexOf('\n', kept);
        const auto o = end < 0 ? std::nullopt : readRecord(all.mid(kept, end - kept));
        if (!o)
            break;
        // A refused record stops the replay, and the records after it are dropped too, since their
        // rows depend on the state it would have made.
        if (!applyRecord(*o, sale, &why))
            break;
        // The token of the last applied record becomes the sale's token.
        token = o->value(kToken).toString();
        kept = end + 1;
    }
    if (!why.isEmpty()) {
        why = QStringLiteral("Una anotación de la venta sin terminar no se pudo recuperar y se "
                             "descartó con las que la seguían. %1")
                  .arg(why);
        qWarning("%s: %s", qPrintable(m_path), qPrintable(why));
    }
    if (refused)
        *refused = why;
    if (!token.isEmpty())
        sale.m_token = token;
    // Example: with three good records of 200 bytes followed by a torn tail, kept is 600, and the
    // file is rewritten with those 600 bytes.
    if (kept < all.size()) {
        qWarning("Se descartó el final dañado de %s (%lld bytes)", qPrintable(m_path),
                 qint64(all.size() - kept));
        QString error;
        if (!privatefile::write(m_path, all.left(kept), &error))
            qWarning("No se pudo reescribir %s: %s", qPrintable(m_path), qPrintable(error));
        syncFolder(m_path);
    }
    // When nothing was recovered, the earlier document is put back and the file is removed.
    if (sale.isEmpty()) {
        sale.setDocument(letter, customerId, customerName);
        discard();
    }
    sale.setJournal(this);
    // Returns true only when the replay left the sale with at least one line.
    return !sale.isEmpty();
}

void SaleJournal::discard()
{
    if (!QFile::exists(m_path))
        return;
    QFile f(m_path);
    if (!f.remove()) {
        qWarning("No se pudo borrar %s: %s", qPrintable(m_path), qPrintable(f.errorString()));
        return;
    }
    // The removal is synced as well, so the file does not reappear after a power cut.
    syncFolder(m_path);
}
