/*
 * Builds the counter's main window and passes the cashier's input on to SaleCounter. The window
 * has a code row (quantity, then the barcode or scale-label box, then command buttons), the sale
 * grid beside the article views, and a command grid beside the total and change displays. Each
 * command is one Command entry that gets a button, a window-wide function key, or both. A scanned
 * or typed code asks SaleCounter for a line in the shared OpenSale, whose signals update the
 * total, the change display, the status warning and the sale commands. Commands the window does
 * not handle itself leave it as signals.
 */
#include "TFMain.h"

#include "ArticleViews.h"
#include "CounterFocus.h"
#include "DocumentKinds.h"
#include "Fonts.h"
#include "Layouts.h"
#include "LedDisplay.h"
#include "LineEdits.h"
#include "Messages.h"
#include "OpenSaleRecovery.h"
#include "QuitOnSignal.h"
#include "StatusLine.h"

#include <QAction>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>
#include <QValidator>

#include <functional>

namespace {

// Where a command's button goes: the row of the code box (narrow: an icon) or the grid under
// the sale; a command with no place has a key only.
enum class Place { None, CodeRow, CodeRowNarrow, Grid };

// One command of the counter: its button and its function key (none: Qt::Key_unknown). The
// keys run their command even while its button is disabled, and only while this window is the
// active one (a dialog in front has its own keys).
struct Command
{
    // The button's object name, which findChild looks up later; empty for a key-only command.
    const char *name;
    QString caption;
    QString hint;
    Qt::Key key;
    Place place;
    // Called both by the button and by the function key.
    std::function<void()> run;
};

QPushButton *commandButton(const Command &c)
{
    auto *b = namedButton(c.caption, c.name);
    b->setToolTip(c.hint);
    // With no focus, clicking a button leaves the keyboard focus in the code box, so the next scan
    // still lands there.
    b->setFocusPolicy(Qt::NoFocus);
    b->setMinimumHeight(44);
    b->setFont(makeFont(QStringLiteral("Tahoma"), 13, true));
    // A narrow button is fixed at 44 px, square with its 44 px minimum height.
    if (c.place == Place::CodeRowNarrow)
        b->setFixedWidth(44);
    return b;
}

CodeEdit *codeBox(const char *name, int maxLength)
{
    auto *box = new CodeEdit;
    box->setObjectName(QLatin1String(name));
    box->setMaxLength(maxLength);
    box->setToolTip(QStringLiteral("Código del producto"));
    box->setFont(makeFont(QStringLiteral("Tahoma"), 21, true));
    return box;
}

// The quantity box: units or kilograms, with the shop's decimal comma. A point, as the keypad's
// decimal key types it, shows as the comma it is read as, so the box never reads other than what
// it shows.
class QuantityValidator : public QValidator
{
public:
    using QValidator::QValidator;

    // Example: "1.5" becomes "1,5" under a comma locale and is Acceptable. Up to five digits
    // before the separator and three after are allowed, so "123456" and "1,2345" are Invalid and
    // the keystroke is refused. An empty box matches too.
    State validate(QString &input, int &) const override
    {
        input.replace(u'.', QLocale().decimalPoint());
        static const QRegularExpression shape(
            QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{0,5}([.,][0-9]{0,3})?")));
        return shape.match(input).hasMatch() ? Acceptable : Invalid;
    }
};

} // namespace

TFMain::TFMain(SaleCounter &counter, QWidget *parent)
    : QMainWindow(parent)
    , m_counter(counter)
    , m_sale(counter.sale())
{
    setObjectName(QStringLiteral("FMain"));
    setWindowTitle(QStringLiteral("Velmira - Tarvo 2014"));
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    QMainWindow::setFont(makeFont(QStringLiteral("Tahoma"), 11));

    auto *central = new QWidget;
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(6, 6, 6, 2);
    layout->setSpacing(6);
    // buildCodeRow and buildMiddle must run before the column width below and addCommands, since
    // they create m_codigo, m_grid and the code row those use.
    QHBoxLayout *codeRow = buildCodeRow();
    layout->addLayout(codeRow);
    layout->addLayout(buildMiddle(), 1);
    auto *bottom = new QHBoxLayout;
    auto *commands = new QWidget;
    commands->setObjectName(QStringLiteral("RzPanel3"));
    auto *grid = new QGridLayout(commands);
    grid->setContentsMargins(0, 0, 0, 0);
    bottom->addWidget(commands, 1);
    bottom->addWidget(buildDisplays());
    layout->addLayout(bottom);
    setCentralWidget(central);
    // Wide enough for the longest code the code box takes, in the grid's own font.
    m_grid->setColumnWidth(
        OpenSale::CODIGO,
        m_grid->fontMetrics().horizontalAdvance(QString(SaleCounter::kMaxCodeLength, u'0')) + 12);
    addCommands(codeRow, grid);
    // buildMenu must follow addCommands, because its F11 action clicks m_balanza, which
    // addCommands looks up.
    buildMenu();
    m_status = new StatusLine(statusBar());

    // A fixed 800 x 600 window, centred on the primary screen when one exists.
    setFixedSize(800, 600);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());

    connect(&m_sale, &OpenSale::totalChanged, this, &TFMain::totalChanged);
    connect(&m_sale, &OpenSale::documentChanged, this, [this] {
        // A letter missing from the table leaves the status as it was; any letter other than the
        // default one shows as the red warning.
        if (const DocumentKindRow *kind = documentKindTable::find(m_sale.letter()))
            m_status->setEstado(kind->statusText,
                                kind->letter != documentKindTable::defaultLetter());
    });
    // The last sale's change stays on the display, for the cashier to count it out, until the
    // next sale's first line.
    connect(&m_sale, &OpenSale::rowsInserted, this, [this] { m_cambio->showAmount(Money()); });
    connect(&m_sale, &OpenSale::editRejected, this,
            [this](const QString &message) { QMessageBox::warning(this, appTitle(), message); });
    // A reset of the sale points the chosen row back at the first row.
    connect(&m_sale, &OpenSale::modelReset, this, [this] { m_filaElegida = 0; });

    // Starts with no warning and with Anular, Cobro and Devolucion disabled until the sale has a
    // total.
    m_status->setEstado(kEstadoInicial, false);
    enableSaleCommands(false);
    m_codigo->setFocus();
    new CounterFocus(this, [this] { volverAlCodigo(); });
}

QHBoxLayout *TFMain::buildCodeRow()
{
    auto *cantidadLabel = new QLabel(QStringLiteral("&CANTIDAD"));
    auto *cantidad = codeBox("Ecant", SaleCounter::kMaxQuantityLength);
    // Each sale line starts at one unit unless the cashier types another quantity.
    cantidad->setText(QStringLiteral("1"));
    cantidad->setToolTip(QStringLiteral("Indique la cantidad a vender"));
    cantidad->setFont(makeFont(QStringLiteral("Tahoma"), 19, true));
    cantidad->setAlignment(Qt::AlignRight);
    cantidad->setFixedWidth(90);
    cantidad->setValidator(new QuantityValidator(cantidad));
    cantidadLabel->setBuddy(cantidad);
    m_cantidad = cantidad;

    m_codigoLabel = new QLabel(QStringLiteral("C&ODIGO DE BARRAS"));
    m_codigoLabel->setObjectName(QStringLiteral("LABEL_CODIGO"));
    m_codigo = codeBox("Ecodigo", SaleCounter::kMaxCodeLength);
    m_codigoLabel->setBuddy(m_codigo);
    m_etiqueta = codeBox("COD_PESABLE", 14);
    m_etiqueta->setStyleSheet(
        QStringLiteral("color: red; background: rgb(196, 255, 196); border: 2px solid red;"));
    m_etiqueta->hide();
    // The label over it keeps naming the barcode box; a screen reader needs a name of its own.
    m_etiqueta->setAccessibleName(QStringLiteral("Código de balanza"));

    auto *qty = new QVBoxLayout;
    qty->addWidget(cantidadLabel);
    qty->addWidget(m_cantidad);
    auto *code = new QVBoxLayout;
    code->addWidget(m_codigoLabel);
    code->addWidget(m_codigo);
    code->addWidget(m_etiqueta);
    auto *row = new QHBoxLayout;
    row->addLayout(qty);
    row->addLayout(code, 1);

    connect(cantidad, &CodeEdit::entered, this,
            [this] { (m_etiqueta->isVisible() ? m_etiqueta : m_codigo)->setFocus(); });
    connect(m_codigo, &CodeEdit::entered, this, &TFMain::enterBarcode);
    connect(m_etiqueta, &CodeEdit::entered, this, &TFMain::enterScaleLabel);
    return row;
}

QHBoxLayout *TFMain::buildMiddle()
{
    m_grid = new QTableView;
    m_grid->setObjectName(QStringLiteral("Grid1"));
    m_grid->setModel(&m_sale);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    m_grid->setFocusPolicy(Qt::ClickFocus);
    // Columns up to SUBTOTAL take these widths in order; every later column of the sale is hidden.
    const int widths[] = {84, 176, 62, 63, 68};
    for (int c = 0; c < OpenSale::ColumnCount; ++c) {
        if (c <= OpenSale::SUBTOTAL)
            m_grid->setColumnWidth(c, widths[c]);
        else
            m_grid->setColumnHidden(c, true);
    }
    // A click records the row that filaActual() hands to SaleCounter with the next code.
    connect(m_grid, &QTableView::clicked, this,
            [this](const QModelIndex &i) { m_filaElegida = i.row(); });

    // Shows the looked-up article, the touch keypad, the photo panel or the logo, as
    // mostrarArticulo and mostrarVista choose.
    m_views = new ArticleViews(m_counter.db());
    auto *row = new QHBoxLayout;
    row->addWidget(m_grid, 1);
    row->addWidget(m_views);
    return row;
}

QWidget *TFMain::buildDisplays()
{
    auto *total = new QLabel(QStringLiteral("TOTAL"));
    total->setFont(makeFont(QStringLiteral("Tahoma"), 19, true));
    m_total = new LedDisplay(QStringLiteral("LEDTOTAL"), QColor(0, 255, 0));
    auto *cambio = new QLabel(QStringLiteral("CAMBIO"));
    cambio->setFont(makeFont(QStringLiteral("Tahoma"), 19, true));
    m_cambio = new LedDisplay(QStringLiteral("LEDVUELTO"), Qt::yellow);
    auto *box = new QWidget;
    box->setFixedWidth(300);
    auto *displays = new QVBoxLayout(box);
    displays->addWidget(total);
    displays->addWidget(m_total);
    displays->addWidget(cambio);
    displays->addWidget(m_cambio);
    return box;
}

void TFMain::addCommands(QHBoxLayout *codeRow, QGridLayout *grid)
{
    // Turns a pointer to one of the window's parameterless signals into a command that emits it.
    const auto emitting = [this](void (TFMain::*signal)()) {
        return [=, this] { emit(this->*signal)(); };
    };
    const QList<Command> commands{
        {"Btn_ticket", QStringLiteral("F10 = NUEVO"), QStringLiteral("Nueva venta"), Qt::Key_F10,
         Place::CodeRow, emitting(&TFMain::nuevaRequested)},
        {"BTN_balanza",
         QStringLiteral("F11 = Pesable"),
         {},
         Qt::Key_unknown,
         Place::CodeRow,
         [this] { switchScaleMode(); }},
        {"btn_manual",
         QStringLiteral("F12= Vta Manual"),
         {},
         Qt::Key_unknown,
         Place::CodeRow,
         emitting(&TFMain::manualRequested)},
        {"btnTouch1", QStringLiteral("⌨"), QStringLiteral("Mostrar teclado táctil"),
         Qt::Key_unknown, Place::CodeRowNarrow, [this] { mostrarVista(Options::VistaTactil); }},
        {"BtnFotos", QStringLiteral("▣"), QStringLiteral("Mostrar Panel de fotos"), Qt::Key_unknown,
         Place::CodeRowNarrow, [this] { mostrarVista(Options::VistaFotos); }},
        {"Btn_ayuda", QStringLiteral("?"), QStringLiteral("Ayuda del sistema"), Qt::Key_unknown,
         Place::CodeRowNarrow, [this] { emit helpRequested(0); }},
        {"Btn_consulta", QStringLiteral("F2 = CONSULTA"), QStringLiteral("Consultar precio"),
         Qt::Key_F2, Place::Grid, emitting(&TFMain::consultaRequested)},
        {"Btn_anular", QStringLiteral("F3 = ANULAR"), QStringLiteral("Anular comprobante"),
         Qt::Key_F3, Place::Grid, [this] { anular(); }},
        {"Btn_Cobrar", QStringLiteral("F4 = COBRO"), QStringLiteral("Finalizar la venta"),
         Qt::Key_F4, Place::Grid, [this] { cobrar(); }},
        {"Btn_cierreX", QStringLiteral("F5 = CIERRE "), QStringLiteral("Cierre de jornada XZ"),
         Qt::Key_F5, Place::Grid, emitting(&TFMain::cierreRequested)},
        {"Btn_devolucion", QStringLiteral("F6 = DEVOLUCION"),
         QStringLiteral("Devolucion de artículo"), Qt::Key_F6, Place::Grid,
         emitting(&TFMain::devolucionRequested)},
        {"Btn_config", QStringLiteral("F7 = CONFIGURAR"),
         QStringLiteral("Configuración del sistema"), Qt::Key_F7, Place::Grid,
         emitting(&TFMain::configRequested)},
        {"Btn_pago", QStringLiteral("F8 =  PAGO"),
         QStringLiteral("Pago de un cliente a su cuenta corriente"), Qt::Key_F8, Place::Grid,
         emitting(&TFMain::pagoRequested)},
        {"Image1",
         QStringLiteral("Tarvo"),
         {},
         Qt::Key_unknown,
         Place::Grid,
         emitting(&TFMain::aboutRequested)},
        {"Btn_cerrar", QStringLiteral("F9 =  SALIR"), QStringLiteral("Salir del programa"),
         Qt::Key_F9, Place::Grid, [this] { cerrar(); }},
        {"", {}, {}, Qt::Key_F1, Place::None, [this] { emit helpRequested(40); }},
    };
    // Counts Grid buttons only, three to a row. For example, cierre (cell 3) lands at row 1,
    // column 0, and cerrar (cell 8) at row 2, column 2, filling a 3 x 3 grid.
    int cell = 0;
    for (const Command &c : commands) {
        if (c.key != Qt::Key_unknown) {
            auto *s = new QShortcut(QKeySequence(c.key), this);
            s->setContext(Qt::WindowShortcut);
            // The shortcut calls run directly, not through the button, which is why a key works
            // while its button is disabled.
            connect(s, &QShortcut::activated, this, c.run);
        }
        if (c.place == Place::None)
            continue;
        QPushButton *b = commandButton(c);
        connect(b, &QPushButton::clicked, this, c.run);
        if (c.place == Place::Grid) {
            grid->addWidget(b, cell / 3, cell % 3);
            ++cell;
        } else {
            codeRow->addWidget(b);
        }
    }
    // Found by the object names given above. Being checkable, the button has already toggled when
    // clicked fires, so switchScaleMode reads the new state.
    m_balanza = findChild<QPushButton *>(QStringLiteral("BTN_balanza"));
    m_balanza->setCheckable(true);
    auto *about = findChild<QPushButton *>(QStringLiteral("Image1"));
    about->setFlat(true);
    about->setStyleSheet(
        QStringLiteral("color: rgb(0, 128, 0); font: bold italic 20px Tahoma; border: none;"));
    // These three stay disabled while the sale's total is zero; see totalChanged and FormActivate.
    for (const char *name : {"Btn_anular", "Btn_Cobrar", "Btn_devolucion"})
        m_saleCommands.append(findChild<QPushButton *>(QLatin1String(name)));
}

void TFMain::buildMenu()
{
    m_menu = new QMenu(this);
    const auto add = [this](const QString &text, const QKeySequence &key,
                            std::function<void()> run) {
        QAction *a = m_menu->addAction(text);
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        // Added to the window as well, so each shortcut works while the menu is closed.
        addAction(a);
        connect(a, &QAction::triggered, this, run);
    };
    add(QStringLiteral("Windows"), {}, [this] { emit styleRequested(Options::EstiloWindows); });
    add(QStringLiteral("Rubi"), {}, [this] { emit styleRequested(Options::EstiloRubi); });
    add(QStringLiteral("Aqua"), {}, [this] { emit styleRequested(Options::EstiloAqua); });
    m_menu->addSeparator();
    add(QStringLiteral("Cantidad"), Qt::Key_Insert, [this] {
        m_cantidad->setFocus();
        // What the cashier types next replaces the quantity.
        m_cantidad->selectAll();
    });
    // F11 clicks the button instead of calling switchScaleMode, so the checked state flips exactly
    // as a mouse click would.
    add(QStringLiteral("Codigo de Balanza"), Qt::Key_F11, [this] { m_balanza->click(); });
    add(QStringLiteral("Venta Manual"), Qt::Key_F12, [this] { emit manualRequested(); });
    m_menu->addSeparator();
    add(QStringLiteral("Reimprimir último comprobante"), QKeySequence(Qt::CTRL | Qt::Key_P),
        [this] { emit reprintRequested(); });
    add(QStringLiteral("Abrir cajón"), {}, [this] { emit drawerRequested(); });
    // The drawer action is the last one added, kept here so that only an administrator sees it.
    m_abrirCajon = m_menu->actions().constLast();
    setAdministrador(false);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { m_menu->popup(mapToGlobal(p)); });
}

void TFMain::setAdministrador(bool administrador)
{
    // Hidden and disabled together, so it can be neither seen nor triggered.
    m_abrirCajon->setVisible(administrador);
    m_abrirCajon->setEnabled(administrador);
}

// Reads the quantity box through SaleCounter::leerCantidad. On failure it shows the reason given
// and returns nothing, so the caller drops the code.
std::optional<Quantity> TFMain::cantidad()
{
    QString error;
    const auto q = SaleCounter::leerCantidad(m_cantidad->text(), &error);
    if (!q)
        QMessageBox::warning(this, appTitle(), error);
    return q;
}

void TFMain::setCantidad(int units)
{
    m_cantidad->setText(QString::number(units));
}

int TFMain::filaActual() const
{
    return m_filaElegida;
}

void TFMain::clearCodeBoxes()
{
    m_codigo->clear();
    m_etiqueta->clear();
}

void TFMain::lineAdded(const SaleCounter::Result &r)
{
    // Any looked-up code updates the article view, with null when nothing was found.
    if (r.lookedUp)
        mostrarArticulo(r.article ? &*r.article : nullptr);
    // A refused line keeps the typed quantity for another try; only an added line resets it to
    // one.
    if (!r.added) {
        QMessageBox::information(this, appTitle(), r.message);
        return;
    }
    setCantidad(1);
}

void TFMain::enterBarcode()
{
    const QString code = m_codigo->text();
    const auto q = cantidad();
    // With an unreadable quantity, both the code and the quantity stay in their boxes to be
    // corrected.
    if (!q)
        return;
    const SaleCounter::Result r = m_counter.IngresarCodigoTecleado(code, *q, filaActual());
    // Once a line was tried, the code box is cleared whether or not it was added.
    m_codigo->clear();
    lineAdded(r);
    m_codigo->setFocus();
}

void TFMain::enterScaleLabel()
{
    // No quantity is read from the box for a scale label.
    const SaleCounter::Result r = m_counter.LeerCodigoBalanza(m_etiqueta->text(), filaActual());
    // Found or not, the next label starts in an empty box: left there, it would run into the
    // next label and cut it at the box's length.
    clearCodeBoxes();
    lineAdded(r);
    // Unlike a barcode, a scale label resets the quantity to one even when its line is refused.
    setCantidad(1);
}

void TFMain::switchScaleMode()
{
    const bool scale = m_balanza->isChecked();
    m_etiqueta->setVisible(scale);
    m_codigo->setVisible(!scale);
    m_codigoLabel->setText(scale ? QStringLiteral("CODIGO DE BALANZA")
                                 : QStringLiteral("CODIGO DE BARRAS"));
    (scale ? m_etiqueta : m_codigo)->setFocus();
}

void TFMain::mostrarArticulo(const Articulo *articulo)
{
    m_views->mostrarArticulo(articulo);
}

void TFMain::totalChanged(Money total)
{
    m_total->showAmount(total);
    // A zero total leaves the commands as they are; FormActivate is what disables them again.
    if (!total.isZero())
        enableSaleCommands(true);
}

void TFMain::enableSaleCommands(bool on)
{
    for (QPushButton *b : std::as_const(m_saleCommands))
        b->setEnabled(on);
}

void TFMain::mostrarCambio(const QString &text)
{
    // The text is parsed in the C locale, so it must use a point as its decimal separator.
    m_cambio->showAmount(Money::parse(text, QLocale::c()));
}

void TFMain::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Runs FormActivate each time this window becomes the active one, for example when a dialog in
    // front of it closes.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TFMain::closeEvent(QCloseEvent *event)
{
    // The close box and Alt+F4 must not throw away a sale being rung up without asking, as F9
    // does. F9 has asked already; a termination signal (shutdown, Ctrl+C) has nobody to ask.
    const bool ask = !m_salidaConfirmada && !terminationRequested() && !m_sale.isEmpty();
    if (ask && !preguntarSiNo(this, appTitle(), ventaSinTerminar::preguntaSalir(m_sale))) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
    // closed is emitted only when the base class accepted the close.
    if (event->isAccepted())
        emit closed();
}

void TFMain::FormActivate()
{
    if (m_sale.total().isZero())
        enableSaleCommands(false);
    // Each activation shows the default view again, except when the default is the logo.
    if (m_vistaPorDefecto != Options::VistaLogo)
        mostrarVista(m_vistaPorDefecto);
}

void TFMain::mostrarVista(Options::Vista vista)
{
    m_views->mostrarVista(vista);
}

void TFMain::loadLogo()
{
    m_views->loadLogo();
}

void TFMain::anular()
{
    if (!preguntarSiNo(this, QStringLiteral("Msg"),
                       QStringLiteral("Confirme: Desea anular el comprobante actual?")))
        return;
    // Empties the sale and sets the total display back to zero.
    m_sale.clear();
    m_total->showAmount(Money());
}

void TFMain::cobrar()
{
    // Nothing to pay: said where the cashier looks, without a dialog to close.
    if (m_sale.isEmpty()) {
        // Shown for five seconds.
        statusBar()->showMessage(OpenSale::kNadaQueCobrar, 5000);
        return;
    }
    emit cobrarRequested();
}

void TFMain::volverAlCodigo()
{
    // Activated first so that the focus lands in this window when another one was active.
    activateWindow();
    (m_etiqueta->isVisible() ? m_etiqueta : m_codigo)->setFocus();
}

void TFMain::cerrar()
{
    if (!preguntarSiNo(this, appTitle(), ventaSinTerminar::preguntaSalir(m_sale)))
        return;
    // Tells closeEvent the cashier already confirmed, so the question is not asked twice.
    m_salidaConfirmada = true;
    close();
}
