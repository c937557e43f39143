/*
 * Shows the probe's parameter block in tabs of edits and carries it between the screen, parameter
 * files, the settings file and the probe. The block behind `probe_.Values()` is the shared state:
 * DisplayParameters copies it to the edits, and UpdateParameters checks the edits and copies them
 * back. Saving, writing, initializing and closing by the button therefore start with
 * UpdateParameters, while loading and reading end with DisplayParameters. OpenIn chooses by mode
 * which buttons show and which fields can be edited, and the controls themselves are built from
 * the table `kTern3Controls`.
 */
#include "viewer/tern3_parameters_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <set>

#include "common/cp1252.h"
#include "common/errors.h"
#include "common/ini_file.h"
#include "common/number_format.h"
#include "common/qt_paths.h"
#include "common/translated_text.h"
#include "flows/tern3_flows.h"
#include "flows/tern3_settings.h"
#include "params/master_page_logic.h"
#include "viewer/tern3_texts.h"
#include "viewer/viewer_settings.h"

namespace kvo {

namespace {

// The captions come from tables rather than from tr() calls in this class, so they are looked up
// in a translation context of their own. A text without a translation comes back unchanged.
QString Field(const char* text) {
    return QCoreApplication::translate("kvo::Tern3Fields", text);
}

// The fields that ActivateParameters opens: 0 to 12, 14, 17 to 24.
bool OpenedByPassword(int field) {
    return (field >= 0 && field <= 12) || field == 14 || (field >= 17 && field <= 24);
}

const char* const kParameterFilter = "Radon Parameter File (*.par)";

// The name of a field in the window's words: its edit's caption and its entry in the files.
QString FieldName(int field) {
    return Field(Tern3FieldCaption(field).c_str()).trimmed() + " (" +
           QString::fromStdString(Tern3FieldEntry(field)) + ")";
}

// Combines the field's name, the refused value, the reason and the limits from the check, so that
// a bad edit and a bad file are reported in the same words.
QString ProblemMessage(const Tern3FieldProblem& problem) {
    return FieldProblemMessage(FieldName(problem.field), QuotedValue(problem.value),
                               problem.verdict.reason, problem.verdict.low, problem.verdict.high);
}

}  // namespace

// The probe and the dialogs are kept as references and must outlive the window. The tabs are built
// before the signals are connected, because BuildTab is what fills `edits_`.
TFormTern3Config::TFormTern3Config(tern3::UsbProbe& probe, UserDialogs& dialogs,
                                   std::filesystem::path settingsFile, QWidget* parent)
    : QDialog(parent), probe_(probe), dialogs_(dialogs), settingsFile_(std::move(settingsFile)) {
    setObjectName("FormConfig");
    setWindowTitle(tr("Paramètres"));
    version_ = new QLineEdit;
    count_ = new QLineEdit;
    // These two only report what the probe said. They are not in `edits_`, so UpdateParameters
    // never takes them for input.
    for (QLineEdit* e : {version_, count_}) {
        e->setReadOnly(true);
        QPalette p = e->palette();
        p.setColor(QPalette::Base, QApplication::palette().color(QPalette::Window));
        e->setPalette(p);
    }
    comments_ = new QPlainTextEdit;
    comments_->setObjectName("Commentaires");

    // UpdateParameters uses the value of Tern3Tab as a tab index, so the pages must be added in
    // the order of that enumeration.
    tabs_ = new QTabWidget;
    tabs_->addTab(BuildTab(static_cast<int>(Tern3Tab::General)), tr("Général"));
    tabs_->addTab(BuildTab(static_cast<int>(Tern3Tab::Configuration)), tr("Configuration"));
    tabs_->addTab(BuildTab(static_cast<int>(Tern3Tab::Battery)), tr("Batterie"));
    tabs_->addTab(BuildTab(static_cast<int>(Tern3Tab::HighVoltage)), tr("Haute-Tension"));
    tabs_->addTab(BuildTab(static_cast<int>(Tern3Tab::Measures)), tr("Mesures"));
    tabs_->addTab(BuildTab(static_cast<int>(Tern3Tab::Comments)), tr("Commentaires"));

    // Leaving field 4 or 6 recalculates field 5, and leaving field 17 applies its limits. at()
    // throws if the control table lacks one of these fields, so they must stay in it.
    for (int f : {4, 6})
        connect(edits_.at(f), &QLineEdit::editingFinished, this,
                &TFormTern3Config::LeaveMaintenance);
    connect(edits_.at(17), &QLineEdit::editingFinished, this, &TFormTern3Config::LeaveNominalHt);

    load_ = new QPushButton(tr("Charger"));
    save_ = new QPushButton(tr("Sauver"));
    read_ = new QPushButton(tr("Lire"));
    write_ = new QPushButton(tr("Ecrire"));
    initialize_ = new QPushButton(tr("Initialiser"));
    close_ = new QPushButton(tr("Fermer"));
    // QDialog makes its buttons auto-default, so Enter in an edit would press one of them. Here
    // that could write to the probe or close the window.
    for (QPushButton* b : {load_, save_, read_, write_, initialize_, close_})
        b->setAutoDefault(false);
    connect(load_, &QPushButton::clicked, this, &TFormTern3Config::ChargerClick);
    connect(save_, &QPushButton::clicked, this, &TFormTern3Config::SauverClick);
    connect(read_, &QPushButton::clicked, this, &TFormTern3Config::LireClick);
    connect(write_, &QPushButton::clicked, this, &TFormTern3Config::EcrireClick);
    connect(initialize_, &QPushButton::clicked, this, &TFormTern3Config::InitialiserClick);
    connect(close_, &QPushButton::clicked, this, &TFormTern3Config::FermerClick);
    // Each pair gets a frame of its own, so that OpenIn can show or hide both buttons at once.
    auto frame = [](QPushButton* a, QPushButton* b) {
        auto* f = new QFrame;
        f->setFrameShape(QFrame::StyledPanel);
        auto* row = new QHBoxLayout(f);
        row->setContentsMargins(4, 4, 4, 4);
        row->addWidget(a);
        row->addWidget(b);
        return f;
    };
    fileFrame_ = frame(load_, save_);
    probeFrame_ = frame(read_, write_);

    status_ = new QLabel;
    status_->setObjectName("Status");
    progress_ = new QProgressBar;
    progress_->setRange(0, 100);
    progress_->setTextVisible(true);  // an empty bar still reads as one
    progress_->setMaximumHeight(10);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(fileFrame_);
    buttons->addWidget(probeFrame_);
    buttons->addStretch();
    buttons->addWidget(initialize_);
    buttons->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_, 1);
    layout->addLayout(buttons);
    layout->addWidget(status_);
    layout->addWidget(progress_);
    resize(680, 460);

    for (const auto& c : kTern3Controls) SetEditable(c.field, c.editable);
}

// Goes through the control table once per tab and makes a row for each control of that tab, so the
// order of the table is the order on the page. A group box is made when its name first appears,
// and later controls of the group join it. Each edit is entered in `edits_` under its field
// number, which the rest of the class relies on.
QWidget* TFormTern3Config::BuildTab(int tab) {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    std::map<std::string, QFormLayout*> groups;
    QFormLayout* loose = nullptr;
    QHBoxLayout* launch = nullptr;  // the launch date and time share their row
    for (const auto& c : kTern3Controls) {
        if (static_cast<int>(c.tab) != tab) continue;
        if (c.kind == Tern3FieldKind::Comments) {
            auto* explanation = new QLabel(
                tr("Des commentaires personnalisés peuvent être sauvegardés dans \nla mémoire de "
                   "l'appareil.\nCeux-ci n'ont pas d'influence sur le fonctionnement de "
                   "l'appareil.\nMaximum : 240 caractères."));
            layout->addWidget(explanation);
            layout->addWidget(comments_, 1);
            connect(comments_, &QPlainTextEdit::textChanged, this, [this] {
                // At most 240 characters, as the probe keeps them.
                const QString text = comments_->toPlainText();
                if (text.size() <= 240) return;
                // Setting the text would emit textChanged again from within its own handler. With
                // 250 characters pasted, the first 240 stay and the cursor goes to the end.
                QSignalBlocker block(comments_);
                comments_->setPlainText(text.left(240));
                comments_->moveCursor(QTextCursor::End);
            });
            continue;
        }
        auto* edit = new QLineEdit;
        edit->setObjectName(QStringLiteral("Field%1").arg(c.field));
        // The limit also cuts text set by the program, which is why DisplayParameters reads the
        // edits back after filling them.
        edit->setMaxLength(c.maxLength);
        edit->setMaximumWidth(c.maxLength > 6 ? 120 : 90);
        edits_[c.field] = edit;
        QFormLayout* form = loose;
        // An empty group name puts the control in the page's single loose form, made at its first
        // use. `g` below is a reference into the map, so assigning it also records the new form
        // for the next control.
        if (*c.group) {
            auto& g = groups[c.group];
            if (!g) {
                auto* box = new QGroupBox(Field(c.group));
                g = new QFormLayout(box);
                layout->addWidget(box);
            }
            form = g;
        } else if (!form) {
            loose = form = new QFormLayout;
            layout->addLayout(form);
        }
        // The date must come before the time in the table: it creates the row the time is added
        // to. A time without a date before it gets an ordinary row of its own.
        if (c.kind == Tern3FieldKind::Date) {
            launch = new QHBoxLayout;
            launch->addWidget(edit);
            form->addRow(Field(c.caption), launch);
        } else if (c.kind == Tern3FieldKind::Time && launch) {
            launch->addWidget(edit);
            launch->addStretch();
        } else {
            form->addRow(Field(c.caption), edit);
        }
    }
    if (tab == static_cast<int>(Tern3Tab::General)) {
        // What the last read found, beside the probe's type and number.
        QFormLayout* form = groups.at(kTern3Controls[0].group);
        form->addRow(tr("Version Soft"), version_);
        form->addRow(tr("Nombre de mesures (mémoire interne)"), count_);
        version_->setMaximumWidth(90);
        count_->setMaximumWidth(90);
    }
    if (tab == static_cast<int>(Tern3Tab::Configuration)) {
        // The bits of the configuration word: all reserved on this probe, shown as they are
        // named and not linked to the decimal value.
        auto* rows = new QHBoxLayout;
        // The left box carries the high byte and the right one the low byte. The names count down
        // by 15 - half * 8 - i: b15 to b8 for half 0, b7 to b0 for half 1.
        for (int half = 0; half < 2; ++half) {
            auto* box = new QGroupBox(half == 0 ? tr(" MSB ") : tr(" LSB "));
            auto* v = new QVBoxLayout(box);
            auto* boxes = new QHBoxLayout;
            for (int i = 0; i < 8; ++i) {
                auto* b = new QCheckBox;
                b->setEnabled(false);
                boxes->addWidget(b);
            }
            v->addLayout(boxes);
            auto* names = new QListWidget;
            for (int i = 0; i < 8; ++i)
                names->addItem(QStringLiteral("b%1 : ").arg(15 - half * 8 - i) + tr("Réservé"));
            names->setSelectionMode(QAbstractItemView::NoSelection);
            v->addWidget(names);
            rows->addWidget(box);
        }
        layout->addLayout(rows);
    }
    layout->addStretch();
    return page;
}

// Returns null for a field without a line edit, such as the comments in field 31, so callers have
// to check.
QLineEdit* TFormTern3Config::FieldEdit(int field) const {
    const auto it = edits_.find(field);
    return it == edits_.end() ? nullptr : it->second;
}

void TFormTern3Config::SetEditable(int field, bool editable) {
    // Field 31 is the comments, a plain text edit that is not in `edits_` and needs its own call.
    if (field == 31) {
        comments_->setReadOnly(!editable);
        return;
    }
    QLineEdit* e = FieldEdit(field);
    if (!e) return;
    e->setReadOnly(!editable);
    // Read-only fields are drawn grey.
    QPalette p = e->palette();
    p.setColor(QPalette::Base, editable ? QApplication::palette().color(QPalette::Base)
                                        : QApplication::palette().color(QPalette::Window));
    e->setPalette(p);
}

// The flag is kept because OpenIn sets every field anew and would otherwise close these again. The
// loop applies the change at once, in case the window is already open.
void TFormTern3Config::ActivateParameters() {
    activated_ = true;
    for (const auto& c : kTern3Controls)
        if (OpenedByPassword(c.field)) SetEditable(c.field, true);
}

void TFormTern3Config::OpenIn(Mode mode) {
    mode_ = mode;
    // Only this mode takes the block from the settings file; the other two show what the block
    // already holds. A failure is reported and the window still opens with the block as it stands.
    if (mode == Mode::Configuration) {
        try {
            LoadTern3Parameters(IniDocument::Load(settingsFile_), probe_.Values());
        } catch (const std::exception& e) {
            dialogs_.Error(this, ErrorText(e));
        }
    }
    DisplayParameters();
    const bool configuration = mode == Mode::Configuration;
    fileFrame_->setVisible(configuration);
    probeFrame_->setVisible(configuration);
    initialize_->setVisible(mode == Mode::Initialization);
    setWindowTitle(mode == Mode::Initialization ? tr("Initialisation") : tr("Paramètres"));
    // The View mode shows the block of the last read; nothing there is to be edited.
    for (const auto& c : kTern3Controls)
        SetEditable(c.field, mode != Mode::View &&
                                 (c.editable || (activated_ && OpenedByPassword(c.field))));
    status_->clear();
    progress_->setValue(0);
    tabs_->setCurrentIndex(0);
    show();
    raise();
    activateWindow();
}

// Fills every edit from the block, so text typed but not yet taken over by UpdateParameters is
// lost. The period and the cycles are numbers held beside the header texts and are converted here.
void TFormTern3Config::DisplayParameters() {
    const tern3::ProbeValues& v = probe_.Values();
    for (auto& [field, edit] : edits_) {
        if (field == kPeriodControl)
            edit->setText(QString::number(v.period));
        else if (field == kCyclesControl)
            edit->setText(QString::number(v.cycles));
        else
            edit->setText(FromCp1252(v.header[field]));
    }
    comments_->setPlainText(FromCp1252(ShownComment(v.header[31])));
    // The texts are read back from the edits, not from the block, because an edit may have cut a
    // value to its maximum length. Comparing with the block would then report a change the user
    // never made.
    displayed_.clear();
    for (auto& [field, edit] : edits_) displayed_[field] = edit->text();
    version_->setText(FromCp1252(v.version));
    count_->setText(QString::number(v.count));
}

// Takes the edits over into the block as a whole or not at all. On false the block is unchanged
// and the user has already seen the message, so callers just return.
bool TFormTern3Config::UpdateParameters() {
    tern3::ProbeValues& v = probe_.Values();
    // The edits the user changed are checked as the tools check a file; the period and the
    // cycles always, as they are stored as numbers.
    Tern3Texts texts;
    std::set<int> edited = {kPeriodControl, kCyclesControl};
    // Starting from the block keeps the header fields that have no edit in this window; the loop
    // below then overwrites those that have one.
    for (int i = 0; i < tern3::kHeaderFields; ++i)
        texts.header[static_cast<std::size_t>(i)] = v.header[i];
    for (auto& [field, edit] : edits_) {
        const std::string text = StorableComment(ToCp1252(edit->text()));
        if (field == kPeriodControl) {
            texts.period = text;
        } else if (field == kCyclesControl) {
            texts.cycles = text;
        } else {
            texts.header[static_cast<std::size_t>(field)] = text;
        }
        // Both tests are needed. setText clears the modified flag, so a value put in by
        // LeaveMaintenance or LeaveNominalHt shows up only by comparison with what was displayed.
        if (edit->isModified() || edit->text() != displayed_[field]) edited.insert(field);
    }
    texts.header[31] = StorableComment(ToCp1252(comments_->toPlainText()));
    if (const auto problem = CheckTern3Texts(texts, &edited)) {
        // The tab of the refused field is brought forward before the focus is set, so that the
        // field named in the message is on view.
        for (const auto& c : kTern3Controls) {
            if (c.field == problem->field) tabs_->setCurrentIndex(static_cast<int>(c.tab));
        }
        if (QLineEdit* e = FieldEdit(problem->field)) e->setFocus();
        dialogs_.Error(this, ProblemMessage(*problem));
        return false;
    }
    // Reached only after the check passed, so the block never receives texts that the check has
    // refused.
    StoreTern3Texts(texts, v);
    return true;
}

// Works out field 5 from the date in field 4 and the number of years in field 6. If the years are
// not a whole number, or no date results, field 5 keeps its text.
void TFormTern3Config::LeaveMaintenance() {
    std::int64_t years = 0;
    if (!TryParseInteger(edits_.at(6)->text().toStdString(), years)) return;
    const auto next = NextMaintenance(edits_.at(4)->text().toStdString(), static_cast<int>(years));
    if (next) edits_.at(5)->setText(QString::fromStdString(*next));
}

// Holds field 17 within the limits given in fields 19 and 20, using their texts as they stand on
// screen, stored or not. The edit is rewritten only if the result differs, as setText would clear
// its modified flag and move the cursor.
void TFormTern3Config::LeaveNominalHt() {
    QLineEdit* nominal = edits_.at(17);
    const std::string clamped =
        ClampNominalHt(nominal->text().toStdString(), edits_.at(19)->text().toStdString(),
                       edits_.at(20)->text().toStdString());
    if (QString::fromStdString(clamped) != nominal->text())
        nominal->setText(QString::fromStdString(clamped));
}

// Sets the wait cursor and returns the callbacks through which a probe flow reports. Each call
// needs exactly one Idle, on the error path too, because override cursors are stacked.
SetupObserver TFormTern3Config::Busy() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    SetupObserver o;
    o.status = [this](std::string_view text) {
        status_->setText(Tern3Text(text));
        // The flow runs in the window's own thread, so without this the new status would not be
        // painted until the flow had ended.
        QApplication::processEvents();
    };
    o.progress = [this](int percent) { progress_->setValue(percent); };
    return o;
}

// Callers run this before they open a message box, so that the box does not appear under the wait
// cursor.
void TFormTern3Config::Idle() {
    QApplication::restoreOverrideCursor();
    status_->clear();
    progress_->setValue(0);
}

void TFormTern3Config::ChargerClick() {
    const QString file = dialogs_.OpenFile(this, tr("Charger"), {}, kParameterFilter);
    if (file.isEmpty()) return;
    try {
        // The file is loaded into a copy, which replaces the block only when the whole file was
        // accepted. A file with one bad value therefore changes nothing, even if other values were
        // already read from it.
        tern3::ProbeValues loaded = probe_.Values();
        if (const auto problem =
                LoadTern3ParameterFile(std::filesystem::path(file.toStdU16String()), loaded)) {
            dialogs_.Error(this, tr("Le fichier %1 n'a pas été chargé :").arg(file) + "\n" +
                                     ProblemMessage(*problem));
            return;
        }
        probe_.Values() = loaded;
    } catch (const NotATern3ParameterFile&) {
        dialogs_.Error(this, tr("Le fichier %1 n'est pas un fichier de paramètres : il n'a pas "
                                "de section [Header]. Rien n'a été chargé.")
                                 .arg(file));
        return;
    } catch (const std::exception& e) {
        dialogs_.Error(this, ErrorText(e));
        return;
    }
    DisplayParameters();
}

void TFormTern3Config::SauverClick() {
    const QString file = dialogs_.SaveFile(this, tr("Sauver"), {}, kParameterFilter);
    // The edits are checked only once a file is chosen, so cancelling leaves the block alone.
    // After a good check the block holds the new values even if writing the file then fails.
    if (file.isEmpty() || !UpdateParameters()) return;
    try {
        // The document starts from the chosen file and the parameters are then stored into it, so
        // saving over an existing file is an update of that file.
        IniDocument doc = IniDocument::LoadForUpdate(PathFromQString(file));
        StoreTern3Parameters(doc, probe_.Values());
        doc.Save(PathFromQString(file));
    } catch (const std::exception& e) {
        dialogs_.Error(this, ErrorText(e));
    }
}

// Only Done refreshes the edits. After an exception or a failed connection the user's text stays
// on screen.
void TFormTern3Config::LireClick() {
    FlowOutcome outcome = FlowOutcome::ConnectionFailed;
    try {
        outcome = ReadTern3Parameters(probe_, Busy());
    } catch (const std::exception& e) {
        Idle();
        dialogs_.Error(this, ErrorText(e));
        return;
    }
    Idle();
    if (outcome != FlowOutcome::Done) {
        dialogs_.Warning(this, Tern3Text(OutcomeMessage(outcome, ProbeModel::Tern3)));
        return;
    }
    DisplayParameters();
}

void TFormTern3Config::EcrireClick() {
    // The check comes before Busy, so its message appears under the normal cursor and nothing is
    // sent to the probe while a field is refused.
    if (!UpdateParameters()) return;
    FlowOutcome outcome = FlowOutcome::ConnectionFailed;
    try {
        outcome = WriteTern3Parameters(probe_, Busy());
    } catch (const std::exception& e) {
        Idle();
        dialogs_.Error(this, ErrorText(e));
        return;
    }
    Idle();
    // A successful write shows no message; only the other outcomes are reported.
    if (outcome != FlowOutcome::Done)
        dialogs_.Warning(this, Tern3Text(OutcomeMessage(outcome, ProbeModel::Tern3)));
}

// The confirmation and the check both come before InitializeTern3, as it erases the measurements
// in the probe. Refusing either one leaves the probe untouched.
void TFormTern3Config::InitialiserClick() {
    if (!dialogs_.AskOkCancel(this, tr("La mémoire de l'appareil sera effacée !\n\rContinuer ?")))
        return;
    if (!UpdateParameters()) return;
    Tern3InitResult result;
    try {
        result = InitializeTern3(probe_, Busy());
    } catch (const std::exception& e) {
        Idle();
        dialogs_.Error(this, ErrorText(e));
        return;
    }
    Idle();
    const QString message = Tern3Text(OutcomeMessage(result.outcome, ProbeModel::Tern3));
    switch (result.outcome) {
        case FlowOutcome::Initialized:
            // Only the count is refreshed here: the edits already show the values that were just
            // sent.
            count_->setText(QString::number(probe_.Values().count));
            dialogs_.Information(this, message);
            break;
        case FlowOutcome::InitializationFailed:
            // The block holds what came back; the field that differs is named.
            DisplayParameters();
            // `result.field` is dereferenced unchecked, so the flow must set it whenever it
            // returns InitializationFailed. Both values go through CutValue before they are put in
            // the message.
            dialogs_.Information(this, message + "\n" +
                                           tr("%1 : envoyé \"%2\", relu \"%3\"")
                                               .arg(Field(Tern3FieldLabel(*result.field).c_str()),
                                                    FromCp1252(CutValue(result.sent)),
                                                    FromCp1252(CutValue(result.readBack))));
            break;
        default:
            dialogs_.Warning(this, message);
            break;
    }
}

// The window closes by this button only when the edits pass the check and the settings file could
// be written, whatever the mode. Escape and the window frame go through reject() instead, and
// store nothing.
void TFormTern3Config::FermerClick() {
    if (!UpdateParameters()) return;
    try {
        IniDocument doc = IniDocument::LoadForUpdate(settingsFile_);
        StoreTern3Parameters(doc, probe_.Values());
        doc.Save(settingsFile_);
    } catch (const std::exception& e) {
        // The block stays as shown: the user may close again once the folder is writable.
        dialogs_.Error(this, ErrorText(e));
        return;
    }
    accept();
}

// accept() and reject() both end here, so `closed` is emitted for either way of leaving. It comes
// after the base call, when the dialog is already hidden and its result is set.
void TFormTern3Config::done(int result) {
    QDialog::done(result);
    emit closed();
}

}  // namespace kvo
