/*
 * Collects data files, lets the user choose a folder and merges the files into a single new one
 * there. The paths are kept in sources_ and list_ shows them row for row, so an index into one
 * serves for the other and both must change together. FormShow has to run before the dialog is
 * used, as it sets the starting folder and empties the list. The Merge button leads to
 * MergeButtonClick, which looks after the cursor, the buttons and the messages, and leaves the
 * work to Merge.
 */
#include "shell/merge_window.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/cp1252.h"
#include "common/qt_paths.h"
#include "common/translated_text.h"
#include "data/conversion_export.h"
#include "data/merge.h"

namespace kvo {

TFormMerge::TFormMerge(UserDialogs& dialogs, QWidget* parent) : QDialog(parent), dialogs_(dialogs) {
    setObjectName("FormMerge");
    setWindowTitle(tr("Merge"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    list_ = new QListWidget;
    list_->setObjectName("ListBoxOrigin");
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The filter sees key presses before the list does; eventFilter uses this to catch Delete.
    list_->installEventFilter(this);
    auto* origin = new QPushButton(tr("..."));
    origin->setObjectName("ButtonOrigine");
    origin->setFixedWidth(32);
    connect(origin, &QPushButton::clicked, this, &TFormMerge::ButtonOrigineClick);
    auto* files = new QGroupBox(tr(" List of Files "));
    auto* filesLayout = new QGridLayout(files);
    filesLayout->addWidget(new QLabel(tr("Add files to be merged")), 0, 0);
    filesLayout->addWidget(origin, 0, 1, Qt::AlignRight);
    filesLayout->addWidget(list_, 1, 0, 1, 2);

    destination_ = new QLineEdit;
    destination_->setObjectName("DirDestination");
    auto* browse = new QPushButton(tr("..."));
    browse->setObjectName("ButtonDestination");
    browse->setFixedWidth(32);
    connect(browse, &QPushButton::clicked, this, &TFormMerge::ButtonDestinationClick);
    auto* dest = new QGroupBox(tr(" Destination "));
    auto* destLayout = new QGridLayout(dest);
    destLayout->addWidget(new QLabel(tr("Select a directory")), 0, 0, 1, 2);
    destLayout->addWidget(destination_, 1, 0);
    destLayout->addWidget(browse, 1, 1);

    merge_ = new QPushButton(tr("Merge"));
    merge_->setObjectName("MergeButton");
    merge_->setDefault(true);
    connect(merge_, &QPushButton::clicked, this, &TFormMerge::MergeButtonClick);
    close_ = new QPushButton(tr("Close"));
    close_->setObjectName("CancelButton");
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
    progress_ = new QProgressBar;
    progress_->setObjectName("ProgressBar");
    progress_->setRange(0, 100);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(progress_, 1);
    buttons->addWidget(merge_);
    buttons->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(files, 1);
    layout->addWidget(dest);
    layout->addLayout(buttons);
    resize(520, 400);
}

// A default directory that does not exist, or is a file, gives way to the user's home. Merge stays
// disabled until a file is listed.
void TFormMerge::FormShow(const QString& defaultDirectory) {
    folder_ = QFileInfo(defaultDirectory).isDir() ? defaultDirectory : QDir::homePath();
    sources_.clear();
    ShowList();
    progress_->setValue(0);
    destination_->setText(folder_);
    merge_->setEnabled(false);
}

void TFormMerge::ShowList() {
    list_->clear();
    for (const auto& p : sources_) list_->addItem(QStringFromPath(p));
}

// New picks join the files already listed, then the whole list is sorted again: 2 listed and 3
// taken give 5. Cancelling the file dialog changes nothing.
void TFormMerge::ButtonOrigineClick() {
    const QStringList picked =
        dialogs_.OpenFiles(this, tr("Add files to be merged"), folder_,
                           tr("KVO File (*.kvo);;Hyperterminal Capture (*.txt)"));
    if (picked.isEmpty()) return;
    merge_->setEnabled(false);
    std::vector<std::filesystem::path> paths;
    for (const QString& p : picked) paths.push_back(PathFromQString(p));
    try {
        MergePicks picks = CheckMergePicks(paths);
        sources_.insert(sources_.end(), picks.taken.begin(), picks.taken.end());
        SortMergeList(sources_);
        ShowList();
        // An invalid pick does not undo the others: those in picks.taken are already listed when
        // the warning appears.
        if (!picks.invalid.empty()) {
            dialogs_.Warning(this,
                             tr("File ") + QStringFromPath(picks.invalid) + tr(" is invalid"));
        }
    } catch (const std::exception& e) {
        dialogs_.Error(this, ErrorText(e));
    }
    // Also reached after an error, so files listed earlier can still be merged. The destination
    // moves to the folder of the first pick, replacing one chosen before.
    if (!sources_.empty()) {
        destination_->setText(QFileInfo(picked.front()).absolutePath());
        merge_->setEnabled(true);
    }
}

void TFormMerge::ButtonDestinationClick() {
    const QString folder =
        dialogs_.ChooseDirectory(this, tr("Select a directory"), destination_->text());
    if (!folder.isEmpty()) destination_->setText(folder);
}

// Removes one row per call, the first selected. With rows 1 and 3 selected, row 1 goes and the old
// row 3 becomes row 2. Stopping there matters because the removal shifts the later indexes.
void TFormMerge::ListBoxOriginDelete() {
    for (int i = 0; i < list_->count(); ++i) {
        if (list_->item(i)->isSelected()) {
            sources_.erase(sources_.begin() + i);
            // takeItem hands the item over to the caller, which must delete it.
            delete list_->takeItem(i);
            break;
        }
    }
    merge_->setEnabled(!sources_.empty());
}

bool TFormMerge::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        ListBoxOriginDelete();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Needs at least one source, which MergeButtonClick checks, and a wait cursor already set. The
// destination name derives from the last file in sorted order, so the sorting affects it.
TFormMerge::Ending TFormMerge::Merge() {
    const std::filesystem::path folder = PathFromQString(destination_->text());
    CheckDestinationFolder(folder);
    const std::filesystem::path dest = MergeDestinationName(folder, sources_.back());
    std::error_code ec;
    bool replace = false;
    // With ec, a failed check does not throw but counts as "no such file"; replace then stays
    // false and the merge runs with Keep.
    if (std::filesystem::exists(dest, ec)) {
        // Override cursors form a stack. This takes the wait cursor off for the question, and the
        // line after it puts one back for the caller's own restore to remove.
        QApplication::restoreOverrideCursor();
        replace = dialogs_.AskYesNo(this, tr("Destination file already exists. Replace file ?"));
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (!replace) return Ending::Stopped;  // the file and the list stay as they are
    }
    // Without the user's yes, a file that appears meanwhile is not replaced either.
    const bool ok = MergeDataFiles(
        sources_, dest,
        [this](int p) {
            progress_->setValue(p);
            // Painted at once, because the event loop does not run during the merge.
            progress_->repaint();
        },
        replace ? ExistingDestination::Replace : ExistingDestination::Keep);
    // The list is left alone here, since the caller names its first file in the warning.
    if (!ok) return Ending::Invalid;
    sources_.clear();
    ShowList();
    return Ending::Complete;
}

void TFormMerge::MergeButtonClick() {
    if (sources_.empty()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    merge_->setEnabled(false);
    close_->setEnabled(false);
    // If Merge throws, this value remains, so the error message is not followed by a second one.
    Ending ending = Ending::Stopped;
    try {
        ending = Merge();
    } catch (const std::exception& e) {
        QApplication::restoreOverrideCursor();
        dialogs_.Error(this, ErrorText(e));
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    QApplication::restoreOverrideCursor();
    close_->setEnabled(true);
    // A complete merge has emptied the list, so the button stays disabled; after any other ending
    // the user can try again.
    merge_->setEnabled(!sources_.empty());
    if (ending == Ending::Complete) dialogs_.Information(this, tr("Merge complete"));
    // The first file has no HEADER line: nothing was written.
    if (ending == Ending::Invalid) {
        dialogs_.Warning(this, tr("File ") + QStringFromPath(sources_.front()) + tr(" is invalid"));
    }
    progress_->setValue(0);
}

}  // namespace kvo
