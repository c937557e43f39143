/*
 * Lays out a measurement campaign as a single A4 page and delivers it as a PDF file or as a
 * preview image. Both outputs go through PaintReportPage, which works in fixed page units, so the
 * callers only scale the painter and the two look alike. A y position runs down the page through
 * heading, results table, notes and climate table, and the chart gets the height that remains
 * above the footer. The helpers share one QPainter and leave their font, pen and brush in it, so
 * each drawing step has to set the state it depends on.
 */
#include "display/report_pdf.h"

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>

#include "common/cp1252.h"
#include "common/safe_file.h"

namespace kvo {

namespace {

// A4 in points (1/72 inch). The margins leave 511 units of width for content.
constexpr double kPageWidth = 595, kPageHeight = 842, kMargin = 42;

QString Stamp(std::int64_t t) {
    return QString::fromStdString(FormatDateTime(FromSeconds(t), DateTimeFormat::DateTimeMinutes));
}

QString Number(double v, int decimals = 1) {
    return QString::number(v, 'f', decimals);
}

// The size is in page units: a pixel size grows with the painter's scale, while a point size would
// also depend on the device's resolution. Sizes are rounded to whole units, so 8.5 becomes 9, and
// 7.5 and 8 look the same.
QFont Font(double size, bool bold = false, bool italic = false) {
    QFont f("Sans");
    f.setPixelSize(static_cast<int>(std::lround(size)));
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

// Any verdict without a case of its own, also one added later, reads as undecided.
QString VerdictOf(const SensorSummary& s, const ReportTexts& t) {
    switch (s.verdict) {
        case Verdict::Below:
            return t.below;
        case Verdict::Above:
            return t.aboveVerdict;
        case Verdict::NoData:
            return t.noData;
        case Verdict::NoVerdict:
            return t.noVerdict;
        default:
            return t.undecided;
    }
}

// The room `text` takes in `font`, wrapped at word boundaries into `width` (page units).
QSizeF TextSize(QPainter& p, const QFont& font, double width, const QString& text) {
    // The font stays set in the painter after measuring.
    p.setFont(font);
    return p.boundingRect(QRectF(0, 0, width, 1000), Qt::AlignLeft | Qt::TextWordWrap, text).size();
}

// The width of the longest word of `text`: a column narrower than that would cut it.
double LongestWord(QPainter& p, const QFont& font, const QString& text) {
    // Only spaces separate words, so a date or a hyphenated name counts as one. An empty text
    // needs no width.
    double widest = 0;
    for (const QString& word : text.split(' ', Qt::SkipEmptyParts))
        widest = std::max(widest, TextSize(p, font, 1000, word).width());
    return widest;
}

// One table: a heading row on grey, then the rows, thin rules; returns the y below it. The
// columns start at `widths`; one too narrow for a word of its heading or cells takes the room
// from the others' slack, and a heading or cell too long for its column wraps (the row grows),
// so that no text is cut in any language.
double Table(QPainter& p, double y, std::vector<double> widths, const QStringList& heading,
             const std::vector<QStringList>& rows) {
    constexpr double kPad = 3, kMinRow = 17;
    const QFont bold = Font(8.5, true), plain = Font(8.5);
    std::vector<double> need(widths.size(), 0);
    for (std::size_t i = 0; i < widths.size(); ++i) {
        // value() gives an empty string past the end, so a row may have fewer cells than there are
        // columns.
        need[i] = LongestWord(p, bold, heading.value(static_cast<int>(i)));
        for (const QStringList& row : rows)
            need[i] = std::max(need[i], LongestWord(p, plain, row.value(static_cast<int>(i))));
        // The text rectangle is narrower than the column by the padding on both sides; the extra
        // unit keeps a word that just fits from being wrapped by rounding.
        need[i] += 2 * kPad + 1;
    }
    for (std::size_t i = 0; i < widths.size(); ++i) {
        // Columns give from left to right, and none gives below its own need, so the total width
        // stays the same. With widths 50, 100, 80 and needs 70, 85, 60 the first lacks 20: it
        // takes 15 from the second and 5 from the third, ending at 70, 85, 75.
        double missing = need[i] - widths[i];
        for (std::size_t j = 0; j < widths.size() && missing > 0; ++j) {
            const double slack = j == i ? 0 : std::max(0.0, widths[j] - need[j]);
            const double take = std::min(slack, missing);
            widths[j] -= take;
            widths[i] += take;
            missing -= take;
        }
    }
    // Uses the final widths, so it must not be called before the columns are balanced. The tallest
    // wrapped cell decides, with 17 units as the minimum.
    const auto rowHeight = [&](const QFont& font, const QStringList& cells) {
        double h = kMinRow;
        for (std::size_t i = 0; i < widths.size(); ++i) {
            const QString text = cells.value(static_cast<int>(i));
            h = std::max(h, TextSize(p, font, widths[i] - 2 * kPad, text).height() + 4);
        }
        return h;
    };
    // Draws at the current y, which it captures by reference; the caller moves y on only
    // afterwards.
    const auto drawRow = [&](const QFont& font, const QStringList& cells, double height) {
        p.setFont(font);
        double x = kMargin;
        for (std::size_t i = 0; i < widths.size(); ++i) {
            p.drawText(QRectF(x + kPad, y, widths[i] - 2 * kPad, height),
                       Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap,
                       cells.value(static_cast<int>(i)));
            x += widths[i];
        }
    };
    const double headingHeight = rowHeight(bold, heading);
    // The grey band has no outline, and it spans the full content width even if the columns are
    // narrower. The pen must return to black before the text, which would be invisible without
    // one.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(225, 225, 225));
    p.drawRect(QRectF(kMargin, y, kPageWidth - 2 * kMargin, headingHeight));
    p.setPen(Qt::black);
    drawRow(bold, heading, headingHeight);
    y += headingHeight;
    for (const QStringList& row : rows) {
        const double height = rowHeight(plain, row);
        drawRow(plain, row, height);
        y += height;
        p.setPen(QPen(QColor(160, 160, 160), 0.5));
        p.drawLine(QPointF(kMargin, y), QPointF(kPageWidth - kMargin, y));
        p.setPen(Qt::black);
    }
    return y;
}

// Kinds 0 to 3 are a filled circle, an open square, a filled triangle and an open circle; then
// they repeat. Open shapes are filled white to hide the line behind them. The pen and brush are
// left changed.
void Marker(QPainter& p, QPointF c, int kind) {
    const double r = 2.6;
    p.setPen(QPen(Qt::black, 0.8));
    switch (kind % 4) {
        case 0:
            p.setBrush(Qt::black);
            p.drawEllipse(c, r, r);
            break;
        case 1:
            p.setBrush(Qt::white);
            p.drawRect(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r));
            break;
        case 2: {
            p.setBrush(Qt::black);
            const QPointF tri[] = {
                {c.x(), c.y() - r - 0.5}, {c.x() + r, c.y() + r}, {c.x() - r, c.y() + r}};
            p.drawPolygon(tri, 3);
            break;
        }
        default:
            p.setBrush(Qt::white);
            p.drawEllipse(c, r, r);
            break;
    }
}

// The daily means of every sensor with a counter against the reference level.
void Chart(QPainter& p, const QRectF& area, const CampaignSummary& s, const ReportTexts& t) {
    p.setFont(Font(10, true));
    p.setPen(Qt::black);
    p.drawText(QRectF(area.left(), area.top(), area.width(), 16), Qt::AlignLeft, t.chart);
    // Leaves 44 units on the left for the count labels, 24 above for the heading and 46 below for
    // the day labels and the legend.
    const QRectF plot(area.left() + 44, area.top() + 24, area.width() - 54, area.height() - 70);
    // Starting from the reference keeps its line inside the plot when all means are lower.
    double top = s.reference;
    for (const DailyMeans& d : s.days)
        for (double v : d.means) top = std::max(top, v);
    // Adds 15 % headroom. The fallback of 1 keeps the logarithm and the division by top valid when
    // there is nothing above zero.
    top = top <= 0 ? 1 : top * 1.15;
    // A round step for the count axis.
    const double raw = top / 5;
    const double mag = std::pow(10, std::floor(std::log10(raw)));
    // Picks 2, 5 or 10 times the power of ten below raw, always more than raw, so the axis has at
    // most five steps. A highest value of 300 gives top 345, raw 69 and mag 10, hence step 100 and
    // a final top of 400.
    const double step = raw / mag < 2 ? 2 * mag : raw / mag < 5 ? 5 * mag : 10 * mag;
    top = std::ceil(top / step) * step;
    const std::int64_t first = s.days.empty() ? s.from : s.days.front().day;
    const std::int64_t last = s.days.empty() ? s.to : s.days.back().day;
    // At least 1, so that X never divides by zero.
    const double span = std::max<double>(1, static_cast<double>(last - first));
    // Days are placed by their time, so a gap in the data stays visible as a gap. A single day
    // goes to the centre.
    auto X = [&](std::int64_t day) {
        return s.days.size() <= 1 ? plot.center().x()
                                  : plot.left() + plot.width() * (day - first) / span;
    };
    // Page y grows downwards, so 0 lies on the bottom edge and top on the upper one.
    auto Y = [&](double v) { return plot.bottom() - plot.height() * v / top; };

    p.setFont(Font(7.5));
    // The half step absorbs the rounding errors that add up in v, so the uppermost line is not
    // lost.
    for (double v = 0; v <= top + step / 2; v += step) {
        p.setPen(QPen(QColor(200, 200, 200), 0.4, Qt::DotLine));
        p.drawLine(QPointF(plot.left(), Y(v)), QPointF(plot.right(), Y(v)));
        p.setPen(Qt::black);
        p.drawText(QRectF(area.left(), Y(v) - 6, 40, 12), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(v, 'g', 6));
    }
    // Day labels: at most about ten.
    const std::size_t every = std::max<std::size_t>(1, (s.days.size() + 9) / 10);
    // The step is the day count divided by ten, rounded up: 25 days give 3, so days 0, 3, 6 up to
    // 24 get the nine labels.
    for (std::size_t i = 0; i < s.days.size(); i += every) {
        const double x = X(s.days[i].day);
        p.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + 3));
        p.drawText(QRectF(x - 30, plot.bottom() + 4, 60, 12), Qt::AlignHCenter,
                   QString::fromStdString(
                       FormatDateTime(FromSeconds(s.days[i].day), DateTimeFormat::ShortDate)));
    }
    p.setPen(QPen(Qt::black, 0.8));
    // Table leaves its grey heading brush in the painter; the frame would be filled with it and
    // cover the grid.
    p.setBrush(Qt::NoBrush);
    p.drawRect(plot);

    // The reference level: a thick dashed line, named at its right end.
    p.setPen(QPen(Qt::black, 1.6, Qt::DashLine));
    p.drawLine(QPointF(plot.left(), Y(s.reference)), QPointF(plot.right(), Y(s.reference)));
    p.setFont(Font(7.5, true));
    p.drawText(QRectF(plot.right() - 160, Y(s.reference) - 13, 158, 11), Qt::AlignRight,
               t.referenceLine.arg(QString::number(s.reference, 'g', 6)));

    // One series per sensor with a counter: its own dash and marker.
    const Qt::PenStyle dashes[] = {Qt::SolidLine, Qt::DashDotLine, Qt::DotLine, Qt::DashDotDotLine};
    // The index into this list is also the index into DailyMeans::means, so means must hold one
    // value per sensor with a counter, in the order of s.sensors.
    std::vector<int> counted;
    for (const SensorSummary& x : s.sensors)
        if (x.radonCounter) counted.push_back(x.sensor);
    const bool markers = s.days.size() <= 62;
    for (std::size_t i = 0; i < counted.size(); ++i) {
        QPainterPath path;
        for (std::size_t d = 0; d < s.days.size(); ++d) {
            const QPointF pt(X(s.days[d].day), Y(s.days[d].means[i]));
            if (d == 0)
                path.moveTo(pt);
            else
                path.lineTo(pt);
        }
        p.setPen(QPen(Qt::black, 1.0, dashes[i % 4]));
        // A path is filled with the current brush, and the markers of the previous series left one
        // set.
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        // Markers while they stay apart (about two months); past that the dashes tell the
        // series apart.
        if (markers)
            for (const DailyMeans& d : s.days)
                Marker(p, QPointF(X(d.day), Y(d.means[i])), static_cast<int>(i));
    }
    // The legend under the chart.
    double lx = plot.left();
    const double ly = plot.bottom() + 26;
    p.setFont(Font(8));
    for (std::size_t i = 0; i < counted.size(); ++i) {
        // Set again for each entry, because Marker replaces the pen with a solid one. The legend
        // repeats the dash and marker of the series with the same i.
        p.setPen(QPen(Qt::black, 1.0, dashes[i % 4]));
        p.drawLine(QPointF(lx, ly), QPointF(lx + 22, ly));
        if (markers) Marker(p, QPointF(lx + 11, ly), static_cast<int>(i));
        p.setPen(Qt::black);
        const QString name = t.sensor + " " + QString::number(counted[i]);
        p.drawText(QRectF(lx + 26, ly - 6, 80, 12), Qt::AlignLeft | Qt::AlignVCenter, name);
        lx += 100;
    }
}

}  // namespace

// Expects a painter scaled so that 595 x 842 units cover the whole page.
void PaintReportPage(QPainter& p, const CampaignSummary& s, const ReportTexts& t,
                     const QString& footer) {
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRectF(0, 0, kPageWidth, kPageHeight), Qt::white);
    p.setPen(Qt::black);
    double y = kMargin;
    p.setFont(Font(18, true));
    p.drawText(QRectF(kMargin, y, kPageWidth - 2 * kMargin, 24), Qt::AlignLeft, t.title);
    y += 28;
    p.setFont(Font(12, true));
    p.drawText(QRectF(kMargin, y, kPageWidth - 2 * kMargin, 16), Qt::AlignLeft,
               t.probe.arg(FromCp1252(s.probe)));
    y += 18;
    if (!s.comment.empty()) {
        p.setFont(Font(9, false, true));
        const QRectF box(kMargin, y, kPageWidth - 2 * kMargin, 60);
        QRectF used;
        p.drawText(box, Qt::AlignLeft | Qt::TextWordWrap, FromCp1252(s.comment), &used);
        // `used` can be taller than the box, so y moves by 60 at most, plus a gap: a text 20 units
        // high moves it by 26.
        y += std::min(60.0, used.height()) + 6;
    }
    p.setFont(Font(9.5));
    // The two-argument arg() fills %1 and %2 in one pass; the next calls fill the lowest markers
    // left, so translations need %1 to %4 in these roles.
    p.drawText(QRectF(kMargin, y, kPageWidth - 2 * kMargin, 14), Qt::AlignLeft,
               t.range.arg(Stamp(s.from), Stamp(s.to)).arg(s.measurements).arg(s.periodMinutes));
    y += 15;
    p.setFont(Font(9.5, true));
    p.drawText(QRectF(kMargin, y, kPageWidth - 2 * kMargin, 14), Qt::AlignLeft,
               t.reference.arg(QString::number(s.reference, 'g', 6)));
    y += 24;

    std::vector<QStringList> rows, climate;
    QStringList zeroNotes;
    for (const SensorSummary& x : s.sensors) {
        const QString name = QString::number(x.sensor);
        if (x.radonCounter) {
            // aboveReference is a fraction: 0.125 is printed as "12.5 %".
            rows.push_back({name, Number(x.mean) + " ± " + Number(x.uncertaintyK2), Number(x.max),
                            Stamp(x.maxAt), Number(x.aboveReference * 100) + " %",
                            VerdictOf(x, t)});
            if (x.zeroCounts > 0) zeroNotes << t.zeros.arg(x.sensor).arg(x.zeroCounts);
            if (!x.coefficientNote.empty())
                zeroNotes << t.coefficient.arg(x.sensor).arg(FromCp1252(x.coefficientNote));
        } else {
            // A sensor without a counter keeps its row, with the remaining cells empty, and still
            // appears in the climate table.
            rows.push_back({name, t.noCounter, "", "", "", ""});
        }
        climate.push_back({name, Number(x.temperatureMin) + " … " + Number(x.temperatureMax),
                           Number(x.pressureMin) + " … " + Number(x.pressureMax)});
    }
    // The widths add up to 511, exactly the space between the margins, and Table keeps that sum. A
    // changed width needs to be balanced by another.
    y = Table(p, y, {42, 100, 76, 96, 62, 135},
              {t.sensor, t.mean, t.maximum, t.when, t.above, t.verdict}, rows);
    y += 6;
    p.setFont(Font(8, false, true));
    p.drawText(QRectF(kMargin, y, kPageWidth - 2 * kMargin, 12), Qt::AlignLeft, t.note);
    y += 12;
    // Each note takes one line of 12 units and so lowers the climate table and shortens the chart.
    for (const QString& n : zeroNotes) {
        p.drawText(QRectF(kMargin, y, kPageWidth - 2 * kMargin, 12), Qt::AlignLeft, n);
        y += 12;
    }
    y += 10;
    y = Table(p, y, {50, 150, 150}, {t.sensor, t.temperature, t.pressure}, climate);
    y += 18;

    // The footer line lies at 800. With y at 450 the chart gets 800 - 450 - 14 = 336 units; the
    // minimum of 200 keeps its plot 130 high.
    const double footerTop = kPageHeight - kMargin;
    Chart(p, QRectF(kMargin, y, kPageWidth - 2 * kMargin, std::max(200.0, footerTop - y - 14)), s,
          t);
    p.setPen(Qt::black);
    p.setFont(Font(7.5));
    p.drawLine(QPointF(kMargin, footerTop), QPointF(kPageWidth - kMargin, footerTop));
    p.drawText(QRectF(kMargin, footerTop + 3, kPageWidth - 2 * kMargin, 12), Qt::AlignLeft, footer);
}

void WriteReportPdf(const std::filesystem::path& path, const CampaignSummary& summary,
                    const ReportTexts& texts, const QString& footer) {
    // Declared outside the block, because the PDF is complete only when painter, writer and buffer
    // have been destroyed, in that order, at the block's end.
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        // Without margins the writer's width is that of the whole sheet, so the page's own kMargin
        // is the only border. Page size, margins and resolution must be set before the width is
        // read: at 300 dpi it is about 2480 dots, a scale of about 4.17.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(300);
        writer.setTitle(texts.title);
        writer.setCreator(footer);
        QPainter painter(&writer);
        const double scale = writer.width() / kPageWidth;
        painter.scale(scale, scale);
        PaintReportPage(painter, summary, texts, footer);
    }
    // The target is touched only after the whole document exists in memory, so a failure while
    // painting leaves an existing file as it was.
    SafeFileWriter out(path);
    // The length is passed explicitly, since PDF data may contain zero bytes.
    out.Write(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    out.Commit();
}

QImage ReportPreview(const CampaignSummary& summary, const ReportTexts& texts,
                     const QString& footer, int width) {
    // The height follows from the page's proportions: a width of 300 gives 424.5, rounded to 425.
    // The width must be positive, as an empty image cannot be painted on.
    const int height = static_cast<int>(std::lround(width * kPageHeight / kPageWidth));
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(width / kPageWidth, width / kPageWidth);
    PaintReportPage(painter, summary, texts, footer);
    return image;
}

}  // namespace kvo
