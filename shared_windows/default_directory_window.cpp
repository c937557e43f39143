/*
 * Lets the user pick a folder from a tree, with a combo box of starting points that moves the
 * tree's current item. ShowFolder selects a folder and opens the dialog without waiting; once it
 * is accepted, the caller asks Folder(), which reads the current item.
 */
#include "shared_windows/default_directory_window.h"

#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStorageInfo>
#include <QTreeView>
#include <QVBoxLayout>

#include "common/qt_paths.h"

namespace kvo {

TFormDir::TFormDir(QWidget* parent) : QDialog(parent) {
    setObjectName("FormDir");
    setWindowTitle(tr("Default directory"));
    drives_ = new QComboBox;
    drives_->setObjectName("Drives");
    // The drives: the volumes mounted here, and the user's home.
    QStringList roots{QDir::rootPath(), QDir::homePath()};
    // Volumes that are not ready are left out, and so is a root already listed: "/" is usually a
    // mounted volume too.
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
        if (v.isValid() && v.isReady() && !roots.contains(v.rootPath())) roots << v.rootPath();
    }
    drives_->addItems(roots);
    model_ = new QFileSystemModel(this);
    model_->setFilter(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Drives);
    model_->setRootPath(QDir::rootPath());
    folders_ = new QTreeView;
    folders_->setObjectName("Folders");
    folders_->setModel(model_);
    // Only column 0, the name, stays; size, type and date are hidden.
    for (int c = 1; c < model_->columnCount(); ++c) folders_->hideColumn(c);
    folders_->header()->hide();
    // activated comes with a user's choice, even of the same entry, so picking a drive again leads
    // back to it.
    connect(drives_, &QComboBox::activated, this, [this] { SelectFolder(drives_->currentText()); });
    auto* ok = new QPushButton(tr("OK"));
    ok->setObjectName("ButtonOK");
    ok->setDefault(true);
    auto* cancel = new QPushButton(tr("Cancel"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(drives_);
    layout->addWidget(folders_, 1);
    layout->addLayout(buttons);
    resize(420, 460);
}

// A path the model does not know gives an invalid index, which leaves no current item.
void TFormDir::SelectFolder(const QString& path) {
    const QModelIndex index = model_->index(path);
    folders_->setCurrentIndex(index);
    folders_->scrollTo(index);
    folders_->expand(index);
}

void TFormDir::ShowFolder(const std::filesystem::path& folder) {
    SelectFolder(QStringFromPath(folder));
    open();
}

// Without a current item the path is empty.
std::filesystem::path TFormDir::Folder() const {
    return PathFromQString(model_->filePath(folders_->currentIndex()));
}

}  // namespace kvo
