#include "TFMain.h"

#include "AppPaths.h"
#include "DbError.h"
#include "Fonts.h"
#include "Messages.h"
#include "QuitOnSignal.h"
#include "Tdm.h"
#include "TouchKeyboard.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QKeyEvent>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QShortcut>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableView>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QPushButton *commandButton(const QString &name, const QString &caption, const QString &hint)
{
    auto *b = new QPushButton(caption);
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setFocusPolicy(Qt::NoFocus);
    b->setMinimumHeight(44);
    b->setFont(makeFont(QStringLiteral("Tahoma"), 13, true));
    return b;
}

QLCDNumber *led(const QString &name, const QColor &segments)
{
    auto *l = new QLCDNumber(11);
    l->setObjectName(name);
    l->setSegmentStyle(QLCDNumber::Flat);
    l->setMinimumHeight(54);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, segments);
    p.setColor(QPalette::Window, Qt::black);
    l->setPalette(p);
    l->setAutoFillBackground(true);
    l->display(QStringLiteral("0.00"));
    return l;
}

// Segment displays have a point and no grouping: amounts are shown as "1234.50".
QString ledText(Money m)
{
    return m.toString(QLocale::c());
}

} // namespace

TFMain::TFMain(SaleCounter &counter, QWidget *parent)
    : QMainWindow(parent)
    , m_counter(counter)
    , m_sale(counter.sale())
{
    setObjectName(QStringLiteral("FMain"));
    setWindowTitle(QStringLiteral("Velmira - Tarvo 2014"));
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    QMainWindow::setFont(makeFont(QStringLiteral("Tahoma"), 11));

    auto *central = new QWidget;
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(6, 6, 6, 2);
    layout->setSpacing(6);
    buildTop(central);
    buildMiddle(central);
    buildBottom(central);
    setCentralWidget(central);
    buildMenu();

    RzClockStatus1 = new QLabel;
    RzClockStatus1->setObjectName(QStringLiteral("RzClockStatus1"));
    labelEstado = new QLabel(QStringLiteral("Estado:"));
    labelEstado->setObjectName(QStringLiteral("labelEstado"));
    statusBar()->addWidget(RzClockStatus1);
    statusBar()->addWidget(labelEstado, 1);
    auto *clock = new QTimer(this);
    connect(clock, &QTimer::timeout, this,
            [this] { RzClockStatus1->setText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss"))); });
    clock->start(1000);
    RzClockStatus1->setText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
    m_blink = new QTimer(this);
    connect(m_blink, &QTimer::timeout, this, [this] {
        m_blinkOn = !m_blinkOn;
        labelEstado->setStyleSheet(m_blinkOn ? QStringLiteral("color: rgb(0, 0, 160);") : QString());
    });
    m_blink->start(600);

    setFixedSize(800, 600);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());

    confirm = [this](const QString &title, const QString &text) {
        return preguntarSiNo(this, title, text);
    };

    connect(&m_sale, &OpenSale::totalChanged, this, &TFMain::totalChanged);
    connect(&m_sale, &OpenSale::editRejected, this,
            [this](const QString &message) { QMessageBox::warning(this, appTitle(), message); });
    connect(&m_sale, &OpenSale::modelReset, this, [this] { m_filaElegida = 0; });
    connect(&m_counter.dm().Qart, &ArticleQuery::currentChanged, this, &TFMain::showArticle);

    bindKeys();
    // The sale state as it is at start.
    setEstado(kEstadoInicial);
    Btn_anular->setEnabled(false);
    Btn_Cobrar->setEnabled(false);
    Btn_devolucion->setEnabled(false);
    Ecodigo->setFocus();
}

void TFMain::buildTop(QWidget *parent)
{
    auto *row = new QHBoxLayout;
    Label3 = new QLabel(QStringLiteral("&CANTIDAD"));
    Ecant = new QLineEdit(QStringLiteral("1"));
    Ecant->setObjectName(QStringLiteral("Ecant"));
    Ecant->setToolTip(QStringLiteral("Indique la cantidad a vender"));
    Ecant->setFont(makeFont(QStringLiteral("Tahoma"), 19, true));
    Ecant->setAlignment(Qt::AlignRight);
    Ecant->setFixedWidth(90);
    Ecant->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), Ecant));
    Label3->setBuddy(Ecant);

    LABEL_CODIGO = new QLabel(QStringLiteral("C&ODIGO DE BARRAS"));
    Ecodigo = new QLineEdit;
    Ecodigo->setObjectName(QStringLiteral("Ecodigo"));
    Ecodigo->setMaxLength(SaleCounter::kMaxCodeLength);
    Ecodigo->setToolTip(QStringLiteral("Código del producto"));
    Ecodigo->setFont(makeFont(QStringLiteral("Tahoma"), 21, true));
    LABEL_CODIGO->setBuddy(Ecodigo);
    COD_PESABLE = new QLineEdit;
    COD_PESABLE->setObjectName(QStringLiteral("COD_PESABLE"));
    COD_PESABLE->setMaxLength(14);
    COD_PESABLE->setToolTip(QStringLiteral("Código del producto"));
    COD_PESABLE->setFont(makeFont(QStringLiteral("Tahoma"), 21, true));
    COD_PESABLE->setStyleSheet(
        QStringLiteral("color: red; background: rgb(196, 255, 196); border: 2px solid red;"));
    COD_PESABLE->hide();

    auto *qty = new QVBoxLayout;
    qty->addWidget(Label3);
    qty->addWidget(Ecant);
    auto *code = new QVBoxLayout;
    code->addWidget(LABEL_CODIGO);
    code->addWidget(Ecodigo);
    code->addWidget(COD_PESABLE);
    row->addLayout(qty);
    row->addLayout(code, 1);

    Btn_ticket = commandButton(QStringLiteral("Btn_ticket"), QStringLiteral("F10 = NUEVO"),
                               QStringLiteral("Nueva venta"));
    BTN_balanza = commandButton(QStringLiteral("BTN_balanza"), QStringLiteral("F11 = Pesable"), QString());
    BTN_balanza->setCheckable(true);
    btn_manual = commandButton(QStringLiteral("btn_manual"), QStringLiteral("F12= Vta Manual"), QString());
    btnTouch1 = commandButton(QStringLiteral("btnTouch1"), QStringLiteral("⌨"),
                              QStringLiteral("Mostrar teclado táctil"));
    BtnFotos = commandButton(QStringLiteral("BtnFotos"), QStringLiteral("▣"),
                             QStringLiteral("Mostrar Panel de fotos"));
    Btn_ayuda = commandButton(QStringLiteral("Btn_ayuda"), QStringLiteral("?"), QStringLiteral("Ayuda del sistema"));
    for (QPushButton *b : {btnTouch1, BtnFotos, Btn_ayuda})
        b->setFixedWidth(44);
    for (QPushButton *b : {Btn_ticket, BTN_balanza, btn_manual, btnTouch1, BtnFotos, Btn_ayuda})
        row->addWidget(b);
    static_cast<QVBoxLayout *>(parent->layout())->addLayout(row);

    connect(Btn_ticket, &QPushButton::clicked, this, &TFMain::nuevaRequested);
    connect(BTN_balanza, &QPushButton::clicked, this, &TFMain::BTN_balanzaClick);
    connect(btn_manual, &QPushButton::clicked, this, &TFMain::manualRequested);
    connect(btnTouch1, &QPushButton::clicked, this, &TFMain::btnTouch1Click);
    connect(BtnFotos, &QPushButton::clicked, this, &TFMain::BtnFotosClick);
    connect(Btn_ayuda, &QPushButton::clicked, this, [this] { emit helpRequested(0); });
    for (QLineEdit *box : {Ecant, Ecodigo, COD_PESABLE})
        box->installEventFilter(this);
}

void TFMain::buildMiddle(QWidget *parent)
{
    auto *row = new QHBoxLayout;
    Grid1 = new QTableView;
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1->setModel(&m_sale);
    Grid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid1->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked);
    Grid1->verticalHeader()->hide();
    Grid1->verticalHeader()->setDefaultSectionSize(22);
    Grid1->setFocusPolicy(Qt::ClickFocus);
    const int widths[] = {84, 176, 62, 63, 68};
    for (int c = 0; c < OpenSale::ColumnCount; ++c) {
        if (c <= OpenSale::SUBTOTAL)
            Grid1->setColumnWidth(c, widths[c]);
        else
            Grid1->setColumnHidden(c, true);
    }
    connect(Grid1, &QTableView::clicked, this, [this](const QModelIndex &i) { m_filaElegida = i.row(); });
    row->addWidget(Grid1, 1);

    views = new QStackedWidget;
    views->setFixedWidth(300);
    PanelFotos = new QWidget;
    PanelFotos->setObjectName(QStringLiteral("PanelFotos"));
    auto *fotos = new QVBoxLayout(PanelFotos);
    auto *producto = new QLabel(QStringLiteral("PRODUCTO"));
    producto->setFont(makeFont(QStringLiteral("Tahoma"), 16, true));
    DBText1 = new QLabel;
    DBText1->setObjectName(QStringLiteral("DBText1"));
    DBText1->setWordWrap(true);
    DBImage1 = new QLabel;
    DBImage1->setObjectName(QStringLiteral("DBImage1"));
    DBImage1->setAlignment(Qt::AlignCenter);
    DBImage1->setMinimumHeight(150);
    auto *precio = new QLabel(QStringLiteral("PRECIO"));
    precio->setFont(makeFont(QStringLiteral("Arial"), 32, true));
    DBText2 = new QLabel;
    DBText2->setObjectName(QStringLiteral("DBText2"));
    DBText2->setFont(makeFont(QStringLiteral("Arial"), 32, true));
    auto *priceRow = new QHBoxLayout;
    priceRow->addWidget(precio);
    priceRow->addWidget(DBText2, 1, Qt::AlignRight);
    fotos->addWidget(producto);
    fotos->addWidget(DBText1);
    fotos->addWidget(DBImage1, 1);
    fotos->addLayout(priceRow);

    PanelKeyb = new QWidget;
    PanelKeyb->setObjectName(QStringLiteral("PanelKeyb"));
    TouchKeyBoard1 = new TouchKeyboard;
    auto *keyb = new QVBoxLayout(PanelKeyb);
    keyb->addWidget(TouchKeyBoard1);

    plogo = new QWidget;
    plogo->setObjectName(QStringLiteral("plogo"));
    plogo->setAutoFillBackground(true);
    QPalette white = plogo->palette();
    white.setColor(QPalette::Window, Qt::white);
    plogo->setPalette(white);
    img1 = new QLabel;
    img1->setObjectName(QStringLiteral("img1"));
    img1->setAlignment(Qt::AlignCenter);
    auto *logo = new QVBoxLayout(plogo);
    logo->addWidget(img1);

    views->addWidget(PanelFotos);
    views->addWidget(PanelKeyb);
    views->addWidget(plogo);
    row->addWidget(views);
    static_cast<QVBoxLayout *>(parent->layout())->addLayout(row, 1);
}

void TFMain::buildBottom(QWidget *parent)
{
    auto *row = new QHBoxLayout;
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("RzPanel3"));
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    Btn_consulta = commandButton(QStringLiteral("Btn_consulta"), QStringLiteral("F2 = CONSULTA"),
                                 QStringLiteral("Consultar precio"));
    Btn_anular = commandButton(QStringLiteral("Btn_anular"), QStringLiteral("F3 = ANULAR"),
                               QStringLiteral("Anular comprobante"));
    Btn_Cobrar = commandButton(QStringLiteral("Btn_Cobrar"), QStringLiteral("F4 = COBRO"),
                               QStringLiteral("Finalizar la venta"));
    Btn_cierreX = commandButton(QStringLiteral("Btn_cierreX"), QStringLiteral("F5 = CIERRE "),
                                QStringLiteral("Cierre de jornada XZ"));
    Btn_devolucion = commandButton(QStringLiteral("Btn_devolucion"), QStringLiteral("F6 = DEVOLUCION"),
                                   QStringLiteral("Devolucion de artículo"));
    Btn_config = commandButton(QStringLiteral("Btn_config"), QStringLiteral("F7 = CONFIGURAR"),
                               QStringLiteral("Configuración del sistema"));
    Btn_pago = commandButton(QStringLiteral("Btn_pago"), QStringLiteral("F8 =  PAGO"),
                             QStringLiteral("Pago a proveedor"));
    Image1 = commandButton(QStringLiteral("Image1"), QStringLiteral("Tarvo"), QString());
    Image1->setFlat(true);
    Image1->setStyleSheet(QStringLiteral("color: rgb(0, 128, 0); font: bold italic 20px Tahoma; border: none;"));
    Btn_cerrar = commandButton(QStringLiteral("Btn_cerrar"), QStringLiteral("F9 =  SALIR"),
                               QStringLiteral("Salir del programa"));
    const QList<QPushButton *> cells{Btn_consulta, Btn_anular, Btn_Cobrar, Btn_cierreX, Btn_devolucion,
                                     Btn_config, Btn_pago, Image1, Btn_cerrar};
    for (int i = 0; i < cells.size(); ++i)
        grid->addWidget(cells[i], i / 3, i % 3);
    row->addWidget(panel, 1);

    connect(Btn_consulta, &QPushButton::clicked, this, &TFMain::consultaRequested);
    connect(Btn_anular, &QPushButton::clicked, this, &TFMain::Btn_anularClick);
    connect(Btn_Cobrar, &QPushButton::clicked, this, &TFMain::cobrarRequested);
    connect(Btn_cierreX, &QPushButton::clicked, this, &TFMain::cierreRequested);
    connect(Btn_devolucion, &QPushButton::clicked, this, &TFMain::devolucionRequested);
    connect(Btn_config, &QPushButton::clicked, this, &TFMain::configRequested);
    connect(Btn_pago, &QPushButton::clicked, this, &TFMain::pagoRequested);
    connect(Image1, &QPushButton::clicked, this, &TFMain::aboutRequested);
    connect(Btn_cerrar, &QPushButton::clicked, this, &TFMain::Btn_cerrarClick);

    auto *displays = new QVBoxLayout;
    auto *total = new QLabel(QStringLiteral("TOTAL"));
    total->setFont(makeFont(QStringLiteral("Tahoma"), 19, true));
    LEDTOTAL = led(QStringLiteral("LEDTOTAL"), QColor(0, 255, 0));
    auto *cambio = new QLabel(QStringLiteral("CAMBIO"));
    cambio->setFont(makeFont(QStringLiteral("Tahoma"), 19, true));
    LEDVUELTO = led(QStringLiteral("LEDVUELTO"), Qt::yellow);
    displays->addWidget(total);
    displays->addWidget(LEDTOTAL);
    displays->addWidget(cambio);
    displays->addWidget(LEDVUELTO);
    auto *displayBox = new QWidget;
    displayBox->setFixedWidth(300);
    displayBox->setLayout(displays);
    row->addWidget(displayBox);
    static_cast<QVBoxLayout *>(parent->layout())->addLayout(row);
}

void TFMain::buildMenu()
{
    Menu1 = new QMenu(this);
    Windows1 = Menu1->addAction(QStringLiteral("Windows"));
    Rubi1 = Menu1->addAction(QStringLiteral("Rubi"));
    Aqua1 = Menu1->addAction(QStringLiteral("Aqua"));
    Menu1->addSeparator();
    Cantidad1 = Menu1->addAction(QStringLiteral("Cantidad"));
    Cantidad1->setShortcut(Qt::Key_Insert);
    CodigodeBalanza1 = Menu1->addAction(QStringLiteral("Codigo de Balanza"));
    CodigodeBalanza1->setShortcut(Qt::Key_F11);
    VentaManual1 = Menu1->addAction(QStringLiteral("Venta Manual"));
    VentaManual1->setShortcut(Qt::Key_F12);
    Menu1->addSeparator();
    Reimprimir1 = Menu1->addAction(QStringLiteral("Reimprimir último comprobante"));
    Reimprimir1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    for (QAction *a : Menu1->actions()) {
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }
    connect(Windows1, &QAction::triggered, this, [this] { emit styleRequested(Options::EstiloWindows); });
    connect(Rubi1, &QAction::triggered, this, [this] { emit styleRequested(Options::EstiloRubi); });
    connect(Aqua1, &QAction::triggered, this, [this] { emit styleRequested(Options::EstiloAqua); });
    connect(Cantidad1, &QAction::triggered, this, &TFMain::Cantidad1Click);
    connect(CodigodeBalanza1, &QAction::triggered, this, &TFMain::CodigodeBalanza1Click);
    connect(VentaManual1, &QAction::triggered, this, &TFMain::manualRequested);
    connect(Reimprimir1, &QAction::triggered, this, &TFMain::reprintRequested);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { Menu1->popup(mapToGlobal(p)); });
}

void TFMain::bindKeys()
{
    // Function keys run their command even while its button is disabled, and only while this
    // window is the active one (a dialog in front has its own keys).
    const std::pair<Qt::Key, std::function<void()>> keys[] = {
        {Qt::Key_F2, [this] { emit consultaRequested(); }},
        {Qt::Key_F3, [this] { Btn_anularClick(); }},
        {Qt::Key_F4, [this] { emit cobrarRequested(); }},
        {Qt::Key_F5, [this] { emit cierreRequested(); }},
        {Qt::Key_F6, [this] { emit devolucionRequested(); }},
        {Qt::Key_F7, [this] { emit configRequested(); }},
        {Qt::Key_F9, [this] { Btn_cerrarClick(); }},
        {Qt::Key_F10, [this] { emit nuevaRequested(); }},
        {Qt::Key_F1, [this] { emit helpRequested(40); }},
    };
    for (const auto &[key, command] : keys) {
        auto *s = new QShortcut(QKeySequence(key), this);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, command);
    }
}

std::optional<Quantity> TFMain::cantidad()
{
    QString error;
    const auto q = SaleCounter::parseQuantityBox(Ecant->text(), &error);
    if (!q)
        QMessageBox::warning(this, appTitle(), error);
    return q;
}

void TFMain::setCantidad(int units)
{
    Ecant->setText(QString::number(units));
}

int TFMain::filaActual() const
{
    return m_filaElegida;
}

void TFMain::clearCodeBoxes()
{
    Ecodigo->clear();
    COD_PESABLE->clear();
}

void TFMain::lineAdded(const SaleCounter::Result &r)
{
    if (!r.added) {
        QMessageBox::information(this, appTitle(), r.message);
        return;
    }
    setCantidad(1);
}

void TFMain::enterBarcode()
{
    const QString code = Ecodigo->text();
    const auto q = cantidad();
    if (!q)
        return;
    const SaleCounter::Result r = m_counter.enterCode(code, *q, filaActual());
    Ecodigo->clear();
    lineAdded(r);
    Ecodigo->setFocus();
}

void TFMain::enterScaleLabel()
{
    if (!leerEtiqueta)
        return;
    const SaleCounter::Result r = leerEtiqueta(COD_PESABLE->text());
    // Found or not, the next label starts in an empty box: left there, it would run into the
    // next label and cut it at the box's length.
    clearCodeBoxes();
    lineAdded(r);
    setCantidad(1);
}

bool TFMain::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab) {
            if (watched == Ecodigo) {
                enterBarcode();
                return true;
            }
            if (watched == COD_PESABLE) {
                enterScaleLabel();
                return true;
            }
            if (watched == Ecant) {
                (COD_PESABLE->isVisible() ? COD_PESABLE : Ecodigo)->setFocus();
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TFMain::Cantidad1Click()
{
    Ecant->setFocus();
    // What the cashier types next replaces the quantity.
    Ecant->selectAll();
}

void TFMain::CodigodeBalanza1Click()
{
    BTN_balanza->setChecked(!BTN_balanza->isChecked());
    BTN_balanzaClick();
}

void TFMain::BTN_balanzaClick()
{
    const bool scale = BTN_balanza->isChecked();
    COD_PESABLE->setVisible(scale);
    Ecodigo->setVisible(!scale);
    LABEL_CODIGO->setText(scale ? QStringLiteral("CODIGO DE BALANZA") : QStringLiteral("CODIGO DE BARRAS"));
    (scale ? COD_PESABLE : Ecodigo)->setFocus();
}

void TFMain::showArticle()
{
    const Articulo *a = m_counter.dm().Qart.current();
    DBText1->setText(a ? a->descripcion : QString());
    DBText2->setText(a ? QLocale().currencySymbol() + u' ' + a->precio.toString() : QString());
    // The picture costs a read of its own: only while the photo view shows it.
    QPixmap picture;
    if (a && views->currentWidget() == PanelFotos) {
        try {
            picture.loadFromData(m_counter.dm().Qart.photo(a->id));
        } catch (const DbError &e) {
            DBImage1->setToolTip(e.fullText());
        }
    }
    DBImage1->setPixmap(picture.isNull() ? QPixmap()
                                         : picture.scaled(DBImage1->size(), Qt::KeepAspectRatio,
                                                          Qt::SmoothTransformation));
}

void TFMain::totalChanged(Money total)
{
    LEDTOTAL->display(ledText(total));
    if (!total.isZero()) {
        Btn_anular->setEnabled(true);
        Btn_Cobrar->setEnabled(true);
        Btn_devolucion->setEnabled(true);
    }
}

void TFMain::setEstado(const QString &text)
{
    labelEstado->setText(text);
}

void TFMain::setCambio(const QString &text)
{
    LEDVUELTO->display(text);
}

void TFMain::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TFMain::closeEvent(QCloseEvent *event)
{
    // The close box and Alt+F4 must not throw away a sale being rung up without asking, as F9
    // does. F9 has asked already; a termination signal (shutdown, Ctrl+C) has nobody to ask.
    const bool ask = !m_salidaConfirmada && !terminationRequested() && !m_sale.isEmpty();
    if (ask && !confirm(appTitle(), kPreguntaSalir)) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        emit closed();
}

void TFMain::FormActivate()
{
    if (m_sale.total().isZero()) {
        Btn_anular->setEnabled(false);
        Btn_Cobrar->setEnabled(false);
        Btn_devolucion->setEnabled(false);
    }
    if (vistaPorDefecto == Options::VistaFotos)
        BtnFotosClick();
    else if (vistaPorDefecto == Options::VistaTactil)
        btnTouch1Click();
}

void TFMain::BtnFotosClick()
{
    if (views->currentWidget() == PanelFotos)
        return;
    views->setCurrentWidget(PanelFotos);
    showArticle();
}

void TFMain::btnTouch1Click()
{
    views->setCurrentWidget(PanelKeyb);
}

void TFMain::showLogoView()
{
    views->setCurrentWidget(plogo);
    loadLogo();
}

void TFMain::loadLogo()
{
    const QString path = AppPaths::logoFile();
    if (!QFile::exists(path)) {
        img1->clear();
        return;
    }
    QImageReader reader(path);
    const QImage image = reader.read();
    if (image.isNull()) {
        img1->clear();
        QMessageBox::warning(this, appTitle(),
                             QStringLiteral("No se pudo cargar el logo %1: %2").arg(path, reader.errorString()));
        return;
    }
    img1->setPixmap(QPixmap::fromImage(image).scaled(280, 280, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void TFMain::Btn_anularClick()
{
    if (!confirm(QStringLiteral("Msg"), QStringLiteral("Confirme: Desea anular el comprobante actual?")))
        return;
    m_sale.clear();
    LEDTOTAL->display(QStringLiteral("0"));
}

void TFMain::Btn_cerrarClick()
{
    if (!confirm(appTitle(), kPreguntaSalir))
        return;
    m_salidaConfirmada = true;
    close();
}
