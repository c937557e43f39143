/*
 * Checks a typed password against the stored settings and today's date, and tells the caller the
 * outcome by signals. ButtonOKClick is the single entry for the OK button and the Enter key: a
 * right password resets the count of wrong ones and closes the window, a wrong one is recorded in
 * the lockout, which may start a pause. The lockout keeps no time itself; it is given the elapsed
 * time of clock_, which therefore has to run from construction on.
 */
#include "shared_windows/password_dialog.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "common/user_dialogs.h"

namespace kvo {

namespace {

// The default for today_; the time is zero because only the day counts.
int SystemToday() {
    const QDate d = QDate::currentDate();
    return DayNumber(DateTime{d.year(), d.month(), d.day(), 0, 0, 0});
}

}  // namespace

TFormPassword::TFormPassword(UserDialogs& dialogs, QWidget* parent)
    : QDialog(parent), dialogs_(dialogs), today_(SystemToday) {
    setWindowTitle(QStringLiteral("KVO - Maintenance"));
    clock_.start();

    auto* picture = new QLabel;
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(48, 48));
    label_ = new QLabel(tr("Enter your Password"));
    // Held as text because SetTexts can replace it.
    wrong_ = tr("Wrong Password !");
    edit_ = new QLineEdit;
    edit_->setMaxLength(kMaxPasswordLength);
    edit_->setEchoMode(QLineEdit::Password);
    wait_ = new QLabel;
    wait_->hide();
    ok_ = new QPushButton(tr("OK"));
    cancel_ = new QPushButton(tr("Cancel"));
    // Enter in the edit is OK through returnPressed only, not once more as a default button.
    ok_->setAutoDefault(false);
    cancel_->setAutoDefault(false);

    auto* fields = new QVBoxLayout;
    fields->addWidget(label_);
    fields->addWidget(edit_);
    fields->addWidget(wait_);
    auto* top = new QHBoxLayout;
    top->addWidget(picture);
    top->addLayout(fields);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);

    connect(ok_, &QPushButton::clicked, this, &TFormPassword::ButtonOKClick);
    connect(edit_, &QLineEdit::returnPressed, this, &TFormPassword::ButtonOKClick);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormPassword::SetTexts(const QString& caption, const QString& label, const QString& cancel,
                             const QString& wrong) {
    setWindowTitle(caption);
    // Wide enough for the caption in the title bar (with room for its buttons).
    setMinimumWidth(std::max(minimumWidth(), fontMetrics().horizontalAdvance(caption) + 140));
    label_->setText(label);
    cancel_->setText(cancel);
    wrong_ = wrong;
}

// The same window can be shown again, so what was typed before is removed. The lockout is left
// alone: closing and reopening does not end a pause.
void TFormPassword::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    edit_->clear();
    edit_->setFocus();
}

// closed() follows the hiding of the window, whatever the result.
void TFormPassword::done(int result) {
    QDialog::done(result);
    emit closed();
}

void TFormPassword::ButtonOKClick() {
    // Disabling OK does not stop Enter in the edit, so the pause is checked here too.
    if (lockout_.Locked(clock_.elapsed())) return;
    const QByteArray typed = edit_->text().toUtf8();
    // Loaded afresh at each try, so a password changed meanwhile counts at once.
    const PasswordSettings settings = PasswordSettings::Load();
    const PasswordVerdict verdict =
        CheckPassword(std::string_view(typed.constData(), static_cast<std::size_t>(typed.size())),
                      settings, today_());
    switch (verdict) {
        case PasswordVerdict::Granted:
            lockout_.RecordRight();
            // Sent while the window is still open, so the access is on before closed() arrives.
            emit accessGranted();
            accept();
            return;
        case PasswordVerdict::Admin:
            lockout_.RecordRight();
            // Here the window closes first: closed() comes before adminRequested().
            accept();
            emit adminRequested();
            return;
        case PasswordVerdict::Wrong:
            break;
    }
    const bool waits = lockout_.RecordWrong(clock_.elapsed());
    // A damaged store refuses its passwords: the user is told why, and how to mend it.
    dialogs_.Information(this, settings.damage.empty()
                                   ? wrong_
                                   : wrong_ + "\n\n" + QString::fromStdString(settings.damage));
    if (!waits) return;
    // Measured again after the message, so the time it took counts towards the pause; if none is
    // left, OK stays enabled.
    const qint64 remaining = lockout_.RemainingMs(clock_.elapsed());
    if (remaining <= 0) return;
    ok_->setEnabled(false);
    // Rounded up to whole seconds: 4200 ms gives 5199 / 1000 = 5, and 1 ms still shows 1, not 0.
    wait_->setText(
        tr("Too many wrong passwords: please wait %1 seconds.").arg((remaining + 999) / 1000));
    wait_->show();
    QTimer::singleShot(static_cast<int>(remaining), this, &TFormPassword::EndWait);
}

// A timer can fire a little early. The lockout decides, and any time left is waited for once more,
// so OK is not enabled while ButtonOKClick would still ignore it.
void TFormPassword::EndWait() {
    const qint64 remaining = lockout_.RemainingMs(clock_.elapsed());
    if (remaining > 0) {
        QTimer::singleShot(static_cast<int>(remaining), this, &TFormPassword::EndWait);
        return;
    }
    ok_->setEnabled(true);
    wait_->hide();
}

}  // namespace kvo
