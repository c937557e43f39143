/*
 * Runs a CalibrationSweep from a dialog: the start button turns the boxes into settings and starts
 * the sweep, then a 100 ms timer polls it, charts newly measured points and refreshes the displays
 * until the sweep reports Finished. A finished run, a stopped one and a polling error all end in
 * EndOfRun, which halts the timer, switches the buttons and emits runEnded. The start button then
 * stays off until Raz is pressed. The sweep owns the measured points and the chart holds a copy;
 * shownPoints_ says how far that copy has got and must be set whenever the graph is cleared.
 */
#include "viewer/calibration_window.h"

#include <qcustomplot.h>

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "common/computer_clock.h"
#include "common/cp1252.h"
#include "common/rounding.h"
#include "common/safe_file.h"
#include "common/translated_text.h"
#include "display/chart_export.h"
#include "flows/tern3_flows.h"
#include "viewer/count_scale_dialog.h"
#include "viewer/tern3_texts.h"

namespace kvo {

// Negative durations count as zero. Minutes and seconds wrap at 60 but hours do not: 3725900 ms is
// 3725 s, shown as "01:02:05", and a hundred hours would take three digits.
QString DurationText(std::int64_t ms) {
    const std::int64_t s = std::max<std::int64_t>(0, ms) / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

namespace {

QSpinBox* Box(int lo, int hi, int value) {
    auto* b = new QSpinBox;
    // The range must come before the value: a new QSpinBox accepts 0 to 99 and would cut 1500 down
    // to 99.
    b->setRange(lo, hi);
    b->setValue(value);
    b->setAlignment(Qt::AlignRight);
    return b;
}

QLineEdit* Display(int width) {
    auto* e = new QLineEdit;
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignCenter);
    e->setFixedWidth(width);
    return e;
}

}  // namespace

// The probe and the dialogs are kept as references, so both must outlive the window.
TFormEtalonnageHT::TFormEtalonnageHT(tern3::UsbProbe& probe, LinkClock& clock, UserDialogs& dialogs,
                                     QWidget* parent)
    : QDialog(parent), probe_(probe), dialogs_(dialogs) {
    setObjectName("FormEtalonnageHT");
    setWindowTitle(tr("Etalonnage Haute-Tension"));
    // Needed before ShowClock at the end of this constructor, which calls it: an empty
    // std::function would throw. A caller may replace it later, and the next clock tick then uses
    // the new one.
    now = ComputerClock;
    sweep_ = std::make_unique<CalibrationSweep>(probe_, clock);

    htMin_ = Box(0, 2000, 500);
    htMax_ = Box(0, 2000, 1500);
    htStep_ = Box(10, 1000, 200);
    minutes_ = Box(1, 240, 1);
    auto* settings = new QGroupBox(tr(" Paramètres "));
    auto* sg = new QGridLayout(settings);
    sg->addWidget(new QLabel(tr("Variation (V)")), 0, 0);
    sg->addWidget(htMin_, 0, 1);
    sg->addWidget(new QLabel("-"), 0, 2);
    sg->addWidget(htMax_, 0, 3);
    sg->addWidget(new QLabel(tr("Par pas de")), 1, 0);
    sg->addWidget(htStep_, 1, 1);
    sg->addWidget(new QLabel(tr("V")), 1, 2);
    sg->addWidget(new QLabel(tr("Comptage")), 2, 0);
    sg->addWidget(minutes_, 2, 1);
    sg->addWidget(new QLabel(tr("mn")), 2, 2);

    gauge_ = new QProgressBar;
    gauge_->setOrientation(Qt::Vertical);
    gauge_->setRange(0, 100);
    gauge_->setTextVisible(true);  // an empty bar still reads as one
    gauge_->setFixedWidth(22);
    htNow_ = Display(80);
    timeLeft_ = Display(80);
    auto* progress = new QGroupBox(tr(" Progression "));
    auto* pg = new QGridLayout(progress);
    pg->addWidget(gauge_, 0, 0, 4, 1);
    pg->addWidget(new QLabel(tr("Haute-Tension (V)")), 0, 1);
    pg->addWidget(htNow_, 1, 1);
    pg->addWidget(new QLabel(tr("Temps restant")), 2, 1);
    pg->addWidget(timeLeft_, 3, 1);

    clockBox_ = Display(150);
    auto* clockGroup = new QGroupBox(tr(" Date/Heure "));
    (new QHBoxLayout(clockGroup))->addWidget(clockBox_);

    depart_ = new QPushButton(tr("Départ"));
    arret_ = new QPushButton(tr("Arrêt"));
    raz_ = new QPushButton(tr("Raz"));
    quitter_ = new QPushButton(tr("Quitter"));
    auto* acquisition = new QGroupBox(tr(" Acquisition "));
    auto* ag = new QGridLayout(acquisition);
    ag->addWidget(depart_, 0, 0);
    ag->addWidget(arret_, 0, 1);
    ag->addWidget(raz_, 1, 0);
    ag->addWidget(quitter_, 1, 1);
    sauver_ = new QPushButton(tr("Sauver"));
    imprimer_ = new QPushButton(tr("Imprimer"));
    echelle_ = new QPushButton(tr("Echelle"));
    auto* graphe = new QGroupBox(tr(" Graphe "));
    auto* gg = new QHBoxLayout(graphe);
    gg->addWidget(sauver_);
    gg->addWidget(imprimer_);
    gg->addWidget(echelle_);
    // Buttons in a QDialog are auto-default unless told otherwise, so Enter typed in a spin box
    // could press one of them and, for example, start a run.
    for (QPushButton* b : {depart_, arret_, raz_, quitter_, sauver_, imprimer_, echelle_})
        b->setAutoDefault(false);
    connect(depart_, &QPushButton::clicked, this, &TFormEtalonnageHT::DepartClick);
    connect(arret_, &QPushButton::clicked, this, &TFormEtalonnageHT::ArretClick);
    connect(raz_, &QPushButton::clicked, this, &TFormEtalonnageHT::RazClick);
    connect(quitter_, &QPushButton::clicked, this, &TFormEtalonnageHT::close);
    connect(sauver_, &QPushButton::clicked, this, &TFormEtalonnageHT::SauverClick);
    connect(imprimer_, &QPushButton::clicked, this, &TFormEtalonnageHT::ImprimerClick);
    connect(echelle_, &QPushButton::clicked, this, &TFormEtalonnageHT::EchelleClick);

    plot_ = new QCustomPlot;
    plot_->setObjectName("Graphe");
    plot_->setMinimumSize(480, 320);
    plot_->addGraph();
    plot_->graph(0)->setPen(QPen(Qt::blue, 1.5));
    plot_->graph(0)->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssSquare, 6));
    plot_->xAxis->setRange(500, 1500);
    plot_->yAxis->setRange(0, 10000);
    plot_->xAxis->setLabel(tr("HT (V)"));
    plot_->yAxis->setLabel(tr("Comptage (coups)"));
    // The new row pushes the chart's axes down to row 1 and leaves cell (0, 0) free for the title.
    plot_->plotLayout()->insertRow(0);
    title_ = new QCPTextElement(plot_, QString(), QFont("sans", 11, QFont::Bold));
    plot_->plotLayout()->addElement(0, 0, title_);
    // The title belongs to the printout; ImprimerClick shows it while it makes the picture.
    title_->setVisible(false);
    // A tiny stretch factor leaves the title row about its minimum height and gives the rest to
    // the chart.
    plot_->plotLayout()->setRowStretchFactor(0, 0.001);
    auto* chart = new QGroupBox(tr(" Comptage = f(HT) "));
    (new QVBoxLayout(chart))->addWidget(plot_);

    scale_ = new viewer::TFormEchelle(dialogs_, this);
    // Limits chosen during a run hold until the next measured point, when AddPoint sets the count
    // axis again.
    connect(scale_, &viewer::TFormEchelle::limitsChosen, this, [this](double lo, double hi) {
        plot_->yAxis->setRange(lo, hi);
        plot_->replot();
    });

    auto* left = new QVBoxLayout;
    left->addWidget(settings);
    left->addWidget(progress);
    left->addWidget(clockGroup);
    left->addWidget(acquisition);
    left->addWidget(graphe);
    left->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addWidget(chart, 1);
    resize(900, 520);

    // Only configured here: DepartClick starts this timer and EndOfRun stops it, while the clock's
    // timer runs from construction on.
    runTimer_.setInterval(100);
    connect(&runTimer_, &QTimer::timeout, this, &TFormEtalonnageHT::Tick);
    clockTimer_.setInterval(100);
    connect(&clockTimer_, &QTimer::timeout, this, &TFormEtalonnageHT::ShowClock);
    clockTimer_.start();
    ShowClock();
    RazControls();
}

TFormEtalonnageHT::~TFormEtalonnageHT() = default;

void TFormEtalonnageHT::ShowClock() {
    clockBox_->setText(
        QString::fromStdString(FormatDateTime(now(), DateTimeFormat::DateTimeSeconds)));
}

void TFormEtalonnageHT::RazControls() {
    for (QSpinBox* b : {htMin_, htMax_, htStep_, minutes_}) b->setEnabled(true);
    depart_->setEnabled(true);
    quitter_->setEnabled(true);
    for (QPushButton* b : {arret_, raz_, sauver_, imprimer_}) b->setEnabled(false);
    echelle_->setEnabled(true);
    // Full is the starting position, since the gauge empties as the counting time runs out.
    gauge_->setValue(100);
}

CalibrationSettings TFormEtalonnageHT::SettingsOfBoxes() const {
    CalibrationSettings s;
    s.fromV = htMin_->value();
    s.toV = htMax_->value();
    s.stepV = htStep_->value();
    // The box holds minutes and the sweep takes seconds: the range of 1 to 240 gives 60 to 14400.
    s.countingSeconds = minutes_->value() * 60;
    return s;
}

// Called with true once the sweep has started and with false from EndOfRun. The boxes are locked
// during the run because Tick reads the counting time from minutes_ at each poll, and a change
// would upset the gauge.
void TFormEtalonnageHT::SetRunning(bool running) {
    for (QSpinBox* b : {htMin_, htMax_, htStep_, minutes_}) b->setEnabled(!running);
    depart_->setEnabled(false);  // "Raz" brings it back
    quitter_->setEnabled(!running);
    arret_->setEnabled(running);
    for (QPushButton* b : {raz_, sauver_, imprimer_, echelle_}) b->setEnabled(!running);
    // The loop above has just switched this button off. The scale stays within reach during a run,
    // as it changes nothing but the chart's axis.
    if (running) echelle_->setEnabled(true);
}

void TFormEtalonnageHT::DepartClick() {
    const CalibrationSettings s = SettingsOfBoxes();
    // Equal limits are refused too: 800 to 800 V does not start.
    if (s.fromV >= s.toV) {
        // Said before the probe is touched.
        dialogs_.Error(this, tr("La haute-tension minimum est supérieure ou égale à la "
                                "haute-tension maximum..."));
        return;
    }
    setCursor(Qt::WaitCursor);
    CalibrationSweep::StartResult started;
    // The wait cursor is taken off both in the handler and after the block, each time before a
    // message can open.
    try {
        started = sweep_->Start(s);
    } catch (const std::exception& e) {
        unsetCursor();
        dialogs_.Error(this, ErrorText(e));
        return;
    }
    unsetCursor();
    // Only Started goes on to the set-up below. The other results return with the controls as they
    // were, so the start button can be pressed again after a correction.
    switch (started) {
        case CalibrationSweep::StartResult::Started:
            break;
        case CalibrationSweep::StartResult::ConnectionFailed:
            dialogs_.Warning(
                this, Tern3Text(OutcomeMessage(FlowOutcome::ConnectionFailed, ProbeModel::Tern3)));
            return;
        case CalibrationSweep::StartResult::RangeInvalid:
            dialogs_.Error(this, tr("La haute-tension minimum est supérieure ou égale à la "
                                    "haute-tension maximum..."));
            return;
        case CalibrationSweep::StartResult::SettlingInvalid:
            // The probe was let go again: nothing runs, nothing to stop.
            dialogs_.Error(this, tr("Le temps de stabilisation de la sonde (\"%1\") n'est pas un "
                                    "nombre entier de secondes.")
                                     .arg(FromCp1252(sweep_->SettlingText())));
            return;
    }
    plot_->graph(0)->data()->clear();
    // Goes with the clearing of the graph: a count left from an earlier run would make Tick pass
    // over the first points of the list.
    shownPoints_ = 0;
    plot_->xAxis->setRange(s.fromV, s.toV);
    plot_->replot();
    htNow_->setText(QString::number(sweep_->CurrentVolts()));
    // Written here because Tick leaves this text alone while the voltage settles.
    timeLeft_->setText(DurationText(static_cast<std::int64_t>(s.countingSeconds) * 1000));
    gauge_->setValue(100);
    // The controls change before the timer starts, so the first tick finds the boxes already
    // locked.
    SetRunning(true);
    runTimer_.start();
}

void TFormEtalonnageHT::Tick() {
    if (ticking_) return;  // a probe request of the last tick still waits
    // Has to be cleared on both ways out of Poll: left set, it would make each later tick return
    // at once and the run would stand still.
    ticking_ = true;
    CalibrationSweep::State state = sweep_->GetState();
    try {
        state = sweep_->Poll();
    } catch (const std::exception& e) {
        ticking_ = false;
        // The sweep and the timer are stopped before the message opens, so no tick polls the
        // failed run while the message waits for an answer.
        sweep_->Stop();
        EndOfRun();
        dialogs_.Error(this, ErrorText(e));
        return;
    }
    ticking_ = false;
    while (shownPoints_ < sweep_->Points().size()) AddPoint(sweep_->Points()[shownPoints_++]);
    htNow_->setText(QString::number(sweep_->CurrentVolts()));
    if (state == CalibrationSweep::State::Counting) {
        const std::int64_t duration = static_cast<std::int64_t>(minutes_->value()) * 60000;
        const std::int64_t left = sweep_->MsLeft();
        const std::int64_t elapsed = duration - left;
        // The gauge shows the share of time left at the present voltage. With 2 minutes set and
        // 90000 ms left, 30000 of 120000 ms have passed, which is 25 percent, so it stands at 75
        // and the text reads "00:01:30".
        gauge_->setValue(100 - static_cast<int>(RoundHalfEven(elapsed * 100.0 / duration)));
        timeLeft_->setText(DurationText(left));
    } else if (state == CalibrationSweep::State::Settling) {
        // Refills the gauge for the count to come; the time left keeps its last text until
        // counting begins.
        gauge_->setValue(100);
    } else if (state == CalibrationSweep::State::Finished) {
        timeLeft_->setText(DurationText(0));
        gauge_->setValue(0);
        // Comes last, so a receiver of runEnded finds the last point charted and the final
        // displays in place.
        EndOfRun();
    }
}

// Tick calls this once for each entry of the sweep's list that the chart does not hold yet.
void TFormEtalonnageHT::AddPoint(const CalibrationPoint& p) {
    plot_->graph(0)->addData(p.volts, p.counts);
    // The count axis from 0 to a maximum that holds every point.
    double top = 0;
    // Goes through the sweep's whole list, not just the charted points, so when several arrive in
    // one tick the first redraw already leaves room for them all.
    for (const auto& q : sweep_->Points()) top = std::max(top, static_cast<double>(q.counts));
    // Leaves a tenth of headroom: a highest count of 2000 gives an axis up to 2200. When all
    // counts are zero the axis ends at 10, as a range from 0 to 0 could not be drawn.
    plot_->yAxis->setRange(0, top > 0 ? top * 1.1 : 10);
    plot_->replot();
}

// Does not stop the sweep itself: callers have either called Stop or seen the state Finished.
void TFormEtalonnageHT::EndOfRun() {
    runTimer_.stop();
    SetRunning(false);
    // Sent after the timer and the buttons have changed, so a receiver sees the window in its
    // ended state.
    emit runEnded();
}

void TFormEtalonnageHT::ArretClick() {
    // Keeps a call made outside a run from emitting runEnded a second time.
    if (!sweep_->Running()) return;
    sweep_->Stop();
    EndOfRun();
}

void TFormEtalonnageHT::RazClick() {
    plot_->graph(0)->data()->clear();
    // The sweep's points are not cleared here. Counting them all as shown keeps a later Tick from
    // drawing them again on the emptied chart.
    shownPoints_ = sweep_->Points().size();
    plot_->replot();
    htNow_->clear();
    timeLeft_->clear();
    RazControls();
}

void TFormEtalonnageHT::SauverClick() {
    const QString file = dialogs_.SaveFile(this, tr("Fichier d'étalonnage"), QString(),
                                           tr("Fichier d'étalonnage HT (*.txt)"));
    // An empty name ends the save with nothing written.
    if (file.isEmpty()) return;
    try {
        // The numbers of the boxes as they are now; the counts in the order measured.
        WriteFileSafely(file.toStdString(),
                        CalibrationResultsText(SettingsOfBoxes(), sweep_->Points(), now()));
    } catch (const std::exception& e) {
        dialogs_.Error(this, ErrorText(e));
    }
}

void TFormEtalonnageHT::ImprimerClick() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    if (!dialogs_.SetUpPrinter(this, printer)) return;
    // Set again because the printer set-up in between can change the orientation.
    printer.setPageOrientation(QPageLayout::Landscape);
    title_->setText(QStringLiteral("Comptage(Coups) = f(HT(Volts))") + QString(13, ' ') +
                    QString::fromStdString(FormatDateTime(now(), DateTimeFormat::ShortDate) + " " +
                                           FormatDateTime(now(), DateTimeFormat::HourMinute)) +
                    QString(13, ' ') + QStringLiteral("Durée comptage(mn)=") +
                    QString::number(minutes_->value()));
    // The title is an element of the on-screen plot, so it is shown just long enough to be
    // recorded in the picture, then hidden whether or not printing starts.
    title_->setVisible(true);
    // The chart laid out 1000 pixels wide with the page's aspect, its drawing scaled to the
    // page: texts keep their size against the chart whatever the printer's resolution.
    const QSizeF page = printer.pageLayout().paintRectPixels(printer.resolution()).size();
    // The height follows the page's shape: a printable area of 3000 by 2000 pixels gives 1000 by
    // 666, the fraction being dropped.
    const int w = 1000, h = static_cast<int>(1000 * page.height() / page.width());
    const QPicture picture = SharpPicture(*plot_, w, h);
    QPainter painter;
    if (!painter.begin(&printer)) {
        title_->setVisible(false);
        dialogs_.Error(this, tr("L'imprimante n'a pas pu commencer la page"));
        return;
    }
    DrawPicture(painter, picture, QRectF(QPointF(0, 0), page));
    painter.end();
    title_->setVisible(false);
    // Lays the screen chart out again without the title row's text.
    plot_->replot();
}

void TFormEtalonnageHT::EchelleClick() {
    // Passes the limits now in force, whether AddPoint or the user set them.
    scale_->ShowLimits(plot_->yAxis->range().lower, plot_->yAxis->range().upper);
}

// Escape reaches a QDialog as reject, which by default hides it without a close event. Going
// through close() makes this way out run closeEvent too, so that closed() is emitted.
void TFormEtalonnageHT::reject() {
    close();
}

// Does not call the base version, which answers a close with reject() and would lead back to
// close(). The run timer is left alone, so polling continues while hidden.
void TFormEtalonnageHT::closeEvent(QCloseEvent* event) {
    // The window lives as long as the program: closing hides it, and a run goes on.
    event->accept();
    emit closed();
}

}  // namespace kvo
