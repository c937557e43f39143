/*
 * Shows the message boxes and the file, folder and print dialogs through Qt's modal widgets, and
 * reduces each result to a plain answer, path or bool. The message boxes share one title, which is
 * kept as a property of the application object and read again for each box. A cancelled file or
 * folder dialog comes back as an empty string or list, so callers test for emptiness rather than
 * for a separate flag.
 */
#include "common/user_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

namespace kvo {

void SetMessageTitle(const QString& title) {
    // Needs the QApplication to exist already, because the title is stored on that object.
    qApp->setProperty("kvoMessageTitle", title);
}

QString MessageTitle() {
    // Without an application object, or before a title is set, the QVariant is invalid and the
    // display name is used instead.
    const QVariant title = qApp ? qApp->property("kvoMessageTitle") : QVariant();
    return title.isValid() ? title.toString() : QApplication::applicationDisplayName();
}

namespace {
QString Title() {
    return MessageTitle();
}
}  // namespace

void QtUserDialogs::Information(QWidget* parent, const QString& text) {
    QMessageBox::information(parent, Title(), text, QMessageBox::Ok);
}

void QtUserDialogs::Warning(QWidget* parent, const QString& text) {
    QMessageBox::warning(parent, Title(), text, QMessageBox::Ok);
}

void QtUserDialogs::Error(QWidget* parent, const QString& text) {
    QMessageBox::critical(parent, Title(), text, QMessageBox::Ok);
}

UserDialogs::Answer QtUserDialogs::AskYesNoCancel(QWidget* parent, const QString& text) {
    const auto b = QMessageBox::information(
        parent, Title(), text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // Closing the box with Escape counts as its Cancel button, so whatever is neither Yes nor No
    // ends as Cancel.
    return b == QMessageBox::Yes ? Answer::Yes : b == QMessageBox::No ? Answer::No : Answer::Cancel;
}

bool QtUserDialogs::AskYesNo(QWidget* parent, const QString& text) {
    // The questions asked this way erase or replace something: No is the default, so that a
    // hurried Enter changes nothing.
    return QMessageBox::question(parent, Title(), text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

bool QtUserDialogs::AskOkCancel(QWidget* parent, const QString& text) {
    // Cancel is the default button, so Enter pressed without reading confirms nothing. This
    // replaces the Yes/No question of the base class.
    return QMessageBox::warning(parent, Title(), text, QMessageBox::Ok | QMessageBox::Cancel,
                                QMessageBox::Cancel) == QMessageBox::Ok;
}

QString QtUserDialogs::OpenFile(QWidget* parent, const QString& caption, const QString& folder,
                                const QString& filter) {
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

QString QtUserDialogs::SaveFile(QWidget* parent, const QString& caption, const QString& proposed,
                                const QString& filter) {
    QFileDialog dialog(parent, caption, proposed, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The extension is added before the overwrite question, so the question is about the
    // file that will really be written.
    // The first extension of the filter chosen ("Pictures (*.bmp *.png)" gives "bmp").
    const auto suffixOf = [](const QString& f) {
        // After "*." the text is cut at the first ")" and then at the first space: "bmp *.png)"
        // becomes "bmp *.png", then "bmp". A filter without "*." gives no suffix.
        const int star = f.indexOf("*.");
        return star < 0 ? QString() : f.mid(star + 2).section(')', 0, 0).section(' ', 0, 0);
    };
    dialog.setDefaultSuffix(suffixOf(filter));
    // The default suffix must follow the filter the user picks, or a name typed without an
    // extension would get that of the first filter.
    QObject::connect(
        &dialog, &QFileDialog::filterSelected, &dialog,
        [&dialog, suffixOf](const QString& f) { dialog.setDefaultSuffix(suffixOf(f)); });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front();
}

bool QtUserDialogs::SetUpPrinter(QWidget* parent, QPrinter& printer) {
    // The dialog works on the caller's printer itself, so the accepted settings are in `printer`
    // on return.
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

QStringList QtUserDialogs::OpenFiles(QWidget* parent, const QString& caption, const QString& folder,
                                     const QString& filter) {
    return QFileDialog::getOpenFileNames(parent, caption, folder, filter);
}

QString QtUserDialogs::ChooseDirectory(QWidget* parent, const QString& caption,
                                       const QString& folder) {
    return QFileDialog::getExistingDirectory(parent, caption, folder);
}

}  // namespace kvo
