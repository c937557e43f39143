/*
 * Builds the maintenance dialog in code and answers its buttons: a chosen day is encoded into a
 * dated password, a typed code is decoded back into its day, and a confirmed pair of entries goes
 * to the password store. Each handler reads the widgets, calls a function that reports failure
 * through its result, then fills in the outcome or shows a message through the UserDialogs it was
 * given. The automatic access choice takes another path: the check box is set from the stored
 * value on construction and written back in done(), so a tick has no effect until the window
 * closes.
 */
#include "shared_windows/admin_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "common/user_dialogs.h"
#include "maintenance/access.h"

namespace kvo {

namespace {

// Shows two digits of the year only; the edits keep the full year, and their date ranges decide
// which dates they can hold.
constexpr char kShortDate[] = "dd/MM/yy";

// Drops the time of day: the edits hold whole days.
QDate ToQDate(const DateTime& d) {
    return QDate(d.year, d.month, d.day);
}

// The result counts bytes, not characters: an "é" typed in a field becomes two of them.
std::string Utf8(const QString& text) {
    return text.toUtf8().toStdString();
}

}  // namespace

// `program` picks the title and is also the key under which the automatic access is read here and
// written in done(). The widgets are made without a parent; the layouts hand them to the dialog,
// which then deletes them.
TFormAdmin::TFormAdmin(UserDialogs& dialogs, std::string program, QWidget* parent)
    : QDialog(parent), dialogs_(dialogs), program_(std::move(program)) {
    setWindowTitle(program_ == "Tern3" ? QStringLiteral("TERN3")
                                       : QStringLiteral("KVO Supervisor"));

    auto* title = new QLabel(QStringLiteral("MAINTENANCE ET GESTION D'ACCES "));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    // Kept in a member as well, since LoadPicture replaces its pixmap later.
    auto* picture = picture_ = new QLabel;
    picture->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(48, 48));
    picture->setToolTip(QStringLiteral("Ceci n'est pas un fonctionnaire"));
    auto* header = new QHBoxLayout;
    header->addWidget(picture);
    header->addWidget(title);
    header->addStretch();

    // A dated password from its last valid day. The two-digit years shown are 2000 to 2099:
    // the range keeps what is typed in that century.
    limitDate_ = new QDateEdit(QDate(2000, 1, 1));
    limitDate_->setDisplayFormat(kShortDate);
    limitDate_->setDateRange(QDate(2000, 1, 1), QDate(2099, 12, 31));
    limitDate_->setToolTip(QStringLiteral("Date limite de validité du mot de passe"));
    create_ = new QPushButton(QStringLiteral(">>>"));
    // Seven zeros stand here until CreateClick writes a code; the user can copy the field but not
    // type in it.
    created_ = new QLineEdit(QStringLiteral("0000000"));
    created_->setMaxLength(7);
    created_->setReadOnly(true);
    auto* createGroup = new QGroupBox;
    auto* createLayout = new QVBoxLayout(createGroup);
    createLayout->addWidget(new QLabel(QStringLiteral(
        "Créer un mot de passe temporaire à partir d'une date limite de validité :")));
    auto* createRow = new QHBoxLayout;
    createRow->addWidget(limitDate_);
    createRow->addWidget(create_);
    createRow->addWidget(created_);
    createLayout->addLayout(createRow);

    // The last valid day of a dated password.
    tested_ = new QLineEdit(QStringLiteral("0000000"));
    tested_->setMaxLength(7);
    test_ = new QPushButton(QStringLiteral(">>>"));
    validity_ = new QDateEdit(QDate(2000, 1, 1));
    validity_->setDisplayFormat(kShortDate);
    // Wide enough for day numbers 0 to 99999, so that a decoded day in that span is shown as it is
    // and not moved to the nearest bound.
    validity_->setDateRange(ToQDate(DayDate(0)), ToQDate(DayDate(99999)));
    validity_->setReadOnly(true);
    validity_->setButtonSymbols(QAbstractSpinBox::NoButtons);
    auto* testGroup = new QGroupBox;
    auto* testLayout = new QVBoxLayout(testGroup);
    testLayout->addWidget(new QLabel(QStringLiteral("Tester un mot de passe :")));
    auto* testRow = new QHBoxLayout;
    testRow->addWidget(tested_);
    testRow->addWidget(test_);
    testRow->addWidget(validity_);
    testLayout->addLayout(testRow);

    autoAccess_ = new QCheckBox(
        QStringLiteral("Autoriser les fonctions Maintenance sans entrer de mot de passe"));
    autoAccess_->setChecked(ReadAutoAccess(program_));

    // The two passwords, stored as salted hashes.
    kind_ = new QComboBox;
    // The order matters: ChangePasswordClick takes index 1 for the administrator.
    kind_->addItems({tr("Operator password"), tr("Administrator password")});
    newPassword_ = new QLineEdit;
    confirmPassword_ = new QLineEdit;
    for (QLineEdit* e : {newPassword_, confirmPassword_}) {
        e->setMaxLength(kMaxPasswordLength);
        e->setEchoMode(QLineEdit::Password);
    }
    change_ = new QPushButton(tr("Change"));
    auto* passwordGroup = new QGroupBox(tr("Change passwords"));
    auto* passwordForm = new QFormLayout(passwordGroup);
    passwordForm->addRow(tr("Password"), kind_);
    passwordForm->addRow(tr("New password (1 to 16 characters)"), newPassword_);
    passwordForm->addRow(tr("New password again"), confirmPassword_);
    passwordForm->addRow(QString(), change_);

    auto* close = new QPushButton(tr("Close"));
    close->setAutoDefault(false);
    auto* closeRow = new QHBoxLayout;
    closeRow->addStretch();
    closeRow->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addWidget(createGroup);
    layout->addWidget(testGroup);
    layout->addWidget(autoAccess_);
    layout->addWidget(passwordGroup);
    layout->addLayout(closeRow);

    // Push buttons in a QDialog are auto-default, so Enter in a line edit would also press one of
    // them. With this off, Enter in the tested password runs TestClick once through returnPressed,
    // and elsewhere it neither makes a code nor closes the window.
    for (QPushButton* b : {create_, test_, change_}) b->setAutoDefault(false);
    connect(create_, &QPushButton::clicked, this, &TFormAdmin::CreateClick);
    connect(test_, &QPushButton::clicked, this, &TFormAdmin::TestClick);
    connect(tested_, &QLineEdit::returnPressed, this, &TFormAdmin::TestClick);
    connect(change_, &QPushButton::clicked, this, &TFormAdmin::ChangePasswordClick);
    // accept() ends in done(), as Escape and the title bar's close button do, so this way out also
    // writes the access choice.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

// Encodes the day alone, with the time set to zero. When the day is too late to encode, the field
// keeps the code it showed before.
void TFormAdmin::CreateClick() {
    const QDate d = limitDate_->date();
    const std::optional<std::string> code =
        encode_password(DayNumber(DateTime{d.year(), d.month(), d.day(), 0, 0, 0}));
    if (!code) {
        // The last possible day is worked out from day number 99999, so the message follows
        // DayDate.
        dialogs_.Warning(this, tr("A dated password carries the days up to %1 only.")
                                   .arg(ToQDate(DayDate(99999)).toString("dd/MM/yyyy")));
        return;
    }
    created_->setText(QString::fromStdString(*code));
}

// Shows the day without comparing it with today, so the code of a day already past is decoded too.
// A text that is no dated password leaves the date shown before.
void TFormAdmin::TestClick() {
    const std::optional<int> day = decode_password(Utf8(tested_->text()));
    if (!day) {
        dialogs_.Information(this, tr("Wrong Password !"));
        return;
    }
    validity_->setDate(ToQDate(DayDate(*day)));
}

// Nothing is stored unless both entries agree. The length is judged by the Set function and comes
// back as BadLength; two empty fields agree and so get that far.
void TFormAdmin::ChangePasswordClick() {
    const std::string password = Utf8(newPassword_->text());
    if (password != Utf8(confirmPassword_->text())) {
        dialogs_.Warning(this, tr("The two new passwords differ."));
        return;
    }
    const bool admin = kind_->currentIndex() == 1;
    const SetPasswordResult result =
        admin ? SetAdminPassword(password) : SetOperatorPassword(password);
    switch (result) {
        case SetPasswordResult::Stored:
            // Emptied only after a success; the other results leave the entries for another try.
            newPassword_->clear();
            confirmPassword_->clear();
            dialogs_.Information(this, admin ? tr("The administrator password has changed.")
                                             : tr("The operator password has changed."));
            return;
        case SetPasswordResult::BadLength:
            dialogs_.Warning(this, tr("A password has %1 to %2 characters.")
                                       .arg(kMinPasswordLength)
                                       .arg(kMaxPasswordLength));
            return;
        case SetPasswordResult::WriteFailed:
            dialogs_.Error(this, tr("The password could not be stored in the user settings."));
            return;
    }
}

// The picture is fitted into 96 by 96 without distortion: one of 200 by 100 becomes 96 by 48.
void TFormAdmin::LoadPicture(const std::string& file) {
    QPixmap pixmap;
    if (pixmap.load(QString::fromStdString(file)))
        picture_->setPixmap(pixmap.scaled(96, 96, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// Writes the choice before the base class hides the window, so that an error message still has a
// visible parent. A failed write does not keep the window open, and closed() goes out last, when
// the result is set.
void TFormAdmin::done(int result) {
    if (!WriteAutoAccess(program_, autoAccess_->isChecked()))
        dialogs_.Error(this, tr("The maintenance access could not be written in the user "
                                "settings."));
    QDialog::done(result);
    emit closed();
}

}  // namespace kvo
