#pragma once
// TFormAdmin: the administrator's maintenance window. Makes the dated password of a last valid
// day and reads the day back from one, changes the operator and administrator passwords, and
// sets whether this user enters the maintenance functions without a password (written when the
// window closes).
//
// Dates show as dd/mm/yy; the two-digit years of the date to encode are 2000 to 2099.

#include <QDialog>
#include <string>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kvo {

class UserDialogs;

class TFormAdmin : public QDialog {
    Q_OBJECT
  public:
    // `program`: whose automatic access the check box sets ("KVO", "Tern3").
    explicit TFormAdmin(UserDialogs& dialogs, std::string program = "KVO",
                        QWidget* parent = nullptr);

    // The picture beside the title, from a file of the working folder; a file that is missing
    // or no picture leaves the built-in one.
    void LoadPicture(const std::string& file);

    QDateEdit* LimitDateEdit() const { return limitDate_; }
    QPushButton* CreateButton() const { return create_; }
    QLineEdit* CreatedPasswordEdit() const { return created_; }
    QLineEdit* TestPasswordEdit() const { return tested_; }
    QPushButton* TestButton() const { return test_; }
    QDateEdit* ValidityDateEdit() const { return validity_; }
    QCheckBox* AutoAccessBox() const { return autoAccess_; }
    // 0: the operator password, 1: the administrator password.
    QComboBox* PasswordKindBox() const { return kind_; }
    QLineEdit* NewPasswordEdit() const { return newPassword_; }
    QLineEdit* ConfirmPasswordEdit() const { return confirmPassword_; }
    QPushButton* ChangePasswordButton() const { return change_; }

  public slots:
    void CreateClick();
    void TestClick();
    void ChangePasswordClick();

  signals:
    // The window has closed (the access choice is written by then).
    void closed();

  protected:
    void done(int result) override;

  private:
    UserDialogs& dialogs_;
    std::string program_;
    QLabel* picture_;
    QDateEdit* limitDate_;
    QPushButton* create_;
    QLineEdit* created_;
    QLineEdit* tested_;
    QPushButton* test_;
    QDateEdit* validity_;
    QCheckBox* autoAccess_;
    QComboBox* kind_;
    QLineEdit* newPassword_;
    QLineEdit* confirmPassword_;
    QPushButton* change_;
};

}  // namespace kvo
