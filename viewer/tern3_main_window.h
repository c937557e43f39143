#pragma once
// The main window of `tern3` (TernView): its menus, the data read from the probe ("data.txt"
// in a text view), saving and closing it, and the windows the menus open.

#include <QMainWindow>
#include <filesystem>
#include <functional>

#include "common/date_time.h"
#include "common/user_dialogs.h"
#include "flows/tern3_flows.h"
#include "probes/tern3_links.h"
#include "viewer/viewer_settings.h"

class QAction;
class QPlainTextEdit;
class QLabel;

namespace kvo {

class TFormTern3Read;
class TFormTern3About;
class TFormTern3Config;
class TFormTern3Clock;
class TFormEtalonnageHT;
class TFormPassword;
class TFormAdmin;
class TFormDir;

struct Tern3WindowOptions {
    std::filesystem::path workingDirectory;
    UserDialogs* dialogs = nullptr;  // required
    Tern3Links* links = nullptr;     // required
    bool demo = false;
    // Starts the program anew (after the language changed); the window then closes at once.
    std::function<void()> restart;
};

class TFormTern3Main : public QMainWindow {
    Q_OBJECT
  public:
    explicit TFormTern3Main(const Tern3WindowOptions& options, QWidget* parent = nullptr);
    ~TFormTern3Main() override;

    // "Paramètres", "Enregistrer Sous" and "Fermer" exactly when there is data.
    void UpdateMenus();
    DataState State() const { return state_; }
    bool MaintenanceAccess() const { return maintenanceAccess_; }
    std::filesystem::path SettingsFile() const;

    QPlainTextEdit* TextView() const { return text_; }
    TFormTern3Read* ReadWindow() const { return readWindow_; }
    TFormTern3Config* ParametersWindow() const { return configWindow_; }
    TFormTern3Clock* ClockWindow() const { return clockWindow_; }
    TFormEtalonnageHT* CalibrationWindow() const { return calibrationWindow_; }
    TFormPassword* PasswordWindow() const { return passwordWindow_; }
    TFormAdmin* AdminWindow() const { return adminWindow_; }
    TFormDir* DirectoryWindow() const { return dirWindow_; }
    TFormTern3About* AboutWindow() const { return aboutWindow_; }
    // The menu items by name ("MenuRead", "MenuSaveAs", ...).
    QAction* Action(const char* name) const;

  public slots:
    void MenuReadClick();
    void MenuInitializationClick();
    void MenuConfigurationClick();
    void MenuParametersClick();
    void MenuCalibrationClick();
    void MenuMaintenanceClick();
    void MenuSaveAsClick();
    void MenuCloseClick();
    void MenuExitClick();
    void MenuDefaultDirectoryClick();
    void GrantMaintenanceAccess();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void BuildMenus();
    void SetCaption(const QString& savedName = {});
    // Asks for a file and copies "data.txt" there; the chosen name or empty.
    QString SaveData();
    // A probe action while a calibration holds the probe is refused with a word.
    bool ProbeFree();
    void RestartInLanguage(bool english);
    // The user guide in the language of the windows.
    QString GuidePage() const;
    void Disable(QWidget* window);

    Tern3WindowOptions options_;
    UserDialogs& dialogs_;
    Tern3Links& links_;
    ViewerSettings settings_;
    DataState state_ = DataState::None;
    bool maintenanceAccess_ = false;
    bool restarting_ = false;
    QPlainTextEdit* text_;
    QLabel* logo_;
    TFormTern3Read* readWindow_;
    TFormTern3About* aboutWindow_;
    TFormTern3Config* configWindow_;
    TFormTern3Clock* clockWindow_;
    TFormEtalonnageHT* calibrationWindow_;
    TFormPassword* passwordWindow_;
    TFormAdmin* adminWindow_;
    TFormDir* dirWindow_;
};

}  // namespace kvo
