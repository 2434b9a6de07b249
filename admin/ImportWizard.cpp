/*
 * Builds a six-page wizard that imports articles from a file. The first page picks the file, its
 * type, the separators, the encoding and the sheet. The preview page shows the first rows through
 * an ImportReader. The columns page maps each article field to a place in the source, and the
 * later pages hold the reading options, error logging and the import button. settings() and
 * setSettings() convert between the widgets and an ImportSettings, and the INI buttons, the
 * preview and the import all read the pages through settings(). Choosing a file or entering the
 * preview page calls loadPreview(), which rebuilds the sheet list. importar() runs ArticleImport
 * with a progress callback that processes events, so the cancel button can set m_cancel while rows
 * are read.
 */
#include "ImportWizard.h"

#include "ArticleFields.h"
#include "Layouts.h"
#include "Messages.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

using Kind = ImportReader::Kind;

// The titles are listed in the order of the Kind enumerators, because the combo index is cast to
// Kind and back in the constructor, settings(), setSettings() and setFile().
const QStringList kKindTitles{QStringLiteral("Excel 97-2003 (.xls)"),
                              QStringLiteral("Excel 2007 o posterior (.xlsx)"),
                              QStringLiteral("OpenDocument (.ods)"),
                              QStringLiteral("Tablas de Word 2007 o posterior (.docx)"),
                              QStringLiteral("Texto separado por comas (.csv, .txt)"),
                              QStringLiteral("Texto de columnas fijas"),
                              QStringLiteral("Base de datos de Access (.mdb, .accdb)")};

// Guesses the type from the extension and keeps the current choice when the extension says nothing
// more. Example: "lista.prn" with Xlsx chosen gives Csv, because .txt and .prn keep Fixed only
// when it is already chosen. "lista.mdb" always gives Access, and an extension that kindFromName
// does not know keeps the fallback.
Kind kindForFile(const QString &path, Kind fallback)
{
    // The suffix is lower-cased so that "LISTA.XLSX" matches like "lista.xlsx".
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("mdb") || ext == QLatin1String("accdb"))
        return Kind::Access;
    if (ext == QLatin1String("txt") || ext == QLatin1String("prn"))
        return fallback == Kind::Fixed ? Kind::Fixed : Kind::Csv;
    return ImportReader::kindFromName(ext).value_or(fallback);
}

// A cell as the preview shows it: numbers with the decimal comma, yes and no as the texts that
// stand for them.
QString cellText(const QVariant &v, const ImportSettings &s)
{
    // Bool is tested before Double, so yes and no show as the configured texts and not as numbers.
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? s.textoVerdadero : s.textoFalso;
    if (v.typeId() == QMetaType::Double) {
        // The default locale decides the decimal mark, and group separators are left out, so
        // 1234.5 shows as "1234,5" under a comma locale instead of "1.234,5". Up to 15 significant
        // digits hide binary noise such as 0.30000000000000004.
        QLocale locale;
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        return locale.toString(v.toDouble(), 'g', 15);
    }
    return v.toString();
}

} // namespace

ImportWizard::ImportWizard(QSqlDatabase db, QWidget *parent)
    : QWizard(parent)
    , m_db(std::move(db))
{
    setWizardStyle(QWizard::ClassicStyle);
    setObjectName(QStringLiteral("QImp"));
    setWindowTitle(QStringLiteral("Importar artículos"));
    setOption(QWizard::HaveCustomButton1);
    setOption(QWizard::HaveCustomButton2);
    setButtonText(QWizard::CustomButton1, QStringLiteral("Cargar a&justes..."));
    setButtonText(QWizard::CustomButton2, QStringLiteral("Guardar aj&ustes..."));
    setButtonText(QWizard::BackButton, QStringLiteral("< &Anterior"));
    setButtonText(QWizard::NextButton, QStringLiteral("&Siguiente >"));
    setButtonText(QWizard::FinishButton, QStringLiteral("&Terminar"));
    setButtonText(QWizard::CancelButton, QStringLiteral("&Cerrar"));
    // Only the two custom buttons are enabled, so any value other than CustomButton1 means the
    // save button.
    connect(this, &QWizard::customButtonClicked, this, [this](int which) {
        if (which == QWizard::CustomButton1)
            loadSettingsFile();
        else
            saveSettingsFile();
    });

    // 1. File and sheet.
    auto *archivo = new QWidget;
    auto *form1 = new QFormLayout(archivo);
    Earchivo = new QLineEdit;
    Earchivo->setObjectName(QStringLiteral("Earchivo"));
    auto *examinar = new QPushButton(QStringLiteral("&Examinar..."));
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(Earchivo, 1);
    fileRow->addWidget(examinar);
    form1->addRow(buddyLabel(QStringLiteral("Archivo"), Earchivo), fileRow);
    Ctipo = new QComboBox;
    Ctipo->setObjectName(QStringLiteral("Ctipo"));
    Ctipo->addItems(kKindTitles);
    // Xlsx is preselected to match the default tipo of ImportSettings.
    Ctipo->setCurrentIndex(int(Kind::Xlsx));
    form1->addRow(QStringLiteral("Tipo"), Ctipo);
    CseparadorCampos = new QComboBox;
    CseparadorCampos->setObjectName(QStringLiteral("CseparadorCampos"));
    // "tab" must stay the third item, because settings() and setSettings() map index 2 to a tab
    // character instead of the item's first letter.
    CseparadorCampos->addItems({QStringLiteral(";"), QStringLiteral(","), QStringLiteral("tab")});
    form1->addRow(QStringLiteral("Separador de campos (csv)"), CseparadorCampos);
    Ccodificacion = new QComboBox;
    Ccodificacion->setObjectName(QStringLiteral("Ccodificacion"));
    Ccodificacion->addItems({QStringLiteral("UTF-8"), QStringLiteral("Windows-1252")});
    form1->addRow(QStringLiteral("Codificación (texto)"), Ccodificacion);
    Choja = new QComboBox;
    Choja->setObjectName(QStringLiteral("Choja"));
    form1->addRow(QStringLiteral("Hoja o tabla"), Choja);
    connect(examinar, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(
            this, QStringLiteral("Archivo a importar"), Earchivo->text(),
            QStringLiteral(
                "Listas de precios (*.xls *.xlsx *.ods *.docx *.csv *.txt *.prn *.mdb *.accdb);;"
                "Todos los archivos (*)"));
        // A cancelled dialog gives an empty path and leaves the file, the type and the preview as
        // they were.
        if (!path.isEmpty())
            setFile(path);
    });
    addPage(page(QStringLiteral("1. Elija el archivo y la hoja o tabla"), archivo));

    // 2. Preview.
    vista = new QTableWidget;
    vista->setObjectName(QStringLiteral("vista"));
    vista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    addPage(page(QStringLiteral("2. Primeras filas del archivo"), vista));

    // 3. Columns.
    columnas = new QTableWidget(int(articles::fields().size()), 2);
    columnas->setObjectName(QStringLiteral("columnas"));
    columnas->setHorizontalHeaderLabels(
        {QStringLiteral("Campo del artículo"), QStringLiteral("Columna del archivo")});
    columnas->verticalHeader()->hide();
    columnas->horizontalHeader()->setStretchLastSection(true);
    columnas->setColumnWidth(0, 180);
    for (int r = 0; r < articles::fields().size(); ++r) {
        const QString name = articles::fields().at(r).column;
        // The ID_RUBRO field is shown and saved as RUBRO, and setSettings() accepts either name
        // for that row.
        auto *item = new QTableWidgetItem(
            name == QLatin1String("ID_RUBRO") ? QStringLiteral("RUBRO") : name);
        // With only ItemIsEnabled set, the field name cannot be edited or selected, so settings()
        // always reads the field names as they were built.
        item->setFlags(Qt::ItemIsEnabled);
        columnas->setItem(r, 0, item);
        // Every row gets an empty item in column 1, so settings() and setSettings() can call
        // item(r, 1) without checking for null.
        columnas->setItem(r, 1, new QTableWidgetItem);
    }
    auto *columnsBox = new QWidget;
    auto *columnsLayout = new QVBoxLayout(columnsBox);
    columnsLayout->addWidget(new QLabel(QStringLiteral(
        "Letra de columna en hojas de cálculo; nombre o número en texto, Word y Access; "
        "inicio-largo (1-13) en texto de columnas fijas. Los campos sin columna toman los valores "
        "de un artículo nuevo.")));
    // The label is item 0 of this layout, so word wrap is turned on through that item before the
    // table is added.
    columnsLayout->itemAt(0)->widget()->setProperty("wordWrap", true);
    columnsLayout->addWidget(columnas);
    addPage(page(QStringLiteral("3. Columnas del archivo para cada campo"), columnsBox));

    // 4. Reading options.
    auto *opciones = new QWidget;
    auto *form4 = new QFormLayout(opciones);
    EfilaInicial = new QSpinBox;
    EfilaInicial->setObjectName(QStringLiteral("EfilaInicial"));
    EfilaInicial->setRange(1, 1'000'000);
    EfilaInicial->setValue(1);
    form4->addRow(QStringLiteral("Primera fila de datos"), EfilaInicial);
    CseparadorDecimal = new QComboBox;
    CseparadorDecimal->setObjectName(QStringLiteral("CseparadorDecimal"));
    CseparadorDecimal->addItems({QStringLiteral(","), QStringLiteral(".")});
    form4->addRow(QStringLiteral("Separador decimal"), CseparadorDecimal);
    // A default ImportSettings supplies the starting yes, no and null texts, so the wizard opens
    // with the same values as a settings file that leaves them out.
    const ImportSettings defaults;
    Everdadero = new QLineEdit(defaults.textoVerdadero);
    Everdadero->setObjectName(QStringLiteral("Everdadero"));
    Efalso = new QLineEdit(defaults.textoFalso);
    Efalso->setObjectName(QStringLiteral("Efalso"));
    Enulo = new QLineEdit(defaults.textoNulo);
    Enulo->setObjectName(QStringLiteral("Enulo"));
    form4->addRow(QStringLiteral("Texto que significa «sí»"), Everdadero);
    form4->addRow(QStringLiteral("Texto que significa «no»"), Efalso);
    form4->addRow(QStringLiteral("Texto de celda vacía"), Enulo);
    Actualizar = new QCheckBox(QStringLiteral("Un código que ya existe &actualiza ese artículo"));
    Actualizar->setObjectName(QStringLiteral("Actualizar"));
    form4->addRow(QString(), Actualizar);
    addPage(page(QStringLiteral("4. Cómo leer los valores"), opciones));

    // 5. Logging.
    auto *registro = new QWidget;
    auto *layout5 = new QVBoxLayout(registro);
    RegistrarErrores = new QCheckBox(
        QStringLiteral("&Registrar errores: las filas con errores se saltean y "
                       "se anotan en error.log"));
    RegistrarErrores->setObjectName(QStringLiteral("RegistrarErrores"));
    layout5->addWidget(RegistrarErrores);
    layout5->addWidget(
        new QLabel(QStringLiteral("Sin registro, la primera fila con un error detiene la "
                                  "importación y no se guarda nada.")));
    layout5->addStretch();
    addPage(page(QStringLiteral("5. Registro de errores"), registro));

    // 6. Import.
    auto *importar = new QWidget;
    auto *layout6 = new QVBoxLayout(importar);
    BtnImportar = namedButton(QStringLiteral("&Importar"), "BtnImportar");
    BtnCancelar = namedButton(QStringLiteral("Ca&ncelar la importación"), "BtnCancelar");
    BtnCancelar->setEnabled(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BtnImportar);
    buttons->addWidget(BtnCancelar);
    buttons->addStretch();
    layout6->addLayout(buttons);
    progreso = new QProgressBar;
    progreso->setObjectName(QStringLiteral("progreso"));
    // A 0..0 range makes the bar a busy indicator, since the number of rows is not known before
    // reading.
    progreso->setRange(0, 0);
    progreso->setVisible(false);
    layout6->addWidget(progreso);
    resumen = new QLabel;
    resumen->setObjectName(QStringLiteral("resumen"));
    resumen->setWordWrap(true);
    layout6->addWidget(resumen);
    log = new QPlainTextEdit;
    log->setObjectName(QStringLiteral("log"));
    log->setReadOnly(true);
    log->setVisible(false);
    layout6->addWidget(log, 1);
    connect(BtnImportar, &QPushButton::clicked, this, &ImportWizard::importar);
    // Cancelling only sets the flag, and the progress callback in importar() reads it between
    // rows.
    connect(BtnCancelar, &QPushButton::clicked, this, [this] { m_cancel = true; });
    addPage(page(QStringLiteral("6. Importar"), importar));

    // The Page enum assumes that the pages are added in this order, with ids from 0. Reloading on
    // each entry to the preview makes changes to the type, separator, encoding or sheet on page 1
    // show there.
    connect(this, &QWizard::currentIdChanged, this, [this](int id) {
        if (id == Vista)
            loadPreview();
    });
    resize(760, 520);
}

QWizardPage *ImportWizard::page(const QString &title, QWidget *content)
{
    auto *p = new QWizardPage;
    p->setTitle(title);
    // The layout is parented to the page, so the page owns the content widget.
    auto *layout = new QVBoxLayout(p);
    layout->addWidget(content);
    return p;
}

ImportSettings ImportWizard::settings() const
{
    ImportSettings s;
    // This cast relies on kKindTitles following the Kind order.
    s.tipo = Kind(Ctipo->currentIndex());
    s.hoja = Choja->currentText();
    s.filaInicial = EfilaInicial->value();
    // The combo is filled with "," and "." and is not editable, so its text always has a first
    // character.
    s.separadorDecimal = CseparadorDecimal->currentText().at(0);
    s.separadorCampos = CseparadorCampos->currentIndex() == 2
                            ? u'\t'
                            : CseparadorCampos->currentText().at(0);
    s.codificacion = Ccodificacion->currentText();
    s.textoVerdadero = Everdadero->text();
    s.textoFalso = Efalso->text();
    s.textoNulo = Enulo->text();
    s.registrarErrores = RegistrarErrores->isChecked();
    s.actualizar = Actualizar->isChecked();
    for (int r = 0; r < columnas->rowCount(); ++r) {
        // Rows that are blank or hold only spaces are left out, so those fields take a new
        // article's values. The saved field name comes from column 0, so ID_RUBRO is written as
        // RUBRO.
        const QString where = columnas->item(r, 1)->text().trimmed();
        if (!where.isEmpty())
            s.columnas.append({columnas->item(r, 0)->text(), where});
    }
    return s;
}

void ImportWizard::setSettings(const ImportSettings &s)
{
    Ctipo->setCurrentIndex(int(s.tipo));
    // setCurrentText on a non-editable combo only selects an existing item. A sheet that is not
    // listed is added first, so it stays chosen and loadPreview() keeps it.
    Choja->setCurrentText(s.hoja);
    if (Choja->findText(s.hoja) < 0 && !s.hoja.isEmpty()) {
        Choja->addItem(s.hoja);
        Choja->setCurrentText(s.hoja);
    }
    EfilaInicial->setValue(s.filaInicial);
    CseparadorDecimal->setCurrentText(s.separadorDecimal);
    // A tab goes to index 2, and other separators are found by their text.
    CseparadorCampos->setCurrentIndex(
        s.separadorCampos == u'\t' ? 2 : CseparadorCampos->findText(s.separadorCampos));
    // Any encoding other than UTF-8, in any case, selects Windows-1252. For example, "utf-8" gives
    // index 0 and "latin1" gives index 1.
    Ccodificacion->setCurrentIndex(
        s.codificacion.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0 ? 0 : 1);
    Everdadero->setText(s.textoVerdadero);
    Efalso->setText(s.textoFalso);
    Enulo->setText(s.textoNulo);
    RegistrarErrores->setChecked(s.registrarErrores);
    Actualizar->setChecked(s.actualizar);
    // Each row is rewritten, so a field missing from s is cleared. If s names a field twice, the
    // last entry wins because the loop keeps overwriting where.
    for (int r = 0; r < columnas->rowCount(); ++r) {
        QString where;
        const QString field = columnas->item(r, 0)->text();
        for (const auto &[column, w] : s.columnas) {
            if (column == field
                || (field == QLatin1String("RUBRO") && column == QLatin1String("ID_RUBRO")))
                where = w;
        }
        columnas->item(r, 1)->setText(where);
    }
}

QString ImportWizard::file() const
{
    return Earchivo->text().trimmed();
}

void ImportWizard::setFile(const QString &path)
{
    Earchivo->setText(path);
    // The type is guessed before the sheet list is cleared, and the list is cleared before the
    // preview. This keeps the old file's sheet name from being carried into the new file by
    // loadPreview().
    Ctipo->setCurrentIndex(int(kindForFile(path, Kind(Ctipo->currentIndex()))));
    Choja->clear();
    loadPreview();
}

bool ImportWizard::loadPreview()
{
    vista->clear();
    vista->setRowCount(0);
    // The reader is opened with the current widget values, so the preview reflects unsaved changes
    // on every page.
    const ImportSettings s = settings();
    QString error;
    auto reader = ImportReader::open(s.tipo, file(), s.textOptions(), &error);
    if (!reader) {
        QMessageBox::warning(this, appTitle(), error);
        return false;
    }
    // A sheet named in loaded settings that the file lacks stays chosen, so that it is refused
    // here and by the import, as on the command line, instead of reading another sheet.
    const QString hoja = Choja->currentText();
    Choja->clear();
    // Adding items to the empty combo selects the first one, so with no kept name the first sheet
    // or table is previewed.
    Choja->addItems(reader->sheets());
    if (!hoja.isEmpty()) {
        if (Choja->findText(hoja) < 0)
            Choja->addItem(hoja);
        Choja->setCurrentText(hoja);
    }
    if (!reader->open(Choja->currentText())) {
        QMessageBox::warning(this, appTitle(), reader->error());
        return false;
    }
    QVariantList row;
    QStringList numbers;
    // At most 20 rows are read. The vertical header shows reader->rowNumber(), so the rows keep
    // the file's own numbering, not 1 to 20.
    for (int r = 0; r < 20 && reader->next(row); ++r) {
        vista->setRowCount(r + 1);
        numbers << QString::number(reader->rowNumber());
        // The column count only grows, so a short row leaves the wider rows' cells in place.
        if (vista->columnCount() < row.size())
            vista->setColumnCount(int(row.size()));
        for (int c = 0; c < row.size(); ++c)
            vista->setItem(r, c, new QTableWidgetItem(cellText(row.at(c), s)));
    }
    QStringList headers = reader->columnNames();
    // Columns past the reader's own names get spreadsheet letters in bijective base 26. For
    // example, c = 0 gives n = 1 and "A", c = 25 gives "Z", and c = 26 gives n = 27, which yields
    // 'A' and then n = 1 and 'A', so "AA".
    for (int c = int(headers.size()); c < vista->columnCount(); ++c) {
        QString letters;
        for (int n = c + 1; n > 0; n = (n - 1) / 26)
            letters.prepend(QChar(u'A' + (n - 1) % 26));
        headers << letters;
    }
    vista->setHorizontalHeaderLabels(headers);
    vista->setVerticalHeaderLabels(numbers);
    return true;
}

ImportResult ImportWizard::importar()
{
    // processEvents() in the callback lets other events run during the import, so a nested call
    // returns an empty result instead of starting a second import.
    if (m_running)
        return {};
    m_running = true;
    m_cancel = false;
    BtnImportar->setEnabled(false);
    BtnCancelar->setEnabled(true);
    progreso->setVisible(true);
    log->setVisible(false);
    resumen->setText(QStringLiteral("Importando..."));
    // The callback updates the row count, processes pending events, and returns false once the
    // cancel button has set m_cancel.
    const ImportResult r = ArticleImport(m_db, settings()).run(file(), [this](qint64 rows) {
        resumen->setText(QStringLiteral("Importando... %1 filas leídas").arg(rows));
        QApplication::processEvents();
        return !m_cancel;
    });
    m_running = false;
    BtnImportar->setEnabled(true);
    BtnCancelar->setEnabled(false);
    progreso->setVisible(false);
    // On success the summary is shown; otherwise the import's error text is shown.
    resumen->setText(r.stored ? r.summary() + u'.' : r.error);
    // The log view appears only when the import wrote a log that can be opened, and it is read as
    // UTF-8.
    if (!r.logPath.isEmpty()) {
        QFile f(r.logPath);
        if (f.open(QIODevice::ReadOnly | QIODevice::Text)) {
            log->setPlainText(QString::fromUtf8(f.readAll()));
            log->setVisible(true);
        }
    }
    if (r.stored)
        emit importado();
    return r;
}

void ImportWizard::loadSettingsFile()
{
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Cargar ajustes"),
                                                      QString(), QStringLiteral("Ajustes (*.ini)"));
    if (path.isEmpty())
        return;
    ImportSettings s;
    QString error;
    // The settings are applied only after the whole file loads, so a failed load leaves every page
    // unchanged.
    if (!s.load(path, &error)) {
        QMessageBox::warning(this, appTitle(), error);
        return;
    }
    setSettings(s);
}

void ImportWizard::saveSettingsFile()
{
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Guardar ajustes"),
                                                      QString(), QStringLiteral("Ajustes (*.ini)"));
    QString error;
    // An empty path from a cancelled dialog saves nothing. Otherwise the file records the pages as
    // they are now.
    if (!path.isEmpty() && !settings().save(path, &error))
        QMessageBox::warning(this, appTitle(), error);
}
