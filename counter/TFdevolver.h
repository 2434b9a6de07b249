#pragma once

#include "TFconsulta.h"

class QPushButton;

// The return dialog: looks an article up by code and adds one unit of it given back (quantity
// -1, the article's own VAT rate) to the open sale, then hides. "&Devolver" is enabled on
// activation only while the sale total is not zero.
class TFdevolver : public ArticleLookupDialog
{
    Q_OBJECT

public:
    TFdevolver(SaleCounter &counter, CounterPanel &panel, QWidget *parent = nullptr);

    void FormActivate() override;
    void EditCodigoEnter();
    void Btn_devolClick();

    QPushButton *Btn_devol;
};
