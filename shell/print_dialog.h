#pragma once
// TFormPrint: the title of a print, typed before the printer is chosen and kept for the next.

#include <QDialog>

class QLineEdit;
class QPicture;
class QPrinter;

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

// One page: `picture` fitted at 90 % and centred, `title` at the top, `caption` near the
// bottom left. Throws IoError when the printer cannot start the page.
void PrintPage(QPrinter& printer, const QPicture& picture, const QString& title,
               const QString& caption);

}  // namespace kvo
