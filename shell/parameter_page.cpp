#include "shell/parameter_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <map>

#include "common/cp1252.h"
#include "common/errors.h"
#include "common/number_format.h"
#include "params/master_page_logic.h"

namespace kvo {

namespace {

QString Tr(const std::string& text) {
    return QCoreApplication::translate("kvo::ParameterPage", text.c_str());
}

// The word's rows: eight boxes, the highest bit leftmost, its two end figures above.
QWidget* BoxRow(const QString& title, const char* high, const char* low, QCheckBox* (&boxes)[8]) {
    auto* group = new QGroupBox(title);
    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel(high), 0, 0);
    grid->addWidget(new QLabel(low), 0, 7, Qt::AlignRight);
    for (int i = 0; i < 8; ++i) {
        boxes[i] = new QCheckBox;
        grid->addWidget(boxes[i], 1, i);
    }
    grid->setRowStretch(2, 1);
    return group;
}

QWidget* BitNames(const std::vector<std::string>& names, int from) {
    auto* list = new QListWidget;
    for (int i = from; i < from + 8; ++i) {
        list->addItem(QString("b%1  %2").arg(15 - i).arg(Tr(names[static_cast<std::size_t>(i)])));
    }
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setFocusPolicy(Qt::NoFocus);
    list->setFixedHeight(8 * list->sizeHintForRow(0) + 6);
    return list;
}

}  // namespace

ParameterPage::ParameterPage(std::vector<PageControl> controls, bool masterRules, QWidget* parent)
    : QWidget(parent), model_(std::move(controls)), masterRules_(masterRules) {
    auto* outer = new QVBoxLayout(this);
    std::map<std::string, QFormLayout*> forms;   // of a group and column
    std::map<std::string, QHBoxLayout*> groups;  // the columns of a group
    QHBoxLayout* lastRow = nullptr;
    const auto& cs = model_.Controls();
    widgets_.resize(cs.size(), nullptr);
    for (std::size_t i = 0; i < cs.size(); ++i) {
        const PageControl& c = cs[i];
        QFormLayout*& form = forms[c.group + '\n' + std::to_string(c.column)];
        if (!form) {
            form = new QFormLayout;
            QHBoxLayout*& columns = groups[c.group];
            if (!columns) {
                columns = new QHBoxLayout;
                if (c.group.empty()) {
                    outer->addLayout(columns);
                } else {
                    auto* box = new QGroupBox(Tr(c.group));
                    box->setLayout(columns);
                    outer->addWidget(box);
                }
            }
            columns->addLayout(form);
        }
        QWidget* w = nullptr;
        switch (c.kind) {
            case ControlKind::Selector: {
                selector_ = new QComboBox;
                connect(selector_, &QComboBox::activated, this, [this] {
                    selectorTouched_ = true;
                    SelectorChanged();
                });
                w = selector_;
                break;
            }
            case ControlKind::Comments: {
                auto* edit = new QPlainTextEdit;
                const int limit = c.maxLength;
                connect(edit, &QPlainTextEdit::textChanged, edit, [edit, limit] {
                    const QString t = edit->toPlainText();
                    if (t.size() > limit) {
                        edit->setPlainText(t.left(limit));
                        edit->moveCursor(QTextCursor::End);
                    }
                });
                auto* label = new QLabel(Tr(c.caption));
                label->setWordWrap(true);
                outer->addWidget(label);
                outer->addWidget(edit, 1);
                widgets_[i] = edit;
                continue;
            }
            case ControlKind::Word: {
                wordEdit_ = new QLineEdit;
                wordEdit_->setMaxLength(5);
                wordEdit_->setMaximumWidth(120);
                connect(wordEdit_, &QLineEdit::textEdited, this, [this] { WordEdited(); });
                form->addRow(Tr(c.caption), wordEdit_);
                const auto& names =
                    masterRules_ ? MasterConfigurationBits() : SensorConfigurationBits();
                auto* grid = new QGridLayout;
                grid->addWidget(BoxRow(tr(" MSB "), "15", "8", boxes_[0]), 0, 0);
                grid->addWidget(BitNames(names, 0), 0, 1);
                grid->addWidget(BoxRow(tr(" LSB "), "7", "0", boxes_[1]), 1, 0);
                grid->addWidget(BitNames(names, 8), 1, 1);
                outer->addLayout(grid);
                for (auto& row : boxes_) {
                    for (QCheckBox* b : row)
                        connect(b, &QCheckBox::clicked, this, [this] { WordBoxClicked(); });
                }
                widgets_[i] = wordEdit_;
                continue;
            }
            default: {
                auto* edit = new QLineEdit;
                if (c.maxLength > 0) edit->setMaxLength(c.maxLength);
                if (c.kind == ControlKind::Secret) edit->setEchoMode(QLineEdit::Password);
                if (c.kind == ControlKind::Hour) {
                    edit->setMaxLength(5);
                    hourEdit_ = edit;
                }
                edit->installEventFilter(this);
                w = edit;
                break;
            }
        }
        w->setObjectName(QString("Field%1").arg(c.field));
        if (c.kind != ControlKind::Text && c.kind != ControlKind::Secret) w->setMaximumWidth(220);
        if (!c.hint.empty()) w->setToolTip(Tr(c.hint));
        widgets_[i] = w;
        if (c.caption.empty() && lastRow) {
            lastRow->addWidget(w);  // beside the control before it ("Launched On": date, time)
            continue;
        }
        lastRow = new QHBoxLayout;
        lastRow->addWidget(w);
        form->addRow(Tr(c.caption), lastRow);
    }
    outer->addStretch();
}

QWidget* ParameterPage::Control(int field) const {
    const int i = model_.IndexOf(field);
    return i < 0 ? nullptr : widgets_[static_cast<std::size_t>(i)];
}

QCheckBox* ParameterPage::WordBox(bool msb, int box) const {
    return boxes_[msb ? 0 : 1][box];
}

void ParameterPage::SetText(std::size_t i, const QString& text) {
    QWidget* w = widgets_[i];
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        edit->setText(text);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
        QString t = text;
        plain->setPlainText(t.replace("\r\n", "\n"));
    }
}

void ParameterPage::Load(const ParameterBlock& block, int unit, ParametersMode mode,
                         bool maintenanceAccess, const ProbeParameters& probe) {
    const auto& cs = model_.Controls();
    // The word must be a number before anything is shown.
    for (const PageControl& c : cs) {
        std::int64_t v = 0;
        if (c.kind == ControlKind::Word && !TryParseInteger(block.Field(unit, c.field), v))
            throw ConversionError("'" + block.Field(unit, c.field) +
                                  "' is not a valid integer value");
    }
    const std::vector<std::string>& shown = model_.Load(block, unit);
    for (std::size_t i = 0; i < cs.size(); ++i) {
        const PageControl& c = cs[i];
        const bool readOnly = IsReadOnly(c.editClass, mode, maintenanceAccess);
        QWidget* w = widgets_[i];
        switch (c.value) {
            case ProbeValue::SoftVersion:
                SetText(i, FromCp1252(probe.version));
                break;
            case ProbeValue::InternalCount:
                SetText(i, QString::number(probe.internalCount));
                break;
            case ProbeValue::ExternalCount:
                SetText(i, QString::number(probe.externalCount));
                break;
            case ProbeValue::None:
                if (c.kind != ControlKind::Selector) SetText(i, FromCp1252(shown[i]));
                break;
        }
        if (c.value != ProbeValue::None) {
            w->setEnabled(false);
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            edit->setReadOnly(readOnly);
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
            plain->setReadOnly(readOnly);
        } else {
            w->setEnabled(!readOnly);
        }
        if (c.kind == ControlKind::Word) {
            for (auto& row : boxes_) {
                for (QCheckBox* b : row) b->setEnabled(!readOnly);
            }
            WordEdited();
        }
        if (c.kind == ControlKind::Selector) {
            selector_->clear();
            const int offered = OfferedConnectionPeriods(maintenanceAccess);
            for (int k = 0; k < offered; ++k)
                selector_->addItem(Tr(kConnectionPeriods[static_cast<std::size_t>(k)].shown));
            const int item = ConnectionPeriodItem(shown[i]);
            // A period only an access offers, shown without it: no item, and the stored text
            // stays as it is.
            selector_->setCurrentIndex(item < offered ? item : -1);
            selectorLoaded_ = shown[i];
            selectorTouched_ = false;
        }
    }
    SelectorChanged();
    if (hourEdit_ && selector_) {
        const int i = model_.IndexOf(20);
        if (i >= 0 &&
            IsReadOnly(cs[static_cast<std::size_t>(i)].editClass, mode, maintenanceAccess))
            hourEdit_->setEnabled(false);
    }
}

std::vector<std::string> ParameterPage::Texts() const {
    std::vector<std::string> texts(widgets_.size());
    for (std::size_t i = 0; i < widgets_.size(); ++i) {
        QWidget* w = widgets_[i];
        if (w == selector_) {
            const int item = selector_->currentIndex();
            texts[i] = selectorTouched_ && item >= 0
                           ? kConnectionPeriods[static_cast<std::size_t>(item)].stored
                           : selectorLoaded_;
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            texts[i] = ToCp1252(edit->text());
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
            texts[i] = ToCp1252(plain->toPlainText().replace("\n", "\r\n"));
        }
    }
    return texts;
}

void ParameterPage::Store(ParameterBlock& block) {
    for (QWidget* w : widgets_) LeaveEdit(w);
    model_.Store(block, Texts());
}

bool ParameterPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) LeaveEdit(watched);
    return QWidget::eventFilter(watched, event);
}

// The master pages' rules when an edit is left.
void ParameterPage::LeaveEdit(QObject* object) {
    auto* edit = qobject_cast<QLineEdit*>(object);
    if (!masterRules_ || !edit || edit->isReadOnly()) return;
    const std::string text = ToCp1252(edit->text());
    if (edit == Control(master_field::kPeriod)) {
        const std::string clamped = ClampedPeriod(text);
        if (clamped != text) edit->setText(FromCp1252(clamped));
    } else if (edit == Control(7)) {  // LAST_MAINT: the next maintenance follows
        auto* interval = qobject_cast<QLineEdit*>(Control(9));
        auto* next = qobject_cast<QLineEdit*>(Control(8));
        std::int64_t years = 0;
        if (!interval || !next || !TryParseInteger(ToCp1252(interval->text()), years)) return;
        if (const auto month = NextMaintenance(text, static_cast<int>(years)))
            next->setText(FromCp1252(*month));
    } else if (edit == hourEdit_) {
        const std::string hour = ConnectionHourText(text);
        if (hour != text) edit->setText(FromCp1252(hour));
    }
}

void ParameterPage::WordEdited() {
    if (!wordEdit_) return;
    const ConfigurationRows rows = RowsOfWord(ToCp1252(wordEdit_->text()));
    for (int b = 0; b < 8; ++b) {
        boxes_[0][b]->setChecked(rows.msb & (1 << b));
        boxes_[1][b]->setChecked(rows.lsb & (1 << b));
    }
}

void ParameterPage::WordBoxClicked() {
    ConfigurationRows rows;
    for (int b = 0; b < 8; ++b) {
        if (boxes_[0][b]->isChecked()) rows.msb |= 1 << b;
        if (boxes_[1][b]->isChecked()) rows.lsb |= 1 << b;
    }
    const int word = WordOfRows(rows, masterRules_);
    wordEdit_->setText(QString::number(word));
    WordEdited();  // the bit-15 rule may have changed the rows
}

void ParameterPage::SelectorChanged() {
    if (selector_ && hourEdit_)
        hourEdit_->setEnabled(ConnectionHourEnabled(selector_->currentIndex()));
}

}  // namespace kvo
