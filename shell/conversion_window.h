#pragma once
// TFormConversion: the Conversion window. A list of data files, a destination folder and two
// outputs (the raw text file, the calculated file, the Excel workbook); "Convert" runs
// RunConversion over the list.

#include <QDialog>
#include <QString>
#include <array>
#include <filesystem>
#include <vector>

#include "common/user_dialogs.h"
#include "data/formulas.h"
#include "params/parameter_block.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace kvo {

class TFormConversion : public QDialog {
    Q_OBJECT
  public:
    explicit TFormConversion(UserDialogs& dialogs, QWidget* parent = nullptr);

    // The decimal separator of the calculated file: the user's own at start.
    char decimalSeparator = '.';
    // The header labels of the current language.
    FieldLabels labels;
    std::array<std::string, kChannelCount> channelNames = DefaultChannelNames();

    // Empties the list, progress 0, "Convert" off, both boxes checked; the dialogs start in
    // `defaultDirectory` (the home folder when it names no folder here), which the destination
    // field shows.
    void FormShow(const QString& defaultDirectory);

    std::vector<std::filesystem::path> Sources() const;
    QListWidget* ListBoxOrigin() const { return list_; }
    QLineEdit* DirDestination() const { return destination_; }
    QCheckBox* CheckBoxBrut() const { return raw_; }
    QCheckBox* CheckBoxCalc() const { return calc_; }
    QCheckBox* CheckBoxWorkbook() const { return workbook_; }
    QCheckBox* CheckBoxCsv() const { return csv_; }
    QPushButton* ConvertButton() const { return convert_; }
    QProgressBar* ProgressBar() const { return progress_; }

  public slots:
    void ButtonOrigineClick();
    void ButtonDestinationClick();
    void CheckBoxClick();
    // The Delete key in the list: the first selected entry goes.
    void ListBoxOriginDelete();
    void ConvertButtonClick();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void UpdateConvertButton();

    UserDialogs& dialogs_;
    QString folder_;  // where the dialogs start
    QListWidget* list_;
    QLineEdit* destination_;
    QCheckBox* raw_;
    QCheckBox* calc_;
    QCheckBox* workbook_;
    QCheckBox* csv_;
    QPushButton* convert_;
    QPushButton* close_;
    QProgressBar* progress_;
};

}  // namespace kvo
