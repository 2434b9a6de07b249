#include "TFclientes.h"

#include "AccountPanel.h"
#include "CustomerFiscalFields.h"
#include "Layouts.h"
#include "Messages.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QTableView>
#include <QTimer>

TFclientes::TFclientes(QSqlDatabase db, const Options &options, const Usuario &operador,
                       QWidget *parent)
    : OwningRecordWindow(std::make_unique<CustomerRecords>(db), QStringLiteral("Clientes"), parent)
{
    setObjectName(QStringLiteral("Fclientes"));
    RecordModel &model = records().model();

    Ebusca = new QLineEdit(this);
    Ebusca->setObjectName(QStringLiteral("Ebusca"));
    Ebusca->setPlaceholderText(QStringLiteral("Apellido, nombre o número de documento"));
    Ebusca->setClearButtonEnabled(true);
    // One search when the typing pauses, not one per letter: with ten thousand customers a
    // search that matches most of them takes a few hundred milliseconds.
    auto *pause = new QTimer(this);
    pause->setSingleShot(true);
    pause->setInterval(250);
    connect(Ebusca, &QLineEdit::textChanged, pause, qOverload<>(&QTimer::start));
    connect(pause, &QTimer::timeout, this, [this] {
        if (!records().buscar(Ebusca->text()))
            QMessageBox::warning(this, appTitle(), records().model().lastError());
    });
    auto *search = new QHBoxLayout;
    addLabelled(search, QStringLiteral("B&uscar"), Ebusca);
    top()->addLayout(search);

    lista = addGrid("lista");
    lista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lista->setFixedHeight(130);
    // The columns the list shows, with the captions a shop reads.
    const QList<std::pair<QString, QString>> shown{
        {QStringLiteral("ID"), QStringLiteral("Nº")},
        {QStringLiteral("APELLIDOS"), QStringLiteral("Apellidos")},
        {QStringLiteral("NOMBRES"), QStringLiteral("Nombres")},
        {QStringLiteral("NUMDOC"), QStringLiteral("Documento")}};
    for (int c = 0; c < model.columnCount(); ++c)
        lista->setColumnHidden(c, true);
    for (const auto &[column, caption] : shown) {
        const int c = model.column(column);
        model.setHeaderData(c, Qt::Horizontal, caption);
        lista->setColumnHidden(c, false);
        // Fixed widths: sizing to the contents would measure every customer at each keystroke.
        lista->setColumnWidth(c, column == QLatin1String("ID") ? 50 : 120);
    }
    top()->addWidget(lista);
    connect(&model, &RecordModel::stateChanged, this, [this](RecordModel::State state) {
        Ebusca->setEnabled(state == RecordModel::State::Browse);
    });

    addText(QStringLiteral("Nº de Ficha"), QStringLiteral("ID"), 0);
    addText(QStringLiteral("NOMBRES"), QStringLiteral("NOMBRES"), 50);
    addText(QStringLiteral("APELLIDOS"), QStringLiteral("APELLIDOS"), 50);
    // The document and VAT condition once, in "Datos fiscales": the former columns are written
    // from them on save (CustomerRecords).
    addText(QStringLiteral("DOMICILIO"), QStringLiteral("DOMICILIO"), 60);
    addText(QStringLiteral("TELEFONOS"), QStringLiteral("TELEFONO"), 20);
    fields()->layout()->addWidget(new CustomerFiscalFields(*navigator, this));

    addText(QStringLiteral("Límite de &crédito"), QStringLiteral("LIMITE_CREDITO"), 16);

    m_cuenta = new AccountPanel(db, options, operador, this);
    // Across the whole width: the movements need it more than a label does.
    static_cast<QFormLayout *>(fields()->layout())->addRow(m_cuenta);
    connect(m_cuenta, &AccountPanel::reciboGuardado, this, &TFclientes::reciboGuardado);
    connect(m_cuenta, &AccountPanel::saldosRequested, this, &TFclientes::saldosRequested);
    // The account follows the row shown; a row being typed has none yet.
    const auto follow = [this] {
        RecordModel &m = records().model();
        const bool stored = m.state() != RecordModel::State::Insert;
        m_cuenta->showCustomer(stored ? m.value(QStringLiteral("ID")).toInt() : 0,
                               m.value(QStringLiteral("APELLIDOS")).toString(),
                               m.value(QStringLiteral("NOMBRES")).toString());
    };
    connect(&model, &RecordModel::currentChanged, this, follow);
    connect(&model, &RecordModel::stateChanged, this, follow);
}

void TFclientes::mostrarCliente(int id)
{
    RecordModel &m = records().model();
    if (m.editing())
        return;
    if (!Ebusca->text().isEmpty()) {
        const QSignalBlocker quiet(Ebusca);
        Ebusca->clear();
        if (!records().buscar({})) {
            QMessageBox::warning(this, appTitle(), m.lastError());
            return;
        }
    }
    if (!m.seek(id) && !m.lastError().isEmpty())
        QMessageBox::warning(this, appTitle(), m.lastError());
}
