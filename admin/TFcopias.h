#pragma once

#include <QDialog>

#include <functional>

class Copias;
class IniFile;
class QLabel;
class QProgressBar;
class QPushButton;

// "Copia de seguridad": shows the progress of a backup or a restore while the counter stays
// usable (the window does not block), then tells the result. After a restore that opened and
// counted, it offers to use the restored database; the one in use is never overwritten.
class TFcopias : public QDialog
{
    Q_OBJECT

public:
    TFcopias(Copias &copias, IniFile &ini, QWidget *parent = nullptr);

    // Starts a backup.
    void copiar();
    // Asks for a backup in the Copias folder and restores it.
    void restaurar();
    void restaurarDesde(const QString &copia);

    // Why the database cannot be changed now (an open sale), or empty when it can.
    std::function<QString()> motivoParaNoCambiar;

signals:
    // The restored database is in use now.
    void baseCambiada();

private:
    QLabel *Lestado;
    QProgressBar *barra;
    QPushButton *Btn_cerrar;

    void start(const QString &title);
    // Ends the bar; with an error shows it and the failed text, and returns false.
    bool finished(const QString &error, const QString &failed);
    void restored(const QString &database, int documentos, const QString &error);

    Copias &m_copias;
    IniFile &m_ini;
};
