#pragma once

#include "ArticleRecords.h"
#include "RecordWindow.h"

class ImportWizard;
class QLabel;
class QTabWidget;
class QTableView;

// "Ingreso de artículos": the articles one at a time (page "Ficha") and as a list (page
// "Listado"), with the picture of the current one; every view shows the same current row.
// "&Importar..." runs the import wizard. Searches a code exactly; a code not found asks for the quick add (codigoNoEncontrado).
class TFART : public OwningRecordWindow<ArticleRecords>
{
    Q_OBJECT

public:
    static const QStringList kHints;

    explicit TFART(QSqlDatabase db, QWidget *parent = nullptr);

    void Btn_buscarClick();
    // Loads the picture file into the current article (BTN_FOTOClick after the file dialog).
    void cargarFoto(const QString &path);
    // An article stored elsewhere (the quick add): shown at once as the current row.
    void mostrarArticulo(int id);

signals:
    void codigoNoEncontrado();
    void rubrosRequested();
    void consultaRequested();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QPushButton *SpeedButton2; // "&Importar..."
    QPushButton *SpeedButton3; // "&Rubros"
    QLineEdit *Ebusca;
    QPushButton *Btn_buscar;
    QTabWidget *pager;
    QTableView *DBGrid1;
    QLabel *img;
    QPushButton *BTN_FOTO;
    QPushButton *SpeedButton1; // "&Consultar"
    ImportWizard *QImp;

    void BTN_FOTOClick();
    void showPhoto();
};
