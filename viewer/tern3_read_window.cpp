/*
 * Shows how a probe read advances and takes the user's request to stop it. The reader's reports
 * fill the labels and the bar; a maintenance report opens the window if it is hidden, and Finish
 * hides it. The button, Escape and a window close all lead to ButtonCancelClick, which only raises
 * abort_: the window stays up until Finish, and the flag stands until the next Open.
 */
#include "viewer/tern3_read_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/cp1252.h"
#include "viewer/running_dog_widget.h"

namespace kvo {

TFormTern3Read::TFormTern3Read(std::filesystem::path workingDirectory, QWidget* parent)
    : QDialog(parent), workdir_(std::move(workingDirectory)) {
    setObjectName("FormLecture");
    setWindowTitle(tr("Lecture"));
    setModal(true);
    // Without the close button "Annuler" is the visible way out; closeEvent handles close requests
    // that still come, such as one from the keyboard.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint & ~Qt::WindowCloseButtonHint);
    progress_ = new QProgressBar;
    progress_->setRange(0, 100);
    dog_ = new RunningDogWidget;
    maintenance_ = new QLabel;
    maintenance_->setObjectName("NextMaintenance");
    operation_ = new QLabel;
    QFont bold = operation_->font();
    bold.setBold(true);
    operation_->setFont(bold);
    cancel_ = new QPushButton(tr("Annuler"));
    expected_ = new QLineEdit("0");
    read_ = new QLineEdit("0");
    for (QLineEdit* e : {expected_, read_}) {
        e->setReadOnly(true);
        e->setMaximumWidth(90);
        e->setAlignment(Qt::AlignRight);
    }
    connect(cancel_, &QPushButton::clicked, this, &TFormTern3Read::ButtonCancelClick);

    auto* maintenanceRow = new QHBoxLayout;
    maintenanceRow->addWidget(new QLabel(tr("Prochaine maintenance : ")));
    maintenanceRow->addWidget(maintenance_, 1);
    auto* counts = new QFormLayout;
    counts->addRow(tr("Mesures attendues"), expected_);
    counts->addRow(tr("Mesures lues"), read_);
    auto* middle = new QHBoxLayout;
    middle->addWidget(dog_);
    middle->addLayout(counts);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel_);
    // The widgets above are made without a parent; hanging their layouts under this one makes the
    // dialog their parent, so it deletes them.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(progress_);
    layout->addLayout(middle);
    layout->addLayout(maintenanceRow);
    layout->addWidget(operation_);
    layout->addLayout(buttons);
    setFixedSize(400, 230);
}

void TFormTern3Read::Open() {
    operation_->setText(QStringLiteral("Reading Probe... Please Wait !"));
    progress_->setValue(0);
    expected_->setText("0");
    read_->setText("0");
    cancel_->setEnabled(true);
    cancel_->unsetCursor();
    // Must be cleared for each read, or a cancelled read would leave the next one cancelled from
    // its start.
    abort_ = false;
    dog_->Start(workdir_);
    setCursor(Qt::WaitCursor);
    show();
    // Lets the window paint now, even if the caller goes on working without returning to the event
    // loop.
    QApplication::processEvents();
}

void TFormTern3Read::Finish() {
    dog_->Stop();
    unsetCursor();
    cancel_->unsetCursor();
    hide();
}

void TFormTern3Read::ButtonCancelClick() {
    // Reached through reject too, so the state of the button decides whether a cancel is accepted.
    if (!cancel_->isEnabled()) return;
    cancel_->setCursor(Qt::WaitCursor);
    cancel_->setEnabled(false);
    operation_->setText(QStringLiteral("Aborting Operation... Please Wait !"));
    abort_ = true;
}

// Does not call QDialog::reject, which would hide the dialog while the read is still running. With
// the button disabled, Escape does nothing.
void TFormTern3Read::reject() {
    if (cancel_->isEnabled()) ButtonCancelClick();
}

void TFormTern3Read::closeEvent(QCloseEvent* event) {
    reject();
    event->ignore();
}

// The link's operation texts are shown as they stand: they are the same in both languages.
void TFormTern3Read::SetOperation(std::string_view text) {
    // After a cancel the "Aborting" text stays, whatever operation the link reports while it winds
    // down.
    if (!abort_) operation_->setText(FromCp1252(text));
}

void TFormTern3Read::SetProgress(int percent) {
    progress_->setValue(percent);
}

void TFormTern3Read::SetTotal(std::string_view text) {
    expected_->setText(FromCp1252(text));
}

void TFormTern3Read::SetRead(std::string_view text) {
    read_->setText(FromCp1252(text));
}

void TFormTern3Read::SetNextMaintenance(std::string_view text) {
    // Open also resets the counts and abort_, so it is skipped while the window is up: a repeated
    // report keeps a pending cancel.
    if (!isVisible()) Open();
    maintenance_->setText(FromCp1252(text));
}

void TFormTern3Read::EnableCancel(bool enabled) {
    // Once a cancel is raised the button stays off until the next Open; disabling applies at any
    // time.
    if (enabled && !abort_) cancel_->setEnabled(true);
    if (!enabled) cancel_->setEnabled(false);
}

}  // namespace kvo
