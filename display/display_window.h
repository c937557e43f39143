#pragma once
// TFormDisplay: the user chooses the chart windows, their channels and units, smoothing,
// summing, peak filter, colours and the time range. Windows are numbered from 0 (line windows
// 0..2, the sensors' strip 3, the master's strip 4), units as the unit boxes.

#include <QDialog>
#include <array>
#include <filesystem>
#include <functional>

#include "display/display_config.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QGroupBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kvo {

class UserDialogs;

class TFormDisplay : public QDialog {
    Q_OBJECT
  public:
    TFormDisplay(std::filesystem::path iniPath, const MeasurementStore& store, UserDialogs& dialogs,
                 QWidget* parent = nullptr);

    // Reloads the stored configuration over the controls, as every showing does.
    void FormShow();
    // Called by OK with the configuration, its numbers and range; the charts draw from it.
    std::function<void(const DisplayConfig&, const AppliedNumbers&, const TimeRange&)> draw;
    const DisplayConfig& Config() const { return config_; }

    QCheckBox* WindowBox(int w) const { return windowBox_[static_cast<std::size_t>(w)]; }
    QComboBox* ChannelList(int w) const { return list_[static_cast<std::size_t>(w)]; }
    QCheckBox* UnitBox(int w, int u) const {
        return unit_[static_cast<std::size_t>(w)][static_cast<std::size_t>(u)];
    }
    QLineEdit* SmoothingBox(int w) const { return smoothing_[static_cast<std::size_t>(w)]; }
    QLabel* SmoothingLabel(int w) const { return smoothingLabel_[static_cast<std::size_t>(w)]; }
    QLineEdit* SummedBox() const { return summed_; }
    QCheckBox* PeakFilterBox() const { return peak_; }
    QPushButton* ColorSquare(int i) const { return color_[static_cast<std::size_t>(i)]; }
    QRadioButton* AllButton() const { return all_; }
    QRadioButton* SelectionButton() const { return selection_; }
    QLineEdit* SelectionFrom() const { return selFrom_; }
    QLineEdit* SelectionTo() const { return selTo_; }
    QLineEdit* AllFrom() const { return allFrom_; }
    QPushButton* OkButton() const { return ok_; }
    // For tests and the colour chooser: the colour of square i ("color" + (i + 1)).
    void SetColor(int i, std::uint32_t bgr);

  public slots:
    void ButtonOKClick();

  private:
    void BuildWindowRow(QGridLayout* grid, int w);
    QHBoxLayout* BuildOptions();
    QGroupBox* BuildLegend();
    QGroupBox* BuildRange();
    QHBoxLayout* BuildButtons();
    void ToControls();
    void FromControls();
    void WindowBoxChanged(int w);
    void Check(int w);

    std::filesystem::path iniPath_;
    const MeasurementStore& store_;
    UserDialogs& dialogs_;
    DisplayConfig config_;
    bool applying_ = false;
    std::array<QCheckBox*, 5> windowBox_{};
    std::array<QComboBox*, 5> list_{};
    std::array<std::array<QCheckBox*, 5>, 4> unit_{};
    std::array<QLineEdit*, 3> smoothing_{};
    std::array<QLabel*, 3> smoothingLabel_{};
    QLineEdit* summed_ = nullptr;
    QCheckBox* peak_ = nullptr;
    std::array<QPushButton*, 5> color_{};
    QRadioButton* all_ = nullptr;
    QRadioButton* selection_ = nullptr;
    QLineEdit* allFrom_ = nullptr;
    QLineEdit* allTo_ = nullptr;
    QLineEdit* selFrom_ = nullptr;
    QLineEdit* selTo_ = nullptr;
    QPushButton* ok_ = nullptr;
};

// 0x00BBGGRR as stored, to and from a colour.
QColor ColorFromBgr(std::uint32_t bgr);
std::uint32_t BgrFromColor(const QColor& c);

}  // namespace kvo
