// The windows of tern3, offscreen, against the simulated TERN3: Lecture into the text view,
// saving and the close request, the parameters window in its three modes, the Initialization
// road through the clock window, maintenance access, the HT calibration on a clock the test
// moves, and the English catalogue.

#include <qcustomplot.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSpinBox>
#include <QTranslator>
#include <QtTest>
#include <fstream>
#include <iterator>

#include "common/cp1252.h"
#include "common/ini_file.h"
#include "flows/tern3_settings.h"
#include "maintenance/access.h"
#include "shared_windows/default_directory_window.h"
#include "shared_windows/password_dialog.h"
#include "shared_windows/usb_test_panel.h"
#include "sim/sim_usb_device.h"
#include "sim/tern3.h"
#include "tests/support/pdf_pages.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_dir.h"
#include "viewer/calibration_window.h"
#include "viewer/count_scale_dialog.h"
#include "viewer/tern3_clock_window.h"
#include "viewer/tern3_main_window.h"
#include "viewer/tern3_parameters_window.h"
#include "viewer/tern3_read_window.h"
#include "viewer/tern3_texts.h"

using namespace kvo;

namespace {

std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void ClearSettings() {
    for (const char* app : {"Maintenance", "KVO", "Tern3"})
        QSettings(QSettings::NativeFormat, QSettings::UserScope, "Brisel", app).clear();
}

// Counts the times a window is shown.
struct ShowCounter : QObject {
    int shown = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Show) ++shown;
        return false;
    }
};

struct Fixture {
    test::TempDir dir;
    FakeLinkClock clock;
    std::unique_ptr<Tern3Links> links;
    test::ScriptedDialogs dialogs;
    std::unique_ptr<TFormTern3Main> window;

    explicit Fixture(int records = 40) {
        Tern3LinkOptions o;
        o.source = Tern3Source::Simulated;
        o.simulatedRecords = records;
        o.workingDirectory = dir.Path();
        links = OpenTern3Links(o, clock);
        Tern3WindowOptions w;
        w.workingDirectory = dir.Path();
        w.dialogs = &dialogs;
        w.links = links.get();
        window = std::make_unique<TFormTern3Main>(w);
    }
    sim::Tern3& Probe() { return *links->SimulatedProbe(); }
    bool Enabled(const char* action) { return window->Action(action)->isEnabled(); }
    TFormTern3Config* Config() { return window->ParametersWindow(); }
    QString Field(int f) { return Config()->FieldEdit(f)->text(); }
};

}  // namespace

class Tern3WindowsTest : public QObject {
    Q_OBJECT
  private slots:
    void init() { ClearSettings(); }

    // Lecture: the reading window while the memory comes, then data.txt in the text view;
    // Enregistrer Sous copies it and names the window; Fermer puts everything back.
    void ReadSaveAndClose() {
        Fixture f;
        ShowCounter shows;
        f.window->ReadWindow()->installEventFilter(&shows);
        QVERIFY(!f.Enabled("MenuParameters") && !f.Enabled("MenuSaveAs") &&
                !f.Enabled("MenuClose"));
        f.window->MenuReadClick();
        QCOMPARE(f.dialogs.shown, QStringList());
        QCOMPARE(shows.shown, 1);
        QVERIFY(!f.window->ReadWindow()->isVisible());
        QCOMPARE(f.window->ReadWindow()->ReadEdit()->text(), QString("40"));
        QCOMPARE(f.window->ReadWindow()->MaintenanceLabel()->text(), QString("November 2027"));
        const std::string data = ReadFile(f.dir / "data.txt");
        QCOMPARE(f.window->TextView()->toPlainText(), FromCp1252(data).remove('\r'));
        QVERIFY(!f.window->TextView()->isHidden());
        QCOMPARE(static_cast<int>(f.window->State()), 1);
        QVERIFY(f.Enabled("MenuParameters") && f.Enabled("MenuSaveAs") && f.Enabled("MenuClose"));
        QCOMPARE(f.window->windowTitle(), QString("TernView - Version 1.1.0"));

        // The working copy itself is refused (the next Lecture replaces it); the dialog asks
        // again, never proposing it.
        const QString working = QString::fromStdString((f.dir / "data.txt").string());
        const QString saved = QString::fromStdString((f.dir / "campagne.txt").string());
        f.dialogs.files = {working, saved};
        f.window->MenuSaveAsClick();
        QCOMPARE(ReadFile(saved.toStdString()), data);
        QCOMPARE(ReadFile(f.dir / "data.txt"), data);
        QVERIFY(f.dialogs.shown.back().startsWith(
            QString::fromUtf8("warning: Le fichier data.txt du dossier de travail est remplacé")));
        QCOMPARE(f.dialogs.proposed.size(), 2);
        for (const QString& p : f.dialogs.proposed) QVERIFY2(p != working, qPrintable(p));
        QCOMPARE(static_cast<int>(f.window->State()), 2);
        QCOMPARE(f.window->windowTitle(), "TernView - Version 1.1.0 - " + saved);

        f.window->MenuCloseClick();
        QVERIFY(f.window->TextView()->isHidden());
        QCOMPARE(static_cast<int>(f.window->State()), 0);
        QVERIFY(!f.Enabled("MenuSaveAs"));
        QCOMPARE(f.window->windowTitle(), QString("TernView - Version 1.1.0"));
    }

    // An empty memory says so and never shows the reading window; no probe says so; both
    // leave the data menus off.
    void EmptyMemoryAndNoProbe() {
        {
            Fixture f(0);
            ShowCounter shows;
            f.window->ReadWindow()->installEventFilter(&shows);
            f.window->MenuReadClick();
            QCOMPARE(f.dialogs.shown,
                     QStringList{QString::fromUtf8("information: La mémoire est vide !")});
            QCOMPARE(shows.shown, 0);
            QVERIFY(!f.Enabled("MenuParameters") && !f.Enabled("MenuSaveAs"));
            QVERIFY(f.window->TextView()->isHidden());
        }
        Fixture f;
        f.links->SimulatedDevice()->faults.insert(sim::UsbFault::NoDevice);
        f.window->MenuReadClick();
        QCOMPARE(f.dialogs.shown.back(), QString("warning: Echec de connexion !"));
        QVERIFY(!f.Enabled("MenuClose"));
        QVERIFY(!std::filesystem::exists(f.dir / "data.txt"));
    }

    // Quitting with data not saved asks; Yes then a cancelled save still closes; Cancel stays.
    void CloseRequest() {
        Fixture f;
        f.window->show();
        f.window->MenuReadClick();
        f.dialogs.answer = UserDialogs::Answer::Cancel;
        QVERIFY(!f.window->close());
        QVERIFY(f.dialogs.shown.back().startsWith(
            QString::fromUtf8("question: Les données en cours n'ont pas été enregistrées.")));
        f.dialogs.answer = UserDialogs::Answer::Yes;
        f.dialogs.files = {""};
        QVERIFY(f.window->close());
        QCOMPARE(f.dialogs.proposed.size(), 1);

        // Saved data closes without a word.
        Fixture g;
        g.window->show();
        g.window->MenuReadClick();
        g.dialogs.files = {QString::fromStdString((g.dir / "x.txt").string())};
        g.window->MenuSaveAsClick();
        const int said = g.dialogs.shown.size();
        QVERIFY(g.window->close());
        QCOMPARE(g.dialogs.shown.size(), said);
    }

    // Configuration shows tern3.ini; Fermer without a change writes the same values back;
    // the rules of the fields; a period that is no number stops Fermer with a word.
    void ParametersWindowRules() {
        Fixture f;
        {
            IniDocument ini = IniDocument::LoadForUpdate(f.dir / "tern3.ini");
            ini.WriteString("Config", "Langue", "Francais");
            tern3::ProbeValues v;
            v.header.fill("0");
            v.header[1] = "T3-777";
            v.header[4] = "01/2025";
            v.header[6] = "1";
            v.header[19] = "800";
            v.header[20] = "1500";
            v.header[31] = "Cave\tnord";
            v.period = 1800;
            v.cycles = 3;
            StoreTern3Parameters(ini, v);
            ini.Save(f.dir / "tern3.ini");
        }
        const std::string before = ReadFile(f.dir / "tern3.ini");
        f.window->GrantMaintenanceAccess();
        TFormTern3Config* w = f.Config();
        w->OpenIn(TFormTern3Config::Mode::Configuration);
        QCOMPARE(f.Field(1), QString("T3-777"));
        QCOMPARE(f.Field(kPeriodControl), QString("1800"));
        QCOMPARE(f.Field(kCyclesControl), QString("3"));
        QCOMPARE(w->CommentsEdit()->toPlainText(), QString("Cave\nnord"));
        QVERIFY(w->LoadButton()->isVisibleTo(w) && w->ReadButton()->isVisibleTo(w));
        QVERIFY(!w->InitializeButton()->isVisibleTo(w));
        w->FermerClick();
        QVERIFY(!w->isVisible());
        QCOMPARE(ReadFile(f.dir / "tern3.ini"), before);

        w->OpenIn(TFormTern3Config::Mode::Configuration);
        // The nominal HT between the limits of "HT Minimum" and "HT Maximum".
        const struct {
            const char* typed;
            const char* kept;
        } nominal[] = {{"abc", "abc"}, {"1600", "1500"}, {"700", "800"}, {"1100", "1100"}};
        for (const auto& c : nominal) {
            w->FieldEdit(17)->setText(c.typed);
            emit w->FieldEdit(17)->editingFinished();
            QCOMPARE(f.Field(17), QString(c.kept));
        }
        // The next maintenance follows the last one and the interval.
        emit w->FieldEdit(4)->editingFinished();
        QCOMPARE(f.Field(5), QString("01/2026"));
        w->FieldEdit(6)->setText("3");
        emit w->FieldEdit(6)->editingFinished();
        QCOMPARE(f.Field(5), QString("01/2028"));

        // A comment keeps its lines; a ";" would end it on the probe and becomes ",".
        w->CommentsEdit()->setPlainText("Cave;nord\nporte 2");
        w->FieldEdit(kPeriodControl)->setText("12a");
        w->FermerClick();
        QVERIFY(w->isVisible());
        QVERIFY2(f.dialogs.shown.back().contains("(Period): '12a' is not a whole number"),
                 qPrintable(f.dialogs.shown.back()));
        QCOMPARE(ReadFile(f.dir / "tern3.ini"), before);
        w->FieldEdit(kPeriodControl)->setText("600");
        w->FermerClick();
        QVERIFY(!w->isVisible());
        const IniDocument saved = IniDocument::Load(f.dir / "tern3.ini");
        QCOMPARE(saved.ReadString("Header", "32", ""), std::string("Cave,nord\tporte 2"));
        QCOMPARE(saved.ReadString("Header", "Period", ""), std::string("600"));
        QCOMPARE(saved.ReadString("Header", "18", ""), std::string("1100"));
        QCOMPARE(saved.ReadString("Config", "Langue", ""), std::string("Francais"));
    }

    // Charger refuses a file that is no parameter file (no [Header]: empty, random bytes, a
    // data file) or that holds a value outside the window's ranges, naming the file and the
    // field; the parameters shown stay. An edited field is checked before Ecrire sends it.
    void ParameterFilesAreCheckedBeforeTheyLoad() {
        Fixture f;
        f.window->GrantMaintenanceAccess();
        TFormTern3Config* w = f.Config();
        w->OpenIn(TFormTern3Config::Mode::Configuration);
        const QString shown = f.Field(kPeriodControl);
        std::string noise;
        for (int i = 0; i < 500; ++i) noise += static_cast<char>((i * 7919 + 13) % 256);
        const struct {
            const char* name;
            std::string content;
            const char* said;
        } cases[] = {
            {"empty.par", "", "n'est pas un fichier de param"},
            {"noise.par", noise, "n'est pas un fichier de param"},
            {"data.txt", "#Mes\tDate/Heure\r\n", "n'est pas un fichier de param"},
            {"cycles.par", "[Header]\r\nCycles=0\r\n",
             "Nombre de cycles (Cycles): '0' is outside 1 to 99"},
            {"period.par", "[Header]\r\nPeriod=100000\r\n",
             "(Period): '100000' is outside 1 to 99999"},
        };
        for (const auto& c : cases) {
            const auto file = f.dir / c.name;
            test::WriteFile(file, c.content);
            f.dialogs.files = {QString::fromStdString(file.string())};
            w->ChargerClick();
            QVERIFY2(f.dialogs.shown.back().startsWith("error: "), c.name);
            QVERIFY2(f.dialogs.shown.back().contains(QString::fromStdString(file.string())),
                     c.name);
            QVERIFY2(f.dialogs.shown.back().contains(QString::fromUtf8(c.said)),
                     qPrintable(f.dialogs.shown.back()));
            QCOMPARE(f.Field(kPeriodControl), shown);
        }
        // An edited field that does not pass stops Ecrire before the probe hears of it.
        const tern3::Header before = f.Probe().Header();
        w->FieldEdit(21)->setText("1x");
        w->EcrireClick();
        QVERIFY2(f.dialogs.shown.back().contains("Temps de stabilisation (s) (22): '1x' is not a "
                                                 "whole number"),
                 qPrintable(f.dialogs.shown.back()));
        QVERIFY(f.Probe().Header() == before);
        w->close();
    }

    // Without the password the probe number cannot be edited, with it it can; the user's
    // "Auto" access opens Configuration only.
    void MaintenanceAccess() {
        Fixture f;
        QVERIFY(!f.Enabled("MenuConfiguration"));
        f.window->MenuReadClick();
        f.window->MenuParametersClick();
        QVERIFY(f.Config()->FieldEdit(1)->isReadOnly());
        QVERIFY(f.Config()->FieldEdit(17)->isReadOnly());  // the View mode edits nothing
        f.Config()->close();

        f.window->PasswordWindow()->open();
        f.window->PasswordWindow()->PasswordEdit()->setText("pivoxu63");
        f.window->PasswordWindow()->ButtonOKClick();
        QVERIFY(f.window->MaintenanceAccess() && f.Enabled("MenuConfiguration"));
        f.window->MenuConfigurationClick();
        QVERIFY(!f.Config()->FieldEdit(1)->isReadOnly());
        QVERIFY(!f.Config()->FieldEdit(20)->isReadOnly());
        QVERIFY(f.Config()->FieldEdit(13 + 0) == nullptr);  // reserved: no control
        f.Config()->close();

        f.window->PasswordWindow()->open();
        f.window->PasswordWindow()->PasswordEdit()->setText("nope");
        f.window->PasswordWindow()->ButtonOKClick();
        QCOMPARE(f.dialogs.shown.back(), QString("information: Mot de passe incorrect !"));
        QCOMPARE(f.window->PasswordWindow()->windowTitle(), QString("Identification"));
        f.window->PasswordWindow()->reject();

        WriteAutoAccess("Tern3", true);
        Fixture g;
        QVERIFY(g.Enabled("MenuConfiguration"));
        g.window->MenuConfigurationClick();
        QVERIFY(g.Config()->FieldEdit(1)->isReadOnly());
        QVERIFY(!g.Config()->FieldEdit(21)->isReadOnly());
        ClearSettings();
    }

    // Initialisation: the probe's clock in the clock window; "Modifier" with the system clock
    // sets it, reads the parameters and opens "Initialisation" with the launch date; there
    // "Initialiser" erases the memory after the header came back equal.
    void InitializationRoad() {
        Fixture f;
        f.Probe().SetClock(DateTime{2026, 12, 1, 8, 30, 0});
        f.window->MenuInitializationClick();
        TFormTern3Clock* c = f.window->ClockWindow();
        QVERIFY(c->isVisible());
        QCOMPARE(c->ProbeDate()->text(), QString("01/12/26"));
        QCOMPARE(c->ProbeHour()->text(), QString("08:30"));
        c->now = [] { return DateTime{2026, 12, 14, 9, 45, 0}; };
        c->ShowClocks(DateTime{2026, 12, 1, 8, 30, 0});
        c->ProbeDate()->setText("31/02/26");  // overwritten: the system clock is used
        c->ModifierClick();
        QVERIFY(!c->isVisible());
        QCOMPARE(f.Probe().Clock().day, 14);
        QCOMPARE(f.Probe().Clock().hour, 9);
        TFormTern3Config* w = f.Config();
        QVERIFY(w->isVisible());
        QCOMPARE(w->windowTitle(), QString("Initialisation"));
        QVERIFY(w->InitializeButton()->isVisibleTo(w) && !w->ReadButton()->isVisibleTo(w));
        QCOMPARE(f.Field(3), QString("14/12/26"));
        QCOMPARE(f.Field(2), QString("09:45"));
        QCOMPARE(w->CountEdit()->text(), QString("40"));

        f.dialogs.answer = UserDialogs::Answer::No;
        w->InitialiserClick();
        QCOMPARE(f.Probe().Count(), 40);
        f.dialogs.answer = UserDialogs::Answer::Yes;
        w->FieldEdit(21)->setText("45");
        w->InitialiserClick();
        QCOMPARE(f.dialogs.shown.back(), QString::fromUtf8("information: Initialisation réussie"));
        QCOMPARE(f.Probe().Count(), 0);
        QCOMPARE(w->CountEdit()->text(), QString("0"));
        QCOMPARE(f.Probe().Header()[21], std::string("45"));
        QCOMPARE(f.Probe().Header()[3], std::string("14/12/26"));

        // A bad date typed without the system clock is refused before the probe is touched.
        f.window->MenuInitializationClick();
        c->UseSystemClock()->setChecked(false);
        c->ProbeDate()->setText("31/02/26");
        c->ModifierClick();
        QVERIFY(c->isVisible());
        QVERIFY(f.dialogs.shown.back().startsWith("error: '31/02/26"));
        QCOMPARE(f.Probe().Clock().month, 12);
        c->reject();
    }

    // A sweep on the test's clock: the points, the gauge, the buttons at the end, the results
    // file; a stopped sweep saves every set point with 0 for those not measured.
    void Calibration() {
        Fixture f;
        f.window->MenuCalibrationClick();
        TFormEtalonnageHT* w = f.window->CalibrationWindow();
        w->now = [] { return DateTime{2026, 12, 14, 10, 5, 0}; };
        QVERIFY(w->StartButton()->isEnabled() && !w->StopButton()->isEnabled());
        QVERIFY(!w->SaveButton()->isEnabled());
        QCOMPARE(w->Gauge()->value(), 100);

        w->MinimumBox()->setValue(1000);
        w->MaximumBox()->setValue(1000);
        w->DepartClick();
        QCOMPARE(f.dialogs.shown.back(),
                 QString::fromUtf8("error: La haute-tension minimum est supérieure ou égale à la "
                                   "haute-tension maximum..."));
        QVERIFY(!w->Running());

        w->MinimumBox()->setValue(500);
        w->MaximumBox()->setValue(1400);
        w->MinutesBox()->setValue(2);
        w->DepartClick();
        QVERIFY(w->Running());
        QVERIFY(!w->StartButton()->isEnabled() && w->StopButton()->isEnabled());
        QVERIFY(!w->MinimumBox()->isEnabled() && !w->QuitButton()->isEnabled());
        QCOMPARE(f.Probe().Leds(), 1);
        QCOMPARE(f.Probe().HighVoltage(), 500);
        // Settling (30 s, field 21 of the probe), then half of the 2-minute counting phase.
        f.clock.Advance(30'000);
        w->Tick();
        f.clock.Advance(60'000);
        w->Tick();
        QCOMPARE(w->Gauge()->value(), 50);
        QCOMPARE(w->TimeLeftEdit()->text(), QString("00:01:00"));
        for (int i = 0; i < 200 && w->Running(); ++i) {
            f.clock.Advance(10'000);
            w->Tick();
        }
        QVERIFY(!w->Running());
        QCOMPARE(w->Sweep().Points().size(), std::size_t{5});  // 500 ... 1300
        QCOMPARE(w->Plot()->graph(0)->dataCount(), 5);
        QCOMPARE(w->Gauge()->value(), 0);
        QCOMPARE(w->TimeLeftEdit()->text(), QString("00:00:00"));
        QCOMPARE(f.Probe().Leds(), 2);
        QVERIFY(w->SaveButton()->isEnabled() && w->ResetButton()->isEnabled());
        QVERIFY(!w->StartButton()->isEnabled() && w->QuitButton()->isEnabled());
        QCOMPARE(w->Plot()->yAxis->range().lower, 0.0);
        QVERIFY(w->Plot()->yAxis->range().upper >= w->Sweep().Points().back().counts);

        const auto file = f.dir / "etalonnage.txt";
        f.dialogs.files = {QString::fromStdString(file.string())};
        w->SauverClick();
        const std::string text = ReadFile(file);
        QVERIFY(text.rfind("TERN3 - R\xE9sultats d'Etalonnage Haute-Tension 14/12/26 10:05\r\n"
                           "Variation de 500 V \xE0 1400 V par pas de 200 V\r\n"
                           "Dur\xE9"
                           "e de comptage : 2 mn\r\n\r\nHT (V)\tComptage\r\n500\t0\r\n",
                           0) == 0);
        QCOMPARE(std::count(text.begin(), text.end(), '\n'), 5 + 5);

        // Imprimer: the chart on a landscape page, drawn as text and lines, inside the page.
        const QString pdf = QString::fromStdString((f.dir / "calibration.pdf").string());
        f.dialogs.printTo = pdf;
        w->ImprimerClick();
        const QString printed = test::PdfText(pdf);
        for (const char* words : {"Comptage(Coups) = f(HT(Volts))", "14/12/26 10:05",
                                  "Durée comptage(mn)=2", "HT (V)", "Comptage (coups)", "1200"}) {
            QVERIFY2(printed.contains(QString::fromUtf8(words)),
                     qPrintable(QString::fromUtf8(words) + " not in:\n" + printed));
        }
        const QImage page =
            test::PdfPage(pdf, QString::fromStdString((f.dir / "calibration.png").string()));
        QVERIFY(page.width() > page.height());
        QVERIFY(test::DarkPixels(page) > page.width() * page.height() / 400);
        QVERIFY(!test::TouchesEdge(page, 3));
        f.dialogs.printTo.clear();

        // Reset, then a sweep stopped after two of six points.
        w->RazClick();
        QVERIFY(w->StartButton()->isEnabled() && !w->SaveButton()->isEnabled());
        QCOMPARE(w->Plot()->graph(0)->dataCount(), 0);
        w->MaximumBox()->setValue(1500);
        w->DepartClick();
        while (w->Sweep().Points().size() < 2) {
            f.clock.Advance(10'000);
            w->Tick();
        }
        w->ArretClick();
        QVERIFY(!w->Running());
        QCOMPARE(f.Probe().Leds(), 2);
        f.dialogs.files = {QString::fromStdString(file.string())};
        w->SauverClick();
        const std::string stopped = ReadFile(file);
        QVERIFY(stopped.find("\r\n900\t0\r\n1100\t0\r\n1300\t0\r\n1500\t0\r\n") !=
                std::string::npos);

        // The count scale: a range chosen, and one refused.
        w->EchelleClick();
        viewer::TFormEchelle* s = w->ScaleWindow();
        QCOMPARE(s->MinimumEdit()->text(), QString("0"));
        s->MinimumEdit()->setText("100");
        s->MaximumEdit()->setText("5000");
        s->OkClick();
        QCOMPARE(w->Plot()->yAxis->range().upper, 5000.0);
        w->EchelleClick();
        s->MinimumEdit()->setText("x");
        s->OkClick();
        QVERIFY(s->isVisible());
        s->MinimumEdit()->setText("6000");
        s->OkClick();
        QVERIFY(!s->isVisible());
        QCOMPARE(f.dialogs.shown.back(),
                 QString::fromUtf8("warning: Erreur : La valeur minimum est supérieure à la "
                                   "valeur maximum."));
        QCOMPARE(w->Plot()->yAxis->range().upper, 5000.0);
    }

    // A calibration holds the probe: other probe actions are refused until it ends.
    void CalibrationHoldsTheProbe() {
        Fixture f;
        TFormEtalonnageHT* w = f.window->CalibrationWindow();
        f.window->MenuCalibrationClick();
        w->DepartClick();
        w->close();  // hidden: the run goes on
        QVERIFY(w->Running());
        f.window->MenuReadClick();
        QVERIFY(f.dialogs.shown.back().startsWith(
            QString::fromUtf8("information: Un étalonnage haute-tension est en cours")));
        QVERIFY(!std::filesystem::exists(f.dir / "data.txt"));
        w->ArretClick();
        f.window->MenuReadClick();
        QVERIFY(std::filesystem::exists(f.dir / "data.txt"));
    }

    // "Francais" writes the language and starts the program anew at once, without a question
    // about the data read; the default folder is written when chosen.
    void LanguageAndDefaultFolder() {
        Fixture f;
        int restarts = 0;
        Tern3WindowOptions o;
        o.workingDirectory = f.dir.Path();
        o.dialogs = &f.dialogs;
        o.links = f.links.get();
        o.restart = [&] { ++restarts; };
        TFormTern3Main window(o);
        window.show();
        window.MenuReadClick();
        QVERIFY(window.Action("MenuEnglish")->isChecked());
        window.Action("MenuFrancais")->trigger();
        QCOMPARE(restarts, 1);
        QVERIFY(!window.isVisible());
        const std::size_t said = static_cast<std::size_t>(f.dialogs.shown.size());
        QCOMPARE(said, std::size_t{0});
        QCOMPARE(IniDocument::Load(f.dir / "tern3.ini").ReadString("Config", "Langue", ""),
                 std::string("Francais"));

        std::filesystem::create_directory(f.dir / "exports");
        f.window->DirectoryWindow()->ShowFolder(f.dir / "exports");
        f.window->DirectoryWindow()->accept();
        QCOMPARE(IniDocument::Load(f.dir / "tern3.ini").ReadString("Config", "Directory", ""),
                 (f.dir / "exports").string());
        std::filesystem::current_path(f.dir.Path().parent_path());
    }

    // The USB test panel's Test page speaks the TERN3's command set: its records into
    // meas.tmp and data.txt, the version of the last read without asking the probe.
    void UsbTestPanel() {
        Fixture f;
        Tern3TestCommands commands(f.links->Probe());
        TFormUSBIO panel(commands, f.dialogs);
        auto click = [&](const char* name) { panel.Control<QPushButton>(name)->click(); };
        auto last = [&] { return panel.Output()->toPlainText().split('\n').last(); };
        click("ButtonConnect");
        QCOMPARE(f.dialogs.shown, QStringList{"information: RNPROBE1"});
        click("ButtonReadNumMeas");
        QCOMPARE(last(), QString("N = 40"));
        click("ButtonReadVersion");
        QCOMPARE(last(), QString("Version PIC : "));  // nothing read yet
        click("ButtonReadMeas");
        QCOMPARE(panel.ErrorField()->text(), QString());
        QCOMPARE(std::filesystem::file_size(f.dir / "meas.tmp"), 40u * 64u);
        QCOMPARE(last(), QString("40 measurements"));
        QVERIFY(panel.Output()->toPlainText().contains(
            QString::fromStdString((f.dir / "data.txt").string())));
        // A read stopped part-way keeps the files as they were.
        const std::string before = ReadFile(f.dir / "meas.tmp");
        ReadingSink quiet;
        const auto cancelled = commands.ReadMeas(quiet, [] { return true; });
        QCOMPARE(static_cast<int>(cancelled.outcome), static_cast<int>(FlowOutcome::Cancelled));
        QCOMPARE(ReadFile(f.dir / "meas.tmp"), before);
        QVERIFY(!panel.Control<QPushButton>("ButtonCancelRead")->isEnabled());
        click("ButtonDisconnect");
        QCOMPARE(f.dialogs.shown.last(), QString("information: OK"));
        f.window->MenuReadClick();
        click("ButtonReadVersion");
        QCOMPARE(last(), QString("Version PIC : 1.2"));
    }

    // English: the catalogue is whole, every text the flows give tern3 is in it, and the
    // windows speak it.
    void EnglishCatalogue() {
        QTranslator english;
        QVERIFY(english.load(":/i18n/tern3_en.qm"));
        int count = 0;
        const char* const* texts = Tern3FlowTexts(count);
        QStringList listed;
        for (int i = 0; i < count; ++i) listed << QString::fromUtf8(texts[i]);
        for (FlowOutcome o :
             {FlowOutcome::ConnectionFailed, FlowOutcome::MemoryEmpty, FlowOutcome::Initialized,
              FlowOutcome::InitializationFailed, FlowOutcome::CommunicationFailure}) {
            const QString text = FromCp1252(OutcomeMessage(o, ProbeModel::Tern3));
            QVERIFY2(listed.contains(text), qPrintable(text));
            QVERIFY2(!english.translate("kvo::Tern3Flows", text.toUtf8()).isEmpty(),
                     qPrintable(text));
        }
        QFile ts(KVO_TERN3_TS_PATH);
        QVERIFY(ts.open(QIODevice::ReadOnly));
        QVERIFY(!ts.readAll().contains("type=\"unfinished\""));

        QCoreApplication::installTranslator(&english);
        {
            Fixture f;
            QCOMPARE(f.window->Action("MenuRead")->text(), QString("Read"));
            QCOMPARE(f.window->Action("MenuParameters")->text(), QString("  Parameters  "));
            f.links->SimulatedDevice()->faults.insert(sim::UsbFault::NoDevice);
            f.window->MenuReadClick();
            QCOMPARE(f.dialogs.shown.back(), QString("warning: Connexion Failed !"));
            QCOMPARE(f.Config()->windowTitle(), QString("Parameters"));

            // The error paths speak English too: a memory read cut short, a parameter file
            // that is none, a field out of its range.
            f.links->SimulatedDevice()->faults = {sim::UsbFault::ShortStream};
            f.window->MenuReadClick();
            f.links->SimulatedDevice()->faults.clear();
            f.window->GrantMaintenanceAccess();
            f.Config()->OpenIn(TFormTern3Config::Mode::Configuration);
            for (const char* content : {"", "[Header]\r\nCycles=0\r\n"}) {
                test::WriteFile(f.dir / "x.par", content);
                f.dialogs.files = {QString::fromStdString((f.dir / "x.par").string())};
                f.Config()->ChargerClick();
            }
            f.Config()->close();
            const QString said = f.dialogs.shown.mid(1).join('\n');
            for (const char* words : {"The probe stopped sending after", "is not a parameter file",
                                      "Cycles): '0' is outside 1 to 99"}) {
                QVERIFY2(said.contains(words), qPrintable(QString(words) + " not in:\n" + said));
            }
            static const QRegularExpression french(
                "\\b(Fichier|fichier|ligne|sonde|Sonde|n'est|mesures|Erreur|Echec)\\b");
            QVERIFY2(!french.match(said).hasMatch(), qPrintable(said));
        }
        QCoreApplication::removeTranslator(&english);
    }
};

int main(int argc, char** argv) {
    // The user settings of the test only (maintenance access, passwords).
    test::TempDir config;
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config.Path().string()));
    QApplication app(argc, argv);
    Tern3WindowsTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "tern3_windows_test.moc"
