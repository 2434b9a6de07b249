/*
 * Asks whether to apply a pending stock recount and applies or refuses it.
 * ofrecerCorreccionDeStock checks with recuento whether one is pending and fetches its
 * differences. With no differences it applies silently; otherwise confirmar shows them in a modal
 * table with Si and No. No records the refusal, and Si applies and reports how many articles
 * changed. articulos builds the article phrases used in both messages. A DbError from any of these
 * steps ends in an error box.
 */
#include "StockRecountOffer.h"

#include "DbError.h"
#include "Layouts.h"
#include "Messages.h"
#include "StockRecount.h"

#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// "este artículo", "estos 3 artículos": one takes `one` before it, more their number after
// `many`.
QString articulos(qsizetype n, const QString &one, const QString &many)
{
    // For example, n 1 with one "este" gives "este artículo"; n 3 with many "estos" gives "estos 3
    // artículos"; with an empty many it gives just "3 artículos".
    if (n == 1)
        return one + QStringLiteral(" artículo");
    return (many.isEmpty() ? QString() : many + u' ') + QStringLiteral("%1 artículos").arg(n);
}

// The differences and the question; accepted means "&Si".
bool confirmar(const QList<recuento::Diferencia> &diferencias, QWidget *parent)
{
    QDialog dlg(parent);
    dlg.setObjectName(QStringLiteral("FcorreccionStock"));
    dlg.setWindowTitle(QStringLiteral("Corrección del stock"));
    auto *texto = new QLabel(QStringLiteral(
        "Esta base de datos guardó comprobantes cuando todos descontaban stock, también las "
        "notas de crédito, los presupuestos y las notas de débito. Ahora una nota de crédito "
        "devuelve la mercadería al stock, y un presupuesto o una nota de débito no la mueven.\n\n"
        "Corregido así, el stock de estos artículos queda:"));
    texto->setWordWrap(true);
    // One row per difference and four columns; the two stock columns are right-aligned below, like
    // numbers.
    auto *tabla = new QTableWidget(int(diferencias.size()), 4);
    tabla->setObjectName(QStringLiteral("diferencias"));
    tabla->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Artículo"),
                                      QStringLiteral("Stock ahora"),
                                      QStringLiteral("Stock después")});
    tabla->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabla->verticalHeader()->hide();
    tabla->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    for (int r = 0; r < diferencias.size(); ++r) {
        const recuento::Diferencia &d = diferencias.at(r);
        const QStringList cells{d.codigo, d.descripcion, d.ahora.toShortString(),
                                d.despues.toShortString()};
        for (int c = 0; c < cells.size(); ++c) {
            auto *item = new QTableWidgetItem(cells.at(c));
            if (c >= 2)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            tabla->setItem(r, c, item);
        }
    }
    auto *pregunta = new QLabel(
        QStringLiteral("¿Corregir el stock de %1? Si responde No, el stock queda como "
                       "está y no se volverá a preguntar.")
            .arg(articulos(diferencias.size(), QStringLiteral("este"), QStringLiteral("estos"))));
    pregunta->setWordWrap(true);
    QPushButton *si = namedButton(QStringLiteral("&Si"), "BtnSi");
    QPushButton *no = namedButton(QStringLiteral("&No"), "BtnNo");
    QObject::connect(si, &QPushButton::clicked, &dlg, &QDialog::accept);
    QObject::connect(no, &QPushButton::clicked, &dlg, &QDialog::reject);
    auto *layout = new QVBoxLayout(&dlg);
    layout->addWidget(texto);
    layout->addWidget(tabla, 1);
    layout->addWidget(pregunta);
    layout->addLayout(buttonRow({si, no}));
    dlg.resize(640, 420);
    // Nothing changes by a stray Enter: the answer is chosen.
    no->setDefault(true);
    // Escape or the close box also rejects, so either counts as No and the refusal is recorded.
    return dlg.exec() == QDialog::Accepted;
}

} // namespace

void ofrecerCorreccionDeStock(const QSqlDatabase &db, QWidget *parent)
{
    try {
        if (!recuento::pendiente(db))
            return;
        const QList<recuento::Diferencia> diferencias = recuento::diferencias(db);
        // A pending recount that would change no article is applied without asking.
        if (diferencias.isEmpty()) {
            recuento::aplicar(db);
            return;
        }
        if (!confirmar(diferencias, parent)) {
            recuento::rechazar(db);
            return;
        }
        // The number reported comes from aplicar, not from the list shown. For example, cambiados
        // 5 reads "Se corrigió el stock de 5 artículos.", and 1 reads "de 1 artículo".
        const int cambiados = recuento::aplicar(db);
        QMessageBox::information(parent, appTitle(),
                                 QStringLiteral("Se corrigió el stock de %1.")
                                     .arg(articulos(cambiados, QStringLiteral("1"), QString())));
    } catch (const DbError &e) {
        QMessageBox::critical(parent, appTitle(),
                              QStringLiteral("No se pudo corregir el stock; no se cambió nada.\n\n")
                                  + e.fullText());
    }
}
