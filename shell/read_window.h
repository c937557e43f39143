#pragma once
// TFormRead: the reading window. Shows the operation, a busy indicator, progress, the records
// to read and read, the time left and the next maintenance; its Cancel raises the abort
// request that the memory reads poll.

#include <QDialog>

#include "link/reading_progress.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace kvo {

class TFormRead : public QDialog, public ReadingSink {
    Q_OBJECT
  public:
    explicit TFormRead(QWidget* parent = nullptr);

    // Clears the abort request and resets every field, as when the window is shown.
    void FormShow();
    bool AbortRequested() const { return abort_; }
    void ClearAbort() { abort_ = false; }

    // ReadingSink
    void SetOperation(std::string_view text) override;
    void SetProgress(int percent) override;
    void SetTotal(std::string_view text) override;
    void SetRead(std::string_view text) override;
    void SetTimeLeft(std::string_view text) override;
    void ShowTimeLeft(bool visible) override;
    void SetNextMaintenance(std::string_view text) override;
    void EnableCancel(bool enabled) override;
    // The second picture in place of the operation and the busy bar.
    void ShowWaiting(bool waiting) override;

    QLabel* OperationLabel() const { return operation_; }
    QPushButton* CancelButton() const { return cancel_; }
    QLabel* MaintenanceLabel() const { return maintenance_; }
    QLabel* TotalLabel() const { return total_; }
    QLabel* ReadLabel() const { return read_; }
    QLabel* TimeLabel() const { return time_; }
    QProgressBar* Progress() const { return progress_; }
    QLabel* WaitingPicture() const { return waiting_; }
    QProgressBar* BusyBar() const { return busy_; }

  public slots:
    void ButtonCancelClick();
    // Esc means Cancel while Cancel is offered, and nothing otherwise: the window stays up
    // as long as its transfer runs.
    void reject() override;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    QLabel* operation_;
    QProgressBar* busy_;
    QLabel* waiting_;
    QProgressBar* progress_;
    QLabel* maintenance_;
    QLabel* total_;
    QLabel* read_;
    QLabel* timeCaption_;
    QLabel* time_;
    QPushButton* cancel_;
    bool abort_ = false;
};

}  // namespace kvo
