#pragma once

#include "IniFile.h"

#include <QWidget>

// The splash screen: program name and version over the picture "logo.bmp" of the data folder,
// centred, on top, without a frame. It closes when the login is about to show.
class TForm1 : public QWidget
{
    Q_OBJECT

public:
    // Seconds the splash stays up, from section "Inicio" of the settings file.
    static inline const IniNumberKey kEspera{QStringLiteral("Inicio"),
                                             QStringLiteral("EsperaSplash"), 5, 0, 30};

    explicit TForm1(QWidget *parent = nullptr);
    // Shows the splash and keeps it up for the given time while events are processed.
    void hold(int milliseconds);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_picture;
};
