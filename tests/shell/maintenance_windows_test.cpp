// The password and admin windows, driven offscreen with scripted dialogs. The user settings of
// the run go to a folder of its own.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>
#include <cstdio>

#include "common/user_dialogs.h"
#include "maintenance/access.h"
#include "shared_windows/admin_window.h"
#include "shared_windows/password_dialog.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_dir.h"

using namespace kvo;

namespace {

// 14/12/2026 as a DayNumber.
constexpr int kToday = 46370;

// The result of encode_password is dereferenced without a check, so day must be one that it can
// encode. The tests pass kToday and the day before it.
QString Dated(int day) {
    return QString::fromStdString(*encode_password(day));
}

// Empties the user settings of the three application names. Each QSettings is a temporary, so its
// change is written out when it is destroyed, before the next one is made. Which folder this
// reaches depends on XDG_CONFIG_HOME, set in main: without that, the settings of the person
// running the tests would be erased.
void ClearSettings() {
    for (const char* app : {"Maintenance", "KVO", "Tern3"})
        QSettings(QSettings::NativeFormat, QSettings::UserScope, "Brisel", app).clear();
}

// A password window with its scripted dialogs and a spy on each signal. The order of the members
// matters: the window takes a reference to dialogs, and the spies connect to the window, so each
// is built after what it uses and destroyed before it.
struct PasswordWindow {
    test::ScriptedDialogs dialogs;
    TFormPassword window{dialogs};
    QSignalSpy granted{&window, &TFormPassword::accessGranted};
    QSignalSpy admin{&window, &TFormPassword::adminRequested};
    QSignalSpy closed{&window, &TFormPassword::closed};

    PasswordWindow() {
        // With the day fixed, the dated passwords give the same result whatever the date of the
        // run.
        window.SetToday([] { return kToday; });
        window.show();
    }
    // Types at the cursor and presses Enter. It does not empty the edit first, so after a refused
    // password, whose text stays, a caller must clear the edit or the new text joins the old.
    void Type(const QString& text) {
        QTest::keyClicks(window.PasswordEdit(), text);
        QTest::keyClick(window.PasswordEdit(), Qt::Key_Return);
    }
};

}  // namespace

class MaintenanceWindowsTest : public QObject {
    Q_OBJECT
  private slots:
    // The questions that erase or replace something have No (Cancel) as their default button:
    // a hurried Enter changes nothing.
    void destructiveQuestionsDefaultToNo() {
        QtUserDialogs dialogs;
        for (const bool okCancel : {false, true}) {
            QString defaultText;
            // Queued before the question is asked, because the Ask call returns only once its box
            // is answered. The timer fires in the event loop of the box and presses Enter there.
            QTimer::singleShot(0, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (!box) return;
                if (box->defaultButton()) defaultText = box->defaultButton()->text();
                QTest::keyClick(box, Qt::Key_Return);
            });
            const bool yes = okCancel ? dialogs.AskOkCancel(nullptr, "Erase?")
                                      : dialogs.AskYesNo(nullptr, "Erase?");
            QVERIFY(!yes);  // Enter took the default: No, Cancel
            QVERIFY2(defaultText.contains(okCancel ? "Cancel" : "No"), qPrintable(defaultText));
        }
    }

    // Qt Test calls init before and cleanup after each test function, so a password or an access
    // setting changed by one test is not seen by the next.
    void init() { ClearSettings(); }
    void cleanup() { ClearSettings(); }

    void datedPasswordOfTodayGrantsYesterdaysDoesNot() {
        PasswordWindow p;
        QCOMPARE(p.window.windowTitle(), QString("KVO - Maintenance"));
        QCOMPARE(p.window.PasswordEdit()->echoMode(), QLineEdit::Password);
        QCOMPARE(p.window.PasswordEdit()->maxLength(), 16);
        p.Type(Dated(kToday - 1));
        QCOMPARE(p.dialogs.shown, QStringList{"information: Wrong Password !"});
        QVERIFY(p.window.isVisible());
        QCOMPARE(p.window.PasswordEdit()->text(), Dated(kToday - 1));  // kept
        QCOMPARE(p.granted.count(), 0);
        QCOMPARE(p.closed.count(), 0);

        p.window.PasswordEdit()->clear();
        p.Type(Dated(kToday));  // Enter acts as OK, once
        QCOMPARE(p.granted.count(), 1);
        QCOMPARE(p.closed.count(), 1);
        QCOMPARE(p.admin.count(), 0);
        QVERIFY(!p.window.isVisible());
        // Still the one message of the refused password: an accepted one shows none.
        QCOMPARE(p.dialogs.shown.size(), 1);

        // Shown again: emptied.
        p.window.show();
        QCOMPARE(p.window.PasswordEdit()->text(), QString());
    }

    void fixedPasswordsAndCancel() {
        PasswordWindow p;
        // The admin password raises adminRequested and not accessGranted, yet closes the window as
        // well. The spies add up over the whole test, so closed goes 1, 2, 3 as the same window is
        // shown three times.
        p.Type("rulemo40718");
        QCOMPARE(p.admin.count(), 1);
        QCOMPARE(p.granted.count(), 0);
        QCOMPARE(p.closed.count(), 1);
        QVERIFY(!p.window.isVisible());

        p.window.show();
        QTest::keyClicks(p.window.PasswordEdit(), "pivoxu63");
        p.window.OkButton()->click();
        QCOMPARE(p.granted.count(), 1);
        QCOMPARE(p.closed.count(), 2);

        p.window.show();
        QTest::keyClicks(p.window.PasswordEdit(), "pivoxu63");
        // A valid password is in the edit, but Cancel does not submit it: granted stays at 1 while
        // closed still rises.
        p.window.CancelButton()->click();
        QVERIFY(!p.window.isVisible());
        QCOMPARE(p.granted.count(), 1);
        QCOMPARE(p.closed.count(), 3);
        QVERIFY(p.dialogs.shown.isEmpty());
    }

    void fiveWrongPasswordsMakeTheWindowWait() {
        PasswordWindow p;
        p.window.SetLockout(PasswordLockout(5, 400));
        for (int i = 0; i < 5; ++i) {
            QVERIFY(p.window.OkButton()->isEnabled());
            // Refused text is kept, so the five tries are "x", "xx" and so on up to "xxxxx", all
            // wrong. OK is checked before each one, which shows that the wait starts after the
            // fifth and not earlier.
            p.Type("x");
        }
        QCOMPARE(p.dialogs.shown.size(), 5);
        QVERIFY(!p.window.OkButton()->isEnabled());
        QVERIFY(p.window.WaitLabel()->isVisible());
        QVERIFY(p.window.WaitLabel()->text().contains("wait"));
        p.window.PasswordEdit()->clear();
        p.Type("pivoxu63");  // Enter while it waits: no answer
        QCOMPARE(p.granted.count(), 0);
        QCOMPARE(p.dialogs.shown.size(), 5);
        // Polls while handling events, so that the wait of the window can run out; 3000 ms is only
        // the upper limit.
        QTRY_VERIFY_WITH_TIMEOUT(p.window.OkButton()->isEnabled(), 3000);
        QVERIFY(!p.window.WaitLabel()->isVisible());
        // Nothing is typed again: the password entered during the wait is still in the edit, and
        // OK submits it now.
        p.window.OkButton()->click();
        QCOMPARE(p.granted.count(), 1);
    }

    void adminWindowRoundTrip() {
        test::ScriptedDialogs dialogs;
        TFormAdmin admin(dialogs);
        admin.show();
        QCOMPARE(admin.windowTitle(), QString("KVO Supervisor"));
        QCOMPARE(admin.LimitDateEdit()->text(), QString("01/01/00"));
        QCOMPARE(admin.CreatedPasswordEdit()->text(), QString("0000000"));
        QCOMPARE(admin.TestPasswordEdit()->text(), QString("0000000"));
        QVERIFY(admin.CreatedPasswordEdit()->isReadOnly());
        admin.TestButton()->click();  // "0000000": day 0 is no date
        QCOMPARE(dialogs.shown, QStringList{"information: Wrong Password !"});
        // Emptied so that the check after the round trip sees only messages from the round trip.
        dialogs.shown.clear();

        // The same day as kToday, so the created password must equal Dated(kToday), and testing it
        // must give this date back.
        admin.LimitDateEdit()->setDate(QDate(2026, 12, 14));
        admin.CreateButton()->click();
        QCOMPARE(admin.CreatedPasswordEdit()->text(), Dated(kToday));
        admin.TestPasswordEdit()->setText(admin.CreatedPasswordEdit()->text());
        admin.TestButton()->click();
        QCOMPARE(admin.ValidityDateEdit()->date(), QDate(2026, 12, 14));
        QCOMPARE(admin.ValidityDateEdit()->text(), QString("14/12/26"));
        QVERIFY(dialogs.shown.isEmpty());

        // A two-digit year typed is of 2000-2099.
        for (const auto& [typed, year] : {std::pair{"99", 2099}, std::pair{"00", 2000}}) {
            // With the year section selected, the typed digits replace the year alone; day and
            // month stay 14/12.
            admin.LimitDateEdit()->setSelectedSection(QDateTimeEdit::YearSection);
            QTest::keyClicks(admin.LimitDateEdit(), typed);
            QCOMPARE(admin.LimitDateEdit()->date(), QDate(year, 12, 14));
        }

        admin.TestPasswordEdit()->setText("1234567");
        admin.TestButton()->click();
        QCOMPARE(dialogs.shown, QStringList{"information: Wrong Password !"});
        // A refused password leaves the validity date of the last accepted one.
        QCOMPARE(admin.ValidityDateEdit()->date(), QDate(2026, 12, 14));
    }

    void accessBoxReadOnCreationWrittenOnClose() {
        // Written before the window exists, since the box takes its state when the window is
        // created.
        WriteAutoAccess("KVO", true);
        test::ScriptedDialogs dialogs;
        {
            TFormAdmin admin(dialogs);
            QSignalSpy closed(&admin, &TFormAdmin::closed);
            QVERIFY(admin.AutoAccessBox()->isChecked());
            admin.show();
            admin.AutoAccessBox()->click();
            QVERIFY(admin.close());
            QCOMPARE(closed.count(), 1);
        }
        // Read through a new QSettings to check the stored value itself: the click turned the box
        // off, and closing stored "Manuel".
        QCOMPARE(QSettings(QSettings::NativeFormat, QSettings::UserScope, "Brisel", "KVO")
                     .value("Access")
                     .toString(),
                 QString("Manuel"));
        TFormAdmin admin(dialogs);
        QVERIFY(!admin.AutoAccessBox()->isChecked());
        admin.show();
        admin.AutoAccessBox()->click();
        admin.reject();  // Escape too
        QVERIFY(ReadAutoAccess("KVO"));
        // The access is stored per application name: turning it on for KVO leaves Tern3 off.
        QVERIFY(!ReadAutoAccess("Tern3"));

        TFormAdmin tern(dialogs, "Tern3");
        QVERIFY(!tern.AutoAccessBox()->isChecked());
    }

    void changingAPasswordInTheAdminWindow() {
        test::ScriptedDialogs dialogs;
        TFormAdmin admin(dialogs);
        admin.NewPasswordEdit()->setText("soupirail");
        // Differs from the first entry only in the case of its last letter, so the comparison must
        // be case-sensitive. The two empty entries that follow are equal and are refused for their
        // length instead.
        admin.ConfirmPasswordEdit()->setText("soupiraiL");
        admin.ChangePasswordButton()->click();
        admin.NewPasswordEdit()->clear();
        admin.ConfirmPasswordEdit()->clear();
        admin.ChangePasswordButton()->click();
        QCOMPARE(dialogs.shown, (QStringList{"warning: The two new passwords differ.",
                                             "warning: A password has 1 to 16 characters."}));
        // Neither refused attempt stored anything: the operator hash is still the default.
        QCOMPARE(PasswordSettings::Load().operatorHash, PasswordSettings::Defaults().operatorHash);

        admin.NewPasswordEdit()->setText("soupirail");
        admin.ConfirmPasswordEdit()->setText("soupirail");
        admin.ChangePasswordButton()->click();
        QCOMPARE(dialogs.shown.last(), QString("information: The operator password has changed."));
        QCOMPARE(admin.NewPasswordEdit()->text(), QString());

        // Opened after the change, this window must refuse the former operator password and accept
        // the new one.
        PasswordWindow p;
        p.Type("pivoxu63");
        QCOMPARE(p.granted.count(), 0);
        p.window.PasswordEdit()->clear();
        p.Type("soupirail");
        QCOMPARE(p.granted.count(), 1);
    }

    // A password changed from the terminal is the one the window knows; the old one is not.
    void passwordChangedByTheCommandLineTool() {
        // Opened for writing, so the test supplies the tool's input: the current password, then
        // the new one twice. The tool inherits XDG_CONFIG_HOME from this process and so works on
        // the same settings folder.
        FILE* cli = ::popen(KVO_CLI_PATH " admin set-password admin 2>/dev/null", "w");
        QVERIFY(cli);
        std::fputs("rulemo40718\ncave-2027\ncave-2027\n", cli);
        // pclose sends what is still buffered and waits for the tool to end, so the new password
        // is stored before the window opens. 0 means that it exited with success.
        QCOMPARE(::pclose(cli), 0);
        PasswordWindow p;
        p.Type("rulemo40718");
        QCOMPARE(p.admin.count(), 0);
        QCOMPARE(p.dialogs.shown.last(), QString("information: Wrong Password !"));
        p.window.PasswordEdit()->clear();
        p.Type("cave-2027");
        QCOMPARE(p.admin.count(), 1);
    }
};

int main(int argc, char** argv) {
    test::TempDir config;
    // Set before the application and any QSettings exist, because Qt takes the folder of the user
    // settings from this variable. config is declared first and so outlives both app and the
    // tests.
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config.Path().string()));
    QApplication app(argc, argv);
    MaintenanceWindowsTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "maintenance_windows_test.moc"
