/*
 * Shows the computer's clock beside the probe's and sends the probe a new time or none. ShowClocks
 * gets the probe's time from its caller and opens the window without waiting; both action buttons
 * then go through Run to SetTern3ClockAndReadParameters, with a time to set or with an empty
 * optional. Only the outcome Done closes the window and calls proceed, while a refused entry or a
 * failed exchange leaves it open for another try.
 */
#include "viewer/tern3_clock_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/computer_clock.h"
#include "common/cp1252.h"
#include "common/errors.h"
#include "flows/tern3_flows.h"
#include "viewer/tern3_texts.h"

namespace kvo {

namespace {

QString Text(const DateTime& dt, DateTimeFormat format) {
    return QString::fromStdString(FormatDateTime(dt, format));
}

}  // namespace

TFormTern3Clock::TFormTern3Clock(tern3::UsbProbe& probe, UserDialogs& dialogs, QWidget* parent)
    : QDialog(parent), probe_(probe), dialogs_(dialogs) {
    setObjectName("FormHorloge");
    setWindowTitle(tr("Horloge"));
    now = ComputerClock;
    auto edit = [](bool readOnly, int length) {
        auto* e = new QLineEdit;
        e->setReadOnly(readOnly);
        if (readOnly) {
            // The computer's clock is only shown: drawn grey, out of the Tab order.
            QPalette p = e->palette();
            p.setColor(QPalette::Base, QApplication::palette().color(QPalette::Window));
            e->setPalette(p);
            e->setFocusPolicy(Qt::NoFocus);
        }
        e->setMaxLength(length);
        e->setFixedWidth(90);
        return e;
    };
    // The lengths fit the two forms exactly: 8 characters for "jj/mm/aa" and 5 for "hh:mm". A
    // QLineEdit cuts longer text.
    systemDate_ = edit(true, 8);
    systemHour_ = edit(true, 5);
    probeDate_ = edit(false, 8);
    probeHour_ = edit(false, 5);
    probeDate_->setPlaceholderText(tr("jj/mm/aa"));
    probeHour_->setPlaceholderText(tr("hh:mm"));
    auto group = [](const QString& title, QLineEdit* date, QLineEdit* hour) {
        auto* g = new QGroupBox(title);
        auto* row = new QHBoxLayout(g);
        row->addWidget(date);
        row->addWidget(hour);
        return g;
    };
    useSystem_ = new QCheckBox(tr("Utiliser l'horloge système"));
    useSystem_->setChecked(true);
    modify_ = new QPushButton(tr("Modifier"));
    modify_->setDefault(true);
    keep_ = new QPushButton(tr("Conserver"));
    cancel_ = new QPushButton(tr("Annuler"));
    connect(modify_, &QPushButton::clicked, this, &TFormTern3Clock::ModifierClick);
    connect(keep_, &QPushButton::clicked, this, &TFormTern3Clock::ConserverClick);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(modify_);
    buttons->addWidget(keep_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group(tr(" Horloge Système "), systemDate_, systemHour_));
    layout->addWidget(useSystem_);
    layout->addWidget(group(tr(" Horloge Sonde "), probeDate_, probeHour_));
    layout->addLayout(buttons);
    // Has to follow the last addition to the layout, since the size hint counts only what is
    // already in it.
    setFixedSize(sizeHint());
}

void TFormTern3Clock::ShowClocks(const DateTime& probeClock) {
    probeDate_->setText(Text(probeClock, DateTimeFormat::ShortDate));
    probeHour_->setText(Text(probeClock, DateTimeFormat::HourMinute));
    // One reading serves both fields; two could fall on either side of midnight and pair the old
    // date with the new hour. ShowClocks fills the fields once, at opening.
    const DateTime t = now();
    systemDate_->setText(Text(t, DateTimeFormat::ShortDate));
    systemHour_->setText(Text(t, DateTimeFormat::HourMinute));
    show();
    raise();
    activateWindow();
    modify_->setFocus();
}

void TFormTern3Clock::ModifierClick() {
    Run(true, modify_);
}

void TFormTern3Clock::ConserverClick() {
    Run(false, keep_);
}

void TFormTern3Clock::Run(bool modify, QPushButton* button) {
    // Stays empty for "Conserver", which still goes through the same exchange with the probe but
    // gives it no time to set.
    std::optional<DateTime> newClock;
    if (modify) {
        // The system's date and hour pass through the probe's boxes, replacing what was typed
        // there. Both choices then share one parse, and the boxes show what is sent.
        if (useSystem_->isChecked()) {
            probeDate_->setText(systemDate_->text());
            probeHour_->setText(systemHour_->text());
        }
        // A date or hour that is none is refused before the probe is touched.
        newClock =
            ParseClockFields(probeDate_->text().toStdString(), probeHour_->text().toStdString());
        if (!newClock) {
            dialogs_.Error(this, tr("'%1 %2' n'est pas une date et une heure valides (jj/mm/aa "
                                    "hh:mm).")
                                     .arg(probeDate_->text(), probeHour_->text()));
            return;
        }
    }
    setCursor(Qt::WaitCursor);
    button->setCursor(Qt::WaitCursor);
    const FlowOutcome outcome = SetTern3ClockAndReadParameters(probe_, newClock, now());
    // Taken off before the outcome is looked at, so neither the warning nor the return leaves a
    // wait cursor behind.
    unsetCursor();
    button->unsetCursor();
    if (outcome != FlowOutcome::Done) {
        dialogs_.Warning(this, Tern3Text(OutcomeMessage(outcome, ProbeModel::Tern3)));
        return;
    }
    // The window closes before proceed is called, so whatever that opens does not find this one
    // still up. With no proceed set, the window simply closes.
    accept();
    if (proceed) proceed();
}

}  // namespace kvo
