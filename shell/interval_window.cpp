/*
 * Asks for the date range of a partial read and gives it back as text. Prepare must fill the
 * fields before the window is shown, and StartText and EndText are read after it was accepted.
 * Neither the dates nor their order are checked here, so an accepted window does not mean a valid
 * range.
 */
#include "shell/interval_window.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/cp1252.h"
#include "flows/interval_read.h"

namespace kvo {

namespace {

QLineEdit* DateField(const char* name) {
    auto* e = new QLineEdit;
    e->setObjectName(name);
    // The mask asks for digits but knows no calendar: 99/99/9999 fits it. Blanks show as "_" and
    // are left out of text(), so an empty field yields "//".
    e->setInputMask("99/99/9999;_");
    e->setFixedWidth(100);
    return e;
}

}  // namespace

TFormInterval::TFormInterval(QWidget* parent) : QDialog(parent) {
    setObjectName("FormInterval");
    setWindowTitle(tr("Interval Read..."));
    // No system buttons: the window ends by Read or Cancel.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* title = new QLabel(tr("Interval Read"));
    QFont f = title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    title->setFont(f);
    launch_ = new QLabel;
    launch_->setObjectName("LaunchDate");
    count_ = new QLabel;
    count_->setObjectName("MeasurementCount");
    start_ = DateField("StartDate");
    end_ = DateField("EndDate");
    read_ = new QPushButton(tr("Read"));
    read_->setObjectName("ButtonRead");
    read_->setDefault(true);
    cancel_ = new QPushButton(tr("Cancel"));
    cancel_->setObjectName("ButtonCancel");
    connect(read_, &QPushButton::clicked, this, &TFormInterval::ButtonReadClick);
    connect(cancel_, &QPushButton::clicked, this, &TFormInterval::ButtonCancelClick);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("The probe was launched on ")), 0, 0);
    grid->addWidget(launch_, 0, 1, 1, 3);
    grid->addWidget(new QLabel(tr("Number of measurements : ")), 1, 0);
    grid->addWidget(count_, 1, 1, 1, 3);
    grid->addWidget(new QLabel(tr("Read measurements from ")), 2, 0);
    grid->addWidget(start_, 2, 1);
    grid->addWidget(new QLabel(tr("to")), 2, 2);
    grid->addWidget(end_, 2, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel_);
    buttons->addWidget(read_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title, 0, Qt::AlignHCenter);
    layout->addSpacing(6);
    layout->addLayout(grid);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// The range offered runs from the start derived from the launch date to today. Both texts must
// have the mask's form of two, two and four digits, because setText fits them into it.
void TFormInterval::Prepare(const std::string& launchDate, int counter, const std::string& today) {
    launch_->setText(FromCp1252(launchDate));
    count_->setText(QString::number(counter));
    start_->setText(QString::fromStdString(IntervalStartText(launchDate)));
    end_->setText(QString::fromStdString(today));
    read_->setFocus();
}

// May be incomplete, since the Read button accepts the window whatever the mask still lacks.
std::string TFormInterval::StartText() const {
    return ToCp1252(start_->text());
}

std::string TFormInterval::EndText() const {
    return ToCp1252(end_->text());
}

void TFormInterval::ButtonReadClick() {
    accept();
}

// Escape gives the same result without passing here, as QDialog calls reject itself.
void TFormInterval::ButtonCancelClick() {
    reject();
}

}  // namespace kvo
