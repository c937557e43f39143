#pragma once
// The HT calibration of a TERN3, without windows: the high voltage set to HT min, HT min +
// step, ... up to HT max; at each set point a settling wait, then a counting phase whose
// result is read from the probe. A state machine over the link's clock: a window polls it from
// a timer, the command-line tool lets it run to the end; on a fake clock a sweep of hours
// passes at once. The link stays open from the start to the end (or the stop) of the run.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/date_time.h"
#include "common/progress.h"
#include "link/link_clock.h"
#include "link/tern3/usb_commands.h"

namespace kvo {

struct CalibrationSettings {
    int fromV = 500;
    int toV = 1500;
    int stepV = 200;
    // Seconds to wait after each new HT; unset: field 21 of the probe's header.
    std::optional<int> settlingSeconds;
    int countingSeconds = 60;
};

struct CalibrationPoint {
    int volts = 0;
    std::uint32_t counts = 0;
    friend bool operator==(const CalibrationPoint&, const CalibrationPoint&) = default;
};

// HT min, HT min + step, ... up to the largest not above HT max (empty when min > max or the
// step is not positive).
std::vector<int> CalibrationVoltages(int fromV, int toV, int stepV);

class CalibrationSweep {
  public:
    enum class State { Idle, Settling, Counting, Finished, Stopped };
    enum class StartResult { Started, ConnectionFailed, RangeInvalid, SettlingInvalid };

    CalibrationSweep(tern3::UsbProbe& probe, LinkClock& clock);
    ~CalibrationSweep();  // a running sweep is stopped (LEDs idle, disconnected)
    CalibrationSweep(const CalibrationSweep&) = delete;
    CalibrationSweep& operator=(const CalibrationSweep&) = delete;

    // Connect, read the header (the settling time), check the range, LEDs on, the first HT,
    // stop and reset the counter; the settling wait begins. Only from Idle (or after an end).
    StartResult Start(const CalibrationSettings& settings);
    // Moves on as the clock says: a settling wait over starts the counting, a counting phase
    // over reads its result and sets the next HT, or ends the run. Returns the state.
    State Poll();
    // Waits on the clock for the next deadline and polls, until the run is over. `onPoint` gets
    // each point as it is measured. With `cancel`, the waits are cut in slices of at most
    // `sliceMs` and a cancel request stops the run as Stop() does.
    void RunToEnd(const std::function<void(const CalibrationPoint&)>& onPoint = {},
                  const CancelCheck& cancel = {}, int sliceMs = 200);
    // "Arrêt": LEDs idle, disconnect; the points so far stay.
    void Stop();

    State GetState() const { return state_; }
    bool Running() const { return state_ == State::Settling || state_ == State::Counting; }
    int CurrentVolts() const { return currentV_; }
    const std::vector<CalibrationPoint>& Points() const { return points_; }
    const CalibrationSettings& Settings() const { return settings_; }
    int SettlingSeconds() const { return settlingMs_ / 1000; }
    // Milliseconds left in the present phase (0 when not running).
    std::int64_t MsLeft();
    // Set by SettlingInvalid: the text of field 21.
    const std::string& SettlingText() const { return settlingText_; }

  private:
    void Finish(State end);
    tern3::UsbProbe& probe_;
    LinkClock& clock_;
    CalibrationSettings settings_;
    State state_ = State::Idle;
    int currentV_ = 0;
    int settlingMs_ = 0;
    std::int64_t deadlineMs_ = 0;
    std::vector<CalibrationPoint> points_;
    std::string settlingText_;
    std::function<void(const CalibrationPoint&)> onPoint_;
};

// The results file's text (lines end in CR LF, Windows-1252): title with `now`, range, counting
// time, an empty line, "HT (V)" TAB "Comptage", then one line per set point of `settings`,
// with the count measured at that place or 0 for a point not measured (a stopped run).
std::string CalibrationResultsText(const CalibrationSettings& settings,
                                   const std::vector<CalibrationPoint>& points,
                                   const DateTime& now);

}  // namespace kvo
