/*
 * Builds the customers window's "Datos fiscales" box: a document-kind choice filled from
 * fiscalCodes::receiverDocuments(), a number field and a VAT-condition choice filled from
 * receiverConditions(), laid out as a form. Each is bound through the navigator to DOC_TIPO,
 * DOC_NRO and CONDICION_IVA, where codes rather than names are stored.
 */
#include "CustomerFiscalFields.h"

#include "FiscalBoxes.h"
#include "FiscalCodes.h"
#include "Layouts.h"
#include "RecordNavigator.h"

#include <QFormLayout>
#include <QLabel>

CustomerFiscalFields::CustomerFiscalFields(RecordNavigator &navigator, QWidget *parent)
    : QGroupBox(QStringLiteral("Datos fiscales"), parent)
{
    setObjectName(QStringLiteral("DatosFiscales"));
    tipo = new CodeChoice(this);
    tipo->setObjectName(QStringLiteral("CDOC_TIPO"));
    for (const ReceiverDocument &d : fiscalCodes::receiverDocuments())
        tipo->addCode(d.name, d.docTipo);
    numero = new QLineEdit(this);
    numero->setObjectName(QStringLiteral("EDOC_NRO"));
    // 13 is the CUIT's 11 digits plus its two dashes.
    numero->setMaxLength(13); // a CUIT with its dashes
    numero->setPlaceholderText(QStringLiteral("CUIT o CUIL con su dígito verificador; DNI"));
    condicion = new CodeChoice(this);
    condicion->setObjectName(QStringLiteral("CCONDICION_IVA"));
    for (const ReceiverCondition &c : fiscalCodes::receiverConditions())
        condicion->addCode(c.name, c.id);

    auto *form = new QFormLayout(this);
    form->setLabelAlignment(Qt::AlignRight);
    form->addRow(buddyLabel(QStringLiteral("&Tipo de documento"), tipo), tipo);
    form->addRow(buddyLabel(QStringLiteral("Nú&mero"), numero), numero);
    form->addRow(buddyLabel(QStringLiteral("Condición frente al &IVA"), condicion), condicion);
    navigator.bind(tipo, QStringLiteral("DOC_TIPO"));
    navigator.bind(numero, QStringLiteral("DOC_NRO"));
    navigator.bind(condicion, QStringLiteral("CONDICION_IVA"));
}
