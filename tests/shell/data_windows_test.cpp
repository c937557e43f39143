// The windows that work on data files (Conversion, Merge) and the interval read's window,
// offscreen, with scripted dialogs; the interval read against the simulated probe on a pty.

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <filesystem>

#include "common/cp1252.h"
#include "common/date_time.h"
#include "data/data_file.h"
#include "data/load_data_file.h"
#include "flows/interval_read.h"
#include "link/backends/qt_serial_port.h"
#include "shell/conversion_window.h"
#include "shell/interval_window.h"
#include "shell/main_window.h"
#include "shell/merge_window.h"
#include "shell/read_window.h"
#include "sim/pty_server.h"
#include "sim/qpx204.h"
#include "sim/sim_usb_device.h"
#include "tests/support/data_files.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_dir.h"

using namespace kvo;

namespace {

const QString kFilter = "KVO File (*.kvo);;Hyperterminal Capture (*.txt)";

QString Q(const std::filesystem::path& p) {
    return QString::fromStdString(p.string());
}

// A data file of one sensor with `count` measurements on `day`/02/2026; without END when asked.
void WriteDataFile(const std::filesystem::path& p, int count, int day = 1, bool withEnd = true) {
    std::vector<std::vector<std::string>> blocks;
    for (int i = 0; i < count; ++i) {
        blocks.push_back({test::MasterLine(day, 2, 26, 8 + i, 0, 0), test::SensorLine(1, 60 + i)});
    }
    test::WriteFile(p, test::DataFileText(test::SampleBlock(1), blocks, withEnd));
}

// Every value the bar took, in order.
struct ProgressTrail {
    QList<int> values;
    QMetaObject::Connection connection;
    explicit ProgressTrail(QProgressBar* bar) {
        connection =
            QObject::connect(bar, &QProgressBar::valueChanged, [this](int v) { values << v; });
    }
    ~ProgressTrail() { QObject::disconnect(connection); }
};

void PressDelete(QListWidget* list) {
    QTest::keyClick(list, Qt::Key_Delete);
}

QStringList Entries(QListWidget* list) {
    QStringList l;
    for (int i = 0; i < list->count(); ++i) l << list->item(i)->text();
    return l;
}

struct MainFixture {
    test::TempDir dir;
    SteadyLinkClock clock{[] { QApplication::processEvents(); }};
    sim::Qpx204 probe{clock};
    std::unique_ptr<ProbeLinks> links;
    test::ScriptedDialogs dialogs;
    std::unique_ptr<TFormMain> window;

    explicit MainFixture(const std::string& ini = {}) {
        if (!ini.empty()) test::WriteFile(dir / "kvo.ini", ini);
        links = std::make_unique<ProbeLinks>(std::make_unique<sim::SimUsbDevice>(probe),
                                             std::make_unique<QtSerialPort>(), clock, dir.Path(),
                                             [](std::string_view) {});
        MainWindowOptions o;
        o.workingDirectory = dir.Path();
        o.dialogs = &dialogs;
        o.links = links.get();
        window = std::make_unique<TFormMain>(o);
    }
};

}  // namespace

class DataWindowsTest : public QObject {
    Q_OBJECT
  private slots:
    // Both menu items are offered at once and open their window over an inert main window,
    // starting in the default directory.
    void menusOpenTheWindowsInTheDefaultDirectory() {
        test::TempDir folder;
        MainFixture f("[DIRECTORY]\r\nDefault=" + folder.Path().string() + "\r\n");
        f.window->show();
        QVERIFY(f.window->Action("Merge1")->isEnabled());
        QVERIFY(f.window->Action("MenuConvert")->isEnabled());

        f.window->Action("MenuConvert")->trigger();
        TFormConversion* c = f.window->ConversionWindow();
        QVERIFY(c->isVisible());
        QCOMPARE(c->windowModality(), Qt::WindowModal);
        QCOMPARE(c->windowTitle(), QString("Conversion"));
        QCOMPARE(c->DirDestination()->text(), Q(folder.Path()));
        QVERIFY(c->CheckBoxBrut()->isChecked() && c->CheckBoxCalc()->isChecked());
        QVERIFY(!c->ConvertButton()->isEnabled());
        c->findChild<QPushButton*>("CancelButton")->click();
        QVERIFY(!c->isVisible());

        f.window->Action("Merge1")->trigger();
        TFormMerge* m = f.window->MergeWindow();
        QVERIFY(m->isVisible());
        QCOMPARE(m->windowModality(), Qt::WindowModal);
        QCOMPARE(m->windowTitle(), QString("Merge"));
        QCOMPARE(m->DirDestination()->text(), Q(folder.Path()));
        QVERIFY(!m->MergeButton()->isEnabled());
        m->close();

        // The usual "C:\" names no folder here: the home folder instead.
        MainFixture g;
        g.window->MenuConvertClick();
        QCOMPARE(g.window->ConversionWindow()->DirDestination()->text(), QDir::homePath());
        g.window->ConversionWindow()->close();
    }

    // Sources in the dialog's order, duplicates kept; the destination follows the first pick;
    // the boxes and the list decide "Convert"; Delete takes the first selected entry only.
    void conversionListBoxesAndDelete() {
        test::TempDir dir;
        test::ScriptedDialogs dialogs;
        TFormConversion w(dialogs);
        w.FormShow(Q(dir.Path()));
        std::filesystem::create_directory(dir / "in");
        dialogs.fileLists = {{Q(dir / "in" / "b.kvo"), Q(dir / "in" / "a.kvo")},
                             {Q(dir / "in" / "b.kvo")}};
        w.ButtonOrigineClick();
        QCOMPARE(dialogs.offered.back(), Q(dir.Path()) + " | " + kFilter);
        QCOMPARE(w.DirDestination()->text(), Q(dir / "in"));
        QVERIFY(w.ConvertButton()->isEnabled());
        w.ButtonOrigineClick();
        QCOMPARE(Entries(w.ListBoxOrigin()),
                 (QStringList{Q(dir / "in" / "b.kvo"), Q(dir / "in" / "a.kvo"),
                              Q(dir / "in" / "b.kvo")}));
        w.ButtonOrigineClick();  // cancelled: nothing changes
        QCOMPARE(w.ListBoxOrigin()->count(), 3);

        w.CheckBoxBrut()->click();
        QVERIFY(w.ConvertButton()->isEnabled());
        w.CheckBoxCalc()->click();
        QVERIFY(!w.ConvertButton()->isEnabled());
        w.CheckBoxBrut()->click();
        QVERIFY(w.ConvertButton()->isEnabled());

        w.ListBoxOrigin()->item(2)->setSelected(true);
        w.ListBoxOrigin()->item(1)->setSelected(true);
        PressDelete(w.ListBoxOrigin());
        QCOMPARE(Entries(w.ListBoxOrigin()),
                 (QStringList{Q(dir / "in" / "b.kvo"), Q(dir / "in" / "b.kvo")}));
        w.ListBoxOrigin()->clearSelection();
        PressDelete(w.ListBoxOrigin());  // nothing selected, nothing goes
        QCOMPARE(w.ListBoxOrigin()->count(), 2);
        for (int left : {1, 0}) {
            w.ListBoxOrigin()->item(0)->setSelected(true);
            PressDelete(w.ListBoxOrigin());
            QCOMPARE(w.ListBoxOrigin()->count(), left);
        }
        QVERIFY(!w.ConvertButton()->isEnabled());

        dialogs.folders = {"", Q(dir / "out")};
        w.ButtonDestinationClick();
        QCOMPARE(w.DirDestination()->text(), Q(dir / "in"));
        w.ButtonDestinationClick();
        QCOMPARE(w.DirDestination()->text(), Q(dir / "out"));
        QCOMPARE(dialogs.offered.back(), Q(dir / "in"));
    }

    // Two sources with both boxes: 25, 50, 75, 100, then 0; existing outputs are replaced
    // without a question. Only the calculated box: no ".txt" and a step per source.
    void conversionRunsOverTheList() {
        test::TempDir dir;
        WriteDataFile(dir / "probe12.kvo", 2);
        WriteDataFile(dir / "site.kvo", 3);
        std::filesystem::create_directory(dir / "out");
        test::WriteFile(dir / "out" / "probe12.txt", "old");
        test::ScriptedDialogs dialogs;
        TFormConversion w(dialogs);
        w.FormShow(Q(dir.Path()));
        dialogs.fileLists = {{Q(dir / "probe12.kvo"), Q(dir / "site.kvo")}};
        w.ButtonOrigineClick();
        w.DirDestination()->setText(Q(dir / "out") + "/");
        {
            ProgressTrail trail(w.ProgressBar());
            w.ConvertButtonClick();
            QCOMPARE(trail.values, (QList<int>{25, 50, 75, 100, 0}));
        }
        QCOMPARE(dialogs.shown, QStringList{"information: Conversion complete"});
        for (const char* name : {"probe12.txt", "probe12.xls", "site.txt", "site.xls"}) {
            QVERIFY2(std::filesystem::exists(dir / "out" / name), name);
        }
        QVERIFY(test::ReadFile(dir / "out" / "probe12.txt").starts_with("HEADER"));
        QCOMPARE(Entries(w.ListBoxOrigin()).size(), 2);  // the list stays for another run

        std::filesystem::remove_all(dir / "out");
        std::filesystem::create_directory(dir / "out");
        w.DirDestination()->setText(Q(dir / "out"));
        w.CheckBoxBrut()->click();
        dialogs.shown.clear();
        {
            ProgressTrail trail(w.ProgressBar());
            w.ConvertButtonClick();
            QCOMPARE(trail.values, (QList<int>{50, 100, 0}));
        }
        QVERIFY(!std::filesystem::exists(dir / "out" / "probe12.txt"));
        QVERIFY(std::filesystem::exists(dir / "out" / "site.xls"));
        QCOMPARE(dialogs.shown, QStringList{"information: Conversion complete"});
    }

    // A source the loader refuses still gets its raw file, and is named; a destination that is
    // no folder, or an unreadable source, ends the run with the error and no "complete".
    void conversionWarningsAndErrors() {
        test::TempDir dir;
        WriteDataFile(dir / "a.kvo", 2);
        WriteDataFile(dir / "cut.kvo", 2, 1, /*withEnd=*/false);
        test::ScriptedDialogs dialogs;
        TFormConversion w(dialogs);
        w.FormShow(Q(dir.Path()));
        dialogs.fileLists = {{Q(dir / "a.kvo"), Q(dir / "cut.kvo")}};
        w.ButtonOrigineClick();
        w.ConvertButtonClick();
        QCOMPARE(dialogs.shown.size(), 2);
        QVERIFY(dialogs.shown[0].startsWith("warning: File " + Q(dir / "cut.kvo")));
        QCOMPARE(dialogs.shown[1], QString("information: Conversion complete"));
        QVERIFY(std::filesystem::exists(dir / "cut.txt"));
        QVERIFY(!std::filesystem::exists(dir / "cut.xls"));

        for (const QString& folder : {Q(dir / "missing"), QString()}) {
            dialogs.shown.clear();
            w.DirDestination()->setText(folder);
            w.ConvertButtonClick();
            QCOMPARE(dialogs.shown.size(), 1);
            QVERIFY2(dialogs.shown[0].startsWith("error: "), qPrintable(dialogs.shown[0]));
            QCOMPARE(w.ProgressBar()->value(), 0);
            QVERIFY(w.ConvertButton()->isEnabled());
        }
        dialogs.shown.clear();
        std::filesystem::remove(dir / "a.kvo");
        w.DirDestination()->setText(Q(dir.Path()));
        w.ConvertButtonClick();
        QCOMPARE(dialogs.shown.size(), 1);
        QVERIFY2(dialogs.shown[0].startsWith("error: "), qPrintable(dialogs.shown[0]));
    }

    // b.kvo and A.kvo picked in that order merge as A then b into b_all.kvo; the list empties.
    void mergeSortsNamesAndEmptiesTheList() {
        test::TempDir dir;
        std::filesystem::create_directory(dir / "in");
        std::filesystem::create_directory(dir / "out");
        WriteDataFile(dir / "in" / "b.kvo", 4, 2);
        WriteDataFile(dir / "in" / "A.kvo", 3, 1);
        test::ScriptedDialogs dialogs;
        TFormMerge w(dialogs);
        w.FormShow(Q(dir.Path()));
        dialogs.fileLists = {{Q(dir / "in" / "b.kvo"), Q(dir / "in" / "A.kvo")}};
        w.ButtonOrigineClick();
        QCOMPARE(dialogs.offered.back(), Q(dir.Path()) + " | " + kFilter);
        QCOMPARE(Entries(w.ListBoxOrigin()),
                 (QStringList{Q(dir / "in" / "A.kvo"), Q(dir / "in" / "b.kvo")}));
        QCOMPARE(w.DirDestination()->text(), Q(dir / "in"));
        QVERIFY(w.MergeButton()->isEnabled());
        w.DirDestination()->setText(Q(dir / "out"));
        {
            ProgressTrail trail(w.ProgressBar());
            w.MergeButtonClick();
            QCOMPARE(trail.values.back(), 0);
            QVERIFY(trail.values.contains(100));
        }
        QCOMPARE(dialogs.shown, QStringList{"information: Merge complete"});
        QCOMPARE(w.ListBoxOrigin()->count(), 0);
        QVERIFY(!w.MergeButton()->isEnabled());
        MeasurementStore store;
        ParameterBlock block;
        const auto merged = dir / "out" / "b_all.kvo";
        QCOMPARE(LoadDataFile(merged, true, store, block).result, LoadResult::Loaded);
        QCOMPARE(store.Count(), std::size_t{7});
        QCOMPARE(*store.FirstTimestamp(), ToSeconds(DateTime{2026, 2, 1, 8, 0, 0}));
    }

    // Three files whose second has no END: the first only, and one warning. An existing
    // destination is asked about: No leaves the file and the list, Yes replaces it. Delete
    // turns "Merge" off with the last entry.
    void mergePicksReplaceQuestionAndDelete() {
        test::TempDir dir;
        WriteDataFile(dir / "a.kvo", 2);
        WriteDataFile(dir / "b.kvo", 2, 2, /*withEnd=*/false);
        WriteDataFile(dir / "c.kvo", 2, 3);
        test::ScriptedDialogs dialogs;
        TFormMerge w(dialogs);
        w.FormShow(Q(dir.Path()));
        dialogs.fileLists = {{Q(dir / "a.kvo"), Q(dir / "b.kvo"), Q(dir / "c.kvo")}};
        w.ButtonOrigineClick();
        QCOMPARE(dialogs.shown, QStringList{"warning: File " + Q(dir / "b.kvo") + " is invalid"});
        QCOMPARE(Entries(w.ListBoxOrigin()), QStringList{Q(dir / "a.kvo")});
        QVERIFY(w.MergeButton()->isEnabled());

        test::WriteFile(dir / "a_all.kvo", "mine");
        dialogs.shown.clear();
        dialogs.answer = UserDialogs::Answer::No;
        w.MergeButtonClick();
        QCOMPARE(dialogs.shown,
                 QStringList{"question: Destination file already exists. Replace file ?"});
        QCOMPARE(test::ReadFile(dir / "a_all.kvo"), std::string("mine"));
        QCOMPARE(Entries(w.ListBoxOrigin()), QStringList{Q(dir / "a.kvo")});
        QCOMPARE(w.ProgressBar()->value(), 0);

        dialogs.shown.clear();
        dialogs.answer = UserDialogs::Answer::Yes;
        w.MergeButtonClick();
        QCOMPARE(dialogs.shown.back(), QString("information: Merge complete"));
        QCOMPARE(test::ReadFile(dir / "a_all.kvo"), test::ReadFile(dir / "a.kvo"));

        // The list is re-sorted after each addition; a pick of only invalid files adds nothing.
        dialogs.fileLists = {{Q(dir / "c.kvo"), Q(dir / "a.kvo")}, {Q(dir / "b.kvo")}};
        w.ButtonOrigineClick();
        w.ButtonOrigineClick();
        QCOMPARE(Entries(w.ListBoxOrigin()), (QStringList{Q(dir / "a.kvo"), Q(dir / "c.kvo")}));
        w.ListBoxOrigin()->item(1)->setSelected(true);
        PressDelete(w.ListBoxOrigin());
        QCOMPARE(Entries(w.ListBoxOrigin()), QStringList{Q(dir / "a.kvo")});
        QVERIFY(w.MergeButton()->isEnabled());
        w.ListBoxOrigin()->item(0)->setSelected(true);
        PressDelete(w.ListBoxOrigin());
        QVERIFY(!w.MergeButton()->isEnabled());
        w.MergeButtonClick();  // nothing to merge, nothing said
        QCOMPARE(dialogs.shown.back(),
                 QString("warning: File " + Q(dir / "b.kvo") + " is invalid"));
    }

    // The interval window starts at the probe's launch date; Read and Cancel end it.
    void intervalWindowFields() {
        TFormInterval w;
        w.Prepare("14/12/26", 300, "02/03/2027");
        QCOMPARE(w.windowTitle(), QString("Interval Read..."));
        QCOMPARE(w.LaunchLabel()->text(), QString("14/12/26"));
        QCOMPARE(w.CountLabel()->text(), QString("300"));
        QCOMPARE(w.StartText(), std::string("14/12/2026"));
        QCOMPARE(w.EndText(), std::string("02/03/2027"));
        w.open();
        w.ReadButton()->click();
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QVERIFY(!w.isVisible());
        w.Prepare("", 2, "02/03/2027");
        w.open();
        w.CancelButton()->click();
        QCOMPARE(w.result(), int(QDialog::Rejected));
    }

    // Read Interval from the main window over a pty: the window shows the probe's launch date
    // and count, its Read runs the read, and the interval is loaded.
    void intervalReadThroughTheWindow() {
        sim::PtyServer server;
        server.Probe().GenerateCampaign(1, 200, 15, DateTime{2026, 1, 1, 0, 0, 0});
        server.Probe().Parameters().SetField(0, master_field::kLaunchDate, "01/01/26");
        server.Start();
        MainFixture f;  // no ini: the direct serial link
        f.links->mode = CommMode::Serial;
        f.links->Serial().SetPortName(server.SlavePath());
        QString launch, count, start;
        bool seen = false;
        // The window comes up once the probe's count and parameters are read.
        QTimer timer;
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            TFormInterval* w = f.window->IntervalWindow();
            if (seen || !w->isVisible()) return;
            seen = true;
            launch = w->LaunchLabel()->text();
            count = w->CountLabel()->text();
            start = w->StartField()->text();
            w->EndField()->setText("01/01/2026");
            w->ReadButton()->click();
        });
        timer.start();
        f.window->MenuIntervalClick();
        timer.stop();
        server.Stop();
        QVERIFY(seen);
        QCOMPARE(launch, QString("01/01/26"));
        QCOMPARE(count, QString("200"));
        QCOMPARE(start, QString("01/01/2026"));
        QVERIFY2(f.dialogs.shown.isEmpty(), qPrintable(f.dialogs.shown.join("; ")));
        QCOMPARE(f.window->Store().Count(), std::size_t{96});  // one day every 15 minutes
        QVERIFY(f.window->ReadWindow()->WaitingPicture()->isHidden());
    }

    // The reading window's second picture takes the place of the operation and the busy bar
    // while the probe has not answered; showing the window again puts them back.
    void readingWindowWaitingPicture() {
        TFormRead w;
        w.FormShow();
        w.show();
        QVERIFY(!w.WaitingPicture()->isVisible());
        w.ShowWaiting(true);
        QVERIFY(w.WaitingPicture()->isVisible());
        QVERIFY(!w.OperationLabel()->isVisible());
        QVERIFY(!w.BusyBar()->isVisible());
        w.FormShow();
        QVERIFY(!w.WaitingPicture()->isVisible());
        QVERIFY(w.OperationLabel()->isVisible());
        QVERIFY(w.BusyBar()->isVisible());
        w.hide();
    }
};

int main(int argc, char** argv) {
    test::TempDir config;
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config.Path().string()));
    QApplication app(argc, argv);
    DataWindowsTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "data_windows_test.moc"
