/*
 * Builds the users window over a UserAccounts the window owns: ID, name and type fields, plus two
 * password boxes that are bound to no field. Typing in either box puts the current row into
 * editing and hands both texts to setClaveNueva. The boxes are emptied when the current row
 * changes or the model leaves editing, so a password never follows the user to another row or
 * survives a save.
 */
#include "TFuser.h"

#include "Layouts.h"

#include <QHBoxLayout>
#include <QLineEdit>

TFuser::TFuser(QSqlDatabase db, const Usuario &sesion, QWidget *parent)
    : OwningRecordWindow(std::make_unique<UserAccounts>(std::move(db), sesion),
                         QStringLiteral("Acceso al sistema"), parent)
{
    setObjectName(QStringLiteral("Fuser"));
    addText(QStringLiteral("ID"), QStringLiteral("ID"), 0);
    addText(QStringLiteral("NOMBRE"), QStringLiteral("NOMBRE"), 40);
    addChoice(QStringLiteral("TIPO"), QStringLiteral("TIPO"), UserAccounts::kTipos);

    const auto passwordBox = [this](const char *name) {
        auto *box = new QLineEdit(this);
        box->setObjectName(QLatin1String(name));
        box->setEchoMode(QLineEdit::Password);
        box->setMaxLength(64);
        connect(box, &QLineEdit::textEdited, this, [this] {
            // edit comes first so the row is in editing before the password is handed over; both
            // texts go each time so the records can compare them.
            records().model().edit();
            records().setClaveNueva(ECLAVE->text(), EREPETIR->text());
        });
        return box;
    };
    ECLAVE = passwordBox("ECLAVE");
    EREPETIR = passwordBox("EREPETIR");
    // Both boxes and their labels under one parent, so each label names its box.
    auto *row = new QHBoxLayout;
    row->addWidget(ECLAVE);
    addLabelled(row, QStringLiteral("REPETIR"), EREPETIR);
    addRow(QStringLiteral("CLAVE"), ECLAVE, row);

    // Nothing typed for one row is carried to another, or kept after a save.
    const auto clear = [this] {
        // Only outside editing: a change of state into editing, brought on by the first keystroke,
        // must not erase what is being typed.
        if (!records().model().editing()) {
            ECLAVE->clear();
            EREPETIR->clear();
        }
    };
    connect(&records().model(), &RecordModel::currentChanged, this, clear);
    connect(&records().model(), &RecordModel::stateChanged, this, clear);
}
