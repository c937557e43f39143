#pragma once
// TFormMerge: the Merge window. A list of complete data files, kept in the merge order, and a
// destination folder; "Merge" writes them as one data file named after the last of them.

#include <QDialog>
#include <QString>
#include <filesystem>
#include <vector>

#include "common/user_dialogs.h"

class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace kvo {

class TFormMerge : public QDialog {
    Q_OBJECT
  public:
    explicit TFormMerge(UserDialogs& dialogs, QWidget* parent = nullptr);

    // Empties the list, progress 0, "Merge" off; the dialogs start in `defaultDirectory` (the
    // home folder when it names no folder here), which the destination field shows.
    void FormShow(const QString& defaultDirectory);

    const std::vector<std::filesystem::path>& Sources() const { return sources_; }
    QListWidget* ListBoxOrigin() const { return list_; }
    QLineEdit* DirDestination() const { return destination_; }
    QPushButton* MergeButton() const { return merge_; }
    QProgressBar* ProgressBar() const { return progress_; }

  public slots:
    void ButtonOrigineClick();
    void ButtonDestinationClick();
    // The Delete key in the list: the first selected entry goes.
    void ListBoxOriginDelete();
    void MergeButtonClick();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    enum class Ending { Stopped, Complete, Invalid };
    void ShowList();
    // The merge itself, after the replace question; throws what the files throw.
    Ending Merge();

    UserDialogs& dialogs_;
    QString folder_;                              // where the dialogs start
    std::vector<std::filesystem::path> sources_;  // always in the merge order
    QListWidget* list_;
    QLineEdit* destination_;
    QPushButton* merge_;
    QPushButton* close_;
    QProgressBar* progress_;
};

}  // namespace kvo
