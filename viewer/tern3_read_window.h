#pragma once
// The reading window of `tern3` ("Lecture"): progress, the running dog, the next maintenance,
// the operation, the measurements expected and read, and "Annuler", which raises the cancel
// request the memory read polls.

#include <QDialog>
#include <filesystem>

#include "link/reading_progress.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace kvo {

class RunningDogWidget;

class TFormTern3Read : public QDialog, public ReadingSink {
    Q_OBJECT
  public:
    explicit TFormTern3Read(std::filesystem::path workingDirectory, QWidget* parent = nullptr);

    // Shows the window: the operation text, "Annuler" on, the animation running.
    void Open();
    void Finish();
    bool AbortRequested() const { return abort_; }

    // ReadingSink. The first call of a read (the next maintenance, given just before the
    // memory read starts) opens the window: a probe with an empty memory never shows it.
    void SetOperation(std::string_view text) override;
    void SetProgress(int percent) override;
    void SetTotal(std::string_view text) override;
    void SetRead(std::string_view text) override;
    void SetNextMaintenance(std::string_view text) override;
    void EnableCancel(bool enabled) override;

    QLabel* OperationLabel() const { return operation_; }
    QLabel* MaintenanceLabel() const { return maintenance_; }
    QPushButton* CancelButton() const { return cancel_; }
    QLineEdit* ExpectedEdit() const { return expected_; }
    QLineEdit* ReadEdit() const { return read_; }
    QProgressBar* Progress() const { return progress_; }
    RunningDogWidget* Animation() const { return dog_; }

  public slots:
    void ButtonCancelClick();
    void reject() override;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    std::filesystem::path workdir_;
    QProgressBar* progress_;
    RunningDogWidget* dog_;
    QLabel* maintenance_;
    QLabel* operation_;
    QPushButton* cancel_;
    QLineEdit* expected_;
    QLineEdit* read_;
    bool abort_ = false;
};

}  // namespace kvo
