/*
 * Steps a probe's high voltage through a range and records one count per set point. Start
 * connects, sends the first voltage and sets a deadline; from then on Poll makes each move,
 * settling to counting and counting to the next settling or the end, once the clock reaches
 * deadlineMs_. RunToEnd is a loop of waits around Poll. The connection that Start keeps open is
 * given up in Finish, which both the normal end and Stop go through.
 */
#include "flows/tern3_calibration.h"

#include <algorithm>
#include <charconv>
#include <climits>

#include "common/number_format.h"
#include "flows/probe_bracket.h"

namespace kvo {

std::vector<int> CalibrationVoltages(int fromV, int toV, int stepV) {
    std::vector<int> volts;
    if (stepV <= 0) return volts;
    // The counter is wider than int, so a toV near INT_MAX ends the loop instead of overflowing.
    // 500 to 1500 by 300 gives 500, 800, 1100 and 1400.
    for (long long v = fromV; v <= toV; v += stepV) volts.push_back(static_cast<int>(v));
    return volts;
}

namespace {

// A whole number of seconds, as the settling field must hold.
std::optional<int> WholeSeconds(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The number must fill the whole text: "12 " leaves ptr short of end and is refused. The upper
    // bound, 2147483, lets Start turn the value into milliseconds within an int.
    if (ec != std::errc() || ptr != end || text.empty() || value < 0 || value > INT_MAX / 1000)
        return std::nullopt;
    return value;
}

}  // namespace

CalibrationSweep::CalibrationSweep(tern3::UsbProbe& probe, LinkClock& clock)
    : probe_(probe), clock_(clock) {}

CalibrationSweep::~CalibrationSweep() {
    if (!Running()) return;
    try {
        Stop();
    } catch (...) {
    }
}

CalibrationSweep::StartResult CalibrationSweep::Start(const CalibrationSettings& settings) {
    if (Running()) Stop();
    settings_ = settings;
    points_.clear();
    settlingText_.clear();
    state_ = State::Idle;
    // From here every early way out disconnects; a sweep that starts keeps the connection.
    ConnectionBracket bracket(probe_.Link());
    if (!bracket.Connected()) return StartResult::ConnectionFailed;
    probe_.USB_ProbeReadHeader();
    if (settings.fromV >= settings.toV || settings.stepV <= 0 || settings.countingSeconds <= 0)
        return StartResult::RangeInvalid;
    std::optional<int> settling = settings.settlingSeconds;
    if (!settling) {
        settlingText_ = probe_.Values().header[tern3::kSettlingField];
        settling = WholeSeconds(settlingText_);
        if (!settling) return StartResult::SettlingInvalid;
    }
    settlingMs_ = *settling * 1000;
    currentV_ = settings.fromV;
    probe_.USB_ProbeSetLeds(tern3::kLedsCounting);
    probe_.USB_ProbeWriteHT(currentV_);
    probe_.USB_ProbeStop();
    probe_.USB_ProbeRaz();
    // Set only after the commands above, so that one that throws leaves the state Idle.
    state_ = State::Settling;
    deadlineMs_ = clock_.NowMs() + settlingMs_;
    bracket.Keep();
    return StartResult::Started;
}

// Makes at most one move per call. New deadlines count from this call's time, not from the old
// deadline, so a late poll delays the rest of the run instead of shortening the next phase.
CalibrationSweep::State CalibrationSweep::Poll() {
    const std::int64_t now = clock_.NowMs();
    if (!Running() || now < deadlineMs_) return state_;
    if (state_ == State::Settling) {
        probe_.USB_ProbeStop();
        probe_.USB_ProbeRaz();
        probe_.USB_ProbeStart();
        state_ = State::Counting;
        deadlineMs_ = now + static_cast<std::int64_t>(settings_.countingSeconds) * 1000;
        return state_;
    }
    probe_.USB_ProbeStop();
    probe_.USB_ProbeSetResults();
    const bool read = probe_.USB_ProbeReadSensor();
    probe_.USB_ProbeRaz();
    // A failed read is stored as 0 counts, not skipped: CalibrationResultsText pairs points with
    // voltages by position, and a gap would shift the later ones.
    const CalibrationPoint point{currentV_, read ? probe_.Values().result : 0u};
    points_.push_back(point);
    if (onPoint_) onPoint_(point);
    if (static_cast<long long>(currentV_) + settings_.stepV <= settings_.toV) {
        currentV_ += settings_.stepV;
        probe_.USB_ProbeWriteHT(currentV_);
        state_ = State::Settling;
        deadlineMs_ = now + settlingMs_;
        return state_;
    }
    Finish(State::Finished);
    return state_;
}

void CalibrationSweep::RunToEnd(const std::function<void(const CalibrationPoint&)>& onPoint,
                                const CancelCheck& cancel, int sliceMs) {
    onPoint_ = onPoint;
    // Without a cancel check each wait runs to its deadline; the INT_MAX cap keeps the cast below
    // in range.
    const std::int64_t slice = cancel ? std::max(1, sliceMs) : INT_MAX;
    while (Running()) {
        if (cancel && cancel()) {
            Stop();
            break;
        }
        const std::int64_t wait = std::min(deadlineMs_ - clock_.NowMs(), slice);
        if (wait > 0) clock_.WaitMs(static_cast<int>(wait));
        Poll();
    }
    onPoint_ = {};
}

void CalibrationSweep::Stop() {
    if (!Running()) return;
    Finish(State::Stopped);
}

std::int64_t CalibrationSweep::MsLeft() {
    if (!Running()) return 0;
    return std::max<std::int64_t>(0, deadlineMs_ - clock_.NowMs());
}

void CalibrationSweep::Finish(State end) {
    // Set before the calls below: should one throw, Running() is already false and the destructor
    // does not try again.
    state_ = end;  // ended even when the probe no longer answers
    probe_.USB_ProbeSetLeds(tern3::kLedsIdle);
    probe_.Link().USB_ProbeDisconnect();
}

std::string CalibrationResultsText(const CalibrationSettings& settings,
                                   const std::vector<CalibrationPoint>& points,
                                   const DateTime& now) {
    std::string s = "TERN3 - R\xE9sultats d'Etalonnage Haute-Tension ";
    s += FormatDateTime(now, DateTimeFormat::ShortDate) + " " +
         FormatDateTime(now, DateTimeFormat::HourMinute) + "\r\n";
    s += "Variation de " + std::to_string(settings.fromV) + " V \xE0 " +
         std::to_string(settings.toV) + " V par pas de " + std::to_string(settings.stepV) +
         " V\r\n";
    // The literal is split because a hex escape takes in every hex digit that follows, and the
    // next letter, e, is one.
    s += "Dur\xE9"
         "e de comptage : " +
         FormatGeneral(settings.countingSeconds / 60.0) + " mn\r\n";
    s += "\r\nHT (V)\tComptage\r\n";
    if (settings.stepV <= 0) return s;
    // The index of the last line, not the number of lines: 500 to 1500 by 200 gives 5, hence six
    // lines.
    const long long n = (static_cast<long long>(settings.toV) - settings.fromV) / settings.stepV;
    for (long long i = 0; i <= n; ++i) {
        const long long volts = settings.fromV + i * settings.stepV;
        const std::uint32_t counts = i < static_cast<long long>(points.size())
                                         ? points[static_cast<std::size_t>(i)].counts
                                         : 0u;
        s += std::to_string(volts) + "\t" + std::to_string(counts) + "\r\n";
    }
    return s;
}

}  // namespace kvo
