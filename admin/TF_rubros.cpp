#include "TF_rubros.h"

#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

TF_rubros::TF_rubros(QSqlDatabase db, QWidget *parent)
    : TF_rubros(std::make_unique<CategoryRecords>(std::move(db)), parent)
{
}

TF_rubros::TF_rubros(std::unique_ptr<CategoryRecords> records, QWidget *parent)
    : RecordWindow(*records, QStringLiteral("Rubros"), parent)
    , m_records(std::move(records))
{
    setObjectName(QStringLiteral("F_rubros"));
    navigator->setObjectName(QStringLiteral("DBNavigator1"));
    DBGrid1 = addGrid("DBGrid1");
    DBGrid1->setColumnWidth(0, 50);
    DBGrid1->setMinimumSize(320, 260);
    top()->addWidget(DBGrid1);
    connect(m_records.get(), &RecordModel::stateChanged, this, [this](RecordModel::State s) {
        if (s == RecordModel::State::Browse)
            emit rubrosChanged();
    });
    connect(m_records.get(), &QAbstractItemModel::rowsRemoved, this, &TF_rubros::rubrosChanged);
}
