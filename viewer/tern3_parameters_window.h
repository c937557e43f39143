#pragma once
// The parameters window of `tern3` ("Paramètres", TFormConfig of the viewer): the probe's 64
// header fields, its counting period and cycles on six tabs. Reads them from the probe, writes
// them, loads and saves parameter files, initializes the probe; "Fermer" stores the block shown
// into "tern3.ini".

#include <QDialog>
#include <filesystem>
#include <map>

#include "common/user_dialogs.h"
#include "link/tern3/usb_commands.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace kvo {

struct SetupObserver;

class TFormTern3Config : public QDialog {
    Q_OBJECT
  public:
    enum class Mode { Configuration, View, Initialization };

    // `values`: the program's parameter block (the probe's values of the last read);
    // `settingsFile`: "tern3.ini" of the working folder.
    TFormTern3Config(tern3::UsbProbe& probe, UserDialogs& dialogs,
                     std::filesystem::path settingsFile, QWidget* parent = nullptr);

    // Fills the window for `mode` and shows it. Configuration loads the block from
    // "tern3.ini" first; View and Initialization show the block as it is.
    void OpenIn(Mode mode);
    Mode CurrentMode() const { return mode_; }

    // The block into the controls, and back. UpdateParameters says why and returns false for
    // a period or cycles that are no whole number (the block keeps its old values then).
    void DisplayParameters();
    bool UpdateParameters();
    // The password's maintenance access: the fields the probe's settings hang on become
    // editable, for as long as the program runs.
    void ActivateParameters();

    QLineEdit* FieldEdit(int field) const;  // 0..63, kPeriodControl, kCyclesControl
    QPlainTextEdit* CommentsEdit() const { return comments_; }
    QLineEdit* VersionEdit() const { return version_; }
    QLineEdit* CountEdit() const { return count_; }
    QTabWidget* Tabs() const { return tabs_; }
    QLabel* StatusLabel() const { return status_; }
    QPushButton* LoadButton() const { return load_; }
    QPushButton* SaveButton() const { return save_; }
    QPushButton* ReadButton() const { return read_; }
    QPushButton* WriteButton() const { return write_; }
    QPushButton* InitializeButton() const { return initialize_; }
    QPushButton* CloseButton() const { return close_; }

  public slots:
    void ChargerClick();
    void SauverClick();
    void LireClick();
    void EcrireClick();
    void InitialiserClick();
    void FermerClick();

  signals:
    void closed();

  protected:
    void done(int result) override;

  private:
    QWidget* BuildTab(int tab);
    void SetEditable(int field, bool editable);
    void LeaveMaintenance();
    void LeaveNominalHt();
    // Hourglass on, the observer that shows the status and progress; and all back after.
    SetupObserver Busy();
    void Idle();

    tern3::UsbProbe& probe_;
    UserDialogs& dialogs_;
    std::filesystem::path settingsFile_;
    Mode mode_ = Mode::View;
    bool activated_ = false;
    std::map<int, QLineEdit*> edits_;
    // What DisplayParameters put into each edit: an edit whose text differs is the user's and
    // is checked before it is stored.
    std::map<int, QString> displayed_;
    QPlainTextEdit* comments_;
    QLineEdit* version_;
    QLineEdit* count_;
    QTabWidget* tabs_;
    QLabel* status_;
    QProgressBar* progress_;
    QFrame *fileFrame_, *probeFrame_;
    QPushButton *load_, *save_, *read_, *write_, *initialize_, *close_;
};

}  // namespace kvo
