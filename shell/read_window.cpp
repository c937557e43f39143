/*
 * Shows the progress of a probe read and takes the user's wish to cancel it. The setters put the
 * texts and percentages they are given into labels and bars, while FormShow puts everything back
 * to its starting state for a new read. Cancel, Escape and closing the window all lead to
 * ButtonCancelClick, which only raises abort_ and leaves the window open. EnableCancel respects
 * that flag, so a cancelled read cannot be made cancellable again until FormShow clears it.
 */
#include "shell/read_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/cp1252.h"
#include "common/translated_text.h"

namespace kvo {

namespace {

// An hourglass: the probe has been asked and has not answered yet.
QPixmap HourglassPicture() {
    QPixmap pixmap(32, 40);
    // A new pixmap has undefined contents, so it is cleared before drawing.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x2b, 0x5d, 0x8a), 2));
    p.drawLine(4, 2, 28, 2);
    p.drawLine(4, 38, 28, 38);
    // Two triangles meeting at (16, 20), the neck of the glass; the point appears twice so that
    // one closed polygon draws both.
    const QPointF glass[] = {{7, 3}, {25, 3}, {16, 20}, {25, 37}, {7, 37}, {16, 20}};
    p.drawPolygon(glass, 6);
    // Without a pen the sand is filled only and gets no outline of its own.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xd9, 0xa4, 0x41));
    const QPointF top[] = {{10, 8}, {22, 8}, {16, 18}};
    const QPointF bottom[] = {{16, 27}, {23, 36}, {9, 36}};
    p.drawPolygon(top, 3);
    p.drawPolygon(bottom, 3);
    return pixmap;
}

}  // namespace

TFormRead::TFormRead(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("Reading Probe..."));
    setModal(true);
    // The title bar loses its close button, so the Cancel button is the visible way to stop.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint & ~Qt::WindowCloseButtonHint);
    operation_ = new QLabel(tr("Reading Probe... Please Wait !"));
    QFont f = operation_->font();
    f.setBold(true);
    operation_->setFont(f);
    busy_ = new QProgressBar;  // an endless bar: the busy animation
    // Equal minimum and maximum make Qt show a moving bar instead of a percentage.
    busy_->setRange(0, 0);
    busy_->setTextVisible(false);
    busy_->setMaximumHeight(8);
    waiting_ = new QLabel;
    waiting_->setObjectName("WaitingPicture");
    waiting_->setPixmap(HourglassPicture());
    waiting_->setAlignment(Qt::AlignCenter);
    // Starts hidden; ShowWaiting swaps it with the operation text and the busy bar.
    waiting_->hide();
    progress_ = new QProgressBar;
    progress_->setRange(0, 100);
    maintenance_ = new QLabel;
    total_ = new QLabel("0");
    read_ = new QLabel("0");
    timeCaption_ = new QLabel(tr("Time Remaining :"));
    time_ = new QLabel(tr("0 s"));
    cancel_ = new QPushButton(tr("Cancel"));
    connect(cancel_, &QPushButton::clicked, this, &TFormRead::ButtonCancelClick);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("Next maintenance : ")), 0, 0);
    grid->addWidget(maintenance_, 0, 1, 1, 3);
    grid->addWidget(new QLabel(tr("Number of measures :")), 1, 0);
    grid->addWidget(new QLabel(tr("Total :")), 1, 1, Qt::AlignRight);
    grid->addWidget(total_, 1, 2);
    grid->addWidget(new QLabel(tr("Read :")), 2, 1, Qt::AlignRight);
    grid->addWidget(read_, 2, 2);
    grid->addWidget(timeCaption_, 3, 0);
    grid->addWidget(time_, 3, 1, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(operation_);
    layout->addWidget(busy_);
    layout->addWidget(waiting_);
    layout->addWidget(progress_);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    // With a fixed size, rows that are hidden or shown during a read do not resize the window.
    setFixedSize(420, 240);
}

// Needed before each reuse of the window: a leftover abort_ would keep EnableCancel from enabling
// the button. Cancel starts disabled and the time row hidden until the read turns them on.
void TFormRead::FormShow() {
    maintenance_->clear();
    operation_->setText(tr("Reading Probe... Please Wait !"));
    progress_->setValue(0);
    total_->setText("...");
    read_->setText("...");
    time_->setText("...");
    cancel_->setEnabled(false);
    cancel_->unsetCursor();
    ShowTimeLeft(false);
    ShowWaiting(false);
    abort_ = false;
}

void TFormRead::ButtonCancelClick() {
    // reject() and the button share this path; once a cancel is under way the button is disabled,
    // so a repeated request does nothing.
    if (!cancel_->isEnabled()) return;
    cancel_->setCursor(Qt::WaitCursor);
    cancel_->setEnabled(false);
    operation_->setText(tr("Aborting Operation... Please Wait !"));
    // Nothing is stopped here: the flag only records the request, and the text above tells the
    // user to wait for the read to end.
    abort_ = true;
}

// Escape arrives here. QDialog::reject is deliberately not called, since it would hide the window
// while the read is still running; when cancelling is not possible, the key has no effect.
void TFormRead::reject() {
    if (cancel_->isEnabled()) ButtonCancelClick();
}

void TFormRead::closeEvent(QCloseEvent* event) {
    reject();
    // Ignoring the event keeps the window open; closing it counts as a request to cancel at most.
    event->ignore();
}

void TFormRead::SetOperation(std::string_view text) {
    // The link's texts are English; translations replace them here.
    operation_->setText(Translated("kvo::Reading", text));
}

void TFormRead::SetProgress(int percent) {
    progress_->setValue(percent);
}
void TFormRead::SetTotal(std::string_view text) {
    // The text arrives as Windows-1252 bytes, so it is converted before Qt shows it; the other
    // plain text setters do the same.
    total_->setText(FromCp1252(text));
}
void TFormRead::SetRead(std::string_view text) {
    read_->setText(FromCp1252(text));
}
void TFormRead::SetTimeLeft(std::string_view text) {
    time_->setText(FromCp1252(text));
}

void TFormRead::ShowTimeLeft(bool visible) {
    // Caption and value are hidden together, so no caption is left without its time.
    timeCaption_->setVisible(visible);
    time_->setVisible(visible);
}

void TFormRead::SetNextMaintenance(std::string_view text) {
    maintenance_->setText(FromCp1252(text));
}

// Either the hourglass or the operation text with its busy bar is visible, not both; the
// percentage bar is left alone.
void TFormRead::ShowWaiting(bool waiting) {
    waiting_->setVisible(waiting);
    operation_->setVisible(!waiting);
    busy_->setVisible(!waiting);
}

void TFormRead::EnableCancel(bool enabled) {
    // Enabling is skipped after a cancel, so a later phase of the same read cannot offer the
    // button again. Disabling goes through in either case.
    if (enabled && !abort_) cancel_->setEnabled(true);
    if (!enabled) cancel_->setEnabled(false);
}

}  // namespace kvo
