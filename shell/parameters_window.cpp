/*
 * Shows a probe's parameter block page by page and moves it between the window, parameter files
 * and the probe. A tab is a unit and a row of its list is a page; SelectPage stores the shown page
 * into block_ before it loads the next. The file and probe buttons work on block_, so their
 * handlers hide the page first and give up while shown_ is still set, which means a value could
 * not be stored. toCheck_ collects fields the user changed or a file supplied, and RefusedForField
 * checks them before a save, write or initialization. SetBusy locks the window while the probe is
 * in use.
 */
#include "shell/parameters_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

#include "common/cp1252.h"
#include "common/translated_text.h"
#include "shared_windows/language.h"
#include "shell/parameter_page.h"

namespace kvo {

namespace {

// Which field came back different, or that nothing came back.
QString DifferenceText(const InitializationResult& result) {
    // With a known difference the field's name and both values are shown, the values passed
    // through CutValue; otherwise the result's own text is translated and shown.
    if (result.difference) {
        // arg() with several strings replaces all markers in one pass, so a value that itself
        // contains "%2" is shown as it is.
        return QCoreApplication::translate("kvo::TFormConfig", "%1: sent \"%2\", read back \"%3\"")
            .arg(FromCp1252(result.DifferenceField()), FromCp1252(CutValue(result.sent)),
                 FromCp1252(CutValue(result.readBack)));
    }
    return Translated("kvo::ProbeSetup", result.DifferenceText());
}

std::filesystem::path ToPath(const QString& path) {
    // Goes through UTF-16, so that a file name with characters outside the local code page keeps
    // them.
    return std::filesystem::path(path.toStdU16String());
}

// Stacks two buttons in a box of their own, which OpenInMode shows or hides together with them.
// The layout makes the frame their parent.
QFrame* Frame(QPushButton* a, QPushButton* b) {
    auto* frame = new QFrame;
    frame->setFrameShape(QFrame::StyledPanel);
    auto* l = new QVBoxLayout(frame);
    l->addWidget(a);
    l->addWidget(b);
    return frame;
}

}  // namespace

// Builds all pages at once behind a hint label; SelectPage later only fills one and brings it to
// the front.
TFormConfig::TFormConfig(ParameterBlock& block, ProbeParameters& probe, ProbeLinks& links,
                         UserDialogs& dialogs, QWidget* parent)
    : QDialog(parent), block_(block), probe_(probe), links_(links), dialogs_(dialogs) {
    setObjectName("FormConfig");
    setWindowTitle(tr("Probe Parameters"));
    tabs_ = new QTabWidget;
    tabs_->setUsesScrollButtons(true);
    // The tab index is the unit number used throughout: 0 is the master, 1 and up are the sensors.
    // The sensor tabs share one set of pages, which is loaded anew for each unit.
    for (int t = 0; t < kUnitCount; ++t) {
        auto* list = new QListWidget;
        list->setObjectName(QString("List%1").arg(t));
        if (t == 0) {
            for (const char* name : kMasterPageNames)
                list->addItem("  " + QCoreApplication::translate("kvo::ParameterPage", name));
        } else {
            for (const char* name : kSensorPageNames)
                list->addItem("  " + QCoreApplication::translate("kvo::ParameterPage", name));
        }
        list->installEventFilter(this);
        // itemClicked comes only from a click, so setCurrentRow in SelectPage does not call
        // SelectPage again.
        connect(list, &QListWidget::itemClicked, this,
                [this, t, list](QListWidgetItem* item) { SelectPage(t, list->row(item)); });
        lists_.push_back(list);
        tabs_->addTab(list, t == 0 ? tr(" Master ") : tr(" Sensor %1 ").arg(t));
    }
    // Connected after the tabs are added, because adding the first one already emits
    // currentChanged.
    connect(tabs_, &QTabWidget::currentChanged, this, [this] { ClearSelectionAndHide(); });
    tabs_->setFixedWidth(300);

    area_ = new QStackedWidget;
    area_->setObjectName("PageArea");
    auto* none = new QLabel(tr("Choose a page in the list."));
    none->setAlignment(Qt::AlignCenter);
    none->setStyleSheet("color: palette(mid);");
    // Must be added first: HidePage returns to it as index 0.
    area_->addWidget(none);  // nothing shown
    // The order must match kMasterPageNames, because SelectPage uses the clicked row as the index
    // into masterPages_.
    for (const MasterPage p :
         {MasterPage::General, MasterPage::Measurements, MasterPage::Configuration,
          MasterPage::Network, MasterPage::Comments}) {
        masterPages_.push_back(new ParameterPage(MasterPageControls(p), /*masterRules=*/true));
        area_->addWidget(masterPages_.back());
        // status_ is created further down. The lambda reads the member only when a signal arrives,
        // so it may be connected before that.
        connect(masterPages_.back(), &ParameterPage::FieldChecked, this,
                [this](const QString& m) { status_->setText(m); });
    }
    // The same holds here for kSensorPageNames: row 2 of a sensor's list opens sensorPages_[2],
    // the Temperature page.
    for (const SensorPage p :
         {SensorPage::General, SensorPage::Radon, SensorPage::Temperature, SensorPage::Humidity,
          SensorPage::Pressure, SensorPage::Configuration}) {
        sensorPages_.push_back(new ParameterPage(SensorPageControls(p), /*masterRules=*/false));
        area_->addWidget(sensorPages_.back());
        connect(sensorPages_.back(), &ParameterPage::FieldChecked, this,
                [this](const QString& m) { status_->setText(m); });
    }

    auto button = [this](const char* name, const QString& caption, void (TFormConfig::*slot)()) {
        auto* b = new QPushButton(caption);
        b->setObjectName(name);
        // Close passes null, because QWidget::close returns bool and does not fit this slot type;
        // it is connected separately.
        if (slot) connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    close_ = button("ButtonClose", tr("Close"), nullptr);
    connect(close_, &QPushButton::clicked, this, &QDialog::close);
    loadFile_ = button("ButtonLoadFile", tr("Load File"), &TFormConfig::LoadFileClick);
    saveFile_ = button("ButtonSaveFile", tr("Save File"), &TFormConfig::SaveFileClick);
    readProbe_ = button("ButtonReadProbe", tr("Read Probe"), &TFormConfig::ReadProbeClick);
    writeProbe_ = button("ButtonWriteProbe", tr("Write Probe"), &TFormConfig::WriteProbeClick);
    initialize_ = button("ButtonInitialize", tr("Initialize"), &TFormConfig::InitializeClick);
    fileFrame_ = Frame(loadFile_, saveFile_);
    probeFrame_ = Frame(readProbe_, writeProbe_);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(close_);
    buttons->addWidget(fileFrame_);
    buttons->addWidget(probeFrame_);
    buttons->addWidget(initialize_);
    buttons->addStretch();

    auto* top = new QHBoxLayout;
    top->addWidget(tabs_);
    top->addWidget(area_, 1);
    top->addLayout(buttons);
    progress_ = new QProgressBar;
    progress_->setRange(0, 100);
    progress_->setTextVisible(true);  // an empty bar still reads as one
    status_ = new QLabel;
    status_->setObjectName("Status");
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(progress_);
    layout->addWidget(status_);
    // Read-only fields look it.
    setStyleSheet(
        "QLineEdit:read-only, QPlainTextEdit[readOnly=\"true\"] { background: "
        "palette(window); color: palette(text); }"
        "QLineEdit[invalid=\"true\"] { border: 2px solid #c62828; background: #fdecea; }");
    resize(1000, 640);
}

QListWidget* TFormConfig::List(int tab) const {
    // at() throws std::out_of_range for a tab that does not exist.
    return lists_.at(static_cast<std::size_t>(tab));
}

QPushButton* TFormConfig::Button(const QString& objectName) const {
    // Null when no button has that name; the names are those given in the constructor.
    return findChild<QPushButton*>(objectName);
}

// Prepares the window for a mode and opens it. open() returns at once with the window still
// showing, so the caller must not take the return for the end of the user's work.
void TFormConfig::OpenInMode(ParametersMode mode, bool maintenanceAccess) {
    mode_ = mode;
    access_ = maintenanceAccess;
    const bool config = mode == ParametersMode::Configuration;
    setWindowTitle(mode == ParametersMode::Initialization ? tr("Probe Initialization")
                                                          : tr("Probe Parameters"));
    // File and probe transfers belong to the Configuration mode and Initialize to the
    // Initialization mode; in View mode Close is the only button left.
    for (QWidget* w : {static_cast<QWidget*>(loadFile_), static_cast<QWidget*>(saveFile_),
                       static_cast<QWidget*>(readProbe_), static_cast<QWidget*>(writeProbe_),
                       fileFrame_, probeFrame_})
        w->setVisible(config);
    initialize_->setVisible(mode == ParametersMode::Initialization);
    area_->setEnabled(mode != ParametersMode::View);
    progress_->setValue(0);
    status_->clear();
    // Must run before toCheck_ is cleared: a page still shown stores its edits here and adds them
    // to toCheck_.
    ClearSelectionAndHide();
    // The Initialization mode starts from the header just read from the probe, the View mode
    // from a data file's: nothing of them is the user's yet.
    if (mode != ParametersMode::Configuration) toCheck_.clear();
    open();
}

// Runs an operation and turns a std::exception into an error box. The result tells the caller
// whether the operation ran to its end; other exception types pass through.
template <typename F>
bool TFormConfig::Guarded(F&& operation) {
    try {
        operation();
        return true;
    } catch (const std::exception& e) {
        // The error box would otherwise appear under the wait cursor. When the caller restores the
        // cursor again afterwards and none is left, Qt does nothing.
        QApplication::restoreOverrideCursor();
        dialogs_.Error(this, ErrorText(e));
        return false;
    }
}

void TFormConfig::Succeeded(const QString& text) {
    // SetBusy(false) clears the status line, so success has to be reported after it.
    status_->setText(text);
    emit succeeded(text);
}

// Stores the shown page into block_ and returns to the hint label. False means that the store
// failed: the page stays in view and shown_ stays set, which callers must take as a reason to
// stop.
bool TFormConfig::HidePage() {
    if (!shown_) return true;
    bool stored = false;
    Guarded([&] {
        const int unit = shown_->Unit();
        // The unit is noted with the field, because a field number alone does not tell which unit
        // it belongs to.
        for (const int field : shown_->Store(block_)) toCheck_.insert({unit, field});
        stored = true;
    });
    if (!stored) return false;  // the user can correct the value on the page
    shown_ = nullptr;
    area_->setCurrentIndex(0);
    return true;
}

void TFormConfig::ClearSelectionAndHide() {
    for (QListWidget* list : lists_) list->clearSelection();
    // The result is dropped here; handlers that depend on it test shown_ afterwards.
    HidePage();
}

void TFormConfig::SelectPage(int tab, int item) {
    // A page whose value cannot be stored has to stay, or the next page would replace it and the
    // user could not correct the entry.
    if (!HidePage()) return;
    List(tab)->setCurrentRow(item);
    Guarded([&] {
        ParameterPage* page = nullptr;
        if (tab == 0) {
            page = masterPages_.at(static_cast<std::size_t>(item));
        } else if (tab <= block_.SensorCount()) {
            // A tab above SensorCount() leaves `page` null and the hint label in view.
            page = sensorPages_.at(static_cast<std::size_t>(item));
        }
        if (!page) return;  // a sensor the probe does not have
        page->Load(block_, tab, mode_, access_, probe_);
        // Set only after Load has succeeded. If Load throws, no page counts as shown, and the next
        // HidePage does not store one that was not properly filled.
        shown_ = page;
        area_->setCurrentWidget(page);
    });
}

bool TFormConfig::eventFilter(QObject* watched, QEvent* event) {
    // Entering a list hides the page; the click that follows shows the chosen one.
    if (event->type() == QEvent::FocusIn && qobject_cast<QListWidget*>(watched)) {
        for (QListWidget* list : lists_) list->clearSelection();
        HidePage();
    }
    return QDialog::eventFilter(watched, event);
}

void TFormConfig::closeEvent(QCloseEvent* event) {
    // SetBusy(true) turns both buttons off. Observer lets events through during an operation, so a
    // close request can arrive in the middle of one.
    if (!readProbe_->isEnabled() && !close_->isEnabled()) {
        event->ignore();  // an operation is running
        return;
    }
    ClearSelectionAndHide();
    QDialog::closeEvent(event);
}

void TFormConfig::reject() {
    // Escape calls reject() without a closeEvent, so the test for a running operation and the
    // storing of the page are needed here as well.
    if (!close_->isEnabled()) return;  // Escape while an operation runs
    ClearSelectionAndHide();
    QDialog::reject();
}

// Calls come in pairs: true pushes a wait cursor and false pops it. The end of an operation also
// empties the progress bar and the status line.
void TFormConfig::SetBusy(bool busy) {
    for (QPushButton* b : {close_, loadFile_, saveFile_, readProbe_, writeProbe_, initialize_})
        b->setEnabled(!busy);
    // The end of an operation does not unlock the pages in View mode.
    area_->setEnabled(!busy && mode_ != ParametersMode::View);
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
        progress_->setValue(0);
        status_->clear();
    }
}

// A probe operation runs inside a click handler and blocks the event loop, so both callbacks
// process events to get the status and progress painted. User input is excluded, so that clicks
// and keys cannot start a second operation in between.
SetupObserver TFormConfig::Observer() {
    SetupObserver o;
    o.status = [this](std::string_view text) {
        status_->setText(Translated("kvo::ProbeSetup", text));
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    o.progress = [this](int percent) {
        progress_->setValue(percent);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    return o;
}

// True means that the caller must stop; the user has then been told why. Only fields in toCheck_
// are judged, so values read from the probe and left alone do not hold anything up. The check
// reads block_, so the shown page must have been stored first.
bool TFormConfig::RefusedForField(const QString& consequence) {
    const auto problem = FirstFieldProblem(block_, &toCheck_);
    if (!problem) return false;
    const QString name =
        FromCp1252(FieldDisplayName(problem->unit, problem->index, TranslatedFieldLabels()));
    const QString message =
        FieldProblemMessage(name, QuotedValue(problem->value), problem->verdict.reason,
                            problem->verdict.low, problem->verdict.high);
    status_->setText(message);
    dialogs_.Warning(this, message + "\n\n" + consequence);
    return true;
}

void TFormConfig::ReadProbeClick() {
    ClearSelectionAndHide();
    // A page still in view holds a value that could not be stored, and reading now would replace
    // the block beneath it.
    if (shown_) return;
    SetBusy(true);
    // Stays at this value when the operation throws, so that no success is reported below.
    FlowOutcome outcome = FlowOutcome::CommunicationFailure;
    Guarded([&] {
        outcome = ReadProbeParameters(links_.ForCommands(), probe_, block_, Observer());
        if (outcome == FlowOutcome::Done) toCheck_.clear();  // the probe's own values
        if (outcome == FlowOutcome::ConnectionFailed) {
            // The warning is shown with the normal cursor. The wait cursor is put back afterwards
            // because SetBusy(false) pops one.
            QApplication::restoreOverrideCursor();
            dialogs_.Warning(this, tr("Connexion Failed !"));
            QApplication::setOverrideCursor(Qt::WaitCursor);
        }
    });
    SetBusy(false);
    if (outcome == FlowOutcome::Done) Succeeded(tr("Parameters read from the probe"));
    // SetBusy disabled the button, which takes the keyboard focus from it, so the focus is given
    // back.
    readProbe_->setFocus();
}

void TFormConfig::WriteProbeClick() {
    ClearSelectionAndHide();
    if (shown_) return;
    // The fields are checked first, then whether the link's mode can transfer parameters, and only
    // then is the window locked and the link used. A refusal at either test sends nothing.
    if (RefusedForField(tr("Correct it before you write the parameters: nothing was sent to "
                           "the probe.")))
        return;
    if (!CanTransferParameters(links_.mode)) {
        dialogs_.Warning(
            this, Translated("kvo::Outcome", OutcomeMessage(FlowOutcome::ModemCannotTransfer)));
        return;
    }
    SetBusy(true);
    FlowOutcome outcome = FlowOutcome::CommunicationFailure;
    Guarded([&] { outcome = WriteProbeParameters(links_.ForCommands(), block_, Observer()); });
    SetBusy(false);
    if (outcome == FlowOutcome::Done) Succeeded(tr("Parameters written to the probe"));
    if (outcome == FlowOutcome::ConnectionFailed) dialogs_.Warning(this, tr("Connexion Failed !"));
    if (outcome == FlowOutcome::CommunicationFailure)
        dialogs_.Error(this, tr("Communication failure"));
}

void TFormConfig::SaveFileClick() {
    const QString f =
        dialogs_.SaveFile(this, tr("Save File"), QString(), tr("KVO Parameter File (*.par)"));
    // The name is asked for before the page is hidden, so cancelling leaves the page in view.
    if (f.isEmpty()) return;
    ClearSelectionAndHide();
    if (shown_) return;
    if (RefusedForField(tr("Correct it before you save the parameters: nothing was saved.")))
        return;
    QString path = f;
    // Only a name without any suffix gets one: "probe" becomes "probe.par", while "probe.v2" stays
    // as typed.
    if (QFileInfo(path).suffix().isEmpty()) path += ".par";
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool saved = Guarded([&] { block_.SaveParameterFile(ToPath(path)); });
    QApplication::restoreOverrideCursor();
    if (saved) Succeeded(tr("Saved %1").arg(QFileInfo(path).fileName()));
}

void TFormConfig::LoadFileClick() {
    // The page is stored before the file replaces the block. Left in view, it would show the old
    // values and could later store its edits over the loaded ones.
    ClearSelectionAndHide();
    if (shown_) return;
    const QString f =
        dialogs_.OpenFile(this, tr("Load File"), QString(), tr("KVO Parameter File (*.par)"));
    if (f.isEmpty()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool loadedOk = Guarded([&] {
        ParameterBlock loaded = block_;  // a file that fails to load changes nothing
        loaded.LoadParameterFile(ToPath(f));
        // An exception from LoadParameterFile skips this assignment and the marking below, so
        // toCheck_ keeps its earlier contents too.
        block_ = loaded;
        // Every value of the file is checked before it goes anywhere.
        for (int u = 0; u < kUnitCount; ++u) {
            for (int i = 0; i < kFieldCount; ++i) toCheck_.insert({u, i});
        }
    });
    QApplication::restoreOverrideCursor();
    if (loadedOk) Succeeded(tr("Loaded %1").arg(QFileInfo(f).fileName()));
}

void TFormConfig::InitializeClick() {
    ClearSelectionAndHide();
    if (shown_) return;
    // The field check, the question and the link test all come before SetBusy, so each of them can
    // end the operation with the probe untouched.
    if (RefusedForField(tr("Correct it before you initialize the probe: nothing was sent to "
                           "the probe.")))
        return;
    const QString question = tr("The selected period is : ") +
                             FromCp1252(block_.Field(0, master_field::kPeriod)) + tr(" mn") +
                             "\n\r" + tr("All data will be erased from the probe. Continue ?");
    if (!dialogs_.AskYesNo(this, question)) return;
    if (!CanTransferParameters(links_.mode)) {
        dialogs_.Warning(
            this, Translated("kvo::Outcome", OutcomeMessage(FlowOutcome::ModemCannotTransfer)));
        return;
    }
    SetBusy(true);
    InitializationResult result;
    // Tells a finished call from one that threw. After a throw Guarded has already shown the
    // error, and the untouched `result` must not be taken for an outcome.
    bool ran = false;
    Guarded([&] {
        result = InitializeProbe(links_.ForCommands(), block_, probe_, Observer());
        ran = true;
    });
    // Unlocks the window before the message boxes and before close(), which closeEvent would
    // refuse while the buttons are off.
    SetBusy(false);
    if (!ran) return;
    switch (result.outcome) {
        case FlowOutcome::ConnectionFailed:
            dialogs_.Warning(this, tr("Connexion Failed !"));
            break;
        case FlowOutcome::CommunicationFailure:
            dialogs_.Error(this, tr("Communication failure"));
            break;
        case FlowOutcome::InitializationFailed:
            dialogs_.Information(this, tr("Initialization failed.") + "\n\r" +
                                           tr("Please try again.") + "\n\n" +
                                           DifferenceText(result));
            break;
        case FlowOutcome::Initialized:
            dialogs_.Information(this, tr("Initialization successful.") + "\n\r" +
                                           tr("Please disconnect the probe."));
            close();
            break;
        default:
            break;
    }
}

}  // namespace kvo
