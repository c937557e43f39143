/*
 * Lets the user choose a range of whole days and a reference level, and turns the measurements
 * into a report page shown as a picture and written as a PDF. Open stores the data and ends in
 * Refresh, which rebuilds the summary; a change of either date or of the reference leads there
 * too. Preview and PDF are both drawn from that summary, so they show the same figures. valid_
 * tells whether the summary may be used. The store and the block are not owned, so they must stay
 * alive as long as the window can refresh.
 */
#include "shell/report_window.h"

#include <QApplication>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "common/cp1252.h"
#include "common/translated_text.h"

namespace kvo {

namespace {

// Keeps the calendar day and drops the time: a first measurement at 14:30 gives a range that
// begins with its whole day.
QDate ToQDate(std::int64_t seconds) {
    const DateTime d = FromSeconds(seconds);
    return QDate(d.year, d.month, d.day);
}

// Both ends of the range are passed as midnight of their day: the request carries days, not times.
DateTime FromQDate(const QDate& d) {
    return DateTime{d.year(), d.month(), d.day(), 0, 0, 0};
}

}  // namespace

// Built anew on each call, so the words follow the translator installed at that moment. A
// translation may move %1 to %4 about but must keep them, as the values are put in their place
// later.
ReportTexts TFormReport::Texts() {
    ReportTexts t;
    t.title = tr("Radon measurement report");
    t.probe = tr("Probe %1");
    t.range = tr("From %1 to %2: %3 measurements every %4 min");
    t.reference = tr("Reference level: %1 Bq/m3");
    t.sensor = tr("Sensor");
    t.mean = tr("Mean ± U (Bq/m3)");
    t.maximum = tr("Max. (Bq/m3)");
    t.when = tr("On");
    t.above = tr("Above ref.");
    t.verdict = tr("Verdict");
    t.below = tr("below the reference level");
    t.aboveVerdict = tr("above the reference level");
    t.undecided = tr("cannot decide");
    t.noData = tr("no data");
    t.noVerdict = tr("no verdict");
    t.noCounter = tr("no radon counter");
    t.temperature = tr("Temperature (°C)");
    t.pressure = tr("Pressure (mBar)");
    t.note = tr("U: counting statistics only, k = 2.");
    t.zeros = tr("Sensor %1: %2 measurements with a count of 0 (or missing), kept in the mean.");
    t.chart = tr("Daily mean radon concentration (Bq/m3)");
    t.referenceLine = tr("Reference %1 Bq/m3");
    return t;
}

// The widgets are made without a parent; the layouts hand them to the dialog, which then deletes
// them. Nothing is summarized yet: a signal that arrives before Open finds no store and Refresh
// returns.
TFormReport::TFormReport(UserDialogs& dialogs, std::filesystem::path iniPath, QWidget* parent)
    : QDialog(parent), dialogs_(dialogs), iniPath_(std::move(iniPath)) {
    setObjectName("FormReport");
    setWindowTitle(tr("Campaign report"));
    from_ = new QDateEdit;
    to_ = new QDateEdit;
    for (QDateEdit* e : {from_, to_}) {
        e->setDisplayFormat("dd/MM/yyyy");
        e->setCalendarPopup(true);
        connect(e, &QDateEdit::dateChanged, this, &TFormReport::Refresh);
    }
    reference_ = new QDoubleSpinBox;
    // Set before the signal is connected, because raising the minimum to 1 moves the box off its
    // initial 0.
    reference_->setRange(1, 100000);
    reference_->setDecimals(0);
    reference_->setSuffix(" Bq/m3");
    connect(reference_, &QDoubleSpinBox::valueChanged, this, &TFormReport::Refresh);
    preview_ = new QLabel;
    preview_->setObjectName("Preview");
    preview_->setAlignment(Qt::AlignCenter);
    preview_->setWordWrap(true);
    auto* scroll = new QScrollArea;
    scroll_ = scroll;
    scroll->setWidget(preview_);
    // The label fills the view when the page is smaller, which keeps it centred; a larger page
    // brings the scroll bars.
    scroll->setWidgetResizable(true);
    scroll->setMinimumSize(520, 560);
    auto* fit = new QPushButton(tr("&Fit Width"));
    auto* zoomIn = new QPushButton(tr("Zoom &In"));
    auto* zoomOut = new QPushButton(tr("Zoom &Out"));
    fit->setObjectName("ButtonFitWidth");
    zoomIn->setObjectName("ButtonZoomIn");
    zoomOut->setObjectName("ButtonZoomOut");
    zoomIn->setShortcut(QKeySequence::ZoomIn);
    zoomOut->setShortcut(QKeySequence::ZoomOut);
    connect(fit, &QPushButton::clicked, this, &TFormReport::FitWidth);
    connect(zoomIn, &QPushButton::clicked, this, &TFormReport::ZoomIn);
    connect(zoomOut, &QPushButton::clicked, this, &TFormReport::ZoomOut);
    auto* zoom = new QHBoxLayout;
    zoom->addWidget(fit);
    zoom->addWidget(zoomIn);
    zoom->addWidget(zoomOut);
    zoom->addStretch();
    save_ = new QPushButton(tr("Save as PDF..."));
    auto* close = new QPushButton(tr("Close"));
    connect(save_, &QPushButton::clicked, this, &TFormReport::SaveClick);
    // Closing by accept passes through done(), which stores the reference level.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto* form = new QFormLayout;
    form->addRow(tr("From (00:00)"), from_);
    form->addRow(tr("To (end of the day)"), to_);
    form->addRow(tr("Reference level"), reference_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save_);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(zoom);
    layout->addWidget(scroll, 1);
    layout->addLayout(buttons);
}

void TFormReport::Open(const MeasurementStore& store, const ParameterBlock& block,
                       const QString& footer) {
    store_ = &store;
    block_ = &block;
    footer_ = footer;
    {
        // Without the blockers each of the three settings would run Refresh, the first with the
        // new start and the old end. The single Refresh after this block sees them all. An empty
        // store leaves the dates as they were.
        const QSignalBlocker a(from_), b(to_), c(reference_);
        if (store.FirstTimestamp() && store.LastTimestamp()) {
            from_->setDate(ToQDate(*store.FirstTimestamp()));
            to_->setDate(ToQDate(*store.LastTimestamp()));
        }
        reference_->setValue(LoadReportReference(iniPath_));
    }
    Refresh();
    // The window may be open already, behind another one: show() alone would not bring it forward.
    show();
    raise();
    activateWindow();
}

void TFormReport::Refresh() {
    if (!store_ || !block_) return;
    ReportRequest q;
    q.fromDay = FromQDate(from_->date());
    q.toDay = FromQDate(to_->date());
    q.reference = reference_->value();
    try {
        summary_ = SummarizeCampaign(*store_, *block_, q);
        valid_ = true;
    } catch (const std::exception& e) {
        // Nothing of the previous summary may survive a failure: it is emptied, the error text
        // takes the place of the page, and saving is disabled until a later Refresh succeeds.
        valid_ = false;
        summary_ = CampaignSummary{};
        preview_->setPixmap(QPixmap());
        preview_->setText(ErrorText(e));
        save_->setEnabled(false);
        return;
    }
    save_->setEnabled(true);
    ShowPreview();
}

void TFormReport::ShowPreview() {
    // Zooming and resizing also come here; the error text must then stay in place.
    if (!valid_) return;
    // Fitted: the page as wide as the view, less the scroll bar that a page taller than wide
    // always brings (measured on the frame, so that the bar's coming does not change it).
    const int fitted = std::max(200, scroll_->contentsRect().width() -
                                         style()->pixelMetric(QStyle::PM_ScrollBarExtent) - 4);
    // With a frame 520 pixels wide inside and a scroll bar of 16, the fitted width is 520 - 16 - 4
    // = 500.
    const int width = zoomWidth_ > 0 ? zoomWidth_ : fitted;
    preview_->setPixmap(QPixmap::fromImage(ReportPreview(summary_, Texts(), footer_, width)));
}

void TFormReport::ZoomBy(double factor) {
    // A zoom that starts from the fitted page continues from the width on screen: 500 becomes 625
    // on the first step in.
    const int now = zoomWidth_ > 0 ? zoomWidth_ : preview_->pixmap().width();
    zoomWidth_ = std::clamp(static_cast<int>(now * factor), 200, 3000);
    ShowPreview();
}

void TFormReport::ZoomIn() {
    ZoomBy(1.25);
}

void TFormReport::ZoomOut() {
    // The inverse of one step in, so 625 goes back to 500, short of rounding and the limits.
    ZoomBy(1 / 1.25);
}

void TFormReport::FitWidth() {
    zoomWidth_ = 0;
    ShowPreview();
}

void TFormReport::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Only a fitted page follows the window. The summary does not depend on the width, so it is
    // redrawn, not recomputed.
    if (zoomWidth_ == 0) ShowPreview();
}

void TFormReport::done(int result) {
    // The reference chosen stays for the next report, saved or not.
    if (store_) {
        try {
            SaveReportReference(iniPath_, reference_->value());
        } catch (const std::exception& e) {
            // A failed save is only reported; the window closes all the same.
            dialogs_.Warning(this, ErrorText(e));
        }
    }
    QDialog::done(result);
}

void TFormReport::SaveClick() {
    if (!valid_) return;
    const QString file = dialogs_.SaveFile(this, tr("Save the report"),
                                           QString("report_%1.pdf").arg(FromCp1252(summary_.probe)),
                                           tr("PDF document (*.pdf)"));
    // An empty name means that the user cancelled.
    if (file.isEmpty()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // Writes the summary already on screen, without computing it again. The reference level is
        // stored only once the PDF has been written.
        WriteReportPdf(file.toStdString(), summary_, Texts(), footer_);
        SaveReportReference(iniPath_, reference_->value());
    } catch (const std::exception& e) {
        // The wait cursor is removed before the message, which would otherwise be shown under it.
        QApplication::restoreOverrideCursor();
        dialogs_.Error(this, ErrorText(e));
        return;
    }
    QApplication::restoreOverrideCursor();
}

}  // namespace kvo
