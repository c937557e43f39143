#include "shell/print_dialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kvo {

TFormPrint::TFormPrint(QWidget* parent) : QDialog(parent) {
    setObjectName("FormPrint");
    setWindowTitle(tr("Print"));
    setModal(true);
    auto* group = new QGroupBox;
    auto* g = new QVBoxLayout(group);
    g->addWidget(new QLabel(tr("Enter a title or any comment :")));
    edit_ = new QLineEdit;
    edit_->setMinimumWidth(380);
    g->addWidget(edit_);
    auto* print = new QPushButton(tr("Print"));
    print->setObjectName("ButtonPrint");
    print->setDefault(true);
    auto* cancel = new QPushButton(tr("Cancel"));
    cancel->setObjectName("ButtonCancel");
    connect(print, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(print);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
}

void TFormPrint::done(int result) {
    title_ = edit_->text();
    QDialog::done(result);
}

}  // namespace kvo
