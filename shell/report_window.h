#pragma once
// TFormReport: the campaign report of the data shown: the range of whole days and the
// reference level, a preview of the page (fitted to the window's width, or zoomed), and the
// page saved as a PDF. The reference level chosen is kept in "kvo.ini" (section REPORT) when
// the report is saved and when the window closes.

#include <QDialog>
#include <filesystem>

#include "common/user_dialogs.h"
#include "data/campaign_report.h"
#include "display/report_pdf.h"

class QDateEdit;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QScrollArea;

namespace kvo {

class TFormReport : public QDialog {
    Q_OBJECT
  public:
    TFormReport(UserDialogs& dialogs, std::filesystem::path iniPath, QWidget* parent = nullptr);

    // Points the window at the data shown (whose first and last days become the range) and
    // opens it. `footer`: the program and the file, at the foot of the page.
    void Open(const MeasurementStore& store, const ParameterBlock& block, const QString& footer);

    QDateEdit* FromEdit() const { return from_; }
    QDateEdit* ToEdit() const { return to_; }
    QDoubleSpinBox* ReferenceBox() const { return reference_; }
    QLabel* Preview() const { return preview_; }
    QPushButton* SaveButton() const { return save_; }
    // The preview's width in pixels: 0 fits the window's width.
    int PreviewWidth() const { return zoomWidth_; }
    void ZoomIn();
    void ZoomOut();
    void FitWidth();
    // The summary of the last preview (empty sensors when the range held nothing).
    const CampaignSummary& Summary() const { return summary_; }

    // The page's words in the interface's language.
    static ReportTexts Texts();

  public slots:
    void Refresh();
    void SaveClick();

  protected:
    void done(int result) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void ShowPreview();
    // The preview `factor` times as wide as now, between 200 and 3000 pixels.
    void ZoomBy(double factor);
    QScrollArea* scroll_ = nullptr;
    int zoomWidth_ = 0;
    UserDialogs& dialogs_;
    std::filesystem::path iniPath_;
    const MeasurementStore* store_ = nullptr;
    const ParameterBlock* block_ = nullptr;
    QString footer_;
    CampaignSummary summary_;
    bool valid_ = false;
    QDateEdit *from_, *to_;
    QDoubleSpinBox* reference_;
    QLabel* preview_;
    QPushButton* save_;
};

}  // namespace kvo
