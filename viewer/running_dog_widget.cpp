/*
 * Plays an animation in a label from one of two sources: a QMovie on the picture file or, when
 * that cannot be used, drawn frames stepped by a 90 ms timer. movie_ is set only while the picture
 * is the source, so it also tells which one is in use. Start calls Stop first, which keeps the two
 * from running together and lets it be called again during an animation.
 */
#include "viewer/running_dog_widget.h"

#include <QMovie>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "common/qt_paths.h"

namespace kvo {

namespace {
constexpr int kFrames = 8;
constexpr int kWidth = 96, kHeight = 56;
}  // namespace

QPixmap RunningDogFrame(int frame) {
    QPixmap p(kWidth, kHeight);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    // The frames share out one full turn: frame 2 of 8 gives a quarter turn, and frame 8 would
    // equal frame 0, so the loop closes without a jump.
    const double phase = 2 * M_PI * (frame % kFrames) / kFrames;
    // Twice the phase makes the body bounce two times per stride. Feet are placed without this
    // offset and so stay on the ground.
    const double bob = 2 * std::sin(2 * phase);
    const QColor coat(0x8a, 0x5a, 0x2b), dark(0x4a, 0x2e, 0x14);

    // Legs: front and back pairs swing against each other.
    g.setPen(QPen(dark, 4, Qt::SolidLine, Qt::RoundCap));
    auto leg = [&](double hipX, double swing) {
        const QPointF hip(hipX, 30 + bob);
        // The foot is lifted by up to 3 pixels while the cosine is positive, which is when it
        // moves forward; on the way back it stays at 50.
        const QPointF foot(hipX + 12 * std::sin(swing), 50 - 3 * std::max(0.0, std::cos(swing)));
        g.drawLine(hip, foot);
    };
    leg(30, phase + M_PI);
    leg(34, phase + M_PI * 0.8);
    leg(62, phase);
    leg(66, phase + M_PI * 0.2);

    // Body, tail, head, ear.
    g.setPen(Qt::NoPen);
    g.setBrush(coat);
    g.drawEllipse(QRectF(22, 18 + bob, 52, 18));
    QPainterPath tail;
    tail.moveTo(24, 24 + bob);
    tail.quadTo(10, 14 + bob + 4 * std::sin(phase), 6, 8 + bob);
    g.setPen(QPen(coat, 4, Qt::SolidLine, Qt::RoundCap));
    g.setBrush(Qt::NoBrush);
    g.drawPath(tail);
    g.setPen(Qt::NoPen);
    g.setBrush(coat);
    g.drawEllipse(QRectF(66, 8 + bob, 20, 16));
    g.drawEllipse(QRectF(78, 14 + bob, 14, 9));  // muzzle
    g.setBrush(dark);
    g.drawEllipse(QRectF(68, 6 + bob, 8, 12));  // ear
    g.drawEllipse(QRectF(89, 15 + bob, 4, 4));  // nose
    g.setBrush(Qt::white);
    g.drawEllipse(QRectF(78, 11 + bob, 4, 4));
    return p;
}

RunningDogWidget::RunningDogWidget(QWidget* parent) : QLabel(parent) {
    setObjectName("Animation");
    setAlignment(Qt::AlignCenter);
    setMinimumSize(kWidth, kHeight);
    timer_.setInterval(90);
    connect(&timer_, &QTimer::timeout, this, &RunningDogWidget::NextFrame);
    setPixmap(RunningDogFrame(0));
}

void RunningDogWidget::Start(const std::filesystem::path& folder) {
    Stop();
    const QString file = QStringFromPath(folder / "runningdog.gif");
    auto* movie = new QMovie(file, QByteArray(), this);
    if (movie->isValid()) {
        movie_ = movie;
        setMovie(movie_);
        movie_->start();
        return;
    }
    // A missing or unreadable file gives an invalid movie, which is dropped here before the drawn
    // dog starts from frame 0.
    delete movie;
    frame_ = 0;
    setPixmap(RunningDogFrame(0));
    timer_.start();
}

void RunningDogWidget::Stop() {
    timer_.stop();
    if (movie_) {
        movie_->stop();
        // Takes the movie off the label, which empties it, before the object goes; a stopped drawn
        // dog leaves its last frame showing. deleteLater keeps the movie alive until control is
        // back in the event loop, in case one of its own signals led here.
        setMovie(nullptr);
        movie_->deleteLater();
        movie_ = nullptr;
    }
}

bool RunningDogWidget::Running() const {
    return timer_.isActive() || (movie_ && movie_->state() == QMovie::Running);
}

void RunningDogWidget::NextFrame() {
    frame_ = (frame_ + 1) % kFrames;
    setPixmap(RunningDogFrame(frame_));
}

}  // namespace kvo
