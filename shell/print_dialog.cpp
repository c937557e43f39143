/*
 * Prints one page and asks for the title that goes on it. PrintPage takes positions from
 * PlaceOnPage in device pixels, then paints picture, title and caption with a single painter.
 * TFormPrint is a modal dialog whose two buttons both end in done(), which stores the text that
 * Title() returns.
 */
#include "shell/print_dialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPicture>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/cp1252.h"
#include "common/errors.h"
#include "display/chart_export.h"
#include "shell/print_layout.h"

namespace kvo {

void PrintPage(QPrinter& printer, const QPicture& picture, const QString& title,
               const QString& caption) {
    QPainter painter;
    // An unusable printer or output file shows up here, before anything is drawn. The file name
    // joins the message only when the printer writes to a file.
    if (!painter.begin(&printer)) {
        throw IoError("The printer could not start the page" +
                      (printer.outputFileName().isEmpty()
                           ? std::string()
                           : " (" + ToCp1252(printer.outputFileName()) + ")"));
    }
    // The printable area at the printer's own resolution is in the painter's units, so the
    // placement needs no further scaling.
    const QSize page = printer.pageLayout().paintRectPixels(printer.resolution()).size();
    const QRect from = picture.boundingRect();
    const PrintPlacement at = PlaceOnPage(from.width(), from.height(), page.width(), page.height());
    DrawPicture(painter, picture,
                QRectF(at.picture.x, at.picture.y, at.picture.width, at.picture.height));
    const int line = painter.fontMetrics().height();
    painter.drawText(QRect(0, at.titleY, page.width(), line), Qt::AlignHCenter | Qt::AlignTop,
                     title);
    // drawText at a point puts the baseline there; adding the ascent makes captionY the top of the
    // text, as titleY is for the title.
    painter.drawText(QPoint(at.captionX, at.captionY + painter.fontMetrics().ascent()), caption);
    painter.end();
}

TFormPrint::TFormPrint(QWidget* parent) : QDialog(parent) {
    setObjectName("FormPrint");
    setWindowTitle(tr("Print"));
    setModal(true);
    auto* group = new QGroupBox;
    auto* g = new QVBoxLayout(group);
    g->addWidget(new QLabel(tr("Enter a title or any comment :")));
    edit_ = new QLineEdit;
    edit_->setMinimumWidth(380);
    g->addWidget(edit_);
    auto* print = new QPushButton(tr("Print"));
    print->setObjectName("ButtonPrint");
    print->setDefault(true);
    auto* cancel = new QPushButton(tr("Cancel"));
    cancel->setObjectName("ButtonCancel");
    connect(print, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(print);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
}

void TFormPrint::done(int result) {
    // accept() and reject() both arrive here, so a title typed before Cancel is kept too.
    title_ = edit_->text();
    QDialog::done(result);
}

}  // namespace kvo
