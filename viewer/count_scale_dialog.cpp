/*
 * Asks for two whole numbers and hands them back through the limitsChosen signal instead of a
 * return value. ShowLimits fills the boxes and opens the dialog without waiting; OkClick, reached
 * from the OK button or from Enter in either box, parses both and emits only when the first is
 * below the second.
 */
#include "viewer/count_scale_dialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "common/number_format.h"

namespace kvo::viewer {

TFormEchelle::TFormEchelle(UserDialogs& dialogs, QWidget* parent)
    : QDialog(parent), dialogs_(dialogs) {
    setObjectName("FormEchelle");
    setWindowTitle(tr("Echelle"));
    setModal(true);
    minimum_ = new QLineEdit;
    maximum_ = new QLineEdit;
    for (QLineEdit* e : {minimum_, maximum_}) {
        e->setMaxLength(10);
        connect(e, &QLineEdit::returnPressed, this, &TFormEchelle::OkClick);
    }
    auto* ok = new QPushButton(tr("OK"));
    auto* cancel = new QPushButton(tr("Annuler"));
    // Enter in a box already runs OkClick through returnPressed; an auto-default button would be
    // pressed by the same key and run it twice.
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &TFormEchelle::OkClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* form = new QFormLayout;
    form->addRow(tr("Minimum (coups)"), minimum_);
    form->addRow(tr("Maximum (coups)"), maximum_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

void TFormEchelle::ShowLimits(double minimum, double maximum) {
    // llround takes halves away from zero, so a limit of 10.5 is offered as 11.
    minimum_->setText(QString::number(std::llround(minimum)));
    maximum_->setText(QString::number(std::llround(maximum)));
    show();
    minimum_->setFocus();
}

void TFormEchelle::OkClick() {
    std::int64_t lo = 0, hi = 0;
    for (QLineEdit* e : {minimum_, maximum_}) {
        std::int64_t v = 0;
        if (!TryParseInteger(e->text().trimmed().toStdString(), v)) {
            // A value that is no whole number: said, and the window stays for a correction.
            dialogs_.Error(this, tr("'%1' n'est pas une valeur entière valide.").arg(e->text()));
            e->setFocus();
            return;
        }
        (e == minimum_ ? lo : hi) = v;
    }
    // Equal numbers do not pass: 50 and 50 bring the warning and no signal, so the axis keeps its
    // range. The dialog closes in either case, unlike after an entry that is no number.
    if (lo < hi)
        emit limitsChosen(static_cast<double>(lo), static_cast<double>(hi));
    else
        dialogs_.Warning(this,
                         tr("Erreur : La valeur minimum est supérieure à la valeur maximum."));
    accept();
}

}  // namespace kvo::viewer
