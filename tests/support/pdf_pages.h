#pragma once
// What a printed PDF page holds, as the poppler tools read it: its words and its picture.

#include <QImage>
#include <QProcess>
#include <QString>

namespace kvo::test {

// The words of `pdf` as pdftotext reads them (its layout kept).
inline QString PdfText(const QString& pdf) {
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The first page of `pdf` as a picture at `dpi` (null when pdftoppm fails).
inline QImage PdfPage(const QString& pdf, const QString& png, int dpi = 40) {
    QProcess p;
    p.start("pdftoppm", {"-r", QString::number(dpi), "-png", "-singlefile", pdf, png.chopped(4)});
    p.waitForFinished(30000);
    if (p.exitCode() != 0) return {};
    return QImage(png);
}

// Pixels of `image` darker than paper.
inline int DarkPixels(const QImage& image) {
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 160;
    return dark;
}

// Whether anything but paper lies within `band` pixels of the page's edge.
inline bool TouchesEdge(const QImage& image, int band) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const bool edge =
                x < band || y < band || x >= image.width() - band || y >= image.height() - band;
            if (edge && qGray(image.pixel(x, y)) < 250) return true;
        }
    }
    return false;
}

}  // namespace kvo::test
