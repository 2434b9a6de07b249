#pragma once

#include "ArticleImport.h"

#include <QSqlDatabase>
#include <QWizard>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;

// The import wizard of the articles window: file and sheet, a preview of the first rows, the
// columns, the reading options, error logging, and the import itself (ArticleImport), with its
// settings saved to and loaded from an INI file.
class ImportWizard : public QWizard
{
    Q_OBJECT

public:
    enum Page { Archivo, Vista, Columnas, Opciones, Registro, Importar };

    explicit ImportWizard(QSqlDatabase db, QWidget *parent = nullptr);

    ImportSettings settings() const;
    void setSettings(const ImportSettings &s);
    QString file() const;
    void setFile(const QString &path);
    // Reads the sheet names and the first rows again; false with a message shown when it cannot.
    bool loadPreview();
    // Runs the import with what the pages hold and shows its outcome.
    ImportResult importar();

signals:
    void importado();

private:
    QLineEdit *Earchivo;
    QComboBox *Ctipo;
    QComboBox *Choja;
    QComboBox *CseparadorCampos;
    QComboBox *Ccodificacion;
    QTableWidget *vista;
    QTableWidget *columnas;
    QSpinBox *EfilaInicial;
    QComboBox *CseparadorDecimal;
    QLineEdit *Everdadero;
    QLineEdit *Efalso;
    QLineEdit *Enulo;
    QCheckBox *Actualizar;
    QCheckBox *RegistrarErrores;
    QPushButton *BtnImportar;
    QPushButton *BtnCancelar;
    QProgressBar *progreso;
    QLabel *resumen;
    QPlainTextEdit *log;

    QWizardPage *page(const QString &title, QWidget *content);
    void loadSettingsFile();
    void saveSettingsFile();

    QSqlDatabase m_db;
    bool m_cancel = false;
    bool m_running = false;
};
