#pragma once

#include "DocumentKinds.h"
#include "SaleLine.h"

#include <QAbstractTableModel>

class SaleJournal;

// The open sale: its lines as the ticket grid shows them (newest where the cashier's cursor is,
// at the top unless the cashier picked another row), its total, its document letter and its
// customer. Only a line's quantity can be edited; that recomputes the line and the total.
// Every change that would break the sale (a quantity of 0, a total that does not fit the
// database's amounts) is refused with a Spanish message and changes nothing. With a journal, every
// change is written to it before it takes effect, and one it cannot keep is refused the same way.
class OpenSale : public QAbstractTableModel
{
    Q_OBJECT

public:
    // The grid's columns; the last four are hidden.
    enum Column {
        CODIGO,
        DESCRICION,
        CANTIDAD,
        PRECIO,
        SUBTOTAL,
        ID_ARTICULO,
        IVA,
        IMPORTE_IVA,
        ID_RUBRO,
        ColumnCount
    };

    static inline const QString kInitialCustomer = QStringLiteral("CONSUMIDOR FINAL");
    static constexpr int kInitialCustomerId = 1;
    // Why a sale without lines is not paid nor stored.
    static inline const QString kNadaQueCobrar = QStringLiteral(
        "La venta no tiene ninguna línea: no hay nada que cobrar.");

    explicit OpenSale(QObject *parent = nullptr);

    // Inserts the line at the given grid row (out of range: at the top). Returns false, with the
    // reason in error, when the line or the new total is out of range.
    bool addLine(SaleLine line, int row = 0, QString *error = nullptr);
    // Sets the quantity of the line at a grid row and recomputes it. Returns false, with the
    // reason in error, when the quantity or the new total is out of range.
    bool setQuantity(int row, Quantity quantity, QString *error);
    // Empties the sale (after storing or voiding); letter and customer stay. The journal is
    // emptied too.
    void clear();

    // The journal every change goes to first (not owned); nullptr for none.
    void setJournal(SaleJournal *journal) { m_journal = journal; }
    bool journalled() const { return m_journal != nullptr; }

    Money total() const { return m_total; }
    bool isEmpty() const { return m_lines.isEmpty(); }
    const SaleLine &line(int row) const { return m_lines.at(row); }
    // The lines in the order they were entered, as they are stored.
    QList<SaleLine> linesInEntryOrder() const;

    // Document letter ("A", "B", "C", "P", "R", "NC", "ND") and customer of the open sale;
    // they stay for the following sales until the cashier chooses others.
    const QString &letter() const { return m_letter; }
    int customerId() const { return m_customerId; }
    const QString &customerName() const { return m_customerName; }
    // false, with editRejected, when the journal cannot keep the change.
    bool setDocument(const QString &letter, int customerId, const QString &customerName);
    // Back to the kind and customer a sale starts with: a ticket for the initial customer.
    void resetDocument();
    // The invoice (its IDF) a credit or debit note corrects, 0 for none; a new document or an
    // emptied sale forgets it.
    int facturaAsociada() const { return m_facturaAsociada; }
    void setFacturaAsociada(int idf) { m_facturaAsociada = idf; }

    // Names the sale as it stands, stored with its document (DOCUMENTOS.TOKEN_VENTA): a store
    // repeated after a lost answer finds that document instead of storing the sale twice. Any
    // change to the lines gives the sale a new token.
    const QString &token() const { return m_token; }
    // A sale rebuilt from its stored rows (to store it elsewhere) takes the token it was stored
    // with; call it after adding the lines, which give a new one.
    void keepToken(const QString &token) { m_token = token; }

    // Checks a quantity typed for a line: not zero, within what a line can hold.
    static bool quantityAllowed(Quantity q, QString *error);
    // Checks a whole line: its quantity, its VAT rate (0 to money::maxRate), and price and subtotal
    // within what the database holds.
    static bool lineAllowed(const SaleLine &line, QString *error);
    // Whether a token has the form the sale gives its tokens.
    static bool tokenAllowed(const QString &token);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

signals:
    void totalChanged(Money total);
    // The cashier chose a document letter and customer.
    void documentChanged();
    // An edit of a cell was refused; the message says why, in Spanish.
    void editRejected(const QString &message);

private:
    // Gives a restored sale back the token it was journalled with.
    friend class SaleJournal;

    static QString newToken();
    bool totalFits(Money total, QString *error) const;
    void setTotal(Money total);

    QString m_letter = documentKindTable::defaultLetter();
    int m_customerId = kInitialCustomerId;
    QString m_customerName = kInitialCustomer;
    int m_facturaAsociada = 0;
    QList<SaleLine> m_lines;
    Money m_total;
    qint64 m_nextEntry = 0;
    QString m_token;
    SaleJournal *m_journal = nullptr;
};
