/*
 * Sets the probe's clock or leaves it, then reads the probe's parameters before the next window
 * opens. ShowClocks fills the four fields once and opens the dialog; both buttons end in Run,
 * which turns the fields into a ClockRequest and hands it to SetClockAndReadParameters. Only a
 * flow that reports Done accepts the dialog and calls proceed; any other end leaves it open for
 * another try. The block, probe, links and dialogs are held by reference and must outlive this
 * window.
 */
#include "shell/clock_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/computer_clock.h"
#include "common/cp1252.h"
#include "common/errors.h"
#include "common/translated_text.h"
#include "flows/probe_setup.h"

namespace kvo {

namespace {

QString Text(const DateTime& dt, DateTimeFormat format) {
    return QString::fromStdString(FormatDateTime(dt, format));
}

}  // namespace

TFormClock::TFormClock(ParameterBlock& block, ProbeParameters& probe, ProbeLinks& links,
                       UserDialogs& dialogs, QWidget* parent)
    : QDialog(parent), block_(block), probe_(probe), links_(links), dialogs_(dialogs) {
    setObjectName("FormClock");
    setWindowTitle(tr("Probe Clock"));
    // Both the system time on display and the time put into the request come from this function,
    // so replacing it changes both.
    now = ComputerClock;
    auto edit = [](bool readOnly) {
        auto* e = new QLineEdit;
        e->setReadOnly(readOnly);
        // Eight characters hold dd/mm/yy exactly; the probe's hour field is cut to five below for
        // hh:nn. The limit also truncates text set by the program.
        e->setMaxLength(8);
        e->setFixedWidth(90);
        return e;
    };
    systemDate_ = edit(true);
    systemHour_ = edit(true);
    probeDate_ = edit(false);
    probeHour_ = edit(false);
    probeDate_->setPlaceholderText(tr("dd/mm/yy"));
    probeHour_->setPlaceholderText(tr("hh:nn"));
    probeHour_->setMaxLength(5);
    auto group = [](const QString& title, QLineEdit* date, QLineEdit* hour) {
        auto* g = new QGroupBox(title);
        auto* row = new QHBoxLayout(g);
        row->addWidget(date);
        row->addWidget(hour);
        return g;
    };
    useSystem_ = new QCheckBox(tr("Use System Clock"));
    useSystem_->setChecked(true);
    modify_ = new QPushButton(tr("Modify"));
    modify_->setObjectName("ButtonModify");
    keep_ = new QPushButton(tr("Keep"));
    keep_->setObjectName("ButtonKeep");
    connect(modify_, &QPushButton::clicked, this, &TFormClock::ModifyClick);
    connect(keep_, &QPushButton::clicked, this, &TFormClock::KeepClick);
    progress_ = new QProgressBar;
    progress_->setRange(0, 100);
    progress_->setTextVisible(true);  // an empty bar still reads as one

    auto* clocks = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(group(tr(" System Clock "), systemDate_, systemHour_));
    left->addWidget(useSystem_);
    clocks->addLayout(left);
    clocks->addWidget(group(tr(" Probe Clock "), probeDate_, probeHour_), 0, Qt::AlignTop);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(modify_);
    buttons->addWidget(keep_);
    warning_ = new QLabel(tr("The probe's clock could not be read: set it with Modify."));
    warning_->setObjectName("ClockWarning");
    warning_->setStyleSheet("color: #b71c1c;");
    warning_->setWordWrap(true);
    warning_->hide();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(clocks);
    layout->addWidget(warning_);
    layout->addLayout(buttons);
    layout->addWidget(progress_);
    // The window follows its size hint, so it grows when the warning appears and shrinks when it
    // goes.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TFormClock::ShowClocks(const DateTime& probeClock) {
    ShowClocks(ProbeClockReading{probeClock, {}, {}});
}

void TFormClock::ShowClocks(const ProbeClockReading& probeClock) {
    if (probeClock.clock) {
        probeDate_->setText(Text(*probeClock.clock, DateTimeFormat::ShortDate));
        probeHour_->setText(Text(*probeClock.clock, DateTimeFormat::HourMinute));
    } else {
        probeDate_->setText(FromCp1252(probeClock.date));
        probeHour_->setText(FromCp1252(probeClock.time));
        // Ticked so that Modify takes the computer's clock instead of trying to parse the
        // unreadable characters just shown.
        useSystem_->setChecked(true);
    }
    warning_->setVisible(!probeClock.clock);
    const DateTime t = now();
    systemDate_->setText(Text(t, DateTimeFormat::ShortDate));
    systemHour_->setText(Text(t, DateTimeFormat::HourMinute));
    progress_->setValue(0);
    // Returns at once: the caller learns of a successful end through proceed, not from this call.
    open();
    modify_->setFocus();
}

void TFormClock::ModifyClick() {
    Run(/*modify=*/true);
}

void TFormClock::KeepClick() {
    Run(/*modify=*/false);
}

void TFormClock::Run(bool modify) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    modify_->setEnabled(false);
    keep_->setEnabled(false);
    ClockResult result;
    ClockRequest request;
    bool done = false;
    try {
        if (modify && useSystem_->isChecked()) {
            // Copying the text sends the computer's time through the same parse as a typed one.
            probeDate_->setText(systemDate_->text());
            probeHour_->setText(systemHour_->text());
        }
        // With Keep, newClock stays empty and the fields are not parsed, so unreadable text in
        // them does no harm.
        if (modify) {
            // Checked before anything reaches the probe.
            request.newClock =
                ParseClockFields(ToCp1252(probeDate_->text()), ToCp1252(probeHour_->text()));
            if (!request.newClock) {
                // Thrown inside the try, so a bad date is reported like a link failure, and the
                // typed text stays for correction.
                throw ConversionError("'" + ToCp1252(probeDate_->text()) + " " +
                                      ToCp1252(probeHour_->text()) +
                                      "' is not a valid date and time (dd/mm/yy hh:nn)");
            }
        }
        // The modem link sets the clock and reads nothing after it.
        request.readParameters = !(modify && links_.mode == CommMode::Modem);
        SetupObserver observer;
        observer.progress = [this](int p) { progress_->setValue(p); };
        request.now = now();
        result = SetClockAndReadParameters(links_.ForCommands(), request, probe_, block_, observer);
        done = true;
    } catch (const std::exception& e) {
        // Override cursors stack. The wait cursor comes off for the message and goes back on, so
        // that the restore after the catch has one to remove on both paths.
        QApplication::restoreOverrideCursor();
        dialogs_.Error(this, ErrorText(e));
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    QApplication::restoreOverrideCursor();
    modify_->setEnabled(true);
    keep_->setEnabled(true);
    // The exception has already been reported; an outcome other than Done has not, and gets its
    // own message below.
    if (!done) return;
    if (result.outcome != FlowOutcome::Done) {
        dialogs_.Warning(this, tr("Connexion Failed !"));
        return;
    }
    accept();
    // After Modify over the modem no reading was asked for, so a missing header is no cause for a
    // warning there.
    if (request.readParameters && !result.headerRead) {
        dialogs_.Warning(this, tr("The probe's parameters could not be read completely: the "
                                  "window shows parameters that may not be this probe's. Check "
                                  "them before you initialize."));
    }
    // Calling an empty std::function would throw, so an unset one is skipped.
    if (proceed) proceed();
}

}  // namespace kvo
