#pragma once
// The programs' application object with the general error report: an error that escapes a
// command is shown in a message box, and the program goes on.

#include <QApplication>

namespace kvo {

class GuardedApplication : public QApplication {
  public:
    // The words for an error that is no std::exception, translated when shown (the catalogue
    // is installed after this object is made).
    GuardedApplication(int& argc, char** argv, const char* context, const char* unexpected)
        : QApplication(argc, argv), context_(context), unexpected_(unexpected) {}
    bool notify(QObject* receiver, QEvent* event) override;

  private:
    const char* context_;
    const char* unexpected_;
};

}  // namespace kvo
