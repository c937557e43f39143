/*
 * Builds the dialog that shows the program's name, version, contact details and a way into the
 * user guide. The constructor lays out everything once, with a picture painted in code. The
 * version label stays blank until showEvent fills it, and the guide button reads guidePage at the
 * moment of the click, so the owner may set that page after construction.
 */
#include "shell/about_window.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "shared_windows/guide_window.h"

namespace kvo {

namespace {

// The program's mark: a probe's dome over the three bars of its charts.
QPixmap Mark() {
    QPixmap p(72, 72);
    // A new pixmap has undefined contents, so it must be cleared before the round shape is painted
    // or its corners would show garbage.
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor("#2b5d8a"));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(6, 6, 60, 60));
    painter.setBrush(Qt::white);
    // The bars share a baseline at y = 52 and stand 12 pixels apart: the second starts at x = 32
    // and y = 52 - 30 = 22.
    const int heights[3] = {18, 30, 24};
    for (int i = 0; i < 3; ++i)
        painter.drawRect(QRectF(20 + i * 12, 52 - heights[i], 8, heights[i]));
    return p;
}

}  // namespace

TFormAbout::TFormAbout(QWidget* parent) : QDialog(parent) {
    setObjectName("FormAbout");
    setWindowTitle(tr("About..."));
    auto* picture = new QLabel;
    picture->setPixmap(Mark());
    auto* name = new QLabel(tr("KVO Supervisor"));
    QFont big = name->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    name->setFont(big);
    version_ = new QLabel;
    version_->setObjectName("Version");
    auto* notice =
        new QLabel(tr("Reads, shows and exports the measurements of QPX204 radon "
                      "probes, and sets the probes up for their next campaign."));
    notice->setWordWrap(true);
    auto* link =
        new QLabel("<a href=\"https://www.brisel.example/kvo\">www.brisel.example/kvo</a>");
    link->setObjectName("Link");
    // The label opens the address in the browser itself; otherwise a click would only emit a
    // signal that nothing here handles.
    link->setOpenExternalLinks(true);
    auto* contact = new QGroupBox(tr(" Contact "));
    auto* c = new QVBoxLayout(contact);
    c->addWidget(new QLabel(tr("Brisel instruments - support")));
    c->addWidget(new QLabel("support@brisel.example"));
    auto* guide = new QPushButton(tr("&User Guide"));
    guide->setObjectName("ButtonGuide");
    connect(guide, &QPushButton::clicked, this, [this] {
        // An empty page makes the button do nothing. The guide hangs on this dialog's parent when
        // there is one, so it does not depend on the dialog's lifetime.
        if (!guidePage.isEmpty()) ShowUserGuide(parentWidget() ? parentWidget() : this, guidePage);
    });
    auto* close = new QPushButton(tr("Close"));
    close->setObjectName("ButtonClose");
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto* text = new QVBoxLayout;
    text->addWidget(name);
    text->addWidget(version_);
    text->addSpacing(6);
    text->addWidget(notice);
    text->addWidget(link);
    auto* top = new QHBoxLayout;
    top->addWidget(picture, 0, Qt::AlignTop);
    top->addLayout(text, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(guide);
    bottom->addStretch();
    bottom->addWidget(close);
    // Installing the layout on the dialog gives it ownership of the widgets created above without
    // a parent.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(contact);
    layout->addLayout(bottom);
    setMinimumWidth(420);
}

// Sets the text before the base class handles the event, on every showing.
void TFormAbout::showEvent(QShowEvent* event) {
    version_->setText(tr("Version 1.2.6"));
    QDialog::showEvent(event);
}

}  // namespace kvo
