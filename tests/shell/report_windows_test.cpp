// Printing, the screenshot, the language change and the small windows of the main window,
// offscreen against a loaded data file.

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTranslator>
#include <QtTest>
#include <cstdio>

#include "common/ini_file.h"
#include "display/chart_area.h"
#include "display/display_config.h"
#include "display/display_window.h"
#include "link/backends/qt_serial_port.h"
#include "shell/about_window.h"
#include "shell/main_window.h"
#include "shell/print_dialog.h"
#include "shell/report_window.h"
#include "sim/qpx204.h"
#include "sim/sim_usb_device.h"
#include "tests/support/data_files.h"
#include "tests/support/pdf_pages.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_dir.h"

using namespace kvo;
using test::DarkPixels;
using test::PdfPage;
using test::PdfText;
using test::TouchesEdge;

namespace {

struct Fixture {
    test::TempDir dir;
    SteadyLinkClock clock;
    sim::Qpx204 probe{clock};
    std::unique_ptr<ProbeLinks> links;
    test::ScriptedDialogs dialogs;
    int restarts = 0;
    std::unique_ptr<TFormMain> window;

    Fixture() {
        links = std::make_unique<ProbeLinks>(std::make_unique<sim::SimUsbDevice>(probe),
                                             std::make_unique<QtSerialPort>(), clock, dir.Path(),
                                             [](std::string_view) {});
        MainWindowOptions o;
        o.workingDirectory = dir.Path();
        o.dialogs = &dialogs;
        o.links = links.get();
        o.restart = [this] { ++restarts; };
        window = std::make_unique<TFormMain>(o);
        window->resize(900, 620);
        window->show();
    }
    // A two-sensor file of a few days, opened and drawn in the first window.
    void OpenAndDraw() {
        ParameterBlock b = test::SampleBlock(2);
        std::vector<std::vector<std::string>> lines;
        for (int h = 0; h < 96; ++h) {
            lines.push_back({test::MasterLine(1 + h / 24, 2, 26, h % 24, 0, 0),
                             test::SensorLine(1, 40 + (h * 7) % 60),
                             test::SensorLine(2, 80 + (h * 3) % 50)});
        }
        test::WriteFile(dir / "site.kvo", test::DataFileText(b, lines));
        QVERIFY(window->OuvrirSession(dir / "site.kvo", true));
        window->DisplayWindow()->WindowBox(0)->setChecked(true);
        window->DisplayWindow()->UnitBox(0, 0)->click();
        window->DisplayWindow()->OkButton()->click();
        QVERIFY(window->ChartsShown());
    }
};

}  // namespace

class ReportWindowsTest : public QObject {
    Q_OBJECT
  private slots:
    // The charts printed to a PDF file: a landscape page that holds them, the title kept for
    // the next print; the overlay controls back afterwards.
    void PrintToPdf() {
        Fixture f;
        f.OpenAndDraw();
        QVERIFY(f.window->Action("MenuPrint")->isEnabled());
        const QString pdf = QString::fromStdString((f.dir / "charts.pdf").string());
        f.dialogs.printTo = pdf;
        QTimer::singleShot(0, [&] {
            f.window->PrintWindow()->TitleEdit()->setText("Cellar, north wall");
            f.window->PrintWindow()->findChild<QPushButton*>("ButtonPrint")->click();
        });
        f.window->MenuPrintClick();
        QVERIFY(QFile::exists(pdf));
        const QImage page = PdfPage(pdf, QString::fromStdString((f.dir / "page.png").string()));
        QVERIFY(!page.isNull());
        QVERIFY(page.width() > page.height());  // landscape
        // Not blank: the charts' dark lines and frames cover part of the page.
        QVERIFY(DarkPixels(page) > page.width() * page.height() / 200);
        QVERIFY(!TouchesEdge(page, 3));
        // Drawn as text and lines, not as a picture of the screen: the title, the caption,
        // the time axis and the value axis are words of the page.
        const QString text = PdfText(pdf);
        for (const QString& word :
             {QString("Cellar, north wall"), QString("KVO Supervisor"), QString("01/02 00:00"),
              QString("Radon (Bq/m3)"), QString("Sensor #1"), QString("Smoothing = 1")}) {
            QVERIFY2(text.contains(word), qPrintable(word + " not in:\n" + text));
        }
        QVERIFY2(QRegularExpression("\\b250\\b").match(text).hasMatch(), qPrintable(text));
        QCOMPARE(f.window->PrintWindow()->Title(), QString("Cellar, north wall"));
        QVERIFY(f.window->Charts()->MarksBox()->isVisible());

        // Cancelled in the printer dialog: nothing printed.
        QFile::remove(pdf);
        f.dialogs.printTo.clear();
        QTimer::singleShot(
            0, [&] { f.window->PrintWindow()->findChild<QPushButton*>("ButtonPrint")->click(); });
        f.window->MenuPrintClick();
        QVERIFY(!QFile::exists(pdf));
    }

    // The campaign report: the window's range and reference, a range without data said and
    // not saved, the PDF page holding its table and chart, the reference kept for kvo-cli.
    void CampaignReport() {
        Fixture f;
        f.OpenAndDraw();
        QVERIFY(f.window->Action("MenuReport")->isEnabled());
        f.window->MenuReportClick();
        TFormReport* r = f.window->ReportWindow();
        QVERIFY(r->isVisible());
        QCOMPARE(r->FromEdit()->date(), QDate(2026, 2, 1));
        QCOMPARE(r->ToEdit()->date(), QDate(2026, 2, 4));
        QCOMPARE(r->ReferenceBox()->value(), 300.0);
        QCOMPARE(r->Summary().measurements, std::size_t{96});
        QCOMPARE(r->Summary().sensors.size(), std::size_t{2});
        QVERIFY(!r->Preview()->pixmap().isNull());

        r->FromEdit()->setDate(QDate(2026, 3, 1));
        QVERIFY(r->Preview()->text().startsWith("No measurement between 01/03/2026"));
        QVERIFY(!r->SaveButton()->isEnabled());
        r->FromEdit()->setDate(QDate(2026, 2, 2));
        QCOMPARE(r->Summary().measurements, std::size_t{72});

        r->ReferenceBox()->setValue(100);
        const QString pdf = QString::fromStdString((f.dir / "report.pdf").string());
        f.dialogs.files = {pdf};
        r->SaveClick();
        QCOMPARE(f.dialogs.proposed.back(), QString("report_207.pdf"));
        const QImage page = PdfPage(pdf, QString::fromStdString((f.dir / "report.png").string()));
        QVERIFY(!page.isNull());
        QVERIFY(page.height() > page.width());  // A4 portrait
        QVERIFY(DarkPixels(page) > page.width() * page.height() / 100);
        QCOMPARE(IniDocument::Load(f.dir / "kvo.ini").ReadString("REPORT", "Reference", ""),
                 std::string("100"));

        // kvo-cli report in that folder takes the saved reference; --json beside --out.
        const auto json = f.dir / "report.json";
        const std::string cmd = "cd '" + f.dir.Path().string() + "' && " + KVO_CLI_PATH +
                                " report --json --out cli.pdf --from 02/02/2026 site.kvo > '" +
                                json.string() + "' 2>/dev/null";
        QCOMPARE(std::system(cmd.c_str()), 0);
        const QString text = QString::fromStdString(test::ReadFile(json));
        QVERIFY2(text.contains("\"reference\": 100, \"sensors\": [{\"sensor\": 1"),
                 qPrintable(text));
        QVERIFY(text.contains("\"measurements\": 72"));
        const QImage cli = PdfPage(QString::fromStdString((f.dir / "cli.pdf").string()),
                                   QString::fromStdString((f.dir / "cli.png").string()));
        QVERIFY(DarkPixels(cli) > cli.width() * cli.height() / 100);
        const std::string bad = std::string(KVO_CLI_PATH) + " report --from 01/01/2030 '" +
                                (f.dir / "site.kvo").string() + "' >/dev/null 2>&1";
        QCOMPARE(WEXITSTATUS(std::system(bad.c_str())), 1);
    }

    // The preview zooms (fit width, in, out); the reference chosen is kept when the window
    // closes, saved or not.
    void ReportPreviewZoomAndReferenceOnClose() {
        Fixture f;
        f.OpenAndDraw();
        f.window->MenuReportClick();
        TFormReport* r = f.window->ReportWindow();
        QCOMPARE(r->PreviewWidth(), 0);
        const int fitted = r->Preview()->pixmap().width();
        r->ZoomIn();
        QVERIFY(r->Preview()->pixmap().width() > fitted);
        r->ZoomOut();
        r->ZoomOut();
        QVERIFY(r->Preview()->pixmap().width() < fitted);
        r->FitWidth();
        QCOMPARE(r->Preview()->pixmap().width(), fitted);
        r->ReferenceBox()->setValue(148);
        r->reject();
        QCOMPARE(IniDocument::Load(f.dir / "kvo.ini").ReadString("REPORT", "Reference", ""),
                 std::string("148"));
    }

    // In French every heading of the report's tables is whole on the page: a heading longer
    // than its column wraps instead of being cut.
    void FrenchReportHeadingsAreWhole() {
        QTranslator french;
        QVERIFY(french.load(":/i18n/kvo_fr.qm"));
        QCoreApplication::installTranslator(&french);
        Fixture f;
        f.OpenAndDraw();
        f.window->MenuReportClick();
        TFormReport* r = f.window->ReportWindow();
        const QString pdf = QString::fromStdString((f.dir / "rapport.pdf").string());
        f.dialogs.files = {pdf};
        r->SaveClick();
        const ReportTexts t = TFormReport::Texts();
        QCoreApplication::removeTranslator(&french);
        QCOMPARE(t.sensor, QString("Capteur"));
        const QString text = PdfText(pdf);
        for (const QString& heading :
             {t.sensor, t.mean, t.maximum, t.when, t.above, t.verdict, t.temperature, t.pressure}) {
            for (const QString& word : heading.split(' ', Qt::SkipEmptyParts)) {
                const QRegularExpression whole("(^|\\s)" + QRegularExpression::escape(word) +
                                               "(\\s|$)");
                QVERIFY2(whole.match(text).hasMatch(),
                         qPrintable(heading + ": \"" + word + "\" not whole in:\n" + text));
            }
        }
    }

    // The screenshot proposes results_<probe>.bmp in the folder of the last Save As, writes a
    // BMP, or a PNG when the name says so.
    void Screenshot() {
        Fixture f;
        f.OpenAndDraw();
        f.window->saveDialogFileName = QString::fromStdString((f.dir / "out" / "x.kvo").string());
        const QString bmp = QString::fromStdString((f.dir / "shot").string());
        f.dialogs.files = {bmp, QString::fromStdString((f.dir / "shot.png").string())};
        f.window->MenuExportClick();
        QCOMPARE(f.dialogs.proposed.back(),
                 QString::fromStdString((f.dir / "out" / "results_207.bmp").string()));
        QFile b(bmp + ".bmp");
        QVERIFY(b.open(QIODevice::ReadOnly));
        QCOMPARE(b.read(2), QByteArray("BM"));
        f.window->MenuExportClick();
        QFile p(QString::fromStdString((f.dir / "shot.png").string()));
        QVERIFY(p.open(QIODevice::ReadOnly));
        QCOMPARE(p.read(4), QByteArray("\x89PNG"));
        QVERIFY(!QImage(p.fileName()).isNull());
    }

    // Choosing the language already active still writes it and restarts, without asking
    // about the unsaved data and without saving the geometry.
    void LanguageRestarts() {
        Fixture f;
        f.OpenAndDraw();
        f.window->RestartInLanguage("English");
        QCOMPARE(f.restarts, 1);
        QVERIFY(!f.window->isVisible());
        QVERIFY(f.dialogs.shown.filter("question").isEmpty());
        const std::string ini = test::ReadFile(f.dir / "kvo.ini");
        QVERIFY(ini.find("Langue=English") != std::string::npos);
        QVERIFY(ini.find("Width") == std::string::npos);
    }

    // kvo-cli plot draws what the window draws: the same pixels for the same settings and
    // size; its PDF and SVG hold the charts too.
    void PlotAsTheWindowDrawsIt() {
        Fixture f;
        DisplayConfig::FirstLook(2).Save(f.dir / "kvo.ini");
        ParameterBlock b = test::SampleBlock(2);
        std::vector<std::vector<std::string>> lines;
        for (int i = 0; i < 1000; ++i) {
            const int h = i % 24, d = 1 + (i / 24) % 28, m = 1 + i / (24 * 28);
            lines.push_back({test::MasterLine(d, m, 26, h, 0, 0),
                             test::SensorLine(1, 40 + (i * 7) % 60, 0, 500 + i % 80, 900 + i % 50),
                             test::SensorLine(2, 80 + (i * 3) % 50, 0, 520 + i % 60, 910)});
        }
        test::WriteFile(f.dir / "site.kvo", test::DataFileText(b, lines));
        QVERIFY(f.window->OuvrirSession(f.dir / "site.kvo", true));
        f.window->DisplayWindow()->OkButton()->click();
        QVERIFY(f.window->ChartsShown());
        ChartArea* area = f.window->Charts();
        area->HideControls();
        const QImage window = area->grab().toImage();
        area->ShowControls();

        const std::string size =
            std::to_string(area->width()) + "x" + std::to_string(area->height());
        for (const char* ext : {"png", "pdf", "svg"}) {
            const auto out = f.dir / (std::string("plot.") + ext);
            const std::string cmd = std::string(KVO_CLI_PATH) + " plot --window-config '" +
                                    (f.dir / "kvo.ini").string() + "' --size " + size + " --out '" +
                                    out.string() + "' '" + (f.dir / "site.kvo").string() +
                                    "' >/dev/null 2>&1";
            QCOMPARE(std::system(cmd.c_str()), 0);
            QImage image;
            const QString path = QString::fromStdString(out.string());
            if (std::string(ext) == "png") {
                image = QImage(path);
                QCOMPARE(image.size(), window.size());
                int differ = 0;
                for (int y = 0; y < image.height(); ++y)
                    for (int x = 0; x < image.width(); ++x)
                        differ += image.pixel(x, y) != window.pixel(x, y);
                QVERIFY2(differ < image.width() * image.height() / 100,
                         qPrintable(QString::number(differ)));
            } else if (std::string(ext) == "pdf") {
                image = PdfPage(path, QString::fromStdString((f.dir / "plot-pdf.png").string()));
            } else {
                QSvgRenderer svg(path);
                QVERIFY(svg.isValid());
                image = QImage(window.size(), QImage::Format_RGB32);
                image.fill(Qt::white);
                QPainter painter(&image);
                svg.render(&painter);
            }
            QVERIFY2(DarkPixels(image) > image.width() * image.height() / 200, ext);
        }
    }

    // The first Display window cancelled: the logo when nothing was ever configured, the last
    // configuration's charts otherwise; never an empty window.
    void CancelledDisplayShowsTheLastConfiguration() {
        for (const bool configured : {false, true}) {
            Fixture f;
            if (configured) DisplayConfig::FirstLook(2).Save(f.dir / "kvo.ini");
            test::WriteFile(
                f.dir / "site.kvo",
                test::DataFileText(test::SampleBlock(2),
                                   {{test::MasterLine(1, 2, 26, 8, 0, 0), test::SensorLine(1, 60),
                                     test::SensorLine(2, 61)},
                                    {test::MasterLine(1, 2, 26, 9, 0, 0), test::SensorLine(1, 70),
                                     test::SensorLine(2, 71)}}));
            QVERIFY(f.window->OuvrirSession(f.dir / "site.kvo", true));
            f.window->DisplayWindow()->reject();
            QCOMPARE(f.window->ChartsShown(), configured);
            QCOMPARE(f.window->findChild<QLabel*>("Logo")->isVisible(), !configured);
        }
    }

    // "?" opens the About window with its version; the default directory is written.
    void SmallWindows() {
        Fixture f;
        f.window->MenuWhatClick();
        QVERIFY(f.window->AboutWindow()->isVisible());
        QCOMPARE(f.window->AboutWindow()->VersionLabel()->text(), QString("Version 1.2.6"));
        f.window->AboutWindow()->close();
        QVERIFY(f.window->Action("MenuDefaultDirectory")->isEnabled());
        QVERIFY(f.window->Action("MenuFrancais")->isEnabled());
        QVERIFY(!f.window->Action("MenuPrint")->isEnabled());  // no data
    }
};

int main(int argc, char** argv) {
    test::TempDir config;
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config.Path().string()));
    QApplication app(argc, argv);
    ReportWindowsTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "report_windows_test.moc"
