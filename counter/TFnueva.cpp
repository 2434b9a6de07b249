/*
 * Lets the cashier pick the customer and the document kind for the open sale. Each showing reloads
 * the customers and the shop's VAT condition from the database, decides which kind buttons to
 * offer, and shows the sale's own customer first. The arrows move through the loaded list, and
 * typing a surname asks the database for completions. m_current and m_index are shared by
 * showCustomer, setCurrent and customerOfTheBox. A kind button runs chooseDocument, which resolves
 * the customer from the box, asks TFasociada for the corrected invoice when a note is chosen under
 * electronic invoicing, emits its signals in a fixed order and accepts.
 */
#include "TFnueva.h"

#include "CustomerMatches.h"
#include "DbError.h"
#include "DocumentKinds.h"
#include "FiscalDocument.h"
#include "Layouts.h"
#include "Messages.h"
#include "OpenSale.h"
#include "TFasociada.h"

#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

TFnueva::TFnueva(QSqlDatabase db, const OpenSale &sale, QWidget *parent)
    : QDialog(parent)
    , m_db(std::move(db))
    , m_sale(sale)
{
    setObjectName(QStringLiteral("Fnueva"));
    setWindowTitle(QStringLiteral("Nueva Venta"));
    setFixedSize(523, 279);

    auto *title = new QLabel(QStringLiteral("Seleccione un cliente:"));
    QFont underlined = title->font();
    underlined.setUnderline(true);
    title->setFont(underlined);

    apellidocli = new QComboBox;
    apellidocli->setObjectName(QStringLiteral("apellidocli"));
    apellidocli->setEditable(true);
    QFont big = apellidocli->font();
    big.setPixelSize(19);
    apellidocli->setFont(big);
    DBAdvGlowButton2 = new QPushButton(QStringLiteral("<"));
    DBAdvGlowButton2->setObjectName(QStringLiteral("DBAdvGlowButton2"));
    DBAdvGlowButton2->setToolTip(QStringLiteral("Anterior"));
    DBAdvGlowButton1 = new QPushButton(QStringLiteral(">"));
    DBAdvGlowButton1->setObjectName(QStringLiteral("DBAdvGlowButton1"));
    DBAdvGlowButton1->setToolTip(QStringLiteral("Siguiente"));
    DBText1 = new QLabel;
    DBText1->setObjectName(QStringLiteral("DBText1"));

    auto *customerRow = new QHBoxLayout;
    addLabelled(customerRow, QStringLiteral("Apellido"), apellidocli, 1);
    customerRow->addWidget(DBAdvGlowButton2);
    customerRow->addWidget(DBAdvGlowButton1);
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("Nombre")));
    nameRow->addWidget(DBText1, 1);

    m_buttons = new QGridLayout;
    // Every kind in the table gets a button once, kept by its letter; offerKinds decides which of
    // them are placed in the grid. The letter is captured by value, so each button chooses its own
    // kind.
    for (const DocumentKindRow &kind : documentKindTable::rows()) {
        auto *b = namedButton(kind.caption, kind.buttonName, this);
        b->setFixedSize(169, 53);
        connect(b, &QPushButton::clicked, this,
                [this, letra = kind.letter] { chooseDocument(letra); });
        m_kindButtons.insert(kind.letter, b);
    }
    Btn_cerrar = namedButton(QStringLiteral("&Terminar"), "Btn_cerrar");
    Btn_cerrar->setFixedSize(169, 53);
    // "&Terminar" keeps cell (2, 2) whatever kinds are offered; it rejects the dialog without
    // choosing anything.
    m_buttons->addWidget(Btn_cerrar, 2, 2);
    connect(Btn_cerrar, &QPushButton::clicked, this, &QDialog::reject);
    // VAT-charging kinds are offered until showEvent reads the shop's real condition.
    offerKinds(true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(customerRow);
    layout->addLayout(nameRow);
    layout->addLayout(m_buttons);

    m_matches = new CustomerMatches(m_db, this);
    apellidos = new QCompleter(m_matches, this);
    apellidos->setObjectName(QStringLiteral("apellidos"));
    // The list is the database's answer for the prefix; the completer only shows it.
    apellidos->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    apellidos->setMaxVisibleItems(10);
    apellidocli->setCompleter(apellidos);
    connect(apellidocli->lineEdit(), &QLineEdit::textEdited, this, &TFnueva::surnameTyped);
    connect(apellidos, qOverload<const QModelIndex &>(&QCompleter::activated), this,
            [this](const QModelIndex &i) {
                // A completer row carries the customer's id and given names in its roles and the
                // surname as edit text. setCurrent then finds the customer's position in
                // m_clientes, so the arrows continue from it.
                setCurrent(Cliente{i.data(CustomerMatches::ClienteIdRole).toInt(),
                                   i.data(CustomerMatches::NombresRole).toString(),
                                   i.data(Qt::EditRole).toString()});
            });

    // An index past either end leaves m_index unchanged in showCustomer, and the arrows are
    // disabled at the ends anyway.
    connect(DBAdvGlowButton2, &QPushButton::clicked, this, [this] { showCustomer(m_index - 1); });
    connect(DBAdvGlowButton1, &QPushButton::clicked, this, [this] { showCustomer(m_index + 1); });
}

void TFnueva::offerKinds(bool vatCharging)
{
    // Kept so that TFasociada is asked with the same condition the buttons were offered for.
    m_vatCharging = vatCharging;
    m_offered.clear();
    // Every kind button leaves the grid and is hidden first, so a kind no longer offered does not
    // stay on screen.
    for (QPushButton *b : std::as_const(m_kindButtons)) {
        m_buttons->removeWidget(b);
        b->hide();
    }
    int cell = 0;
    for (const DocumentKindRow &kind : documentKindTable::issuedBy(vatCharging)) {
        QPushButton *b = m_kindButtons.value(kind.letter);
        // Offered kinds fill the grid three per row; for example, the fourth one (cell 3) goes to
        // row 1, column 0.
        m_buttons->addWidget(b, cell / 3, cell % 3);
        b->show();
        // m_offered is the list that chooseDocument checks a letter against.
        m_offered << kind.letter;
        ++cell;
    }
}

void TFnueva::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The documents the shop may issue, as its data say now: a shop that charges no VAT issues
    // invoices C, never A or B.
    std::optional<ShopCondition> condition;
    try {
        m_clientes = loadCustomers(m_db);
        condition = fiscalDocument::condicionDeLaEmpresa(m_db);
    } catch (const DbError &e) {
        // Any read failure empties the customer list, even one that was loaded, and leaves the
        // condition unknown.
        m_clientes.clear();
        QMessageBox::warning(this, appTitle(), e.fullText());
    }
    // An unknown condition, such as after a failed read, offers the VAT-charging kinds.
    offerKinds(!condition || *condition == ShopCondition::ResponsableInscripto);
    // The sale's customer is shown first, so reopening the dialog does not change it by accident.
    int index = 0;
    // If the sale's customer is not in the list, index stays 0 and the first customer is shown.
    for (int i = 0; i < m_clientes.size(); ++i) {
        if (m_clientes.at(i).id == m_sale.customerId())
            index = i;
    }
    // Reset so that no index from an earlier list survives into this one.
    m_index = -1;
    showCustomer(m_clientes.isEmpty() ? -1 : index);
}

void TFnueva::showCustomer(int index)
{
    // An out-of-range index keeps the current position while customers exist, and clears it when
    // there are none.
    if (index >= 0 && index < m_clientes.size())
        m_index = index;
    else if (m_clientes.isEmpty())
        m_index = -1;
    setCurrent(m_index >= 0 ? std::optional(m_clientes.at(m_index)) : std::nullopt);
    // For example, with 3 customers and index 2, previous is enabled and next is disabled, because
    // 2 < 2 is false.
    DBAdvGlowButton2->setEnabled(m_index > 0);
    DBAdvGlowButton1->setEnabled(m_index >= 0 && m_index < m_clientes.size() - 1);
}

void TFnueva::setCurrent(const std::optional<Cliente> &c)
{
    m_current = c;
    // An empty optional empties both the surname box and the name label.
    apellidocli->setEditText(c ? c->apellidos : QString());
    DBText1->setText(c ? c->nombres : QString());
    // The arrows go on from a customer chosen in the list.
    for (int i = 0; c && i < m_clientes.size(); ++i) {
        if (m_clientes.at(i).id == c->id)
            m_index = i;
    }
}

void TFnueva::surnameTyped(const QString &text)
{
    try {
        m_matches->setPrefix(text);
    } catch (const DbError &e) {
        // On a database failure the match list is set back to no prefix and the cashier sees the
        // error.
        m_matches->setPrefix(QString());
        tell(e.fullText());
    }
}

void TFnueva::tell(const QString &message)
{
    QMessageBox::information(this, appTitle(), message);
}

std::optional<Cliente> TFnueva::customerOfTheBox()
{
    // Both sides are trimmed, so stray spaces do not drop the current customer.
    const QString typed = apellidocli->currentText().trimmed();
    // When the text still names the current customer, no query is made.
    if (m_current && typed == m_current->apellidos.trimmed())
        return m_current;
    QList<Cliente> found;
    try {
        found = customersWithSurname(m_db, typed);
    } catch (const DbError &e) {
        tell(e.fullText());
        return std::nullopt;
    }
    // Zero or several exact-surname matches are refused with a message; the dialog stays open.
    if (found.isEmpty())
        tell(QStringLiteral("No existe un cliente con ese apellido; agréguelo en Configuración -> "
                            "Clientes"));
    else if (found.size() > 1)
        tell(QStringLiteral("Hay varios clientes con ese apellido; elija uno de la lista."));
    return found.size() == 1 ? std::optional(found.first()) : std::nullopt;
}

void TFnueva::chooseDocument(const QString &letra)
{
    const DocumentKindRow *kind = documentKindTable::find(letra);
    // A letter that is not offered for the shop's condition is ignored, even when this method is
    // called directly.
    if (!kind || !m_offered.contains(kind->letter))
        return;
    const auto cliente = customerOfTheBox();
    if (!cliente)
        return;
    // The resolved customer is shown even if the dialog stays open because TFasociada is
    // cancelled.
    setCurrent(cliente);
    int asociada = 0;
    QList<SaleLine> devueltas;
    // With no electronic-invoicing callback set, a note is chosen without an associated invoice.
    if (documentKindTable::isNote(kind->letter) && m_electronica && m_electronica()) {
        TFasociada ask(m_db, cliente->id, m_vatCharging, this);
        // Cancelling the invoice choice emits nothing and keeps this dialog open.
        if (ask.exec() != QDialog::Accepted)
            return;
        asociada = ask.idf();
        devueltas = ask.lineasMarcadas();
    }
    // Signal order: the letter and customer first, then the invoice only if its id is non-zero,
    // then the returned lines only if any were ticked, and finally accept closes the dialog.
    emit documentoElegido(kind->letter, *cliente);
    if (asociada)
        emit facturaAsociadaElegida(asociada);
    if (!devueltas.isEmpty())
        emit lineasDevueltas(devueltas);
    accept();
}
