#pragma once
// Every message box and file dialog of the windows goes through this seam, so that tests can
// script the answers and check the exact texts.

#include <QString>
#include <QStringList>

class QPrinter;
class QWidget;

namespace kvo {

class UserDialogs {
  public:
    enum class Answer { Ok, Yes, No, Cancel };
    virtual ~UserDialogs() = default;
    virtual void Information(QWidget* parent, const QString& text) = 0;
    virtual void Warning(QWidget* parent, const QString& text) = 0;
    virtual void Error(QWidget* parent, const QString& text) = 0;
    // Information icon with Yes, No and Cancel.
    virtual Answer AskYesNoCancel(QWidget* parent, const QString& text) = 0;
    // Question icon with Yes and No; true for Yes.
    virtual bool AskYesNo(QWidget* parent, const QString& text) = 0;
    // A confirmation with OK and Cancel (a warning icon); true for OK. By default the Yes/No
    // question.
    virtual bool AskOkCancel(QWidget* parent, const QString& text) {
        return AskYesNo(parent, text);
    }
    // Empty when cancelled.
    virtual QString OpenFile(QWidget* parent, const QString& caption, const QString& folder,
                             const QString& filter) = 0;
    virtual QString SaveFile(QWidget* parent, const QString& caption, const QString& proposed,
                             const QString& filter) = 0;
    // The standard print dialog for `printer`; false when cancelled.
    virtual bool SetUpPrinter(QWidget* parent, QPrinter& printer) = 0;
    // Several existing files, in the order the dialog gives them; empty when cancelled.
    virtual QStringList OpenFiles(QWidget* parent, const QString& caption, const QString& folder,
                                  const QString& filter) = 0;
    // A folder; empty when cancelled.
    virtual QString ChooseDirectory(QWidget* parent, const QString& caption,
                                    const QString& folder) = 0;
};

// The title of every message box: the program's name as its users know it ("KVO Supervisor",
// "Tern3"), set once at the start; the application's name until then.
void SetMessageTitle(const QString& title);
QString MessageTitle();

// The real dialogs.
class QtUserDialogs : public UserDialogs {
  public:
    void Information(QWidget* parent, const QString& text) override;
    void Warning(QWidget* parent, const QString& text) override;
    void Error(QWidget* parent, const QString& text) override;
    Answer AskYesNoCancel(QWidget* parent, const QString& text) override;
    bool AskYesNo(QWidget* parent, const QString& text) override;
    bool AskOkCancel(QWidget* parent, const QString& text) override;
    QString OpenFile(QWidget* parent, const QString& caption, const QString& folder,
                     const QString& filter) override;
    QString SaveFile(QWidget* parent, const QString& caption, const QString& proposed,
                     const QString& filter) override;
    bool SetUpPrinter(QWidget* parent, QPrinter& printer) override;
    QStringList OpenFiles(QWidget* parent, const QString& caption, const QString& folder,
                          const QString& filter) override;
    QString ChooseDirectory(QWidget* parent, const QString& caption,
                            const QString& folder) override;
};

}  // namespace kvo
