#pragma once

#include <QGroupBox>

class CodeChoice;
class QLineEdit;
class RecordNavigator;

// The customers window's block "Datos fiscales": document kind, number and VAT condition, bound
// to the customer shown. A block of its own so that the window adds it in one line.
class CustomerFiscalFields : public QGroupBox
{
    Q_OBJECT

public:
    CustomerFiscalFields(RecordNavigator &navigator, QWidget *parent = nullptr);

private:
    CodeChoice *tipo;
    QLineEdit *numero;
    CodeChoice *condicion;
};
