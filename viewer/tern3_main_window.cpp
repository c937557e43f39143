/*
 * Builds the main window of the probe program and turns its menu items into probe readings, file
 * copies and child windows. What the menus allow depends on `state_`: a reading moves it from None
 * to Read, a successful save to Saved, and closing the data back to None; UpdateMenus has to
 * follow each change. Reading, initialization and configuration first ask ProbeFree, because the
 * calibration window uses the same probe. The child windows share that probe too, so the block
 * filled by one of them is what the parameters window shows later.
 */
#include "viewer/tern3_main_window.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <fstream>
#include <iterator>

#include "common/cp1252.h"
#include "common/errors.h"
#include "common/safe_file.h"
#include "common/translated_text.h"
#include "maintenance/access.h"
#include "shared_windows/admin_window.h"
#include "shared_windows/default_directory_window.h"
#include "shared_windows/guide_window.h"
#include "shared_windows/password_dialog.h"
#include "viewer/calibration_window.h"
#include "viewer/tern3_about_window.h"
#include "viewer/tern3_clock_window.h"
#include "viewer/tern3_parameters_window.h"
#include "viewer/tern3_read_window.h"
#include "viewer/tern3_texts.h"

namespace kvo {

namespace {

// Binary mode keeps the bytes as they are on disk, line ends included, so the copy made by
// SaveData is exact. An empty file gives an empty string; only a file that cannot be opened
// throws.
std::string ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw IoError("Cannot open file " + path.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The user's decimal separator, when it is one byte; "." otherwise.
char DecimalSeparator() {
    // A comma or a point passes as it is. A separator outside ASCII, such as the Arabic U+066B,
    // does not fit the single char the read options take and becomes '.'.
    const QString point = QLocale().decimalPoint();
    return point.size() == 1 && point[0].unicode() < 0x80 ? static_cast<char>(point[0].unicode())
                                                          : '.';
}

// The user's documents folder, else the home folder, else `fallback`: where the save dialog
// starts when no default folder is set.
std::filesystem::path DocumentsFolder(const std::filesystem::path& fallback) {
    // The error code overload keeps a missing or unreadable folder from throwing; such a folder
    // only moves the search on to the next location.
    std::error_code ec;
    for (const auto location : {QStandardPaths::DocumentsLocation, QStandardPaths::HomeLocation}) {
        const std::filesystem::path p(QStandardPaths::writableLocation(location).toStdU16String());
        if (!p.empty() && std::filesystem::is_directory(p, ec)) return p;
    }
    return fallback;
}

}  // namespace

// Both pointers of the options are dereferenced in the initializer list, so they must be set, and
// what they point to must outlive the window. `options_` is filled first because SettingsFile()
// reads the working folder from it.
TFormTern3Main::TFormTern3Main(const Tern3WindowOptions& options, QWidget* parent)
    : QMainWindow(parent), options_(options), dialogs_(*options.dialogs), links_(*options.links) {
    setObjectName("FormMain");
    settings_ = ViewerSettings::Load(SettingsFile(), DocumentsFolder(options_.workingDirectory));

    logo_ = new QLabel;
    logo_->setPixmap(Tern3Logo(96));
    logo_->setAlignment(Qt::AlignCenter);
    text_ = new QPlainTextEdit;
    text_->setObjectName("TextView");
    text_->setReadOnly(true);
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    text_->setFont(mono);
    // The text view and the logo share the central area and take turns: the logo shows while there
    // is no data, the text after a successful reading.
    text_->hide();
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->addWidget(logo_);
    layout->addWidget(text_, 1);
    setCentralWidget(central);

    // The windows, in the order the program has always made them.
    calibrationWindow_ = new TFormEtalonnageHT(links_.Probe(), links_.Clock(), dialogs_, this);
    // Modal windows keep the main window out of reach while they are shown.
    calibrationWindow_->setWindowModality(Qt::ApplicationModal);
    aboutWindow_ = new TFormTern3About(this);
    // The page can be fixed here because the language does not change within a run;
    // RestartInLanguage starts a new process instead.
    aboutWindow_->guidePage = GuidePage();
    auto* guide = new QShortcut(QKeySequence::HelpContents, this);
    connect(guide, &QShortcut::activated, this, [this] { ShowUserGuide(this, GuidePage()); });
    readWindow_ = new TFormTern3Read(options_.workingDirectory, this);
    passwordWindow_ = new TFormPassword(dialogs_, this);
    passwordWindow_->SetTexts(tr("Identification"), tr("Mot de passe"), tr("Annuler"),
                              tr("Mot de passe incorrect !"));
    dirWindow_ = new TFormDir(this);
    dirWindow_->setWindowTitle(tr("Répertoire par défaut"));
    // The new folder counts for this session as soon as it is accepted, even if writing it to the
    // settings then fails. Failure to make it the current folder is ignored, as SaveData uses
    // `settings_.directory` and not the current folder. SettingsFile() is evaluated after that
    // change, so the working folder in the options must be an absolute path, or the settings would
    // be looked for elsewhere.
    connect(dirWindow_, &QDialog::accepted, this, [this] {
        const std::filesystem::path folder = dirWindow_->Folder();
        if (folder.empty()) return;
        settings_.directory = folder;
        std::error_code ec;
        std::filesystem::current_path(folder, ec);
        try {
            ViewerSettings::SaveDirectory(SettingsFile(), folder);
        } catch (const std::exception& e) {
            dialogs_.Error(this, ErrorText(e));
        }
    });
    configWindow_ = new TFormTern3Config(links_.Probe(), dialogs_, SettingsFile(), this);
    configWindow_->setWindowModality(Qt::ApplicationModal);
    clockWindow_ = new TFormTern3Clock(links_.Probe(), dialogs_, this);
    clockWindow_->setWindowModality(Qt::ApplicationModal);
    // The clock window knows nothing of the parameters window; this callback links the two steps
    // of an initialization. The member is read when the callback runs, so it follows whatever
    // `configWindow_` then points to.
    clockWindow_->proceed = [this] {
        configWindow_->OpenIn(TFormTern3Config::Mode::Initialization);
    };
    adminWindow_ = new TFormAdmin(dialogs_, "Tern3", this);
    connect(passwordWindow_, &TFormPassword::accessGranted, this,
            &TFormTern3Main::GrantMaintenanceAccess);
    // The picture is loaded anew at each request, from the working folder rather than the default
    // folder the user may have chosen.
    connect(passwordWindow_, &TFormPassword::adminRequested, this, [this] {
        adminWindow_->LoadPicture((options_.workingDirectory / "constrct.gif").string());
        adminWindow_->show();
    });

    // The menus must exist before UpdateMenus below looks their items up, and the access setting
    // must be read before it too, as it decides the state of "Configuration".
    BuildMenus();
    // This user's "Access" setting opens "Configuration" from the start; the fields of the
    // parameters window stay as they are (only the password opens them).
    maintenanceAccess_ = ReadAutoAccess("Tern3");
    SetCaption();
    UpdateMenus();
    resize(760, 560);
}

TFormTern3Main::~TFormTern3Main() = default;

// The settings stay with the working folder given at start. Choosing another default folder for
// saving does not move them.
std::filesystem::path TFormTern3Main::SettingsFile() const {
    return options_.workingDirectory / std::string(kTern3IniName);
}

// The object names given here are the keys by which Action() finds the items, so renaming one
// means changing its users as well. They are not translated, unlike the captions. The `slot`
// parameter is generic so that a member function and a lambda can both be passed.
void TFormTern3Main::BuildMenus() {
    auto item = [this](QMenu* menu, const char* name, const QString& caption, auto slot) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    // These items sit directly on the menu bar and act on one click, with no menu opening below
    // them.
    auto top = [this](const char* name, const QString& caption, auto slot) {
        QAction* a = menuBar()->addAction(caption);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    QMenu* file = menuBar()->addMenu(tr("  Fichier  "));
    item(file, "MenuDefaultDirectory", tr("Répertoire par défaut"),
         &TFormTern3Main::MenuDefaultDirectoryClick);
    QMenu* language = file->addMenu(tr("Langue"));
    // The group is exclusive by default, so checking one language unchecks the other. The initial
    // setChecked does not emit `triggered`, so building the menu cannot start a language change.
    auto* group = new QActionGroup(this);
    QAction* english = language->addAction(QStringLiteral("English"));
    QAction* french = language->addAction(QStringLiteral("Francais"));
    english->setObjectName("MenuEnglish");
    french->setObjectName("MenuFrancais");
    for (QAction* a : {english, french}) {
        a->setCheckable(true);
        group->addAction(a);
    }
    (settings_.english ? english : french)->setChecked(true);
    connect(english, &QAction::triggered, this, [this] { RestartInLanguage(true); });
    connect(french, &QAction::triggered, this, [this] { RestartInLanguage(false); });
    file->addSeparator();
    item(file, "MenuClose", tr("Fermer"), &TFormTern3Main::MenuCloseClick);
    QAction* saveAs =
        item(file, "MenuSaveAs", tr("Enregistrer Sous"), &TFormTern3Main::MenuSaveAsClick);
    saveAs->setShortcut(QKeySequence::Save);
    file->addSeparator();
    QAction* exit = item(file, "MenuExit", tr("Quitter"), &TFormTern3Main::MenuExitClick);
    exit->setShortcut(QKeySequence::Quit);

    QMenu* probe = menuBar()->addMenu(tr("  Sonde  "));
    QAction* read = item(probe, "MenuRead", tr("Lecture"), &TFormTern3Main::MenuReadClick);
    read->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    item(probe, "MenuInitialization", tr("Initialisation"),
         &TFormTern3Main::MenuInitializationClick);
    item(probe, "MenuConfiguration", tr("Configuration"), &TFormTern3Main::MenuConfigurationClick);
    top("MenuParameters", tr("  Paramètres  "), &TFormTern3Main::MenuParametersClick);
    top("EtalonnageHT1", tr("  Etalonnage HT  "), &TFormTern3Main::MenuCalibrationClick);
    top("MenuMaintenance", tr("  Maintenance  "), &TFormTern3Main::MenuMaintenanceClick);
    top("MenuWhat", QStringLiteral("  ?  "), [this] { aboutWindow_->open(); });
}

// Returns null for a name no item carries. UpdateMenus uses the result unchecked, so its names
// must match those of BuildMenus.
QAction* TFormTern3Main::Action(const char* name) const {
    return findChild<QAction*>(QString::fromLatin1(name));
}

void TFormTern3Main::UpdateMenus() {
    // Data that was read and data that was saved enable the same items; the difference between
    // them matters only to closeEvent. "Configuration" depends on the access alone, whether there
    // is data or not.
    const bool hasData = state_ != DataState::None;
    Action("MenuParameters")->setEnabled(hasData);
    Action("MenuSaveAs")->setEnabled(hasData);
    Action("MenuClose")->setEnabled(hasData);
    Action("MenuConfiguration")->setEnabled(maintenanceAccess_);
}

void TFormTern3Main::SetCaption(const QString& savedName) {
    QString caption = QString::fromStdString(ViewerCaption(savedName.toStdString()));
    if (options_.demo) caption += tr(" (démo)");
    setWindowTitle(caption);
}

// Returns true when the probe may be used. Otherwise it has already told the user why, so callers
// simply return.
bool TFormTern3Main::ProbeFree() {
    if (!calibrationWindow_->Running()) return true;
    dialogs_.Information(this, tr("Un étalonnage haute-tension est en cours : arrêtez-le avant "
                                  "toute autre opération sur la sonde."));
    return false;
}

void TFormTern3Main::MenuReadClick() {
    if (!ProbeFree()) return;
    // The previous data is put away before the probe is asked. After a failure or a cancelled
    // reading the window therefore shows the logo with the data items disabled, never old data
    // beside a new attempt.
    SetCaption();
    text_->hide();
    logo_->show();
    state_ = DataState::None;
    UpdateMenus();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Tern3ReadOptions o;
    o.workingDirectory = options_.workingDirectory;
    o.decimalSeparator = DecimalSeparator();
    o.frenchMonths = !settings_.english;
    Tern3ReadResult result;
    QString failure;
    // The exception is turned into a text instead of being reported in the handler, so that Finish
    // and the cursor's restoration below run on both paths, before a message box opens. Override
    // cursors are stacked, so each one set needs exactly one restore.
    try {
        // The read window serves twice: the flow reports to it, and the lambda asks it whether the
        // user wants to stop.
        result = ReadTern3(links_.Probe(), o, *readWindow_,
                           [this] { return readWindow_->AbortRequested(); });
    } catch (const std::exception& e) {
        failure = ErrorText(e);
    }
    readWindow_->Finish();
    QApplication::restoreOverrideCursor();
    if (!failure.isEmpty()) {
        dialogs_.Error(this, failure);
        return;
    }
    // Only Loaded goes on below. The other outcomes return with `state_` still None, so nothing
    // can be saved from a reading that did not complete.
    switch (result.outcome) {
        case FlowOutcome::Loaded:
            break;
        case FlowOutcome::ConnectionFailed:
            dialogs_.Warning(this, Tern3Text(OutcomeMessage(result.outcome, ProbeModel::Tern3)));
            return;
        case FlowOutcome::MemoryEmpty:
            dialogs_.Information(this,
                                 Tern3Text(OutcomeMessage(result.outcome, ProbeModel::Tern3)));
            return;
        default:
            return;  // cancelled: "meas.tmp" and "data.txt" as they were
    }
    // The view shows the converted file, decoded from code page 1252. If the file cannot be opened
    // the state stays None, although the reading itself went through.
    try {
        text_->setPlainText(FromCp1252(ReadWholeFile(result.dataFile)));
    } catch (const std::exception& e) {
        dialogs_.Error(this, ErrorText(e));
        return;
    }
    logo_->hide();
    text_->show();
    // Read, as opposed to Saved, is what makes closeEvent ask before the program ends.
    state_ = DataState::Read;
    UpdateMenus();
    // The warning comes after the display because the whole measurements are usable; only the
    // incomplete end of the memory was left out.
    if (result.conversion.trailingBytes > 0)
        dialogs_.Warning(this, tr("La mémoire lue se termine par %1 octets qui ne forment pas une "
                                  "mesure entière ; ils ont été ignorés.")
                                   .arg(result.conversion.trailingBytes));
}

// The bytes come from the file in the working folder, not from the text view, so the view's
// decoding has no effect on the copy. An empty result means cancelled or failed, and a failure has
// already been reported.
QString TFormTern3Main::SaveData() {
    // Never onto the working copy: the next Lecture replaces it.
    const std::filesystem::path working = options_.workingDirectory / "data.txt";
    std::filesystem::path folder = settings_.directory;
    std::error_code ec;
    if (folder.empty() || !std::filesystem::is_directory(folder, ec))
        folder = DocumentsFolder(options_.workingDirectory);
    // If the start folder is the working folder, the usual name would point at the working copy
    // itself. Then only the folder is proposed and the user has to type a name.
    const std::filesystem::path proposed =
        SameDestination(folder / "data.txt", working) ? folder : folder / "data.txt";
    // Only a refused destination asks again. Cancelling, or an error while reading or writing,
    // ends the loop with an empty name.
    for (;;) {
        const QString file = dialogs_.SaveFile(this, tr("Enregistrer Sous"),
                                               QString::fromStdU16String(proposed.u16string()),
                                               tr("Text File (*.txt)"));
        if (file.isEmpty()) return {};
        const std::filesystem::path target(file.toStdU16String());
        try {
            GuardDestination(target, working,
                             "data.txt of the working folder is replaced by the next Lecture: "
                             "choose another name or folder");
            // The source is read completely before the write begins, so an unreadable source
            // leaves an existing target untouched.
            WriteFileSafely(target, ReadWholeFile(working));
        } catch (const DestinationRefused&) {
            dialogs_.Warning(this, tr("Le fichier data.txt du dossier de travail est remplacé par "
                                      "la prochaine Lecture : choisissez un autre nom ou un autre "
                                      "dossier."));
            continue;
        } catch (const std::exception& e) {
            dialogs_.Error(this, ErrorText(e));
            return {};
        }
        return file;
    }
}

// The state becomes Saved only once the copy is written; a cancelled or failed save leaves it as
// it was, and closeEvent still asks about unsaved data.
void TFormTern3Main::MenuSaveAsClick() {
    if (state_ == DataState::None) return;
    const QString file = SaveData();
    if (file.isEmpty()) return;
    state_ = DataState::Saved;
    UpdateMenus();
    SetCaption(file);
}

// Only the display and the state are reset; "data.txt" stays on disk. With the state at None,
// closeEvent has nothing left to ask about.
void TFormTern3Main::MenuCloseClick() {
    text_->hide();
    text_->clear();
    logo_->show();
    state_ = DataState::None;
    UpdateMenus();
    SetCaption();
}

void TFormTern3Main::MenuExitClick() {
    // close() leads to closeEvent, so with unsaved data a second question follows this one.
    if (dialogs_.AskOkCancel(this, tr("Quitter ?"))) close();
}

// Ignoring the event keeps the window open, which is how Cancel works. Saved data, no data and a
// restart for the language all pass without a question.
void TFormTern3Main::closeEvent(QCloseEvent* event) {
    if (!restarting_ && state_ == DataState::Read) {
        const auto answer = dialogs_.AskYesNoCancel(
            this, tr("Les données en cours n'ont pas été enregistrées.\r\nVoulez-vous les "
                     "enregistrer avant de quitter ?"));
        if (answer == UserDialogs::Answer::Cancel) {
            event->ignore();
            return;
        }
        // Yes: the program closes whether a file was chosen or not.
        if (answer == UserDialogs::Answer::Yes) SaveData();
    }
    event->accept();
}

void TFormTern3Main::MenuDefaultDirectoryClick() {
    dirWindow_->setWindowModality(Qt::ApplicationModal);
    dirWindow_->ShowFolder(settings_.directory);
}

QString TFormTern3Main::GuidePage() const {
    return settings_.english ? ":/guide/tern3_en.html" : ":/guide/tern3_fr.html";
}

// The language is written first because the new process reads it from the settings when it starts;
// if that fails, this window stays open. `restarting_` must be set before close(), which runs
// closeEvent.
void TFormTern3Main::RestartInLanguage(bool english) {
    try {
        ViewerSettings::SaveLanguage(SettingsFile(), english);
    } catch (const std::exception& e) {
        dialogs_.Error(this, ErrorText(e));
        return;
    }
    restarting_ = true;
    if (options_.restart) options_.restart();
    close();
}

// The probe's clock is read before the clock window opens, and that window appears only if the
// reading is Done. `probeClock` means nothing for the other outcomes. Data already on display
// stays, as `state_` is not touched.
void TFormTern3Main::MenuInitializationClick() {
    if (!ProbeFree()) return;
    SetCaption();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    DateTime probeClock;
    FlowOutcome outcome = FlowOutcome::ConnectionFailed;
    QString failure;
    try {
        outcome = ReadTern3Clock(links_.Probe(), probeClock);
    } catch (const std::exception& e) {
        failure = ErrorText(e);
    }
    QApplication::restoreOverrideCursor();
    if (!failure.isEmpty()) {
        dialogs_.Error(this, failure);
        return;
    }
    if (outcome != FlowOutcome::Done) {
        dialogs_.Warning(this, Tern3Text(OutcomeMessage(outcome, ProbeModel::Tern3)));
        return;
    }
    clockWindow_->ShowClocks(probeClock);
}

void TFormTern3Main::MenuConfigurationClick() {
    // The slot is public and can be called without its menu item, so the access is checked here as
    // well.
    if (!maintenanceAccess_ || !ProbeFree()) return;
    configWindow_->OpenIn(TFormTern3Config::Mode::Configuration);
}

// No ProbeFree here: the View mode displays the block already held in memory and does not talk to
// the probe.
void TFormTern3Main::MenuParametersClick() {
    if (state_ == DataState::None) return;
    configWindow_->OpenIn(TFormTern3Config::Mode::View);
}

void TFormTern3Main::MenuCalibrationClick() {
    // The controls are reset only while no calibration runs, so reopening the window during one
    // keeps its progress on display.
    if (!calibrationWindow_->Running()) calibrationWindow_->RazControls();
    calibrationWindow_->show();
    calibrationWindow_->raise();
    calibrationWindow_->activateWindow();
}

void TFormTern3Main::MenuMaintenanceClick() {
    passwordWindow_->open();
}

// The password gives more than the access setting read at start: it also opens the fields of the
// parameters window. Nothing here withdraws the access again, so it lasts as long as the window.
void TFormTern3Main::GrantMaintenanceAccess() {
    maintenanceAccess_ = true;
    configWindow_->ActivateParameters();
    UpdateMenus();
}

}  // namespace kvo
