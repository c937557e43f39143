#pragma once
// The chart area drawn without a screen, as the Display window's OK draws it, and written as a
// picture (PNG), a PDF page or an SVG drawing: charts for reports.

#include <QImage>
#include <filesystem>
#include <memory>
#include <string>

#include "display/display_config.h"

namespace kvo {

class ChartArea;
class MeasurementStore;
class ParameterBlock;
class StoreSummaries;
class UserDialogs;

class ChartPicture {
  public:
    // Draws the charts of `config` (the range included) for `store`, `width` x `height`
    // pixels. Throws ConversionError for a range text that is not a date.
    ChartPicture(MeasurementStore& store, const ParameterBlock& block, DisplayConfig config,
                 int width, int height, bool english = true);
    ~ChartPicture();
    ChartArea& Area() { return *area_; }
    QImage Image() const;
    // PNG, PDF or SVG by the extension of `path`, written safely. Throws Error for another
    // extension and IoError when it cannot be written.
    void Save(const std::filesystem::path& path) const;

  private:
    std::unique_ptr<StoreSummaries> summaries_;
    std::unique_ptr<UserDialogs> dialogs_;
    std::unique_ptr<ChartArea> area_;
};

}  // namespace kvo
