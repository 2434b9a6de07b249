/*
 * Shows, without blocking, the progress of the Copias service's backup and restore jobs. copiar
 * and restaurarDesde call start, which resets the label, puts the bar in busy mode, disables
 * Cerrar and shows the window, and then ask m_copias to begin. The service's progreso signal moves
 * the bar and the text. Its two completion signals both pass through finished, which fills the bar
 * and re-enables Cerrar. After a good restore the user may switch to the restored database:
 * motivoParaNoCambiar can veto the switch, Copias::usar applies it with the ini, and baseCambiada
 * announces it.
 */
#include "TFcopias.h"

#include "Backup.h"
#include "Copias.h"
#include "DbError.h"
#include "Layouts.h"
#include "Messages.h"

#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TFcopias::TFcopias(Copias &copias, IniFile &ini, QWidget *parent)
    : QDialog(parent)
    , m_copias(copias)
    , m_ini(ini)
{
    setWindowTitle(QStringLiteral("Copia de seguridad"));
    auto *layout = new QVBoxLayout(this);
    Lestado = new QLabel(this);
    Lestado->setObjectName(QStringLiteral("Lestado"));
    Lestado->setFixedWidth(460);
    Lestado->setWordWrap(true);
    barra = new QProgressBar(this);
    barra->setObjectName(QStringLiteral("barra"));
    Btn_cerrar = namedButton(QStringLiteral("&Cerrar"), "Btn_cerrar", this);
    layout->addWidget(Lestado);
    layout->addWidget(barra);
    layout->addWidget(Btn_cerrar, 0, Qt::AlignRight);
    // The window grows with the text it tells (paths can be long).
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(Btn_cerrar, &QPushButton::clicked, this, &QDialog::hide);

    connect(&m_copias, &Copias::progreso, this,
            [this](int tablas, int total, const QString &linea) {
                // qMax keeps the maximum at least the tables done, so a total below the count
                // never leaves the value out of range, where QProgressBar would ignore it.
                // Example: tablas 5 and total 12 give a range of 0..12 with the bar at 5; tablas 3
                // and total 0 give 0..3, a full bar.
                barra->setRange(0, qMax(total, tablas));
                barra->setValue(tablas);
                Lestado->setText(linea.trimmed());
            });
    connect(&m_copias, &Copias::copiaTerminada, this,
            [this](const QString &path, const QString &error) {
                // On failure, finished has already shown the error and the failure text, so the
                // label keeps that text.
                if (!finished(error, QStringLiteral("La copia de seguridad no se pudo hacer.")))
                    return;
                Lestado->setText(QStringLiteral("Copia de seguridad guardada en %1.").arg(path));
            });
    connect(&m_copias, &Copias::restauracionTerminada, this, &TFcopias::restored);
}

void TFcopias::start(const QString &title)
{
    Lestado->setText(title);
    // A range of 0..0 makes QProgressBar show an indeterminate busy indicator.
    barra->setRange(0, 0); // busy until the service reports its first table
    // Cerrar stays disabled while the job runs, until finished turns it back on.
    Btn_cerrar->setEnabled(false);
    show();
    raise();
}

void TFcopias::copiar()
{
    // While a job runs, this only brings the window back instead of starting a second job.
    if (m_copias.ocupado())
        return show();
    start(QStringLiteral("Haciendo la copia de seguridad..."));
    m_copias.copiar();
}

void TFcopias::restaurar()
{
    if (m_copias.ocupado())
        return show();
    const QString copia = QFileDialog::getOpenFileName(
        this, QStringLiteral("Restaurar copia"), backup::folder(),
        QStringLiteral("Copias de seguridad (*.fbk)"));
    // An empty name means the file dialog was cancelled, so no restore starts.
    if (!copia.isEmpty())
        restaurarDesde(copia);
}

void TFcopias::restaurarDesde(const QString &copia)
{
    start(QStringLiteral("Restaurando la copia %1...").arg(copia));
    m_copias.restaurar(copia);
}

bool TFcopias::finished(const QString &error, const QString &failed)
{
    // A bar still in busy mode (0..0) becomes 0..1, so setting the value to the maximum shows it
    // full. A bar that got real progress keeps its maximum.
    barra->setRange(0, qMax(barra->maximum(), 1));
    barra->setValue(barra->maximum());
    Btn_cerrar->setEnabled(true);
    if (error.isEmpty())
        return true;
    Lestado->setText(failed);
    QMessageBox::critical(this, appTitle(), error);
    return false;
}

void TFcopias::restored(const QString &database, int documentos, const QString &error)
{
    if (!finished(error, QStringLiteral(
                             "La copia no se pudo restaurar; la base de datos en uso no cambió.")))
        return;
    Lestado->setText(
        QStringLiteral("Copia restaurada en %1: %2 comprobantes.").arg(database).arg(documentos));
    if (!preguntarSiNo(
            this, appTitle(),
            QStringLiteral(
                "La copia se restauró en %1 y tiene %2 comprobantes.\n\n¿Usar esa base de "
                "datos desde ahora? La que está en uso queda como está.")
                .arg(database)
                .arg(documentos)))
        return;
    // The hook may be unset. An unset hook gives an empty reason, which lets the switch go ahead.
    if (const QString motivo = motivoParaNoCambiar ? motivoParaNoCambiar() : QString();
        !motivo.isEmpty()) {
        QMessageBox::warning(this, appTitle(), motivo);
        return;
    }
    // If usar throws, the error is shown, the label still says the copy was restored, and
    // baseCambiada is not emitted.
    try {
        m_copias.usar(database, m_ini);
    } catch (const DbError &e) {
        QMessageBox::critical(this, appTitle(), e.fullText());
        return;
    }
    Lestado->setText(QStringLiteral("Se usa la base de datos restaurada %1.").arg(database));
    emit baseCambiada();
}
