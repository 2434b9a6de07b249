/*
 * Builds the configuration menu as a fixed-size grid of twelve bold buttons in two columns, plus a
 * Salir button alone in the last row. Each of the twelve re-emits its click as one of the dialog's
 * own "...Requested" signals, so the dialog opens nothing itself; whoever listens decides what
 * each request does. Salir only hides the dialog. puedeAbrir is a separate static check, meant to
 * be run before the menu is shown, that lets only an administrator in.
 */
#include "TFconfig.h"

#include "Layouts.h"
#include "Login.h"

#include <QGridLayout>
#include <QPushButton>

TFconfig::TFconfig(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Configuración del programa"));
    auto *grid = new QGridLayout(this);
    grid->setSpacing(10);
    // The lambda captures the grid and the dialog by reference. It sizes and bolds each button,
    // places it at the given row and column, and forwards clicks to the given signal. A null
    // signal skips that connection, which is how Salir gets its own handler.
    const auto button = [&](const char *name, const QString &caption, int row, int column,
                            void (TFconfig::*requested)()) {
        auto *b = namedButton(caption, name, this);
        b->setMinimumSize(200, 56);
        QFont f = b->font();
        f.setBold(true);
        f.setPixelSize(15);
        b->setFont(f);
        grid->addWidget(b, row, column);
        // This is a signal-to-signal connection: a click simply re-emits the dialog's signal, with
        // no code of the dialog in between.
        if (requested)
            connect(b, &QPushButton::clicked, this, requested);
        return b;
    };
    Btn_usuarios = button("Btn_usuarios", QStringLiteral("&Acceso al sistema"), 0, 0,
                          &TFconfig::usuariosRequested);
    Btn_generales = button("Btn_generales", QStringLiteral("&Opciones generales"), 0, 1,
                           &TFconfig::generalesRequested);
    Btn_ticket = button("Btn_ticket", QStringLiteral("&Diseño del ticket"), 1, 0,
                        &TFconfig::ticketRequested);
    Btn_empresa = button("Btn_empresa", QStringLiteral("&Empresa"), 1, 1,
                         &TFconfig::empresaRequested);
    Btn_precios = button("Btn_precios", QStringLiteral("&Lista de precios"), 2, 0,
                         &TFconfig::preciosRequested);
    Btn_clientes = button("Btn_clientes", QStringLiteral("&Clientes"), 2, 1,
                          &TFconfig::clientesRequested);
    Btn_copia = button("Btn_copia", QStringLiteral("Co&pia de seguridad"), 3, 0,
                       &TFconfig::copiaRequested);
    Btn_restaurar = button("Btn_restaurar", QStringLiteral("&Restaurar copia"), 3, 1,
                           &TFconfig::restaurarRequested);
    Btn_cierre = button("Btn_cierre", QStringLiteral("Cierre de ca&ja"), 4, 0,
                        &TFconfig::cierreRequested);
    Btn_factura = button("Btn_factura", QStringLiteral("&Factura electrónica"), 4, 1,
                         &TFconfig::facturaRequested);
    Btn_pendientes = button("Btn_pendientes", QStringLiteral("Comprobantes pe&ndientes"), 5, 0,
                            &TFconfig::pendientesRequested);
    Btn_medios = button("Btn_medios", QStringLiteral("&Medios de pago"), 5, 1,
                        &TFconfig::mediosRequested);
    Btn_cerrar = button("Btn_cerrar", QStringLiteral("&Salir"), 6, 1, nullptr);
    // hide rather than close: the dialog object stays alive and can be shown again as it is.
    connect(Btn_cerrar, &QPushButton::clicked, this, &QDialog::hide);
    // With SetFixedSize the dialog takes the grid's size hint and cannot be resized by the user.
    grid->setSizeConstraint(QLayout::SetFixedSize);
}

// A null usuario (nobody logged in) and a non-administrator both get false. motivo is written only
// on refusal and only when the caller passed a pointer; on success it is left untouched.
bool TFconfig::puedeAbrir(const Usuario *usuario, QString *motivo)
{
    if (usuario && usuario->esAdministrador())
        return true;
    if (motivo)
        *motivo = kSoloAdministrador;
    return false;
}
