#pragma once

#include "Articles.h"

#include <QDialog>

#include <functional>

class CodeEdit;
class CounterPanel;
class RadioGroup;
class SaleCounter;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

// What the price lookup and the return dialog share: a non-modal dialog that stays on top
// beside the main window, a grid and a photo of the articles it found, and the rule that each
// showing and each activation starts from an empty result. The main window's article panel is
// told about every article the dialog points at.
class ArticleLookupDialog : public QDialog
{
    Q_OBJECT

public:
    // Runs on each activation (and after each showing): empties the result and the code box.
    virtual void FormActivate();

protected:
    CodeEdit *EditCodigo;
    QTableView *DBGrid1;
    QLabel *DBImage1;
    QPushButton *SpeedButton1; // "&Terminar"

    ArticleLookupDialog(SaleCounter &counter, CounterPanel &panel, const QString &title,
                        QWidget *parent);

    // Shows what a lookup found. A database error is told, leaves the list as it was and
    // returns false.
    bool look(const std::function<QList<Articulo>()> &lookup);
    // A row of a caption, a text box and an optional button, named as the window names it.
    QWidget *entryPanel(const char *name, const QString &caption, QLineEdit *edit,
                        QPushButton *button);
    // A plain message box; closing it does not count as a new activation of the dialog.
    void tell(const QString &message);

    // Enter in the grid.
    virtual void gridEnter() {}

    bool event(QEvent *e) override;
    void showEvent(QShowEvent *e) override;

    SaleCounter &m_counter;
    CounterPanel &m_panel;
    ArticleList m_found;

private:
    void showCurrentArticle();

    bool m_telling = false;
};

// The price lookup ("Consulta de precios"): finds articles by exact code or by description and
// sells the one found into the open sale, in the main window's quantity, staying open.
class TFconsulta : public ArticleLookupDialog
{
    Q_OBJECT

public:
    enum BuscarPor { PorCodigo, PorDescripcion };
    enum Adicional { ComienzaCon, ContieneLaFrase };

    TFconsulta(SaleCounter &counter, CounterPanel &panel, QWidget *parent = nullptr);

    void Buscar_porClick();
    void EditCodigoEnter();
    void Btn_vende_codigoClick();
    void EdesEnter();
    void Btn_vende_descripcionClick();

protected:
    void gridEnter() override;

private:
    RadioGroup *Buscar_por;
    RadioGroup *Adicional;
    QWidget *Pcodigo;
    QPushButton *Btn_vende_codigo;
    QWidget *Pdesc;
    CodeEdit *Edes;
    QPushButton *Btn_vende_descripcion;
};
