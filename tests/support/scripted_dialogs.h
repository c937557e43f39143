#pragma once
// The dialog seam for window tests: records what the windows say, answers as scripted.

#include <QPrinter>
#include <deque>

#include "common/user_dialogs.h"

namespace kvo::test {

class ScriptedDialogs : public UserDialogs {
  public:
    QStringList shown;                  // "information: text", "warning: text", ...
    std::deque<QString> files;          // answers of the file dialogs, in order ("" = cancelled)
    QStringList proposed;               // names the save dialog proposed
    std::deque<QStringList> fileLists;  // answers of the multi-file dialogs ({} = cancelled)
    std::deque<QString> folders;        // answers of the folder dialogs ("" = cancelled)
    QStringList offered;                // "folder | filter" of every open and folder dialog
    Answer answer = Answer::No;
    void Information(QWidget*, const QString& t) override { shown << "information: " + t; }
    void Warning(QWidget*, const QString& t) override { shown << "warning: " + t; }
    void Error(QWidget*, const QString& t) override { shown << "error: " + t; }
    Answer AskYesNoCancel(QWidget*, const QString& t) override {
        shown << "question: " + t;
        return answer;
    }
    bool AskYesNo(QWidget*, const QString& t) override {
        shown << "question: " + t;
        return answer == Answer::Yes;
    }
    bool AskOkCancel(QWidget*, const QString& t) override {
        shown << "confirm: " + t;
        return answer == Answer::Yes || answer == Answer::Ok;
    }
    QString OpenFile(QWidget*, const QString&, const QString& folder,
                     const QString& filter) override {
        offered << folder + " | " + filter;
        return Next();
    }
    QStringList OpenFiles(QWidget*, const QString&, const QString& folder,
                          const QString& filter) override {
        offered << folder + " | " + filter;
        if (fileLists.empty()) return {};
        QStringList l = fileLists.front();
        fileLists.pop_front();
        return l;
    }
    QString ChooseDirectory(QWidget*, const QString&, const QString& folder) override {
        offered << folder;
        if (folders.empty()) return {};
        QString f = folders.front();
        folders.pop_front();
        return f;
    }
    QString SaveFile(QWidget*, const QString&, const QString& p, const QString&) override {
        proposed << p;
        return Next();
    }

    // The print dialog: prints into this PDF file; cancelled when empty.
    QString printTo;
    bool SetUpPrinter(QWidget*, QPrinter& printer) override {
        shown << "print dialog";
        if (printTo.isEmpty()) return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printTo);
        return true;
    }

  private:
    QString Next() {
        if (files.empty()) return {};
        QString f = files.front();
        files.pop_front();
        return f;
    }
};

}  // namespace kvo::test
