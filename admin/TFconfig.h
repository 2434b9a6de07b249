#pragma once

#include <QDialog>

struct Usuario;
class QPushButton;

// The configuration menu ("Configuración del programa"): buttons that ask, through their
// signals, for the maintenance windows; the main window connects them. Only an administrator may
// open it (puedeAbrir).
class TFconfig : public QDialog
{
    Q_OBJECT

public:
    static inline const QString kSoloAdministrador = QStringLiteral(
        "Solo un usuario ADMINISTRADOR puede abrir la configuración.");

    explicit TFconfig(QWidget *parent = nullptr);

    // Whether the logged-in user (nullptr: nobody) may open the menu; when not, motivo receives
    // the sentence to show.
    static bool puedeAbrir(const Usuario *usuario, QString *motivo = nullptr);

signals:
    void usuariosRequested();
    void generalesRequested();
    void ticketRequested();
    void empresaRequested();
    void preciosRequested();
    void clientesRequested();
    void copiaRequested();
    void restaurarRequested();
    void cierreRequested();
    void facturaRequested();
    void pendientesRequested();
    void mediosRequested();

private:
    QPushButton *Btn_usuarios;
    QPushButton *Btn_generales;
    QPushButton *Btn_ticket;
    QPushButton *Btn_empresa;
    QPushButton *Btn_precios;
    QPushButton *Btn_clientes;
    QPushButton *Btn_copia;
    QPushButton *Btn_restaurar;
    QPushButton *Btn_cierre;
    QPushButton *Btn_factura;
    QPushButton *Btn_pendientes;
    QPushButton *Btn_medios;
    QPushButton *Btn_cerrar;
};
