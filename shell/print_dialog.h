#pragma once
// TFormPrint: the title of a print, typed before the printer is chosen and kept for the next.

#include <QDialog>

class QLineEdit;

namespace kvo {

class TFormPrint : public QDialog {
    Q_OBJECT
  public:
    explicit TFormPrint(QWidget* parent = nullptr);
    // The title typed, kept whichever button closed the window.
    QString Title() const { return title_; }
    QLineEdit* TitleEdit() const { return edit_; }

  protected:
    void done(int result) override;

  private:
    QLineEdit* edit_;
    QString title_;
};

}  // namespace kvo
