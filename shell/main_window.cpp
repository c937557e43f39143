/*
 * Turns menu commands, dropped files and the command-line file into work on one session and shows
 * the result as charts. Commands check busy_, then run inside Guarded, which turns an exception
 * into a message. Opening a file goes from FermerSession to OuvrirSession; a probe read goes from
 * FermerSession through a flow that fills block_ and store_ and hands its FlowOutcome to
 * ShowOutcome. Both ways lead to ShowDisplay, where the display window's draw callback puts the
 * charts up. UpdateMenus and SetCaption read the session's state, so they come after the step that
 * changes it.
 */
#include "shell/main_window.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCloseEvent>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPrinter>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include "common/cp1252.h"
#include "common/errors.h"
#include "common/qt_paths.h"
#include "common/safe_file.h"
#include "common/translated_text.h"
#include "data/data_file.h"
#include "data/formulas.h"
#include "display/chart_area.h"
#include "display/chart_export.h"
#include "display/display_window.h"
#include "display/series_builder.h"
#include "flows/interval_read.h"
#include "flows/probe_commands.h"
#include "flows/probe_setup.h"
#include "flows/read_all_data.h"
#include "flows/read_resume.h"
#include "shared_windows/admin_window.h"
#include "shared_windows/default_directory_window.h"
#include "shared_windows/guide_window.h"
#include "shared_windows/language.h"
#include "shared_windows/password_dialog.h"
#include "shell/about_window.h"
#include "shell/check_window.h"
#include "shell/clock_window.h"
#include "shell/communication_window.h"
#include "shell/conversion_window.h"
#include "shell/interval_window.h"
#include "shell/merge_window.h"
#include "shell/parameters_window.h"
#include "shell/print_dialog.h"
#include "shell/print_layout.h"
#include "shell/read_window.h"
#include "shell/report_window.h"

namespace kvo {

namespace {

// Keeps the reading window up for the length of a flow, and restores the cursor.
// While a probe command runs (it lets the user interface breathe), no other command starts:
// the menus are off and every command slot checks the flag.
class BusyScope {
  public:
    // The flag is held by reference, so the slots, the drops and closeEvent see the change at
    // once. The former state is not remembered: the destructor simply clears the flag and enables
    // the menus. Two scopes must therefore not be nested, or the inner one would open the menus
    // while the outer flow still runs.
    BusyScope(TFormMain* main, TFormRead* window, bool& busy)
        : main_(main), window_(window), busy_(busy) {
        busy_ = true;
        main_->menuBar()->setEnabled(false);
        main_->setAcceptDrops(false);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Comes last because it processes events: by then the menus and the drops are already off.
        main_->ShowLinkWork(true);
    }
    // Runs on an exception too, and before the handler in Guarded, so an error box comes up with
    // the menus enabled, the reading window hidden and the normal cursor.
    ~BusyScope() {
        main_->ShowLinkWork(false);
        window_->hide();
        QApplication::restoreOverrideCursor();
        main_->menuBar()->setEnabled(true);
        main_->setAcceptDrops(true);
        busy_ = false;
    }

  private:
    TFormMain* main_;
    TFormRead* window_;
    bool& busy_;
};

// Shows the reading window the first time the flow writes into it.
class ShowingSink : public ReadingSink {
  public:
    explicit ShowingSink(TFormRead* w) : w_(w) {}
    // The comma makes Show() run first, so the text goes into a window that is already up.
    void SetOperation(std::string_view t) override { Show(), w_->SetOperation(t); }
    void SetProgress(int p) override { Show(), w_->SetProgress(p); }
    void SetTotal(std::string_view t) override { Show(), w_->SetTotal(t); }
    void SetRead(std::string_view t) override { Show(), w_->SetRead(t); }
    // The time left and the state of the Cancel button are passed on without Show(): they alone do
    // not bring the window up.
    void SetTimeLeft(std::string_view t) override { w_->SetTimeLeft(t); }
    void ShowTimeLeft(bool v) override { w_->ShowTimeLeft(v); }
    void SetNextMaintenance(std::string_view t) override { Show(), w_->SetNextMaintenance(t); }
    void EnableCancel(bool e) override { w_->EnableCancel(e); }
    void ShowWaiting(bool w) override { Show(), w_->ShowWaiting(w); }

  private:
    // The flow holds the thread, so the events are processed once right after show(); otherwise
    // the window could stay unpainted until the flow lets events run. When the window is already
    // visible, nothing happens here.
    void Show() {
        if (!w_->isVisible()) {
            w_->show();
            QApplication::processEvents();
        }
    }
    TFormRead* w_;
};

}  // namespace

// Runs a command and shows a std::exception as an error box, so that it does not travel from a
// slot into the event loop. What the command created on its stack is gone by the time the box
// opens. Anything not derived from std::exception passes through. A return inside the command only
// leaves the command, so the code after Guarded still runs.
template <typename F>
void TFormMain::Guarded(F&& command) {
    try {
        command();
    } catch (const std::exception& e) {
        // Takes off a wait cursor the command may have left behind; without an override cursor the
        // call has no effect, so it does no harm after a BusyScope has restored its own.
        QApplication::restoreOverrideCursor();
        dialogs_.Error(this, ErrorText(e));
    }
}

// The order matters. The settings come first because the menus take the language marks and the
// recent files from them. The menus come before ApplyCommMode, FermerSession and
// GrantMaintenanceAccess, which find their actions by name and use them unchecked. Both
// options.dialogs and options.links are dereferenced here and must not be null.
TFormMain::TFormMain(const MainWindowOptions& options, QWidget* parent)
    : QMainWindow(parent), options_(options), dialogs_(*options.dialogs), links_(*options.links) {
    setObjectName("FormMain");
    settings_ = ShellSettings::Load(IniPath());
    session_ = std::make_unique<Session>(options_.workingDirectory, block_, store_);
    block_.LoadParameters(IniPath());
    BuildMenus();

    central_ = new QWidget;
    auto* layout = new QVBoxLayout(central_);
    logo_ = new QLabel(tr("KVO Supervisor"));
    logo_->setObjectName("Logo");
    logo_->setStyleSheet("font-size: 30px; font-weight: bold; color: #2b5d8a;");
    link_ = new QLabel(tr("QPX204 radon probes: read, view, export"));
    link_->setObjectName("LinkLabel");
    link_->setStyleSheet("color: #4a7fb0;");
    charts_ = new ChartArea(store_, summaries_, dialogs_);
    charts_->setObjectName("ChartArea");
    auto* top = new QHBoxLayout;
    top->addStretch();
    auto* brand = new QVBoxLayout;
    brand->addWidget(logo_, 0, Qt::AlignRight);
    brand->addWidget(link_, 0, Qt::AlignRight);
    top->addLayout(brand);
    layout->addLayout(top);
    layout->addWidget(charts_, 1);
    setCentralWidget(central_);

    // The link's panel stays whatever the bar says: menu hints and words of success take the
    // rest of it for a while.
    statusComm_ = new QLabel;
    statusComm_->setObjectName("StatusComm");
    statusBar()->addPermanentWidget(statusComm_);
    statusWork_ = new QLabel;
    statusWork_->setObjectName("StatusWork");
    statusBar()->addWidget(statusWork_, 1);

    readWindow_ = new TFormRead(this);
    displayWindow_ = new TFormDisplay(IniPath(), store_, dialogs_, this);
    // Draws for two callers: the display window, and DrawLastConfiguration after a cancel. The
    // area is shown before it is drawn, and UpdateMenus comes last because Print and Screenshot
    // depend on charts that are already visible.
    displayWindow_->draw = [this](const DisplayConfig& c, const AppliedNumbers& n,
                                  const TimeRange& r) {
        InitMainScreen(false);
        charts_->show();
        charts_->DisplayCharts(c, n, r, block_.Field(0, master_field::kProbeNumber),
                               block_.Field(0, master_field::kPeriod), settings_.English());
        // Set only once DisplayCharts has returned: if it throws, the flag keeps its value, and a
        // later cancel can still see that the new data were not drawn.
        chartsCurrent_ = true;
        UpdateMenus();
    };
    // Cancelled before the new data were ever drawn: they are shown as last configured.
    connect(displayWindow_, &QDialog::rejected, this, [this] {
        if (!chartsCurrent_ && session_->State() != SessionState::NoData) DrawLastConfiguration();
    });
    configWindow_ = new TFormConfig(block_, session_->probe, links_, dialogs_, this);
    connect(configWindow_, &TFormConfig::succeeded, this, &TFormMain::Say);
    clockWindow_ = new TFormClock(block_, session_->probe, links_, dialogs_, this);
    // The second half of the initialization: MenuInitializationClick reads the probe's clock and
    // shows the clock window, which goes on to the parameters through this callback. The access is
    // read at the call, so access granted after construction counts.
    clockWindow_->proceed = [this] {
        configWindow_->OpenInMode(ParametersMode::Initialization, maintenanceAccess_);
    };
    printWindow_ = new TFormPrint(this);
    aboutWindow_ = new TFormAbout(this);
    aboutWindow_->guidePage = GuidePage();
    dirWindow_ = new TFormDir(this);
    connect(dirWindow_, &QDialog::accepted, this, &TFormMain::DefaultDirectoryChosen);
    passwordWindow_ = new TFormPassword(dialogs_, this);
    adminWindow_ = new TFormAdmin(dialogs_, "KVO", this);
    connect(passwordWindow_, &TFormPassword::accessGranted, this, [this] {
        GrantMaintenanceAccess();
        Say(tr("Maintenance access granted"));
    });
    connect(passwordWindow_, &TFormPassword::adminRequested, adminWindow_, &QDialog::open);
    // Taken once, so the translation has to be installed before this window is built. One reading
    // is enough because a change of language restarts the program.
    conversionWindow_ = new TFormConversion(dialogs_, this);
    // The exports' headings speak the language of the windows.
    conversionWindow_->labels = TranslatedFieldLabels();
    conversionWindow_->channelNames = TranslatedChannelNames();
    mergeWindow_ = new TFormMerge(dialogs_, this);
    intervalWindow_ = new TFormInterval(this);
    reportWindow_ = new TFormReport(dialogs_, IniPath(), this);
    commWindow_ = new TFormCommunication(IniPath(), links_.Usb(), this);
    // Takes over the whole settings, in this order: ApplyCommMode reads the serial port from
    // comm_, so comm_ has to be replaced first.
    commWindow_->applied = [this](const CommSettings& s) {
        comm_ = s;
        ApplyCommMode(s.mode);
    };
    // Only the mode moves here, but in both places: the interval read takes it from comm_, while
    // ReadAllDataFlow and ShowLinkWork take it from links_. Were only one of them changed, the
    // commands would disagree about the link.
    commWindow_->modeChanged = [this](CommMode m) {
        comm_.mode = m;
        links_.mode = m;
    };
    // QDialog emits finished on accept and on reject alike, so the interval items also follow a
    // mode that was changed in the window before it was cancelled.
    connect(commWindow_, &QDialog::finished, this, [this] {
        Action("MenuInterval")->setEnabled(IntervalReadEnabled(comm_.mode));
        Action("MenuIntervalExt")->setEnabled(IntervalReadEnabled(comm_.mode));
    });
    // The demo runs over USB whatever kvo.ini says; its communication settings are not loaded
    // here.
    if (options_.demo) {
        comm_.mode = CommMode::Usb;
        ApplyCommMode(CommMode::Usb);
    } else {
        // If the load throws, the assignment does not take place: comm_ keeps the values it had,
        // the user sees why, and the window still opens with that mode.
        try {
            comm_ = CommSettings::Load(IniPath());
        } catch (const std::exception& e) {
            dialogs_.Error(this, ErrorText(e));
        }
        ApplyCommMode(comm_.mode);
    }

    setAcceptDrops(true);
    setMinimumSize(800, 580);
    // The file is only noted here. changeEvent opens it once the window is active, so that its
    // messages and the display window come up over a window the user can see.
    pendingCommandLine_ = !options_.commandLineFile.empty();
    // Brings the caption, the logo and the menus in line with the session before the window is
    // first shown.
    FermerSession();
    // This user's standing access, set by an administrator ("Auto").
    if (ReadAutoAccess("KVO")) GrantMaintenanceAccess();
}

TFormMain::~TFormMain() = default;

// Built on the folder given at the start and not on the process's current folder, which
// DefaultDirectoryChosen changes while the program runs.
std::filesystem::path TFormMain::IniPath() const {
    return options_.workingDirectory / "kvo.ini";
}

// The search goes down through the menus and submenus. An unknown name gives null, and the callers
// use the result without a check, so a name changed in BuildMenus has to be changed wherever it is
// looked up.
QAction* TFormMain::Action(const QString& objectName) const {
    return findChild<QAction*>(objectName);
}

void TFormMain::BuildMenus() {
    // Returns the action so that a shortcut or a state can be chained onto it. The slot may be
    // left out: the language items need an argument and Exit calls a slot of QWidget, so these are
    // connected separately.
    auto add = [this](QMenu* menu, const char* name, const QString& caption, const QString& hint,
                      void (TFormMain::*slot)() = nullptr) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(name);
        a->setStatusTip(hint);
        if (slot) connect(a, &QAction::triggered, this, slot);
        return a;
    };
    QMenu* file = menuBar()->addMenu(tr("  &File  "));
    add(file, "MenuDefaultDirectory", tr("&Default Directory"),
        tr("The folder the file dialogs start in"), &TFormMain::MenuDefaultDirectoryClick);
    QMenu* language = file->addMenu(tr("&Language"));
    QAction* english =
        add(language, "MenuEnglish", tr("&English"), tr("Restarts the program in English"));
    QAction* french =
        add(language, "MenuFrancais", tr("&Francais"), tr("Restarts the program in French"));
    english->setCheckable(true);
    french->setCheckable(true);
    english->setChecked(settings_.English());
    french->setChecked(!settings_.English());
    connect(english, &QAction::triggered, this, [this] { RestartInLanguage("English"); });
    connect(french, &QAction::triggered, this, [this] { RestartInLanguage("Francais"); });
    file->addSeparator();
    add(file, "MenuOpen", tr("&Open"), tr("Opens a data file (.kvo)"), &TFormMain::MenuOpenClick)
        ->setShortcut(QKeySequence::Open);
    add(file, "MenuClose", tr("&Close"), tr("Closes the data on display"),
        &TFormMain::MenuCloseClick);
    add(file, "MenuSaveAs", tr("Save &As"), tr("Saves the data on display as a data file"),
        &TFormMain::MenuSaveAsClick)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    recentMenu_ = file->addMenu(tr("Recen&t Files"));
    recentMenu_->menuAction()->setObjectName("MenuRecent");
    recentMenu_->menuAction()->setStatusTip(tr("The last data files opened or saved"));
    RebuildRecentMenu();
    add(file, "MenuImport", tr("&Import"), tr("Opens a data file that has no END line, as it is"),
        &TFormMain::MenuImportClick);
    add(file, "MenuPrint", tr("&Print"), tr("Prints the charts on display"),
        &TFormMain::MenuPrintClick)
        ->setShortcut(QKeySequence::Print);
    add(file, "MenuExport", tr("&Screenshot"), tr("Saves a picture of the charts (BMP or PNG)"),
        &TFormMain::MenuExportClick);
    add(file, "MenuReport", tr("&Report..."),
        tr("The campaign report: means, maxima and the reference level, as PDF"),
        &TFormMain::MenuReportClick);
    file->addSeparator();
    add(file, "Merge1", tr("&Merge"), tr("Joins data files of the same probe into one"),
        &TFormMain::MenuMergeClick);
    add(file, "MenuConvert", tr("Co&nversion"),
        tr("Exports data files as text, calculated values, workbook or CSV"),
        &TFormMain::MenuConvertClick);
    file->addSeparator();
    QAction* exit = add(file, "MenuExit", tr("E&xit"), tr("Ends the program"));
    exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(exit, &QAction::triggered, this, &QWidget::close);

    QMenu* probe = menuBar()->addMenu(tr(" &Probe "));
    add(probe, "MenuRead", tr("&Read All Data"), tr("Reads the whole memory of the probe"),
        &TFormMain::MenuReadClick);
    // Hidden, but it has to exist: ApplyCommMode and the communication window's finished handler
    // look it up by name and set its state.
    add(probe, "MenuInterval", tr("Read &Interval"),
        tr("Reads the measurements of a range of days"), &TFormMain::MenuIntervalClick)
        ->setVisible(false);
    add(probe, "MenuInitialization", tr("I&nitialization"),
        tr("Sets the clock and the parameters of the probe and erases its memory"),
        &TFormMain::MenuInitializationClick);
    // Offered with maintenance access only.
    add(probe, "MenuConfiguration", tr("&Configuration"),
        tr("Reads, changes and writes the parameters of the probe"),
        &TFormMain::MenuConfigurationClick)
        ->setEnabled(false);
    add(probe, "MenuTest", tr("&Test"), tr("Checks the sensors and the serial line"),
        &TFormMain::MenuTestClick)
        ->setEnabled(false);
    add(probe, "MenuStop", tr("&Stop"), tr("Stops the measurements of the probe"),
        &TFormMain::MenuStopClick);
    probe->addSeparator();
    add(probe, "MenuCommunications", tr("Co&mmunications"), tr("USB, serial port or modem"),
        &TFormMain::MenuCommunicationsClick);

    // The memory reader's menu exists, hidden, as on the probes' own software.
    QMenu* memory = menuBar()->addMenu(tr("  &Memory  "));
    memory->menuAction()->setVisible(false);
    memory->menuAction()->setObjectName("MenuMemory");
    add(memory, "MenuReadExt", tr("&Read All Data"),
        tr("Reads the whole external memory of the probe"), &TFormMain::MenuReadExtClick);
    add(memory, "MenuIntervalExt", tr("Read &Interval"),
        tr("Reads a range of days of the external memory"), &TFormMain::MenuIntervalExtClick);

    auto top = [this](const char* name, const QString& caption, const QString& hint) {
        QAction* a = menuBar()->addAction(caption);
        a->setObjectName(name);
        a->setStatusTip(hint);
        return a;
    };
    QAction* display =
        top("MenuDisplay", tr(" &Display "), tr("Chooses the charts and the range to show"));
    // The busy check stands here and not in ShowDisplay because ReadAllDataFlow reaches
    // ShowDisplay, by way of ShowOutcome, while its BusyScope is still alive. A check inside would
    // keep the display window from opening after a read.
    connect(display, &QAction::triggered, this, [this] {
        if (!busy_) ShowDisplay();
    });
    connect(top("MenuParameters", tr(" P&arameters "),
                tr("The parameters of the probe that made the data on display")),
            &QAction::triggered, this, &TFormMain::MenuParametersClick);
    connect(
        top("MenuMaintenance", tr(" Main&tenance "), tr("Maintenance access, with its password")),
        &QAction::triggered, this, &TFormMain::MenuMaintenanceClick);
    QAction* what =
        top("MenuWhat", tr("   &?   "), tr("About the program; F1 opens the user guide"));
    connect(what, &QAction::triggered, this, &TFormMain::MenuWhatClick);

    // F10 reaches the menus from anywhere in the window, as in most desktop programs.
    auto* menus = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(menus, &QShortcut::activated, this, [this] {
        menuBar()->setFocus(Qt::MenuBarFocusReason);
        menuBar()->setActiveAction(menuBar()->actions().value(0));
    });
    auto* guide = new QShortcut(QKeySequence::HelpContents, this);
    connect(guide, &QShortcut::activated, this, [this] { ShowUserGuide(this, GuidePage()); });
}

QString TFormMain::GuidePage() const {
    return settings_.English() ? ":/guide/kvo_en.html" : ":/guide/kvo_fr.html";
}

void TFormMain::Say(const QString& text) {
    // The time is in milliseconds: the text leaves the bar after 15 seconds, or sooner if another
    // message or a menu hint replaces it.
    statusBar()->showMessage(text, 15000);
}

// Gives the temporary message the bar shows at this moment. That can also be a menu hint, and it
// is empty once the time set in Say has run out.
QString TFormMain::SuccessText() const {
    return statusBar()->currentMessage();
}

void TFormMain::RememberFile(const std::filesystem::path& file) {
    std::error_code ec;
    // Stored as a full path because the current folder can change during the run and a relative
    // path would then lead elsewhere. If the full path cannot be formed, the path is kept as it
    // was given.
    const std::filesystem::path whole = std::filesystem::absolute(file, ec);
    KeepRecentFiles(WithRecentFile(settings_.recentFiles, (ec ? file : whole).string()));
}

// The list in memory changes before the file is written and the menu is rebuilt after it, so a
// failed write still leaves the menu and the list in agreement.
void TFormMain::KeepRecentFiles(std::vector<std::string> list) {
    settings_.recentFiles = std::move(list);
    try {
        SaveRecentFiles(IniPath(), settings_.recentFiles);
    } catch (const std::exception&) {
        // A convenience: a read-only folder keeps the list for this run only.
    }
    RebuildRecentMenu();
}

void TFormMain::RebuildRecentMenu() {
    recentMenu_->clear();
    int n = 0;
    for (const std::string& file : settings_.recentFiles) {
        ++n;
        const QString path = QString::fromStdString(file);
        // The entries are numbered from 1, and the number is the access key. An ampersand in a
        // name is doubled so that the menu shows it and does not take it for a key mark: "a&b.kvo"
        // as the first entry becomes "&1 a&&b.kvo".
        QAction* a = recentMenu_->addAction(
            QString("&%1 %2").arg(n).arg(QFileInfo(path).fileName().replace("&", "&&")));
        a->setStatusTip(path);
        a->setObjectName(QString("MenuRecent%1").arg(n));
        // The path is captured by value: the action outlives the loop, and the list it came from
        // is replaced whenever a file is remembered.
        connect(a, &QAction::triggered, this, [this, file] { OpenRecent(file); });
    }
    recentMenu_->setEnabled(n > 0);
}

void TFormMain::OpenRecent(const std::string& file) {
    if (busy_) return;
    std::error_code ec;
    // Checked before FermerSession, so a file that has gone leaves the data on display untouched.
    // A folder of that name, or a path that cannot be examined, counts as gone too, since the call
    // with an error code returns false and does not throw.
    if (!std::filesystem::is_regular_file(file, ec)) {
        KeepRecentFiles(WithoutRecentFile(settings_.recentFiles, file));
        dialogs_.Warning(this, tr("%1 is no longer there: it was removed from the recent files.")
                                   .arg(QString::fromStdString(file)));
        return;
    }
    Guarded([&] {
        FermerSession();
        OuvrirSession(file, true);
    });
}

QString TFormMain::WorkStatusText() const {
    return statusWork_->text();
}

QString TFormMain::StatusText() const {
    return statusComm_->text();
}

// The argument gives only the mode; the serial port comes from comm_, which must be up to date
// before the call. The port name is set in USB mode as well, so the serial link is named by the
// time the mode changes to it.
void TFormMain::ApplyCommMode(CommMode mode) {
    links_.mode = mode;
    links_.Serial().SetPortName(ResolveSerialPort(comm_.serialPort));
    QString text = Translated("kvo::Link", CommStatusText(mode));
    if (options_.demo) text += tr("(demo)");
    statusComm_->setText(text);
    Action("MenuInterval")->setEnabled(IntervalReadEnabled(mode));
    Action("MenuIntervalExt")->setEnabled(IntervalReadEnabled(mode));
}

void TFormMain::SetCaption() {
    QString caption =
        QString::fromLatin1(kProgramCaption.data(), static_cast<qsizetype>(kProgramCaption.size()));
    // Data just read from a probe may have no file yet; the title is then the program's caption
    // alone.
    if (session_->State() != SessionState::NoData && !session_->CurrentFile().empty()) {
        caption += " - " + QString::fromStdString(session_->CurrentFile().string());
    }
    if (options_.demo) caption += tr(" (demo)");
    setWindowTitle(caption);
}

// A widget counts as visible only while its parents are, so the answer is also no before the main
// window is shown. The indexes 0 to 2 are windows 1 to 3; a chart in a later window alone does not
// count.
bool TFormMain::ChartsShown() const {
    return charts_->isVisible() && (charts_->Shown(0) || charts_->Shown(1) || charts_->Shown(2));
}

// To be called after a change of the session's state or of the charts' visibility; nothing here
// watches them. Print and Screenshot need both data and charts, since charts may be hidden while
// data are loaded, as between opening a file and the first drawing.
void TFormMain::UpdateMenus() {
    const bool hasData = session_->State() != SessionState::NoData;
    for (const char* name :
         {"MenuParameters", "MenuDisplay", "MenuSaveAs", "MenuClose", "MenuReport"}) {
        Action(name)->setEnabled(hasData);
    }
    // Print and Screenshot need a chart of windows 1 to 3 on display.
    const bool charts = hasData && ChartsShown();
    Action("MenuPrint")->setEnabled(charts);
    Action("MenuExport")->setEnabled(charts);
}

namespace {

// The chart overlay controls leave the picture, and come back on every way out.
class ControlsHidden {
  public:
    // The cursors are deleted, not hidden, so the user's cursors do not come back afterwards; only
    // the controls do. The picture has to be taken while this object lives.
    explicit ControlsHidden(ChartArea* charts) : charts_(charts) {
        charts_->DeleteCursors();
        charts_->HideControls();
    }
    ~ControlsHidden() {
        charts_->ShowControls();
        charts_->DeleteCursors();
    }
    // A copy would run the destructor a second time and bring the controls back too early.
    ControlsHidden(const ControlsHidden&) = delete;
    ControlsHidden& operator=(const ControlsHidden&) = delete;

  private:
    ChartArea* charts_;
};

}  // namespace

void TFormMain::MenuPrintClick() {
    if (busy_ || session_->State() == SessionState::NoData) return;
    Guarded([this] {
        if (printWindow_->exec() != QDialog::Accepted) return;
        QPrinter printer(QPrinter::HighResolution);
        // Set before the printer dialog so that the dialog starts from landscape; the user may
        // still change it there.
        printer.setPageOrientation(QPageLayout::Landscape);
        if (!dialogs_.SetUpPrinter(this, printer)) return;
        ControlsHidden hidden(charts_);
        printer.setDocName("KVO Supervisor ");
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Remembers what the printer dialog left, because the page itself is forced to landscape.
        // If the user picked portrait, before is portrait, the charts print in landscape, and the
        // printer object goes back to portrait afterwards.
        const QPageLayout::Orientation before = printer.pageLayout().orientation();
        printer.setPageOrientation(QPageLayout::Landscape);
        // Restores on a failed print as well. It is declared after the ControlsHidden object and
        // so is destroyed before it: the cursor and the orientation come back first, then the
        // chart controls.
        struct Restore {
            QPrinter& p;
            QPageLayout::Orientation o;
            ~Restore() {
                p.setPageOrientation(o);
                QApplication::restoreOverrideCursor();
            }
        } restore{printer, before};
        PrintPage(printer, SharpPicture(*central_), printWindow_->Title(), windowTitle());
    });
    // Outside Guarded, so the window is repainted after a cancel or an error as well.
    update();
}

void TFormMain::MenuReportClick() {
    if (busy_ || session_->State() == SessionState::NoData) return;
    Guarded([this] {
        const std::filesystem::path file = session_->CurrentFile();
        // Keeps the part of the title before the first " - " and adds only the file's name, where
        // SetCaption had put the full path. The cut depends on the separator used in SetCaption;
        // change both together.
        reportWindow_->Open(
            store_, block_,
            windowTitle().section(" - ", 0, 0) +
                (file.empty() ? QString() : " - " + QStringFromPath(file.filename())));
    });
}

void TFormMain::MenuExportClick() {
    if (busy_ || session_->State() == SessionState::NoData) return;
    Guarded([this] {
        const QString proposed = FromCp1252(ProposedResultsName(
            ToCp1252(saveDialogFileName), block_.Field(0, master_field::kProbeNumber), ".bmp"));
        QString f = dialogs_.SaveFile(
            this, tr("Screenshot"), proposed,
            tr("Pictures (*.bmp *.png);;Bitmap Image File (*.bmp);;PNG Image (*.png)"));
        if (f.isEmpty()) return;
        // The suffix decides the format, so it has to be completed first: "shot" becomes
        // "shot.bmp" and is written as BMP, while "shot.PNG" is written as PNG because case is
        // ignored.
        if (QFileInfo(f).suffix().isEmpty()) f += ".bmp";
        const char* format =
            QFileInfo(f).suffix().compare("png", Qt::CaseInsensitive) == 0 ? "PNG" : "BMP";
        // The picture is made in memory first: if that fails, the exception comes before the file
        // writer is created. The inner block also brings the chart controls back before the
        // writing starts.
        QByteArray bytes;
        {
            ControlsHidden hidden(charts_);
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            if (!central_->grab().toImage().save(&buffer, format))
                throw IoError("The picture could not be made");
        }
        SafeFileWriter out(PathFromQString(f), Durability::Synced);
        out.Write(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        out.Commit();
        // Reached only when writing and committing have not thrown, so the message stands for a
        // finished file.
        Say(tr("Saved %1").arg(QFileInfo(f).fileName()));
    });
    update();
}

void TFormMain::MenuDefaultDirectoryClick() {
    if (busy_) return;
    dirWindow_->ShowFolder(DefaultFolder(settings_.defaultDirectory, options_.workingDirectory));
}

void TFormMain::DefaultDirectoryChosen() {
    Guarded([this] {
        const std::filesystem::path folder = dirWindow_->Folder();
        if (folder.empty()) return;
        // Changed before the file is written, so the new folder holds for this run even if saving
        // it throws. A failure to enter the folder is ignored, and the choice is still stored.
        settings_.defaultDirectory = folder.string();
        std::error_code ec;
        std::filesystem::current_path(folder, ec);
        SaveDefaultDirectory(IniPath(), settings_.defaultDirectory);
    });
}

void TFormMain::RestartInLanguage(const std::string& language) {
    if (busy_) return;
    Guarded([&] {
        // Has to come before the restart, because the new process takes its language from this
        // file. If the write throws, Guarded reports it and the program stays open in its present
        // language.
        SaveLanguage(IniPath(), language);
        // Anew, at once: no question about unsaved data (the working copy keeps it), no
        // geometry or parameters saved.
        restarting_ = true;
        if (options_.restart) options_.restart();
        close();
    });
}

// The flag and the two menu items go together: the slots test the flag themselves and do not rely
// on the disabled items. Nothing in this class takes the access back, so it lasts as long as the
// window.
void TFormMain::GrantMaintenanceAccess() {
    maintenanceAccess_ = true;
    Action("MenuConfiguration")->setEnabled(true);
    Action("MenuTest")->setEnabled(true);
}

void TFormMain::MenuInitializationClick() {
    if (busy_) return;
    // The data on display are closed before the probe is even contacted, so they are gone from the
    // window when the connection fails too.
    FermerSession();
    Guarded([this] {
        ProbeClockReading probeClock;
        FlowOutcome outcome;
        {
            // The block ends the scope before anything is shown: the clock window and the failure
            // messages come up with the normal cursor, the menus on and busy_ cleared.
            BusyScope scope(this, readWindow_, busy_);
            outcome = ReadProbeClock(links_.ForCommands(), probeClock);
        }
        if (outcome != FlowOutcome::Done) return ShowOutcome(outcome);
        clockWindow_->ShowClocks(probeClock);
    });
}

void TFormMain::MenuConfigurationClick() {
    if (busy_ || !maintenanceAccess_) return;
    configWindow_->OpenInMode(ParametersMode::Configuration, maintenanceAccess_);
}

void TFormMain::MenuParametersClick() {
    if (busy_ || session_->State() == SessionState::NoData) return;
    configWindow_->OpenInMode(ParametersMode::View, maintenanceAccess_);
}

void TFormMain::MenuMaintenanceClick() {
    if (!busy_) passwordWindow_->open();
}

void TFormMain::MenuTestClick() {
    if (busy_ || !maintenanceAccess_) return;
    // Built at the first use and kept for the next; as a child of this window it is deleted with
    // it.
    if (!checkWindow_) checkWindow_ = new TFormCheck(links_, dialogs_, this);
    checkWindow_->OpenTests();
}

void TFormMain::ShowLinkWork(bool on) {
    if (!on) {
        statusWork_->clear();
        return;
    }
    // A port that does not answer takes seconds: the user sees what is being tried.
    const QString link =
        links_.mode == CommMode::Serial ? FromCp1252(links_.Serial().PortName()) : tr("USB");
    statusWork_->setText(tr("Connecting to the probe (%1)...").arg(link));
    // Lets the text be painted now, before the link blocks the thread. User input is left out, so
    // a click or a key cannot start anything in between.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TFormMain::DrawLastConfiguration() {
    Guarded([this] {
        DisplayConfig config = DisplayConfig::Load(IniPath());
        config.SetWholeRange(store_);
        config.CheckAll(store_);
        // With no chart chosen, draw is not called and chartsCurrent_ stays false, so the next
        // cancel of the display window comes through here again.
        bool any = false;
        for (int w = 0; w < kChartWindows; ++w) any = any || config.Shown(w);
        if (!any) {
            InitMainScreen(true);  // nothing configured to show: the logo, not an empty area
            return;
        }
        const AppliedNumbers numbers = ApplyOkNumbers(config, store_.Count());
        // Goes through the same callback as the display window, so the logo, the flag and the
        // menus are handled in one place.
        displayWindow_->draw(config, numbers, DisplayRange(config, store_));
    });
}

// The two ways are not symmetrical: true hides the charts, but false only removes the logo. The
// charts stay hidden until the draw callback shows them, and ShowDisplay relies on that to
// recognise data that have not been drawn.
void TFormMain::InitMainScreen(bool disp) {
    logo_->setVisible(disp);
    link_->setVisible(disp);
    if (disp) charts_->hide();
}

// The session closes first because the caption and the menus are worked out from its state. The
// charts are hidden before UpdateMenus, which looks at whether they are visible.
void TFormMain::FermerSession() {
    session_->FermerSession();
    charts_->ClearReadout();
    SetCaption();
    InitMainScreen(true);
    UpdateMenus();
}

// Returns false after telling the user when the session refuses the file, and lets exceptions
// through to the caller's Guarded. The callers close the previous session first. With controle
// false, a file without its END line is accepted, as Import needs.
bool TFormMain::OuvrirSession(const std::filesystem::path& fichier, bool controle) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool ok = false;
    try {
        ok = session_->OuvrirSession(fichier, controle);
    } catch (...) {
        // Off before the exception goes on, so the wait cursor does not depend on what the caller
        // does with it.
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    if (!ok) {
        // The usual words first, then which file and why.
        dialogs_.Warning(this, tr("Invalid file") + "\n" + FromCp1252(fichier.string()) + ": " +
                                   Translated(session_->RefusalReason()));
        return false;
    }
    UpdateMenus();
    InitMainScreen(false);
    SetCaption();
    // Only after the file was accepted: a refused file does not get into the recent files.
    RememberFile(fichier);
    Say(tr("Opened %1: %2 measurements")
            .arg(FromCp1252(fichier.filename().string()))
            .arg(store_.Count()));
    if (session_->LastBlockCut()) {
        dialogs_.Information(this, tr("The file ends in the middle of its last measurement: that "
                                      "measurement was left out."));
    }
    ShowDisplay();
    return true;
}

void TFormMain::ShowDisplay() {
    // Hidden charts mean that new data were closed over or loaded since the last drawing, so a
    // cancel must draw them. When the window is opened from the menu over visible charts, the flag
    // stays true and a cancel leaves the charts as they are.
    if (session_->State() != SessionState::NoData && !charts_->isVisible()) chartsCurrent_ = false;
    // The charts' summaries of the measurements are made while the user chooses what to see,
    // those of the window's choice as it opens first.
    summaries_.Start();
    charts_->DeleteCursors();
    // FormShow comes before Config() is read, so that the preferred summaries follow the choice
    // the window opens with. open() returns at once; the result arrives later through draw or the
    // rejected signal.
    displayWindow_->FormShow();
    summaries_.Prefer(SummarisedSequences(displayWindow_->Config()));
    displayWindow_->open();
}

void TFormMain::MenuOpenClick() {
    OpenCommand(tr("Open"), /*controle=*/true);
}

// Import accepts a file without its END line.
void TFormMain::MenuImportClick() {
    OpenCommand(tr("Import"), /*controle=*/false);
}

void TFormMain::OpenCommand(const QString& caption, bool controle) {
    if (busy_) return;
    Guarded([&] {
        const QString f = dialogs_.OpenFile(
            this, caption,
            QString::fromStdString(
                DefaultFolder(settings_.defaultDirectory, options_.workingDirectory).string()),
            tr("KVO File (*.kvo)"));
        // A cancelled file dialog leaves before FermerSession, so the data on display stay.
        if (f.isEmpty()) return;
        FermerSession();
        OuvrirSession(PathFromQString(f), controle);
    });
}

void TFormMain::MenuCloseClick() {
    if (!busy_) FermerSession();
}

void TFormMain::MenuSaveAsClick() {
    if (busy_) return;
    Guarded([this] {
        const QString proposed =
            FromCp1252(session_->ProposedSaveName(ToCp1252(saveDialogFileName)));
        const QString f = dialogs_.SaveFile(this, tr("Save As"), proposed, tr("KVO File (*.kvo)"));
        if (f.isEmpty()) return;
        QString dest = f;
        // Only a name without a suffix is completed: "run3" becomes "run3.kvo", while "run3.dat"
        // is kept.
        if (QFileInfo(dest).suffix().isEmpty()) dest += ".kvo";
        // The name is kept for later proposals: Save As, the screenshot and the save question at
        // the end all start from it.
        saveDialogFileName = dest;
        session_->SaveAs(PathFromQString(dest));
        // The saved session now has a new state and file, so the menus and the title are worked
        // out again after SaveAs, not before.
        UpdateMenus();
        SetCaption();
        RememberFile(PathFromQString(dest));
        Say(tr("Saved %1").arg(QFileInfo(dest).fileName()));
    });
}

void TFormMain::DropFiles(const QStringList& paths) {
    if (paths.isEmpty()) return;
    const QString first = paths.front();
    // Only the first of several dropped files counts, and the suffix must be in lower case:
    // "a.KVO" is passed over without a message. The data on display are closed only after this
    // test.
    if (busy_ || !first.endsWith(".kvo", Qt::CaseSensitive)) return;
    Guarded([&] {
        FermerSession();
        OuvrirSession(PathFromQString(first), true);
    });
}

void TFormMain::dragEnterEvent(QDragEnterEvent* event) {
    // Any dragged address is accepted at this point; the suffix is looked at only when the file is
    // dropped.
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TFormMain::dropEvent(QDropEvent* event) {
    QStringList paths;
    // An address that is not a local file gives an empty path, which DropFiles then turns away by
    // its suffix.
    for (const QUrl& u : event->mimeData()->urls()) paths << u.toLocalFile();
    DropFiles(paths);
}

void TFormMain::MenuReadClick() {
    ReadAllDataFlow(Memory::Internal);
}
void TFormMain::MenuReadExtClick() {
    ReadAllDataFlow(Memory::External);
}

// Gives an outcome its message; only Loaded does more, taking the new data into the session and on
// to the display window. Done and Cancelled are silent. There is no default, so an outcome without
// a case here would pass without a word.
void TFormMain::ShowOutcome(FlowOutcome outcome) {
    switch (outcome) {
        case FlowOutcome::ConnectionFailed:
            dialogs_.Warning(this, tr("Connexion Failed !"));
            break;
        case FlowOutcome::MemoryReader:
            dialogs_.Warning(this, tr("Memory Reader Detected. Cannot Proceed."));
            break;
        case FlowOutcome::NotEnoughMeasurements:
            dialogs_.Information(this, tr("Not enough measurements !"));
            break;
        case FlowOutcome::MemoryEmpty:
            dialogs_.Information(this, tr("The probe memory is empty !"));
            break;
        case FlowOutcome::InvalidFile:
            dialogs_.Warning(this, tr("Fichier invalide"));
            break;
        case FlowOutcome::ReadDamaged:
            dialogs_.Warning(
                this, tr("The data read are damaged: fewer than half of the measurements "
                         "could be kept. Nothing was changed; read the probe again.") +
                          "\n\n" + QString::fromStdString(session_->Working().LastRead().Text()));
            break;
        case FlowOutcome::IntervalNotEnough:
            dialogs_.Information(this, tr("Not enough measurements in the selected interval."));
            break;
        case FlowOutcome::IntervalEmpty:
            dialogs_.Information(this, tr("There are no measurement in the selected interval."));
            break;
        case FlowOutcome::Loaded:
            // The session has to learn of the measurements first: the menus, the title and
            // ShowDisplay all depend on its state no longer being NoData.
            session_->ReadLoaded(store_.Count());
            UpdateMenus();
            SetCaption();
            if (const ReadReport& report = session_->Working().LastRead(); !report.Whole()) {
                // Kept, but not all of it: the user is told before looking at the data.
                dialogs_.Warning(this,
                                 tr("Not every measurement announced by the probe could be kept.") +
                                     "\n\n" + Translated(report.Summary()));
            }
            Say(tr("%1 measurements read from the probe").arg(store_.Count()));
            ShowDisplay();
            break;
        case FlowOutcome::CommunicationFailure:
            dialogs_.Error(this, tr("Communication failure"));
            break;
        case FlowOutcome::ResumeRefused:
            dialogs_.Warning(this, Translated("kvo::Outcome", OutcomeMessage(outcome)));
            break;
        case FlowOutcome::Initialized:
        case FlowOutcome::InitializationFailed:
        case FlowOutcome::ModemCannotTransfer:
            dialogs_.Information(this, Translated("kvo::Outcome", OutcomeMessage(outcome)));
            break;
        case FlowOutcome::Done:
        case FlowOutcome::Cancelled:
            break;
    }
}

void TFormMain::ReadAllDataFlow(Memory memory) {
    if (busy_) return;
    // A serial read of this memory that stopped before its end can be resumed.
    bool resume = false;
    if (links_.mode == CommMode::Serial) {
        std::optional<PartialRead> part;
        // Guarded on its own: if the kept part cannot be loaded, the user sees the error, part
        // stays empty and a read from the start follows.
        Guarded([&] { part = LoadPartialRead(session_->Working().Directory()); });
        // The part must come from the memory asked for: a stopped read of the external memory is
        // not offered when the internal one is to be read.
        if (part && part->memory == memory) {
            const auto answer = dialogs_.AskYesNoCancel(
                this, tr("The last read stopped after %1 of %2 measurements. Resume it?")
                          .arg(part->held)
                          .arg(part->announced));
            // Leaves before the session is closed, so Cancel keeps the data on display. No goes on
            // with a fresh read, and Yes resumes.
            if (answer == UserDialogs::Answer::Cancel) return;
            resume = answer == UserDialogs::Answer::Yes;
        }
    }
    FermerSession();
    Guarded([&] {
        BusyScope scope(this, readWindow_, busy_);
        readWindow_->FormShow();
        ShowingSink sink(readWindow_);
        ReadAllDataRequest request;
        request.memory = memory;
        request.englishMonths = settings_.English();
        const CancelCheck abort = [this] { return readWindow_->AbortRequested(); };
        const ReadAllDataResult r =
            resume ? ResumeReadAllData(links_.ForCommands(), links_.Serial(), session_->Working(),
                                       request, block_, store_, sink, abort)
                   : ReadAllData(links_.ForCommands(), session_->Working(), request, block_, store_,
                                 sink, abort);
        // Stored before the outcome is examined, so the session takes over the parameters after a
        // cancelled or failed read as well.
        session_->probe = r.parameters;
        // The messages below appear while the scope is still alive, so the window and the wait
        // cursor are removed by hand. busy_ stays true meanwhile, which keeps other commands from
        // starting behind a message; hiding the window again in the destructor changes nothing.
        readWindow_->hide();
        QApplication::restoreOverrideCursor();
        // Two ends say more than ShowOutcome can: a refused resume gives its reason, and a
        // cancelled read tells how many measurements are kept. With 120 kept the user is told so;
        // with none, ShowOutcome stays silent about the cancel.
        if (r.outcome == FlowOutcome::ResumeRefused) {
            dialogs_.Warning(
                this, Translated("kvo::Outcome", r.refusal) +
                          (r.refusalDetail.empty() ? QString()
                                                   : " (" + Translated(r.refusalDetail) + ")") +
                          "\n" + Translated("kvo::Outcome", OutcomeMessage(r.outcome)));
        } else if (r.outcome == FlowOutcome::Cancelled && r.keptForResume > 0) {
            dialogs_.Information(this, tr("The %1 measurements received are kept: the next Read "
                                          "All Data can resume the read.")
                                           .arg(r.keptForResume));
        } else {
            ShowOutcome(r.outcome);
        }
        QApplication::setOverrideCursor(Qt::WaitCursor);  // balanced by the scope
    });
}

void TFormMain::MenuIntervalClick() {
    ReadIntervalFlow(Memory::Internal);
}
void TFormMain::MenuIntervalExtClick() {
    ReadIntervalFlow(Memory::External);
}

// The launch date comes from block_, so PrepareIntervalRead must have run before. A cancel gives
// no value, which ends the flow.
std::optional<std::pair<std::string, std::string>> TFormMain::AskIntervalDates(int counter) {
    intervalWindow_->Prepare(block_.Field(0, master_field::kLaunchDate), counter,
                             QDate::currentDate().toString("dd/MM/yyyy").toStdString());
    if (intervalWindow_->exec() != QDialog::Accepted) return std::nullopt;
    return std::make_pair(intervalWindow_->StartText(), intervalWindow_->EndText());
}

void TFormMain::ReadIntervalFlow(Memory memory) {
    if (busy_) return;
    FermerSession();
    Guarded([&] {
        ProbeLink& link = links_.ForCommands();
        IntervalStart start;
        {
            // The read has two scopes with the date window between them. The first ends here so
            // that the user can type the dates without the wait cursor and the reading window; in
            // between, the modal window keeps the main one out of reach.
            BusyScope scope(this, readWindow_, busy_);
            start = PrepareIntervalRead(link, memory,
                                        LinkForHeaderReads(comm_.mode) != LinkKind::None, block_);
        }
        if (start.outcome != FlowOutcome::Done) return ShowOutcome(start.outcome);
        const auto dates = AskIntervalDates(start.counter);
        if (!dates) return;
        FlowOutcome outcome;
        {
            BusyScope scope(this, readWindow_, busy_);
            readWindow_->FormShow();
            ShowingSink sink(readWindow_);
            IntervalRequest request;
            request.mode = comm_.mode;
            request.memory = memory;
            request.start = dates->first;
            request.end = dates->second;
            outcome = ReadInterval(link, &links_.Serial(), session_->Working(), request, block_,
                                   store_, sink, [this] { return readWindow_->AbortRequested(); });
        }
        // Called after the scope has ended, so the cursor needs no taking off and putting back as
        // in ReadAllDataFlow.
        ShowOutcome(outcome);
    });
}

void TFormMain::MenuStopClick() {
    if (busy_) return;
    Guarded([this] {
        // The session is not closed here: stopping the probe leaves the data on display.
        BusyScope scope(this, readWindow_, busy_);
        const FlowOutcome outcome = StopProbe(links_.ForCommands());
        QApplication::restoreOverrideCursor();
        if (outcome == FlowOutcome::Done) {
            dialogs_.Information(this, tr("The probe has been stopped."));
        } else {
            ShowOutcome(outcome);
        }
        QApplication::setOverrideCursor(Qt::WaitCursor);  // balanced by the scope
    });
}

void TFormMain::MenuCommunicationsClick() {
    if (busy_) return;
    Guarded([this] {
        // Three sources in turn: the settings in use as a fallback, the stored ones if they load,
        // and the mode in use on top. If kvo.ini says serial but the program now works over USB,
        // the window opens with the stored port and with USB.
        CommSettings stored = comm_;
        try {
            stored = CommSettings::Load(IniPath());
        } catch (const Error&) {
        }
        stored.mode = comm_.mode;
        commWindow_->LoadSettings(stored);
        commWindow_->open();
    });
}

void TFormMain::MenuWhatClick() {
    if (!busy_) aboutWindow_->open();
}

void TFormMain::MenuMergeClick() {
    if (busy_) return;
    mergeWindow_->FormShow(FromCp1252(settings_.defaultDirectory));
    mergeWindow_->open();
}

void TFormMain::MenuConvertClick() {
    if (busy_) return;
    conversionWindow_->FormShow(FromCp1252(settings_.defaultDirectory));
    conversionWindow_->open();
}

void TFormMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
}

void TFormMain::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Waits for the first activation after the start. The flag is cleared before anything else,
    // since the dialogs that follow cause further activations and the file would be opened again.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && pendingCommandLine_) {
        pendingCommandLine_ = false;
        const auto file = options_.commandLineFile;
        // A delay of 0 lets this event finish before the file is opened from the event loop. The
        // timer is tied to the window, so nothing runs if the window is destroyed first.
        QTimer::singleShot(0, this, [this, file] {
            Guarded([&] {
                FermerSession();
                OuvrirSession(file, true);
            });
        });
    }
}

// The checks go from strongest to weakest: a running flow refuses the close, a restart accepts it
// without storing anything, and otherwise unsaved data are asked about. Cancel or a failed save
// clears close, which keeps the window open; answering No lets it go on.
void TFormMain::closeEvent(QCloseEvent* event) {
    if (busy_) {
        event->ignore();
        return;
    }
    if (restarting_) {
        event->accept();
        return;
    }
    bool close = true;
    if (session_->State() == SessionState::Unsaved) {
        const auto answer = dialogs_.AskYesNoCancel(
            this, tr("Current data have not been saved ! Save before exit ?"));
        if (answer == UserDialogs::Answer::Cancel) {
            close = false;
        } else if (answer == UserDialogs::Answer::Yes) {
            const QString f = dialogs_.SaveFile(
                this, tr("Save As"),
                FromCp1252(session_->ProposedSaveName(ToCp1252(saveDialogFileName))),
                tr("KVO File (*.kvo)"));
            if (!f.isEmpty()) {
                try {
                    session_->SaveUnchanged(PathFromQString(f));
                } catch (const std::exception& e) {
                    // Not saved: say why and stay, so that nothing is lost.
                    dialogs_.Error(this, ErrorText(e));
                    close = false;
                }
            }
        }
    }
    // The parameters are stored on every close request, whatever the answer.
    try {
        // A failure here is reported but does not stop the close: the local close flag is left as
        // the question above set it.
        block_.SaveParameters(IniPath());
    } catch (const std::exception& e) {
        dialogs_.Error(this, ErrorText(e));
    }
    // Tested before the geometry is saved, so a refused close does not store a position.
    if (!close) {
        event->ignore();
        return;
    }
    try {
        // The frame's position and the inside's size, as they are given back at the start.
        const QRect frame = frameGeometry();
        // The two measures must not be mixed up: if the frame's height were stored and then given
        // to resize, a title bar of 30 pixels would make the window 30 pixels taller at each
        // start.
        SaveGeometry(IniPath(), frame.x(), frame.y(), width(), height());
    } catch (const std::exception&) {
        // The geometry is a convenience; a read-only folder must not keep the program open.
    }
    event->accept();
}

}  // namespace kvo
