// The French interface: the catalogue is complete and consistent with its English sources, and
// no window of kvo, opened with the French catalogue loaded, shows an English text.

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QXmlStreamReader>
#include <QtTest>
#include <filesystem>
#include <fstream>

#include "common/translated_text.h"
#include "display/chart_area.h"
#include "display/display_window.h"
#include "display/scale_dialog.h"
#include "link/backends/qt_serial_port.h"
#include "link/link_messages.h"
#include "shared_windows/admin_window.h"
#include "shared_windows/default_directory_window.h"
#include "shared_windows/language.h"
#include "shared_windows/password_dialog.h"
#include "shared_windows/usb_test_panel.h"
#include "shell/about_window.h"
#include "shell/check_window.h"
#include "shell/clock_window.h"
#include "shell/communication_window.h"
#include "shell/conversion_window.h"
#include "shell/interval_window.h"
#include "shell/main_window.h"
#include "shell/merge_window.h"
#include "shell/parameters_window.h"
#include "shell/print_dialog.h"
#include "shell/read_window.h"
#include "shell/serial_monitor_window.h"
#include "sim/qpx204.h"
#include "sim/sim_usb_device.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_dir.h"

using namespace kvo;

namespace {

// One message of the translation source file, kept as raw text. The type is the translation
// element's "type" attribute, which is empty for finished entries and holds a word such as
// "unfinished" otherwise.
struct CatalogueEntry {
    QString context, source, translation, type;
};

// Walks the XML once from start to end. A file that can't be opened or parsed ends the whole
// program through qFatal, so no test runs on half a catalogue.
std::vector<CatalogueEntry> ReadCatalogue() {
    QFile file(KVO_TS_PATH);
    if (!file.open(QIODevice::ReadOnly)) qFatal("cannot read %s", KVO_TS_PATH);
    std::vector<CatalogueEntry> messages;
    QXmlStreamReader xml(&file);
    QString context;
    CatalogueEntry m;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        const auto name = xml.name();
        if (name == u"name") {
            // The name stands ahead of the messages of its context, so the value stays in force
            // for every message until the next name element.
            context = xml.readElementText();
        } else if (name == u"message") {
            m = CatalogueEntry{context, {}, {}, {}};
        } else if (name == u"source") {
            // Without IncludeChildElements, an element nested in the text would make the reader
            // raise an error. The same holds for the translation below.
            m.source = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (name == u"translation") {
            // The attribute has to be fetched before readElementText, which moves the reader on to
            // the closing tag, where no attributes are left.
            m.type = xml.attributes().value("type").toString();
            m.translation = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            // The entry is stored when its translation is met, so it relies on the source standing
            // before the translation within a message.
            messages.push_back(m);
        }
    }
    // atEnd() also turns true after a parse error, so leaving the loop does not yet mean that the
    // file was read to its end.
    if (xml.hasError()) qFatal("%s", qPrintable(xml.errorString()));
    return messages;
}

// A caption as the user reads it: no mnemonic marks, no padding.
QString Plain(QString text) {
    // A doubled ampersand is a literal one, so it is parked as character 1 while the single marks
    // are removed, then put back: "Save && &Exit" becomes "Save & Exit".
    text.replace("&&", QString(QChar(1)));
    text.remove('&');
    text.replace(QChar(1), '&');
    return text.trimmed();
}

// Sorted, so two texts compare equal when they use the same arguments in another order, and
// repeats count: "%2 of %1" gives %1, %2. One digit is taken, so "%12" counts as %1.
QStringList Placeholders(const QString& text) {
    QStringList found;
    static const QRegularExpression re("%\\d");
    for (const auto& m : re.globalMatch(text)) found << m.captured();
    found.sort();
    return found;
}

// The mnemonic letter of a caption, or a null character.
QChar Mnemonic(const QString& text) {
    // The bound leaves out a trailing ampersand, which has no letter after it. In "A && &B" the
    // doubled pair is stepped over as a whole and the result is 'b'; otherwise its second half
    // would be taken for a mark.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        // Lower case makes "&File" and "&fermer" count as the same key in CheckMenu.
        return text[i + 1].toLower();
    }
    return {};
}

// English words that no French window shows, whatever text they stand in: catches the texts
// that never went through the translation at all.
const QRegularExpression kEnglishWords(
    "\\b(Cancel|Close|File|Files|Read|Sensor|Probe|Open|Save|Exit|Print|Please|Window|Display|"
    "Parameters|Reading|Measurements?|Wait|Failed|Error|Password)\\b");

// A serial port that fails under the first command, as an unplugged adapter does.
class VanishingPort : public SerialPort {
  public:
    // Opening succeeds, so the failure surfaces at the first Write instead, which is a different
    // path from a port that can't be opened.
    bool Open(const std::string&) override { return open_ = true; }
    void Close() override { open_ = false; }
    bool IsOpen() const override { return open_; }
    bool Write(std::string_view) override { return false; }
    std::string Read(std::size_t, const SerialTimeouts&, int) override { return {}; }
    std::size_t BytesWaiting(int) override { return 0; }
    bool Failed() const override { return true; }
    // The same English words that libraryTextsAreTranslatedAtTheWindows passes to PortLostMessage,
    // where they come out as "La sonde a été déconnectée".
    std::string ErrorText() const override { return "The probe was disconnected"; }

  private:
    bool open_ = false;
};

// Member order matters, because destruction runs backwards: the window goes first, while the
// dialogs and links it holds pointers to still exist, and the folder goes last.
struct Fixture {
    test::TempDir dir;
    // The callback runs the Qt event loop, so windows can paint and timers can fire whenever the
    // clock calls it.
    SteadyLinkClock clock{[] { QApplication::processEvents(); }};
    sim::Qpx204 probe{clock};
    std::unique_ptr<ProbeLinks> links;
    test::ScriptedDialogs dialogs;
    std::unique_ptr<TFormMain> window;

    // Not owned. It points at the device that the links own, so it is valid as long as they are,
    // and it lets a test script USB faults.
    sim::SimUsbDevice* device = nullptr;

    explicit Fixture(std::unique_ptr<SerialPort> port = std::make_unique<QtSerialPort>()) {
        // Has to be written before TFormMain is built on this folder. The temporary stream closes
        // at the end of the statement, so the file is complete by then.
        std::ofstream(dir / "kvo.ini") << "[LANGUAGE]\r\nLangue=Francais\r\n";
        auto usb = std::make_unique<sim::SimUsbDevice>(probe);
        // Taken before the move below, after which usb is null.
        device = usb.get();
        links = std::make_unique<ProbeLinks>(std::move(usb), std::move(port), clock, dir.Path(),
                                             [](std::string_view) {});
        // 300 measurements at 15-minute steps cover 75 hours, a little over three days from 1
        // January 2026.
        probe.GenerateCampaign(2, 300, 15, DateTime{2026, 1, 1, 0, 0, 0});
        MainWindowOptions o;
        o.workingDirectory = dir.Path();
        o.dialogs = &dialogs;
        o.links = links.get();
        window = std::make_unique<TFormMain>(o);
        // Assigned last, so USB stands whatever mode the window's construction left. A test that
        // wants the serial port switches over itself.
        links->mode = CommMode::Usb;
    }
};

}  // namespace

// initTestCase loads the catalogue and installs the translation for all the slots after it. The
// window tests then build their own Fixture, walk windows with CheckWindow and CheckMenu, and let
// Check gather findings in faults_, which is asserted empty only at the end, so one run reports
// everything. seen_ and faults_ carry over from one slot to the next.
class FrenchWindowsTest : public QObject {
    Q_OBJECT

    std::vector<CatalogueEntry> catalogue_;
    // Filled from the catalogue with marks and padding stripped. A text whose French is spelled
    // the same stays out, since showing it proves nothing.
    QSet<QString> english_;  // the English texts that have another French text
    QStringList seen_;       // "where: text" of everything looked at
    QStringList faults_;

    // Looks for a whole caption known to be English first, then for a single tell-tale word, so a
    // text yields at most one fault. Blank texts are not counted as seen.
    void Check(const QString& where, const QString& text) {
        if (text.trimmed().isEmpty()) return;
        seen_ << where + ": " + text;
        if (english_.contains(Plain(text))) {
            faults_ << where + ": untranslated \"" + text + "\"";
        } else if (const auto m = kEnglishWords.match(text); m.hasMatch()) {
            faults_ << where + ": English word \"" + m.captured() + "\" in \"" + text + "\"";
        }
    }

    // Each menu level has its own set of letters, since a key need only be unique among the
    // entries open together. Submenus are walked by recursion, under a path such as "menu bar >
    // Fichier".
    void CheckMenu(const QString& where, const QList<QAction*>& actions) {
        QSet<QChar> letters;
        for (QAction* a : actions) {
            if (!a->isVisible() || a->isSeparator()) continue;
            Check(where, a->text());
            Check(where + " hint", a->statusTip());
            const QChar letter = Mnemonic(a->text());
            if (letter.isNull()) {
                faults_ << where + ": no mnemonic in \"" + a->text() + "\"";
            } else if (letters.contains(letter)) {
                faults_ << where + ": mnemonic '" + letter + "' twice (\"" + a->text() + "\")";
            }
            // A null letter goes in as well, but it is never looked up, because the first branch
            // catches it.
            letters.insert(letter);
            if (a->menu()) CheckMenu(where + " > " + Plain(a->text()), a->menu()->actions());
        }
    }

    // Every visible text of a window (and of the widgets in it, not of its own child windows).
    void CheckWindow(QWidget* window) {
        QApplication::processEvents();
        const QString where = window->metaObject()->className();
        Check(where + " title", window->windowTitle());
        // findChildren goes down through all levels but leaves out the window itself, which may
        // carry a tooltip too, hence the prepend.
        QList<QWidget*> widgets = window->findChildren<QWidget*>();
        widgets.prepend(window);
        for (QWidget* w : widgets) {
            // The first test drops widgets that belong to a dialog parented to this window. The
            // second drops hidden ones, such as the pages behind the current tab, so a caller must
            // bring each page to the front and check again.
            if (w->window() != window || !w->isVisibleTo(window)) continue;
            Check(where + " tooltip", w->toolTip());
            if (auto* l = qobject_cast<QLabel*>(w)) Check(where + " label", l->text());
            if (auto* b = qobject_cast<QAbstractButton*>(w)) Check(where + " button", b->text());
            if (auto* g = qobject_cast<QGroupBox*>(w)) Check(where + " group", g->title());
            if (auto* e = qobject_cast<QLineEdit*>(w)) Check(where + " hint", e->placeholderText());
            // All entries are read, not just the current one, since the user sees them on opening
            // the list.
            if (auto* c = qobject_cast<QComboBox*>(w)) {
                for (int i = 0; i < c->count(); ++i) Check(where + " list", c->itemText(i));
            }
            if (auto* l = qobject_cast<QListWidget*>(w)) {
                for (int i = 0; i < l->count(); ++i) Check(where + " list", l->item(i)->text());
            }
            if (auto* t = qobject_cast<QTabWidget*>(w)) {
                for (int i = 0; i < t->count(); ++i) Check(where + " tab", t->tabText(i));
            }
        }
    }

    // show() returns at once even for a dialog, where exec() would block until someone closed it.
    void ShowAndCheck(QWidget* window) {
        window->show();
        CheckWindow(window);
        window->hide();
    }

  private slots:
    void initTestCase() {
        catalogue_ = ReadCatalogue();
        // Guards against an empty or cut catalogue, with which the checks below would pass without
        // comparing anything.
        QVERIFY(catalogue_.size() > 400);
        for (const CatalogueEntry& m : catalogue_) {
            if (Plain(m.translation) != Plain(m.source)) english_.insert(Plain(m.source));
        }
        // Has to come before any window is built, so that the texts set during construction are
        // already looked up in French.
        QVERIFY(InstallFrenchTranslation(*qApp));
    }

    // Every text has its finished French, with the same arguments, line breaks, padding and
    // keyboard mnemonic as its English source.
    void theCatalogueIsCompleteAndConsistent() {
        QStringList faults;
        for (const CatalogueEntry& m : catalogue_) {
            const QString id = m.context + " \"" + m.source + "\"";
            const QString& fr = m.translation;
            // The other comparisons are skipped for such an entry, as they would only repeat the
            // same fault.
            if (!m.type.isEmpty() || fr.trimmed().isEmpty()) {
                faults << id + ": not finished";
                continue;
            }
            if (Placeholders(m.source) != Placeholders(fr)) faults << id + ": arguments differ";
            if (m.source.count('\n') != fr.count('\n')) faults << id + ": line breaks differ";
            if (m.source.startsWith(' ') != fr.startsWith(' ') ||
                m.source.endsWith(' ') != fr.endsWith(' '))
                faults << id + ": padding differs";
            // Only the presence of a mnemonic is compared. The letter may differ, and CheckMenu
            // looks for clashes within a menu.
            if (Mnemonic(m.source).isNull() != Mnemonic(fr).isNull())
                faults << id + ": mnemonic missing on one side";
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }

    // The translation reaches the texts the libraries hand to the windows.
    void libraryTextsAreTranslatedAtTheWindows() {
        // The lookup key is the exact source text, with its padding and ampersand. Plain strips
        // both from the result only.
        QCOMPARE(Plain(QCoreApplication::translate("kvo::TFormMain", "  &File  ")),
                 QString("Fichier"));
        const FieldLabels labels = TranslatedFieldLabels();
        // These labels are byte strings with one byte per character, where 0xE9 is é, unlike the
        // UTF-8 literals used for the messages below.
        QCOMPARE(labels.master[0], std::string("Num\xE9ro de sonde\t"));
        QCOMPARE(labels.master[25], std::string("<R\xE9serv\xE9>\t"));
        // The literal is split because C is a hexadecimal digit: written together, the escape
        // would swallow it and read as \xB0C.
        QCOMPARE(TranslatedChannelNames()[3], std::string("Temp\xE9rature (\xB0"
                                                          "C)"));
        // A message with arguments that are messages in turn, and a port's own words.
        const Message lost = KeptForResumeMessage(
            PortLostMessage("/dev/ttyUSB0", "The probe was disconnected"), 258, "meas.part");
        // Translation goes through the nesting: the outer sentence takes the lost-port message as
        // an argument, which in turn takes the port's own words. The device path, the count and
        // the file name pass through unchanged.
        QCOMPARE(Translated(lost),
                 QString::fromUtf8("La liaison avec la sonde sur /dev/ttyUSB0 est perdue : le port "
                                   "ne fonctionne plus (La sonde a été déconnectée). Vérifiez le "
                                   "câble et que la sonde est allumée. Les 258 mesures sont "
                                   "conservées dans meas.part : la prochaine lecture pourra "
                                   "reprendre à partir de là"));
        // An argument's own "%1" is not filled again.
        QCOMPARE(Translated(Message(
                     KVO_TR_NOOP("kvo::Messages", "'%1' is not a valid integer value"), {"%1%2"})),
                 QString::fromUtf8("« %1%2 » n'est pas un nombre entier valide"));
    }

    void noWindowShowsAnEnglishText() {
        Fixture f;
        TFormMain& main = *f.window;
        main.show();
        // Confirms that the ini file took effect, on top of the translator installed for the
        // application.
        QVERIFY(!main.Settings().English());

        // The main window and its menus, before and after a read drew the charts.
        CheckWindow(&main);
        CheckMenu("menu bar", main.menuBar()->actions());
        // The read has finished when this returns, so the dialogs and the display window can be
        // examined straight away.
        main.MenuReadClick();
        QVERIFY2(f.dialogs.shown.isEmpty(), qPrintable(f.dialogs.shown.join("; ")));
        TFormDisplay* display = main.DisplayWindow();
        QVERIFY(display->isVisible());
        CheckWindow(display);
        // Choosing one window and one unit and pressing OK draws a chart, so the main window is
        // checked a second time with the chart's texts in it.
        display->WindowBox(0)->setChecked(true);
        display->UnitBox(0, 0)->click();
        display->OkButton()->click();
        QVERIFY(main.Charts()->Shown(0));
        CheckWindow(&main);

        // Puts the operation label and the busy bar back in view. CheckWindow passes over hidden
        // widgets, so they would otherwise escape it.
        main.ReadWindow()->FormShow();
        ShowAndCheck(main.ReadWindow());

        // Set-up: the probe's clock, then the Parameters window with every page of every tab.
        main.MenuInitializationClick();
        QVERIFY(main.ClockWindow()->isVisible());
        CheckWindow(main.ClockWindow());
        main.ClockWindow()->hide();
        TFormConfig* config = main.ConfigWindow();
        config->OpenInMode(ParametersMode::Initialization, true);
        CheckWindow(config);
        // Only the selected page is visible, so every page of every tab is selected in turn and
        // checked on its own.
        for (int tab = 0; tab < config->Tabs()->count(); ++tab) {
            config->Tabs()->setCurrentIndex(tab);
            for (int page = 0; page < config->List(tab)->count(); ++page) {
                config->SelectPage(tab, page);
                CheckWindow(config);
            }
        }
        config->hide();

        main.MenuCommunicationsClick();
        CheckWindow(main.CommunicationWindow());
        main.CommunicationWindow()->hide();
        for (QWidget* w : std::initializer_list<QWidget*>{
                 main.PasswordWindow(), main.AdminWindow(), main.PrintWindow(), main.AboutWindow(),
                 main.DirectoryWindow(), main.ConversionWindow(), main.MergeWindow()}) {
            ShowAndCheck(w);
        }
        // Fills the launch date, the count and both date fields before the window is shown.
        main.IntervalWindow()->Prepare("01/01/26", 300, "15/01/2026");
        ShowAndCheck(main.IntervalWindow());

        // The maintenance windows: test functions, the serial monitor, the USB test panel.
        main.GrantMaintenanceAccess();
        main.MenuTestClick();
        auto* check = main.findChild<TFormCheck*>();
        QVERIFY(check);
        CheckWindow(check);
        // A window of its own, which the check of its parent leaves out.
        ShowAndCheck(check->SerialMonitor());
        check->hide();
        Qpx204TestCommands commands(f.links->Usb());
        TFormUSBIO panel(commands, f.dialogs);
        ShowAndCheck(&panel);
        TFormEchelle scale({0, 10}, {0, 1});
        ShowAndCheck(&scale);

        // What the windows said on the way.
        main.MenuStopClick();
        // Each recorded line starts with its kind in English, such as "warning: ", which no user
        // sees. section drops that part and keeps any later colon: "warning: File x is invalid"
        // gives "File x is invalid".
        for (const QString& said : f.dialogs.shown) Check("message", said.section(": ", 1));

        QVERIFY2(faults_.isEmpty(), qPrintable(faults_.join('\n')));
        // Guards against windows that came up empty or were skipped, which would leave the fault
        // list empty as well.
        QVERIFY(seen_.size() > 300);
    }

    // The messages that come from below the windows (the data, link and flow code) and Qt's
    // own dialogs speak French too.
    void errorPathsAndQtDialogsSpeakFrench() {
        Fixture f(std::make_unique<VanishingPort>());
        TFormMain& main = *f.window;
        main.show();
        // Any question on the way is answered with Yes, so the operations go on to the errors
        // wanted here.
        f.dialogs.answer = UserDialogs::Answer::Yes;

        // Files that are no data files, or not complete.
        std::ofstream(f.dir / "junk.kvo") << "random words\r\nEND\r\n";
        // No END line here, while junk.kvo above has END but no HEADER, so the two files bring up
        // different messages.
        std::ofstream(f.dir / "cut.kvo") << std::string(64, 'x') << "\r\n";
        for (const char* name : {"junk.kvo", "cut.kvo"}) {
            // The scripted answer must be queued before the menu handler runs, because the handler
            // asks for the file name at once.
            f.dialogs.files.push_back(QString::fromStdString((f.dir / name).string()));
            main.MenuOpenClick();
        }
        // A conversion that stops on a line that holds no integer.
        main.MenuReadClick();
        main.DisplayWindow()->hide();
        f.dialogs.files.push_back(QString::fromStdString((f.dir / "good.kvo").string()));
        main.MenuSaveAsClick();
        {
            // Binary mode keeps the CR LF pairs that the search below depends on.
            std::ifstream in(f.dir / "good.kvo", std::ios::binary);
            std::string text((std::istreambuf_iterator<char>(in)), {});
            // Finds the start of the last line before END. With END at 100 the break before it is
            // at 98, so the search starts at 97 and meets the previous break, say at 60. The new
            // line then goes in at 62, ahead of the last data line.
            const auto at = text.rfind("\r\n", text.find("END") - 3);
            text.insert(at + 2, "1\t2\tthree\r\n");
            // The temporary stream is closed at the semicolon, so the conversion below reads a
            // complete file.
            std::ofstream(f.dir / "bad.kvo", std::ios::binary) << text;
        }
        TFormConversion* conversion = main.ConversionWindow();
        conversion->FormShow(QString::fromStdString(f.dir.Path().string()));
        f.dialogs.fileLists.push_back({QString::fromStdString((f.dir / "bad.kvo").string())});
        conversion->ButtonOrigineClick();
        // click() does nothing on a disabled button, so this depends on the pick above having
        // filled the list.
        conversion->ConvertButton()->click();
        conversion->hide();

        // Saving over a folder: the file errors of the safe writer.
        std::filesystem::create_directory(f.dir / "dossier.kvo");
        f.dialogs.files.push_back(QString::fromStdString((f.dir / "dossier.kvo").string()));
        main.MenuSaveAsClick();

        // A memory read that stops short, then one that loses the probe halfway.
        for (sim::UsbFault fault :
             {sim::UsbFault::ShortStream, sim::UsbFault::DisconnectMidStream}) {
            // The list is replaced before each read, so each of the two reads meets just its own
            // fault.
            f.device->faults = {fault};
            main.MenuReadClick();
            // Hidden only if the read brought it up, so both reads start from the same state.
            if (main.DisplayWindow()->isVisible()) main.DisplayWindow()->hide();
        }
        // The sensor check that follows talks to the same device and has to find it working.
        f.device->faults.clear();

        // The sensor check's verdicts.
        main.GrantMaintenanceAccess();
        main.MenuTestClick();
        auto* check = main.findChild<TFormCheck*>();
        QVERIFY(check);
        check->CheckSensorsClick();
        CheckWindow(check);
        check->hide();

        // A serial port that fails before the probe answered: the connection failed.
        f.links->mode = CommMode::Serial;
        // With the mode set to serial, this read goes through the VanishingPort handed to the
        // fixture instead of the USB device.
        main.MenuReadClick();
        f.links->mode = CommMode::Usb;

        QStringList said;
        for (const QString& text : f.dialogs.shown) said << text.section(": ", 1);
        for (const QString& text : said) Check("message", text);
        const QString all = said.join('\n');
        // Proves that each error path was really reached. A message that never came up would pass
        // the check for English words unnoticed.
        for (const char* expected :
             {"pas de ligne HEADER", "pas de ligne END", "une valeur n'est pas un nombre entier",
              "La sonde a cessé d'envoyer", "Échec de la connexion",
              "c'est un dossier ; rien n'a été écrit"}) {
            QVERIFY2(all.contains(QString::fromUtf8(expected)),
                     qPrintable(QString::fromUtf8(expected) + " not in:\n" + all));
        }

        // Qt's file and print dialogs, as the windows open them.
        QFileDialog files(&main, "x", QString::fromStdString(f.dir.Path().string()));
        // A native dialog holds no Qt widgets, so CheckWindow would find nothing to read in it.
        files.setOption(QFileDialog::DontUseNativeDialog);
        ShowAndCheck(&files);
        QPrinter printer;
        QPrintDialog print(&printer, &main);
        ShowAndCheck(&print);

        QVERIFY2(faults_.isEmpty(), qPrintable(faults_.join('\n')));
    }
};

// Creates the QApplication that initTestCase reaches through qApp, then runs the slots in the
// order they are declared.
QTEST_MAIN(FrenchWindowsTest)
#include "french_windows_test.moc"
