#pragma once

#include "SalesCounter.h"
#include "SalesReport.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QPushButton;
class RadioGroup;

namespace reports {

class SalesChartView;

// "Informe de ventas diarias": choose one of the four selections and see it in the preview,
// from which it prints or is exported to a spreadsheet. Created once and shown without
// blocking; every showing refills the operator and category lists. The reading, the totals
// and the export are SalesReport's and exportSalesXlsx's; this window only asks and shows.
class TFventas : public QDialog
{
    Q_OBJECT

public:
    explicit TFventas(QSqlDatabase db, QWidget *parent = nullptr);

    // What the controls ask for.
    SalesRequest request() const;
    // Reads the chosen selection and shows it in the preview; problems go to a message box.
    void BTN_mostrar_informeClick();
    // The listing shown last, opened without its rows, for the export and for tests; null
    // before the first one.
    const std::optional<SalesListing> &lastListing() const { return m_listing; }
    // Holds back the background count of the next listings, for tests.
    void setCountDelay(std::chrono::milliseconds delay) { m_countDelay = delay; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    RadioGroup *Ropciones = nullptr;
    QDateEdit *FECH = nullptr;
    QComboBox *vendedor = nullptr;
    QComboBox *rubro = nullptr;
    QComboBox *letradoc = nullptr;
    QCheckBox *periodo = nullptr;
    QDateEdit *desde = nullptr;
    QDateEdit *hasta = nullptr;
    QPushButton *BTN_mostrar_informe = nullptr;
    QPushButton *SpeedButton1 = nullptr;
    SalesChartView *grafico = nullptr;

    void FormShow();
    void RopcionesClick(int index);
    void showPreview();
    std::optional<PageSource> firstPages(const QImage &chart, QString *error);

    SalesReport m_report;
    std::optional<SalesListing> m_listing;
    // While the listing shown is counted; its pages then ask it for the blocks.
    std::shared_ptr<SalesCounter> m_counter;
    std::chrono::milliseconds m_countDelay{0};
};

// Writes the opened listing to a spreadsheet the user names, on a worker with its own connection,
// with a progress bar; tells the user how it went.
void exportWithDialog(const SalesReport &report, const SalesListing &listing, QWidget *parent);

} // namespace reports
