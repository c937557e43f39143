/*
 * Keeps one guide dialog for each parent window: the first call creates it as a child, and later
 * calls find it by its object name, change the page if needed and bring it to the front.
 */
#include "shared_windows/guide_window.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace kvo {

namespace {

class TFormGuide : public QDialog {
  public:
    explicit TFormGuide(QWidget* parent) : QDialog(parent) {
        setObjectName("FormGuide");
        browser_ = new QTextBrowser;
        browser_->setObjectName("GuideText");
        browser_->setOpenExternalLinks(true);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(browser_, 1);
        layout->addWidget(buttons);
        // Following a link changes the page, and the title goes with it.
        connect(browser_, &QTextBrowser::sourceChanged, this,
                [this] { setWindowTitle(browser_->documentTitle()); });
        resize(760, 640);
    }
    void Show(const QString& page) {
        const QUrl url("qrc" + page);
        // The same page is not loaded again, so the reader keeps the place reached.
        if (browser_->source() != url) browser_->setSource(url);
        setWindowTitle(browser_->documentTitle());
        show();
        raise();
        activateWindow();
    }

  private:
    QTextBrowser* browser_;
};

}  // namespace

QWidget* ShowUserGuide(QWidget* parent, const QString& page) {
    // The name must match the one set in the constructor. Without a parent there is nothing to
    // search, and each call makes a new window.
    auto* guide =
        parent ? parent->findChild<TFormGuide*>("FormGuide", Qt::FindDirectChildrenOnly) : nullptr;
    if (!guide) guide = new TFormGuide(parent);
    guide->Show(page);
    return guide;
}

}  // namespace kvo
