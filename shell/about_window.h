#pragma once
// TFormAbout: the program, its version and where to find us.

#include <QDialog>

class QLabel;

namespace kvo {

class TFormAbout : public QDialog {
    Q_OBJECT
  public:
    explicit TFormAbout(QWidget* parent = nullptr);
    QLabel* VersionLabel() const { return version_; }
    // The guide page the "User Guide" button opens.
    QString guidePage;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QLabel* version_;
};

}  // namespace kvo
