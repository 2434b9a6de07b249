#pragma once

#include "Decimal.h"
#include "TFconsulta.h"

class QPushButton;

// The return dialog: looks an article up by its code, or by a weight label of the scale, and adds
// it given back to the open sale (one unit, or the label's weight; the article's own VAT rate),
// then hides. "&Devolver" is enabled on activation only while the sale total is not zero.
class TFdevolver : public ArticleLookupDialog
{
    Q_OBJECT

public:
    TFdevolver(SaleCounter &counter, CounterPanel &panel, QWidget *parent = nullptr);

    void FormActivate() override;
    void EditCodigoEnter();
    void Btn_devolClick();

private:
    QPushButton *Btn_devol;

    // What the code read last gives back: one unit, or a label's weight.
    Quantity m_cantidad = Quantity::fromUnits(Quantity::unit);
};
