#pragma once
// TFormDir: the default folder of the Open and Save dialogs, chosen from a drive and a folder
// list.

#include <QDialog>
#include <filesystem>

class QComboBox;
class QFileSystemModel;
class QTreeView;

namespace kvo {

class TFormDir : public QDialog {
    Q_OBJECT
  public:
    explicit TFormDir(QWidget* parent = nullptr);
    // Points the list at `folder` and opens the window.
    void ShowFolder(const std::filesystem::path& folder);
    // The folder chosen in the list.
    std::filesystem::path Folder() const;
    QTreeView* Folders() const { return folders_; }
    QComboBox* Drives() const { return drives_; }

  private:
    void SelectFolder(const QString& path);
    QComboBox* drives_;
    QTreeView* folders_;
    QFileSystemModel* model_;
};

}  // namespace kvo
