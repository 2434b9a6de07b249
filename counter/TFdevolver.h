#pragma once

#include "Decimal.h"
#include "TFconsulta.h"

class Options;
class QPushButton;

// The return dialog: looks an article up by its code, or by a weight label of the scale, and adds
// it given back to the open sale (one unit, or the label's weight; the article's own VAT rate),
// then hides. "&Devolver" is enabled on activation only while the sale total is not zero.
class TFdevolver : public ArticleLookupDialog
{
    Q_OBJECT

public:
    // The options give the scale's label prefixes; they are read at each label.
    TFdevolver(SaleCounter &counter, CounterPanel &panel, const Options &options,
               QWidget *parent = nullptr);

    void FormActivate() override;
    void EditCodigoEnter();
    void Btn_devolClick();

    QPushButton *Btn_devol;

private:
    const Options &m_options;
    // What the code read last gives back, while the shared query still shows its article; empty
    // once the query was re-pointed or closed, and then one unit is given back.
    std::optional<Quantity> m_cantidad;
};
