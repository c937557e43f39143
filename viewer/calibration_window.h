#pragma once
// The HT calibration window of `tern3` ("Etalonnage Haute-Tension", TFormEtalonnageHT): the
// sweep's settings, its progress, the computer's clock, the chart of counts against the high
// voltage, and the results saved and printed. The run itself is CalibrationSweep, polled here
// from a timer; closing the window during a run hides it and the run goes on.

#include <QDialog>
#include <QTimer>
#include <functional>
#include <memory>

#include "common/date_time.h"
#include "common/user_dialogs.h"
#include "flows/tern3_calibration.h"

class QCPTextElement;
class QCustomPlot;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace kvo {

namespace viewer {
class TFormEchelle;
}

class TFormEtalonnageHT : public QDialog {
    Q_OBJECT
  public:
    TFormEtalonnageHT(tern3::UsbProbe& probe, LinkClock& clock, UserDialogs& dialogs,
                      QWidget* parent = nullptr);
    ~TFormEtalonnageHT() override;

    // The computer's clock for the clock box, the results file and the printout.
    std::function<DateTime()> now;

    // The state on opening: settings editable, "Départ" and "Quitter" on, the rest off.
    void RazControls();
    bool Running() const { return sweep_->Running(); }
    // One tick of the run: the sweep moves on as its clock says, the displays follow.
    void Tick();

    QSpinBox* MinimumBox() const { return htMin_; }
    QSpinBox* MaximumBox() const { return htMax_; }
    QSpinBox* StepBox() const { return htStep_; }
    QSpinBox* MinutesBox() const { return minutes_; }
    QLineEdit* HtEdit() const { return htNow_; }
    QLineEdit* TimeLeftEdit() const { return timeLeft_; }
    QLineEdit* ClockEdit() const { return clockBox_; }
    QProgressBar* Gauge() const { return gauge_; }
    QCustomPlot* Plot() const { return plot_; }
    viewer::TFormEchelle* ScaleWindow() const { return scale_; }
    QPushButton* StartButton() const { return depart_; }
    QPushButton* StopButton() const { return arret_; }
    QPushButton* ResetButton() const { return raz_; }
    QPushButton* QuitButton() const { return quitter_; }
    QPushButton* SaveButton() const { return sauver_; }
    QPushButton* PrintButton() const { return imprimer_; }
    QPushButton* ScaleButton() const { return echelle_; }
    const CalibrationSweep& Sweep() const { return *sweep_; }

  public slots:
    void DepartClick();
    void ArretClick();
    void RazClick();
    void SauverClick();
    void ImprimerClick();
    void EchelleClick();

  signals:
    // The window has been closed (hidden): the main window is enabled again.
    void closed();
    // A run has ended (finished or stopped).
    void runEnded();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

  private:
    void SetRunning(bool running);
    void EndOfRun();
    void AddPoint(const CalibrationPoint& p);
    void ShowClock();
    CalibrationSettings SettingsOfBoxes() const;

    tern3::UsbProbe& probe_;
    UserDialogs& dialogs_;
    std::unique_ptr<CalibrationSweep> sweep_;
    std::size_t shownPoints_ = 0;
    bool ticking_ = false;
    QSpinBox *htMin_, *htMax_, *htStep_, *minutes_;
    QLineEdit *htNow_, *timeLeft_, *clockBox_;
    QProgressBar* gauge_;
    QCustomPlot* plot_;
    QCPTextElement* title_;
    viewer::TFormEchelle* scale_;
    QPushButton *depart_, *arret_, *raz_, *quitter_, *sauver_, *imprimer_, *echelle_;
    QTimer runTimer_, clockTimer_;
};

// "hh:nn:ss" of a duration in milliseconds (rounded down to the second).
QString DurationText(std::int64_t ms);

}  // namespace kvo
