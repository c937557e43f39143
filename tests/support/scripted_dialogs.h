#pragma once
// The dialog seam for window tests: records what the windows say, answers as scripted.

#include <QPrinter>
#include <deque>

#include "common/user_dialogs.h"

namespace kvo::test {

class ScriptedDialogs : public UserDialogs {
  public:
    QStringList shown;          // "information: text", "warning: text", ...
    std::deque<QString> files;  // answers of the file dialogs, in order ("" = cancelled)
    QStringList proposed;       // names the save dialog proposed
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
    QString OpenFile(QWidget*, const QString&, const QString&, const QString&) override {
        return Next();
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
