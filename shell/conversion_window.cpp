/*
 * Gathers source files, a destination and output choices, and passes them to RunConversion as one
 * ConversionRequest. FormShow resets the controls but does not open the window. The list widget is
 * the only store of the sources: they are kept as path text, which Sources turns back into paths.
 * ConversionPossible decides both whether the button is enabled and whether a click goes ahead.
 * The conversion runs inside the click handler, so the event loop stands still until it returns.
 */
#include "shell/conversion_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/cp1252.h"
#include "common/qt_paths.h"
#include "common/translated_text.h"
#include "data/conversion_export.h"

namespace kvo {

namespace {

// The user's decimal separator when it is one 8-bit character, else ".".
char UserDecimalSeparator() {
    // A "," is returned as it is. A separator that takes several bytes, or that comes out as a
    // lone '?', gives '.' instead, since the export takes a single char.
    const QString point = QLocale::system().decimalPoint();
    const std::string bytes = ToCp1252(point);
    return bytes.size() == 1 && bytes[0] != '?' ? bytes[0] : '.';
}

}  // namespace

TFormConversion::TFormConversion(UserDialogs& dialogs, QWidget* parent)
    : QDialog(parent), dialogs_(dialogs) {
    setObjectName("FormConversion");
    setWindowTitle(tr("Conversion"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    decimalSeparator = UserDecimalSeparator();

    list_ = new QListWidget;
    list_->setObjectName("ListBoxOrigin");
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Key presses go to the list while it has the focus; the filter lets the dialog see Delete
    // first.
    list_->installEventFilter(this);
    auto* origin = new QPushButton(tr("..."));
    origin->setObjectName("ButtonOrigine");
    origin->setFixedWidth(32);
    connect(origin, &QPushButton::clicked, this, &TFormConversion::ButtonOrigineClick);
    auto* files = new QGroupBox(tr(" List of Files "));
    auto* filesLayout = new QGridLayout(files);
    filesLayout->addWidget(new QLabel(tr("Add a file to be converted")), 0, 0);
    filesLayout->addWidget(origin, 0, 1, Qt::AlignRight);
    filesLayout->addWidget(list_, 1, 0, 1, 2);

    destination_ = new QLineEdit;
    destination_->setObjectName("DirDestination");
    auto* browse = new QPushButton(tr("..."));
    browse->setObjectName("ButtonDestination");
    browse->setFixedWidth(32);
    connect(browse, &QPushButton::clicked, this, &TFormConversion::ButtonDestinationClick);
    auto* dest = new QGroupBox(tr(" Destination "));
    auto* destLayout = new QGridLayout(dest);
    destLayout->addWidget(new QLabel(tr("Select a directory")), 0, 0, 1, 2);
    destLayout->addWidget(destination_, 1, 0);
    destLayout->addWidget(browse, 1, 1);

    raw_ = new QCheckBox(tr("Generate a Text File (Raw values)"));
    raw_->setObjectName("CheckBoxBrut");
    calc_ = new QCheckBox(tr("Generate an Excel File (Calculated values)"));
    calc_->setObjectName("CheckBoxCalc");
    workbook_ = new QCheckBox(tr("Generate an Excel Workbook (Calculated values)"));
    workbook_->setObjectName("CheckBoxWorkbook");
    // The clicked signal is not sent by setChecked, so code that sets the boxes must bring the
    // Convert button up to date itself, as FormShow does.
    connect(raw_, &QCheckBox::clicked, this, &TFormConversion::CheckBoxClick);
    connect(calc_, &QCheckBox::clicked, this, &TFormConversion::CheckBoxClick);
    connect(workbook_, &QCheckBox::clicked, this, &TFormConversion::CheckBoxClick);
    csv_ = new QCheckBox(tr("Generate a CSV File for Analysis Tools (Calculated values)"));
    csv_->setObjectName("CheckBoxCsv");
    csv_->setToolTip(
        tr("UTF-8, commas, \".\" decimals and ISO 8601 times: what pandas and R "
           "read without options"));
    connect(csv_, &QCheckBox::clicked, this, &TFormConversion::CheckBoxClick);

    convert_ = new QPushButton(tr("Convert"));
    convert_->setObjectName("ConvertButton");
    convert_->setDefault(true);
    connect(convert_, &QPushButton::clicked, this, &TFormConversion::ConvertButtonClick);
    close_ = new QPushButton(tr("Close"));
    close_->setObjectName("CancelButton");
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
    progress_ = new QProgressBar;
    progress_->setObjectName("ProgressBar");
    progress_->setRange(0, 100);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(progress_, 1);
    buttons->addWidget(convert_);
    buttons->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(files, 1);
    layout->addWidget(dest);
    layout->addWidget(raw_);
    layout->addWidget(calc_);
    layout->addWidget(workbook_);
    layout->addWidget(csv_);
    layout->addLayout(buttons);
    resize(520, 440);
}

void TFormConversion::FormShow(const QString& defaultDirectory) {
    // Also the folder where the file dialog starts on every later use of the "..." button, since
    // folder_ changes only here.
    folder_ = QFileInfo(defaultDirectory).isDir() ? defaultDirectory : QDir::homePath();
    list_->clear();
    progress_->setValue(0);
    destination_->setText(folder_);
    raw_->setChecked(true);
    calc_->setChecked(true);
    workbook_->setChecked(false);
    csv_->setChecked(false);
    // The list has just been emptied, so there is nothing to convert whatever the boxes say.
    convert_->setEnabled(false);
}

std::vector<std::filesystem::path> TFormConversion::Sources() const {
    std::vector<std::filesystem::path> sources;
    for (int i = 0; i < list_->count(); ++i)
        sources.push_back(PathFromQString(list_->item(i)->text()));
    return sources;
}

// Must be called after each change to the list or the boxes; otherwise the button shows the state
// of an earlier selection.
void TFormConversion::UpdateConvertButton() {
    convert_->setEnabled(ConversionPossible(static_cast<std::size_t>(list_->count()),
                                            raw_->isChecked(), calc_->isChecked(),
                                            workbook_->isChecked(), csv_->isChecked()));
}

void TFormConversion::ButtonOrigineClick() {
    const QStringList picked =
        dialogs_.OpenFiles(this, tr("Add a file to be converted"), folder_,
                           tr("KVO File (*.kvo);;Hyperterminal Capture (*.txt)"));
    // Nothing picked leaves the list and the destination as they were.
    if (picked.isEmpty()) return;
    list_->addItems(picked);  // in the dialog's order, duplicates kept
    UpdateConvertButton();
    // Each addition moves the destination to the folder of the first file picked, replacing one
    // chosen before: after picking /data/a.kvo the field reads /data.
    destination_->setText(QFileInfo(picked.front()).absolutePath());
}

void TFormConversion::ButtonDestinationClick() {
    const QString folder =
        dialogs_.ChooseDirectory(this, tr("Select a directory"), destination_->text());
    // An empty answer keeps the present destination.
    if (!folder.isEmpty()) destination_->setText(folder);
}

void TFormConversion::CheckBoxClick() {
    UpdateConvertButton();
}

// Removes one entry per call even though several can be selected: with rows 1, 3 and 4 selected,
// row 1 goes and the other two remain.
void TFormConversion::ListBoxOriginDelete() {
    for (int i = 0; i < list_->count(); ++i) {
        if (list_->item(i)->isSelected()) {
            // takeItem hands the item over to the caller, so it must be deleted here. The loop
            // ends at once because the following rows have moved up by one.
            delete list_->takeItem(i);
            break;
        }
    }
    UpdateConvertButton();
}

bool TFormConversion::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        ListBoxOriginDelete();
        // True stops the event here, so the list does not handle the key as well; everything else
        // takes the normal way.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFormConversion::ConvertButtonClick() {
    // The slot is public and can be called without the button, so its enabled state alone does not
    // guard the run.
    if (!ConversionPossible(static_cast<std::size_t>(list_->count()), raw_->isChecked(),
                            calc_->isChecked(), workbook_->isChecked(), csv_->isChecked()))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    convert_->setEnabled(false);
    close_->setEnabled(false);
    // Declared outside the try so that warnings gathered before an exception are still shown after
    // it.
    QStringList warnings;
    bool done = false;
    try {
        ConversionRequest request;
        request.sources = Sources();
        request.destDir = PathFromQString(destination_->text());
        request.raw = raw_->isChecked();
        request.calculated = calc_->isChecked();
        request.workbook = workbook_->isChecked();
        request.csv = csv_->isChecked();
        request.decimalSeparator = decimalSeparator;
        // Labels and channel names are read at each click, so a change of language takes effect
        // with the next conversion.
        request.labels = labels;
        request.channelNames = channelNames;
        // Comes before RunConversion, and inside the try, so that an exception about the folder is
        // reported before the conversion starts.
        CheckDestinationFolder(request.destDir);
        ConversionCallbacks callbacks;
        callbacks.progress = [this](int p) {
            progress_->setValue(p);
            // Draws the bar at once, since this handler keeps the event loop from delivering
            // ordinary paint events.
            progress_->repaint();
        };
        callbacks.warning = [&](const std::string& w) { warnings << FromCp1252(w); };
        RunConversion(request, callbacks);
        done = true;
    } catch (const std::exception& e) {
        // The wait cursor is lifted for the message and set again, which keeps the restore below
        // paired with one override.
        QApplication::restoreOverrideCursor();
        dialogs_.Error(this, ErrorText(e));
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    QApplication::restoreOverrideCursor();
    close_->setEnabled(true);
    // Applies the usual rule instead of simply enabling the button. The list and boxes are
    // unchanged by the run, so the same files can be converted again.
    UpdateConvertButton();
    // The sources the loader refused got their raw file only: said once, at the end.
    if (!warnings.isEmpty()) dialogs_.Warning(this, warnings.join("\n"));
    // Skipped after an exception, but shown even when some sources gave warnings.
    if (done) dialogs_.Information(this, tr("Conversion complete"));
    progress_->setValue(0);
}

}  // namespace kvo
