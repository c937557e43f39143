#pragma once
// TFormPassword: the maintenance password. The operator password or a dated password not yet
// past its day grants maintenance access; the administrator password asks for the admin
// window. After five wrong passwords in a row the window does not answer for five seconds.

#include <QDialog>
#include <QElapsedTimer>
#include <functional>

#include "maintenance/access.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace kvo {

class UserDialogs;

class TFormPassword : public QDialog {
    Q_OBJECT
  public:
    explicit TFormPassword(UserDialogs& dialogs, QWidget* parent = nullptr);

    // Today as a DayNumber (the system's date unless set).
    void SetToday(std::function<int()> today) { today_ = std::move(today); }
    // The pause after the wrong passwords (tests shorten it).
    void SetLockout(PasswordLockout lockout) { lockout_ = lockout; }

    // The other program's words: caption, label, cancel button, and the wrong-password message.
    void SetTexts(const QString& caption, const QString& label, const QString& cancel,
                  const QString& wrong);

    QLineEdit* PasswordEdit() const { return edit_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }
    QLabel* WaitLabel() const { return wait_; }

  public slots:
    void ButtonOKClick();

  signals:
    // The operator password or a valid dated password: maintenance functions on.
    void accessGranted();
    // The administrator password: the window has closed, the admin window is to open.
    void adminRequested();
    // The window has closed, however (the caller enables its own window again).
    void closed();

  protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

  private:
    void EndWait();
    UserDialogs& dialogs_;
    std::function<int()> today_;
    PasswordLockout lockout_;
    QElapsedTimer clock_;
    QLineEdit* edit_;
    QPushButton* ok_;
    QPushButton* cancel_;
    QLabel* wait_;
    QLabel* label_;
    QString wrong_;
};

}  // namespace kvo
