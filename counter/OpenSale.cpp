/*
 * Implements the open sale as a Qt table model: the lines in grid order, a running total, the
 * document letter, the customer and the token. Every change to lines is checked first by
 * quantityAllowed, lineAllowed and totalFits, then offered to the journal if there is one. Only
 * when both accept does it change the list, the token and the total, emitting model signals and
 * totalChanged. m_nextEntry stamps each line on entry, so linesInEntryOrder recovers the order of
 * entry whatever grid row a line went to.
 */
#include "OpenSale.h"

#include "SaleJournal.h"

#include <QUuid>

#include <algorithm>

namespace {
// The bound applies on both sides, so returns down to minus this quantity are allowed.
constexpr Quantity kMaxLineQuantity = Quantity::fromUnits(99'999'999); // 99,999.999
}

// Even an empty sale has a token from the start.
OpenSale::OpenSale(QObject *parent)
    : QAbstractTableModel(parent)
    , m_token(newToken())
{
}

QString OpenSale::newToken()
{
    // WithoutBraces gives the 36-character form that tokenAllowed requires.
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

bool OpenSale::tokenAllowed(const QString &token)
{
    // Exactly as newToken writes it: it is stored in a column of that width.
    return token.size() == 36 && QUuid::fromString(token).toString(QUuid::WithoutBraces) == token;
}

bool OpenSale::quantityAllowed(Quantity q, QString *error)
{
    // error may be null; every check below only writes through it when it is given.
    if (q.isZero()) {
        if (error)
            *error = QStringLiteral("La cantidad no puede ser cero.");
        return false;
    }
    if (q > kMaxLineQuantity || q < -kMaxLineQuantity) {
        if (error)
            *error = QStringLiteral("La cantidad es demasiado grande.");
        return false;
    }
    return true;
}

bool OpenSale::lineAllowed(const SaleLine &line, QString *error)
{
    if (!quantityAllowed(line.cantidad, error))
        return false;
    // Rate() is the lower bound, so a negative rate is refused.
    if (line.iva < Rate() || line.iva > money::maxRate) {
        if (error)
            *error = QStringLiteral("La alícuota de IVA de la línea (%1 %) está fuera de lo "
                                    "admitido: de 0 a %2 %.")
                         .arg(line.iva.toShortString(), money::maxRate.toShortString());
        return false;
    }
    // Price and subtotal are bounded in both signs, since return lines carry negative amounts.
    const auto fits = [](Money m) { return m <= money::maxStorable && m >= -money::maxStorable; };
    if (!fits(line.subtotal) || !fits(line.precio)) {
        if (error)
            *error = QStringLiteral("El importe de la línea supera el máximo permitido (%1).")
                         .arg(money::maxStorable.toString());
        return false;
    }
    return true;
}

// Bounds the sum too: lines that each fit can still add up past what the database stores.
bool OpenSale::totalFits(Money total, QString *error) const
{
    if (total > money::maxStorable || total < -money::maxStorable) {
        if (error)
            *error = QStringLiteral("El total de la venta superaría el máximo permitido (%1).")
                         .arg(money::maxStorable.toString());
        return false;
    }
    return true;
}

bool OpenSale::addLine(SaleLine line, int row, QString *error)
{
    if (!lineAllowed(line, error))
        return false;
    // The new total is worked out and checked before anything changes.
    const Money newTotal = m_total + line.subtotal;
    if (!totalFits(newTotal, error))
        return false;
    // A row equal to the size is kept and appends at the bottom; only rows outside 0 to size fall
    // back to the top.
    if (row < 0 || row > m_lines.size())
        row = 0;
    // The token is made before the journal call so the journal records the token the sale will
    // take. On a refusal nothing has changed, not even m_nextEntry.
    const QString token = newToken();
    if (m_journal && !m_journal->lineAdded(*this, line, row, token, error))
        return false;
    // The entry number is given only once the line is accepted, so entry numbers stay increasing
    // with no gaps from refusals.
    line.entrada = m_nextEntry++;
    // The begin and end calls around the insert let attached views add the row.
    beginInsertRows({}, row, row);
    m_lines.insert(row, std::move(line));
    endInsertRows();
    m_token = token;
    setTotal(newTotal);
    return true;
}

void OpenSale::clear()
{
    // Only the lines, token, associated invoice, journal and total are reset; letter and customer
    // stay. m_nextEntry is not reset.
    beginResetModel();
    m_lines.clear();
    endResetModel();
    m_token = newToken();
    m_facturaAsociada = 0;
    if (m_journal)
        m_journal->discard();
    setTotal(Money());
}

bool OpenSale::setDocument(const QString &letter, int customerId, const QString &customerName)
{
    QString error;
    // The journal is asked first; on a refusal the letter and customer stay as they were.
    if (m_journal && !m_journal->documentChanged(*this, letter, customerId, customerName, &error)) {
        emit editRejected(error);
        return false;
    }
    m_letter = letter;
    m_customerId = customerId;
    m_customerName = customerName;
    // Any document choice forgets the associated invoice, even for the same letter, so
    // setFacturaAsociada must come after setDocument.
    m_facturaAsociada = 0;
    emit documentChanged();
    return true;
}

void OpenSale::resetDocument()
{
    // The result is dropped: a refusal reaches the cashier through editRejected.
    setDocument(documentKindTable::defaultLetter(), kInitialCustomerId, kInitialCustomer);
}

void OpenSale::setTotal(Money total)
{
    // totalChanged is emitted even when the amount is unchanged.
    m_total = total;
    emit totalChanged(m_total);
}

QList<SaleLine> OpenSale::linesInEntryOrder() const
{
    // Sorts a copy; the entry numbers are distinct within a sale, so the order is fully defined.
    QList<SaleLine> lines = m_lines;
    std::sort(lines.begin(), lines.end(),
              [](const SaleLine &a, const SaleLine &b) { return a.entrada < b.entrada; });
    return lines;
}

int OpenSale::rowCount(const QModelIndex &parent) const
{
    // A flat table: no index has children.
    return parent.isValid() ? 0 : int(m_lines.size());
}

int OpenSale::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant OpenSale::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_lines.size())
        return {};
    const SaleLine &l = m_lines.at(index.row());
    if (role == Qt::TextAlignmentRole) {
        // By the enum's order this right-aligns CANTIDAD, PRECIO and SUBTOTAL.
        const bool number = index.column() >= CANTIDAD && index.column() <= SUBTOTAL;
        return QVariant::fromValue(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
    }
    // Display and edit give the same text, so the editor opens on the quantity as shown.
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (index.column()) {
    case CODIGO:
        return l.codigo;
    case DESCRICION:
        return l.descripcion;
    case CANTIDAD:
        return l.cantidad.toShortString();
    case PRECIO:
        return l.precio.toString();
    case SUBTOTAL:
        return l.subtotal.toString();
    case ID_ARTICULO:
        return QString::number(l.idArticulo);
    case IVA:
        return l.iva.toString();
    case IMPORTE_IVA:
        return l.importeIva.toString();
    case ID_RUBRO:
        return QString::number(l.idRubro);
    default:
        return {};
    }
}

QVariant OpenSale::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Only the five visible columns are named; the hidden ones get an empty header.
    switch (section) {
    case CODIGO:
        return QStringLiteral("CODIGO");
    case DESCRICION:
        return QStringLiteral("DESCRICION");
    case CANTIDAD:
        return QStringLiteral("CANTIDAD");
    case PRECIO:
        return QStringLiteral("PRECIO");
    case SUBTOTAL:
        return QStringLiteral("SUBTOTAL");
    default:
        return QString();
    }
}

Qt::ItemFlags OpenSale::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Only the quantity cell is editable, matching setData.
    if (index.isValid() && index.column() == CANTIDAD)
        f |= Qt::ItemIsEditable;
    return f;
}

bool OpenSale::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || index.column() != CANTIDAD
        || index.row() >= m_lines.size())
        return false;
    const auto q = Quantity::parse(value.toString());
    if (!q) {
        // The view has no error channel, so parse and range failures leave through editRejected.
        emit editRejected(
            QStringLiteral("La cantidad \"%1\" no es un número válido.").arg(value.toString()));
        return false;
    }
    QString error;
    if (!setQuantity(index.row(), *q, &error)) {
        emit editRejected(error);
        return false;
    }
    return true;
}

// The row must exist; setData checks it before calling.
bool OpenSale::setQuantity(int row, Quantity quantity, QString *error)
{
    // Checked before anything is worked out from it.
    if (!quantityAllowed(quantity, error))
        return false;
    // Works on a copy so that a refusal at any step leaves the stored line untouched.
    SaleLine changed = m_lines.at(row);
    changed.setCantidad(quantity);
    if (!lineAllowed(changed, error))
        return false;
    // Example: a total of 100 with this line at 30 becoming 45 gives 100 - 30 + 45 = 115.
    const Money newTotal = m_total - m_lines.at(row).subtotal + changed.subtotal;
    if (!totalFits(newTotal, error))
        return false;
    const QString token = newToken();
    if (m_journal && !m_journal->quantityChanged(row, quantity, token, error))
        return false;
    m_lines[row] = changed;
    m_token = token;
    // The whole row is reported changed, since the subtotal and VAT columns follow the quantity.
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
    setTotal(newTotal);
    return true;
}
