/*
 * Paints the program's mark in code and shows it in a small dialog of fixed width, beside the
 * name, the version and a short notice. The guide button reads guidePage at the moment of the
 * click, so the page may be set after construction; while it is empty the button does nothing.
 */
#include "viewer/tern3_about_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "shared_windows/guide_window.h"
#include "viewer/viewer_settings.h"

namespace kvo {

QPixmap Tern3Logo(int size) {
    QPixmap p(size, size);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    // The coordinates below are for a square of 72 units. A size of 144 doubles everything, pen
    // widths included, so the 4-unit curve becomes 8 pixels wide.
    g.scale(size / 72.0, size / 72.0);
    g.setPen(Qt::NoPen);
    g.setBrush(QColor("#1f5f3f"));
    g.drawRoundedRect(QRectF(4, 4, 64, 64), 12, 12);
    // The counting plateau: nothing, a steep rise, a flat top, a rise again.
    QPainterPath curve;
    curve.moveTo(12, 56);
    curve.lineTo(22, 56);
    // y grows downward, so going from 56 to 26 is the rise. Each control point is level with its
    // end of the curve, which makes the line leave and arrive flat.
    curve.cubicTo(28, 56, 28, 26, 36, 26);
    curve.lineTo(52, 23);
    curve.cubicTo(56, 22, 58, 18, 60, 10);
    g.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Without this the open curve would be filled as an area.
    g.setBrush(Qt::NoBrush);
    g.drawPath(curve);
    g.setPen(QPen(QColor("#f2c14e"), 2, Qt::DashLine));
    // x = 44 is the middle of the flat stretch, which runs from 36 to 52.
    g.drawLine(QPointF(44, 30), QPointF(44, 60));
    return p;
}

TFormTern3About::TFormTern3About(QWidget* parent) : QDialog(parent) {
    setObjectName("FormAPropos");
    setWindowTitle(tr("A propos..."));
    auto* logo = new QLabel;
    logo->setPixmap(Tern3Logo(72));
    auto* product = new QLabel(QStringLiteral("TernView"));
    product->setObjectName("Product");
    QFont big = product->font();
    // Relative to the label's own font, so 10 points become 16 and the name follows the desktop's
    // text size.
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    product->setFont(big);
    // The version is passed with its length, so it need not end in a null character.
    auto* version =
        new QLabel(QStringLiteral("Version %1")
                       .arg(QString::fromLatin1(kTern3Version.data(), kTern3Version.size())));
    version->setObjectName("Version");
    auto* notice =
        new QLabel(tr("Lit la mémoire des sondes radon TERN3, règle leurs paramètres et "
                      "mesure le plateau de comptage de leur détecteur."));
    notice->setWordWrap(true);
    auto* guide = new QPushButton(tr("&Guide de l'utilisateur"));
    guide->setObjectName("ButtonGuide");
    connect(guide, &QPushButton::clicked, this, [this] {
        // The guide is given the parent window when there is one, else this dialog.
        if (!guidePage.isEmpty()) ShowUserGuide(parentWidget() ? parentWidget() : this, guidePage);
    });
    auto* close = new QPushButton(tr("Close"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto* texts = new QVBoxLayout;
    texts->addWidget(product);
    texts->addWidget(version);
    texts->addWidget(notice);
    auto* top = new QHBoxLayout;
    top->addWidget(logo, 0, Qt::AlignTop);
    top->addLayout(texts, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(guide);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    setFixedWidth(360);
}

}  // namespace kvo
