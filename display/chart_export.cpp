/*
 * Records widgets and charts as vector pictures, plays such pictures into a rectangle of another
 * device, and renders a chart area off screen into PNG, PDF or SVG. ChartPicture sets up and draws
 * its area in the constructor; Image and Save then only render what stands there. Save builds the
 * whole file in memory before it opens the target, so an unknown extension or a failed PNG throws
 * with the target path untouched.
 */
#include "display/chart_export.h"

#include <qcustomplot.h>

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

#include "common/errors.h"
#include "common/safe_file.h"
#include "common/user_dialogs.h"
#include "display/chart_area.h"
#include "display/store_summaries.h"
#include "params/parameter_block.h"

namespace kvo {

namespace {

// A picture of `bounds` recorded by `draw` on a vectorized painter: QCustomPlot draws its
// exact paths, not a screen's pixels.
template <typename Draw>
QPicture Vectorized(const QRect& bounds, Draw&& draw) {
    QPicture picture;
    QCPPainter painter(&picture);
    painter.setMode(QCPPainter::pmVectorized);
    // setMode switches one flag on and keeps the others, so both modes hold.
    painter.setMode(QCPPainter::pmNoCaching);
    draw(painter);
    // The recording is closed before the picture is handed out. The box set next is the full area
    // asked for, not the extent of what was drawn, so empty margins count in DrawPicture's
    // scaling.
    painter.end();
    picture.setBoundingRect(bounds);
    return picture;
}

}  // namespace

QPicture SharpPicture(QWidget& root) {
    // No clip of our own around the whole: played on a PDF printer, a clip recorded here hid
    // the texts laid over the charts.
    return Vectorized(root.rect(), [&root](QCPPainter& painter) {
        // A flat list of all descendants, each rendered without its children, so a nested widget
        // is painted once, from its own entry. The root is not in it and goes first, to lie
        // underneath.
        QList<QWidget*> widgets = root.findChildren<QWidget*>();
        widgets.prepend(&root);
        for (QWidget* w : widgets) {
            // Visibility is judged relative to the root, so the drawing also works while the root
            // itself is not shown.
            if (!w->isVisibleTo(&root) && w != &root) continue;
            const QPoint at = w->mapTo(&root, QPoint(0, 0));
            if (auto* plot = qobject_cast<QCustomPlot*>(w)) {
                // toPainter draws from the origin: the shift to the chart's place is undone before
                // the next widget.
                painter.save();
                painter.translate(at);
                plot->toPainter(&painter, plot->width(), plot->height());
                painter.restore();
                continue;
            }
            // Widgets over a chart (a strip's title) come after it, so they are drawn on top.
            w->render(&painter, at, QRegion(), QWidget::DrawWindowBackground);
        }
    });
}

QPicture SharpPicture(QCustomPlot& plot, int width, int height) {
    // One missing side replaces both: 800 x 0 takes the plot's own width as well.
    if (width <= 0 || height <= 0) {
        width = plot.width();
        height = plot.height();
    }
    return Vectorized(QRect(0, 0, width, height),
                      [&](QCPPainter& painter) { plot.toPainter(&painter, width, height); });
}

void DrawPicture(QPainter& painter, const QPicture& picture, const QRectF& target) {
    const QRect from = picture.boundingRect();
    // An empty box would make the scale below divide by zero.
    if (from.isEmpty()) return;
    // A picture plays scaled by the resolution of the device against its own: undone here.
    const double dpi = static_cast<double>(picture.logicalDpiX()) / painter.device()->logicalDpiX();
    const double dpiY =
        static_cast<double>(picture.logicalDpiY()) / painter.device()->logicalDpiY();
    painter.save();
    painter.translate(target.topLeft());
    // For a box 400 wide, a target 1200 wide, a picture at 96 dpi and a printer at 1200: 0.08 * 3
    // = 0.24, which playing multiplies by 12.5, giving the wanted 3.
    painter.scale(dpi * target.width() / from.width(), dpiY * target.height() / from.height());
    painter.drawPicture(-from.topLeft(), picture);
    painter.restore();
}

namespace {

// Nobody to ask: a picture made for a file says nothing.
class NoDialogs : public UserDialogs {
  public:
    // Questions are answered as a user who cancels would: false, Cancel or nothing chosen. No
    // modal window can then block a drawing made off screen.
    void Information(QWidget*, const QString&) override {}
    void Warning(QWidget*, const QString&) override {}
    void Error(QWidget*, const QString&) override {}
    Answer AskYesNoCancel(QWidget*, const QString&) override { return Answer::Cancel; }
    bool AskYesNo(QWidget*, const QString&) override { return false; }
    QString OpenFile(QWidget*, const QString&, const QString&, const QString&) override {
        return {};
    }
    QString SaveFile(QWidget*, const QString&, const QString&, const QString&) override {
        return {};
    }
    bool SetUpPrinter(QWidget*, QPrinter&) override { return false; }
    QStringList OpenFiles(QWidget*, const QString&, const QString&, const QString&) override {
        return {};
    }
    QString ChooseDirectory(QWidget*, const QString&, const QString&) override { return {}; }
};

std::string Lower(std::string s) {
    // The cast matters: tolower is undefined for the negative values a plain char can hold.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

ChartPicture::ChartPicture(MeasurementStore& store, const ParameterBlock& block,
                           DisplayConfig config, int width, int height, bool english)
    : summaries_(std::make_unique<StoreSummaries>(store)), dialogs_(std::make_unique<NoDialogs>()) {
    // The area is given both objects and is declared after them in the class, so it is destroyed
    // before them.
    area_ = std::make_unique<ChartArea>(store, *summaries_, *dialogs_);
    // Set before show(), which then lays the widgets out as visible without opening a window.
    area_->setAttribute(Qt::WA_DontShowOnScreen);
    area_->resize(width, height);
    area_->show();
    summaries_->Start();
    // `config` is a copy, so nothing done to it here reaches the caller's.
    config.CheckAll(store);
    const AppliedNumbers numbers = ApplyOkNumbers(config, store.Count());
    const TimeRange range = DisplayRange(config, store);
    area_->DisplayCharts(config, numbers, range, block.Field(0, master_field::kProbeNumber),
                         block.Field(0, master_field::kPeriod), english);
    area_->HideControls();  // a picture for a report, as printed
}

// Defined here because the header only declares the held types, and unique_ptr needs them complete
// to delete them.
ChartPicture::~ChartPicture() = default;

QImage ChartPicture::Image() const {
    return area_->grab().toImage();
}

void ChartPicture::Save(const std::filesystem::path& path) const {
    const std::string ext = Lower(path.extension().string());
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const QSize size = area_->size();
    if (ext == ".png") {
        if (!Image().save(&buffer, "PNG")) throw IoError("The picture could not be made");
    } else if (ext == ".pdf") {
        // One page the size of the charts (at 96 pixels an inch), without margins.
        QPdfWriter pdf(&buffer);
        pdf.setResolution(96);
        // 960 pixels become 720 points, ten inches, which at the resolution of 96 is 960 units
        // again: the area renders one to one.
        pdf.setPageSize(QPageSize(QSizeF(size.width() * 72.0 / 96, size.height() * 72.0 / 96),
                                  QPageSize::Point));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setTitle("KVO Supervisor");
        // Destroyed at the end of this block, before `pdf`, which completes the document in the
        // buffer before it is read below.
        QPainter painter(&pdf);
        area_->render(&painter);
    } else if (ext == ".svg") {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setTitle("KVO Supervisor");
        QPainter painter(&svg);
        area_->render(&painter);
    } else {
        throw Error("'" + path.extension().string() +
                    "': the charts are written as .png, .pdf or .svg");
    }
    buffer.close();
    SafeFileWriter out(path, Durability::Synced);
    out.Write(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    out.Commit();
}

}  // namespace kvo
