#pragma once
// The chart area drawn without a screen, as the Display window's OK draws it, and written as a
// picture (PNG), a PDF page or an SVG drawing: charts for reports.

#include <QImage>
#include <QPicture>
#include <QRectF>
#include <filesystem>
#include <memory>
#include <string>

class QCustomPlot;
class QPainter;
class QWidget;

#include "display/display_config.h"

namespace kvo {

class ChartArea;

// `root` and everything shown in it as a drawing of vectors, in `root`'s own pixels: each
// widget's own face (frames, labels, check boxes) as Qt draws it, and each chart drawn anew by
// QCustomPlot's painter export (our fast line and strip paths give way to the exact ones for a
// vectorized painter). Played on a printer at any resolution, the texts keep their size
// relative to the charts and the lines stay sharp.
QPicture SharpPicture(QWidget& root);
// One chart alone, laid out at `width` x `height` pixels (its own size for 0).
QPicture SharpPicture(QCustomPlot& plot, int width = 0, int height = 0);
// `picture` scaled into `target` of `painter`'s device (its aspect as `target` gives it).
void DrawPicture(QPainter& painter, const QPicture& picture, const QRectF& target);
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
