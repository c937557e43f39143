#pragma once
// TFormMain: the supervisor's main window: menus, the session of the current data file, the
// probe commands, and the charts area.

#include <QDate>
#include <QMainWindow>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/user_dialogs.h"
#include "data/measurement_store.h"
#include "display/store_summaries.h"
#include "flows/flow_outcome.h"
#include "link/comm_settings.h"
#include "params/parameter_block.h"
#include "probes/probe_links.h"
#include "shell/session.h"
#include "shell/startup.h"

class QAction;
class QLabel;
class QMenu;
class QDragEnterEvent;
class QDropEvent;

namespace kvo {

class TFormRead;
class TFormCommunication;
class TFormDisplay;
class TFormConfig;
class TFormClock;
class TFormPassword;
class TFormAdmin;
class TFormPrint;
class TFormAbout;
class TFormDir;
class TFormCheck;
class TFormConversion;
class TFormMerge;
class TFormInterval;
class TFormReport;
class ChartArea;

struct MainWindowOptions {
    std::filesystem::path workingDirectory;
    UserDialogs* dialogs = nullptr;  // required
    ProbeLinks* links = nullptr;     // required
    bool demo = false;
    std::string commandLineFile;  // opened at the first activation
    // Starts the program anew (after the language changed); the window then closes at once.
    std::function<void()> restart;
};

class TFormMain : public QMainWindow {
    Q_OBJECT
  public:
    explicit TFormMain(const MainWindowOptions& options, QWidget* parent = nullptr);
    ~TFormMain() override;

    // The session rule on the menus.
    void UpdateMenus();
    void InitMainScreen(bool disp);
    void FermerSession();
    bool OuvrirSession(const std::filesystem::path& fichier, bool controle);

    Session& CurrentSession() { return *session_; }
    ParameterBlock& Block() { return block_; }
    MeasurementStore& Store() { return store_; }
    TFormRead* ReadWindow() const { return readWindow_; }
    TFormCommunication* CommunicationWindow() const { return commWindow_; }
    TFormDisplay* DisplayWindow() const { return displayWindow_; }
    ChartArea* Charts() const { return charts_; }
    const ShellSettings& Settings() const { return settings_; }
    QString StatusText() const;
    // Maintenance access: granted by a password or by the user's "Access" setting, for as
    // long as the program runs.
    void GrantMaintenanceAccess();
    // The status bar names the link while a probe command runs.
    void ShowLinkWork(bool on);
    QString WorkStatusText() const;
    bool MaintenanceAccess() const { return maintenanceAccess_; }
    TFormConfig* ConfigWindow() const { return configWindow_; }
    TFormClock* ClockWindow() const { return clockWindow_; }
    TFormPassword* PasswordWindow() const { return passwordWindow_; }
    TFormAdmin* AdminWindow() const { return adminWindow_; }
    TFormPrint* PrintWindow() const { return printWindow_; }
    TFormAbout* AboutWindow() const { return aboutWindow_; }
    TFormDir* DirectoryWindow() const { return dirWindow_; }
    TFormConversion* ConversionWindow() const { return conversionWindow_; }
    TFormMerge* MergeWindow() const { return mergeWindow_; }
    TFormInterval* IntervalWindow() const { return intervalWindow_; }
    TFormReport* ReportWindow() const { return reportWindow_; }
    QAction* Action(const QString& objectName) const;
    bool ChartsShown() const;
    // The "Recent Files" menu: the last data files opened or saved, the latest first.
    QMenu* RecentMenu() const { return recentMenu_; }
    // The word of success the status bar shows for a while ("" when none).
    QString SuccessText() const;
    // The dialog's current name that Save As proposes from.
    QString saveDialogFileName = "results.kvo";

  public slots:
    void MenuOpenClick();
    void MenuImportClick();
    void MenuCloseClick();
    void MenuSaveAsClick();
    void MenuReadClick();
    void MenuReadExtClick();
    void MenuIntervalClick();
    void MenuIntervalExtClick();
    void MenuStopClick();
    void MenuCommunicationsClick();
    void MenuInitializationClick();
    void MenuConfigurationClick();
    void MenuParametersClick();
    void MenuMaintenanceClick();
    void MenuTestClick();
    void MenuPrintClick();
    void MenuReportClick();
    void MenuExportClick();
    void MenuDefaultDirectoryClick();
    // Writes the language and starts the program anew in it.
    void RestartInLanguage(const std::string& language);
    void MenuWhatClick();
    void MenuMergeClick();
    void MenuConvertClick();
    // Opens the files of a drop: the first one only, and only a ".kvo".
    void DropFiles(const QStringList& paths);

  protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void BuildMenus();
    QString GuidePage() const;
    // The status bar says what just succeeded, for a while.
    void Say(const QString& text);
    // `file` first in the recent files (kept in kvo.ini) and in their menu.
    void RememberFile(const std::filesystem::path& file);
    // `list` as the recent files: in the settings (when they can be written) and the menu.
    void KeepRecentFiles(std::vector<std::string> list);
    void RebuildRecentMenu();
    void OpenRecent(const std::string& file);
    void ReadAllDataFlow(Memory memory);
    void ReadIntervalFlow(Memory memory);
    // The dates of the interval window ("dd/mm/yyyy" as typed); empty when the user cancels.
    std::optional<std::pair<std::string, std::string>> AskIntervalDates(int counter);
    // The message of a probe flow's ending, and after a read that loaded, the new session.
    void ShowOutcome(FlowOutcome outcome);
    void ShowDisplay();
    void SetCaption();
    void OpenCommand(const QString& caption, bool controle);
    void ApplyCommMode(CommMode mode);
    void DefaultDirectoryChosen();
    // The charts of the loaded data as the Display window last saved them; the logo when that
    // shows nothing.
    void DrawLastConfiguration();
    // Runs a command; an error that escapes it is shown and the program goes on.
    template <typename F>
    void Guarded(F&& command);
    std::filesystem::path IniPath() const;

    MainWindowOptions options_;
    UserDialogs& dialogs_;
    ProbeLinks& links_;
    ShellSettings settings_;
    CommSettings comm_;
    ParameterBlock block_;
    MeasurementStore store_;
    StoreSummaries summaries_{store_};  // after the store: gone before it
    std::unique_ptr<Session> session_;
    TFormRead* readWindow_ = nullptr;
    TFormCommunication* commWindow_ = nullptr;
    TFormConfig* configWindow_ = nullptr;
    TFormClock* clockWindow_ = nullptr;
    TFormPassword* passwordWindow_ = nullptr;
    TFormAdmin* adminWindow_ = nullptr;
    TFormPrint* printWindow_ = nullptr;
    TFormAbout* aboutWindow_ = nullptr;
    TFormDir* dirWindow_ = nullptr;
    bool restarting_ = false;
    bool chartsCurrent_ = false;         // the charts show the loaded data
    TFormCheck* checkWindow_ = nullptr;  // made at the first "Test"
    TFormConversion* conversionWindow_ = nullptr;
    TFormMerge* mergeWindow_ = nullptr;
    TFormInterval* intervalWindow_ = nullptr;
    TFormReport* reportWindow_ = nullptr;
    bool maintenanceAccess_ = false;
    QLabel* statusComm_ = nullptr;
    QLabel* statusWork_ = nullptr;
    QMenu* recentMenu_ = nullptr;
    QLabel* logo_ = nullptr;
    QLabel* link_ = nullptr;
    ChartArea* charts_ = nullptr;
    TFormDisplay* displayWindow_ = nullptr;
    QWidget* central_ = nullptr;
    bool pendingCommandLine_ = false;
    bool busy_ = false;
};

}  // namespace kvo
