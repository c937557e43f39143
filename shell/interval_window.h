#pragma once
// TFormInterval: the Interval Read window. Shows the probe's launch date and measurement count
// and asks for the two dates of the read; "Read" accepts, "Cancel" rejects.

#include <QDialog>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kvo {

class TFormInterval : public QDialog {
    Q_OBJECT
  public:
    explicit TFormInterval(QWidget* parent = nullptr);

    // Fills the window: the launch date (master field LAUNCH_DATE) as the probe keeps it, the
    // count, the start field from the launch date and the end field from `today`
    // ("dd/mm/yyyy").
    void Prepare(const std::string& launchDate, int counter, const std::string& today);

    // The two date fields as typed ("dd/mm/yyyy"), checked by the read itself.
    std::string StartText() const;
    std::string EndText() const;

    QLabel* LaunchLabel() const { return launch_; }
    QLabel* CountLabel() const { return count_; }
    QLineEdit* StartField() const { return start_; }
    QLineEdit* EndField() const { return end_; }
    QPushButton* ReadButton() const { return read_; }
    QPushButton* CancelButton() const { return cancel_; }

  public slots:
    void ButtonReadClick();
    void ButtonCancelClick();

  private:
    QLabel* launch_;
    QLabel* count_;
    QLineEdit* start_;
    QLineEdit* end_;
    QPushButton* read_;
    QPushButton* cancel_;
};

}  // namespace kvo
