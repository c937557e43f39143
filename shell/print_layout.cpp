/*
 * Computes where the picture, title and caption go on a page, and builds the file name proposed
 * for results, from plain numbers and strings only.
 */
#include "shell/print_layout.h"

#include <cmath>
#include <cstdint>

namespace kvo {

namespace {

int Rounded(double v) {
    return static_cast<int>(std::lround(v));
}

}  // namespace

// A 1000 x 500 picture on an 800 x 1000 page has ratio 2 against 0.8, so the width rules: 800 x
// 400, then 720 x 360 at 90 %, placed at (40, 320). The step is 20, giving titleY 20, captionX 16
// and captionY 940.
PrintPlacement PlaceOnPage(int pictureWidth, int pictureHeight, int pageWidth, int pageHeight) {
    PrintPlacement p;
    // An empty picture or page gets an all-zero placement, which also keeps the divisions below
    // from dividing by zero.
    if (pictureWidth <= 0 || pictureHeight <= 0 || pageWidth <= 0 || pageHeight <= 0) return p;
    double w = 0, h = 0;
    // Wider than the page: the width fills it; otherwise the height does.
    if (static_cast<double>(pictureWidth) / pictureHeight >
        static_cast<double>(pageWidth) / pageHeight) {
        w = pageWidth;
        h = static_cast<double>(pictureHeight) * pageWidth / pictureWidth;
    } else {
        h = pageHeight;
        w = static_cast<double>(pictureWidth) * pageHeight / pictureHeight;
    }
    p.picture.width = Rounded(w * 90 / 100);
    p.picture.height = Rounded(h * 90 / 100);
    p.picture.x = Rounded((pageWidth - p.picture.width) / 2.0);
    p.picture.y = Rounded((pageHeight - p.picture.height) / 2.0);
    const int step = Rounded(pageHeight / 50.0);
    p.titleY = step;
    p.captionX = Rounded(pageWidth / 50.0);
    p.captionY = pageHeight - 3 * step;
    return p;
}

std::string ProposedResultsName(const std::string& dialogFileName, const std::string& probe,
                                const std::string& extension) {
    std::string folder;
    // Either kind of separator counts and the last one is kept: "a/b/run.dat" with probe "12" and
    // ".txt" gives "a/b/results_12.txt".
    const auto slash = dialogFileName.find_last_of("/\\");
    if (slash != std::string::npos) folder = dialogFileName.substr(0, slash + 1);
    return folder + "results_" + probe + extension;
}

}  // namespace kvo
