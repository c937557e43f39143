#pragma once
// The reading window's animation: "runningdog.gif" from the working folder when there is one,
// else a running dog drawn by the program itself (a missing picture is no error).

#include <QLabel>
#include <QTimer>
#include <filesystem>

class QMovie;

namespace kvo {

class RunningDogWidget : public QLabel {
    Q_OBJECT
  public:
    explicit RunningDogWidget(QWidget* parent = nullptr);
    // Loads the picture of `folder` (or takes the drawn dog) and runs it.
    void Start(const std::filesystem::path& folder);
    void Stop();
    bool UsesPictureFile() const { return movie_ != nullptr; }
    bool Running() const;

  private:
    void NextFrame();
    QMovie* movie_ = nullptr;
    QTimer timer_;
    int frame_ = 0;
};

// Frame `frame` (0 to 7) of the drawn dog.
QPixmap RunningDogFrame(int frame);

}  // namespace kvo
