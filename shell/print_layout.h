#pragma once
// Where a printed page puts the charts' picture, its title and the window caption, and the
// names the save dialogs propose: plain arithmetic, without a printer or a window.

#include <string>

namespace kvo {

struct PageRect {
    int x = 0, y = 0, width = 0, height = 0;
};

struct PrintPlacement {
    PageRect picture;  // fitted to the page keeping its aspect, 90 %, centred
    int titleY = 0;    // the title, centred horizontally, at this height from the top
    int captionX = 0;  // the window caption near the bottom left corner
    int captionY = 0;
};

// The placement of a picture of `pictureWidth` x `pictureHeight` on a printable page of
// `pageWidth` x `pageHeight` (device pixels).
PrintPlacement PlaceOnPage(int pictureWidth, int pictureHeight, int pageWidth, int pageHeight);

// "results_" + `probe` + `extension` in the folder of the dialog's current file name (with its
// separator; nothing when the name has no folder).
std::string ProposedResultsName(const std::string& dialogFileName, const std::string& probe,
                                const std::string& extension);

}  // namespace kvo
