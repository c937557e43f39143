#pragma once
// TFormConfig: the Parameters window. It shows one page of the parameter block at a time and
// drives Read Probe, Write Probe, Save File, Load File and Initialize; the page on display is
// hidden, hence stored, before anything reads or replaces the block.

#include <QDialog>
#include <functional>

#include "common/user_dialogs.h"
#include "flows/probe_setup.h"
#include "params/field_checks.h"
#include "params/parameter_pages.h"
#include "probes/probe_links.h"

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTabWidget;

namespace kvo {

class ParameterPage;

class TFormConfig : public QDialog {
    Q_OBJECT
  public:
    TFormConfig(ParameterBlock& block, ProbeParameters& probe, ProbeLinks& links,
                UserDialogs& dialogs, QWidget* parent = nullptr);

    // Sets the mode (caption, buttons, page area) and opens the window.
    void OpenInMode(ParametersMode mode, bool maintenanceAccess);
    ParametersMode Mode() const { return mode_; }

    // The list of tab `tab` (0 = master, s = sensor s) and a click on its item `item`.
    QListWidget* List(int tab) const;
    void SelectPage(int tab, int item);
    QTabWidget* Tabs() const { return tabs_; }
    // The page on display; nullptr when none.
    ParameterPage* ShownPage() const { return shown_; }
    QLabel* StatusLabel() const { return status_; }
    QProgressBar* Progress() const { return progress_; }
    QPushButton* Button(const QString& objectName) const;

  signals:
    // A word of success for the main window's status bar.
    void succeeded(const QString& text);

  public slots:
    void ReadProbeClick();
    void WriteProbeClick();
    void SaveFileClick();
    void LoadFileClick();
    void InitializeClick();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

  private:
    // Stores the page on display and hides it; false (the page stays) when it cannot store.
    bool HidePage();
    void ClearSelectionAndHide();
    void SetBusy(bool busy);
    // Runs an operation; an error that escapes it is shown (false then).
    template <typename F>
    bool Guarded(F&& operation);
    // What just succeeded, in the status line and to the main window's status bar.
    void Succeeded(const QString& text);
    SetupObserver Observer();
    // The first field to be checked that does not pass its check, shown in the status line and
    // in a warning that ends with `consequence`; false when every one passes.
    bool RefusedForField(const QString& consequence);

    ParameterBlock& block_;
    ProbeParameters& probe_;
    ProbeLinks& links_;
    UserDialogs& dialogs_;
    ParametersMode mode_ = ParametersMode::Configuration;
    bool access_ = false;
    QTabWidget* tabs_;
    std::vector<QListWidget*> lists_;
    QStackedWidget* area_;
    std::vector<ParameterPage*> masterPages_, sensorPages_;
    ParameterPage* shown_ = nullptr;
    // The fields the user changed and those a loaded file supplied: Write Probe, Initialize and
    // Save File check these (untouched values of a probe pass as they are).
    FieldSet toCheck_;
    QWidget* fileFrame_;
    QWidget* probeFrame_;
    QPushButton *close_, *loadFile_, *saveFile_, *readProbe_, *writeProbe_, *initialize_;
    QProgressBar* progress_;
    QLabel* status_;
};

}  // namespace kvo
