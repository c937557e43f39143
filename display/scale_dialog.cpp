/*
 * Fills four text boxes from a chart's current limits and hands back whatever they hold. The
 * constructor builds the form, OK and Enter just close it as accepted, and the texts leave
 * unchecked, so a caller has to pass Texts() through ParseScale before using them as limits.
 */
#include "display/scale_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

#include "display/chart_windows.h"

namespace kvo {

namespace {

QLineEdit* TimeBox(double key) {
    auto* box = new QLineEdit;
    box->setInputMask("99/99/9999 99:99:99");
    // The added ":00" fills the mask's last pair, so the seconds start at 00.
    box->setText(QString::fromStdString(ChartKeyText(key)) + ":00");
    // The whole date and time in view, with room for the cursor.
    box->setMinimumWidth(box->fontMetrics().horizontalAdvance("00/00/0000 00:00:00") + 24);
    return box;
}

// The boxes arrive without a parent: the form layout gives them to the group and the dialog's
// layout later takes the group, so the dialog ends up owning them.
QGroupBox* Group(const QString& title, QLineEdit* min, QLineEdit* max) {
    auto* group = new QGroupBox(title);
    auto* form = new QFormLayout(group);
    form->addRow(TFormEchelle::tr("Minimum"), min);
    form->addRow(TFormEchelle::tr("Maximum"), max);
    return group;
}

}  // namespace

TFormEchelle::TFormEchelle(AxisSpan value, AxisSpan time, QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("Scale"));
    // 12.346 shows as 12.35, and that is what comes back from an untouched box.
    valueMin_ = new QLineEdit(QString::number(value.min, 'f', 2));
    valueMax_ = new QLineEdit(QString::number(value.max, 'f', 2));
    timeMin_ = TimeBox(time.min);
    timeMax_ = TimeBox(time.max);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Enter in any box accepts.
    for (QLineEdit* e : {valueMin_, valueMax_, timeMin_, timeMax_}) {
        connect(e, &QLineEdit::returnPressed, this, &QDialog::accept);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Group(tr(" Vertical Scale "), valueMin_, valueMax_));
    layout->addWidget(Group(tr(" Horizontal Scale "), timeMin_, timeMax_));
    layout->addWidget(buttons);
    setMinimumWidth(320);  // the caption in full
}

ScaleTexts TFormEchelle::Texts() const {
    return {valueMin_->text().toStdString(), valueMax_->text().toStdString(),
            timeMin_->text().toStdString(), timeMax_->text().toStdString()};
}

}  // namespace kvo
