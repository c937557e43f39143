/*
 * Builds one page of probe parameters from a list of control descriptions and carries texts
 * between a parameter block and the widgets. The constructor makes the widgets in the order of the
 * model's controls, so widgets_[i], control i and shown text i belong together throughout. Load
 * fills the widgets and leaves the model the texts it showed, with which CheckEdit and LeaveEdit
 * later compare to tell an edited field from one merely viewed. Leaving an edit first applies the
 * rules that rewrite its text, then checks the result and emits the message. Store applies the
 * same rules and hands the model all texts as Cp1252.
 */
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
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QVBoxLayout>
#include <map>

#include "common/cp1252.h"
#include "common/errors.h"
#include "common/number_format.h"
#include "common/translated_text.h"
#include "params/master_page_logic.h"

namespace kvo {

namespace {

// The text itself is the translation key. Where no translation is found, Qt returns it unchanged.
QString Tr(const std::string& text) {
    return QCoreApplication::translate("kvo::ParameterPage", text.c_str());
}

// The word's rows: eight boxes, the highest bit leftmost, its two end figures above.
QWidget* BoxRow(const QString& title, const char* high, const char* low, QCheckBox* (&boxes)[8]) {
    // Fills the caller's array as well as the grid: boxes[0] is the leftmost box, under `high`,
    // and boxes[7] the rightmost, under `low`. WordEdited and WordBoxClicked rely on that order.
    auto* group = new QGroupBox(title);
    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel(high), 0, 0);
    grid->addWidget(new QLabel(low), 0, 7, Qt::AlignRight);
    for (int i = 0; i < 8; ++i) {
        boxes[i] = new QCheckBox;
        grid->addWidget(boxes[i], 1, i);
    }
    // The empty third row takes the spare height, which keeps the boxes close under their figures.
    grid->setRowStretch(2, 1);
    return group;
}

// What may be typed into an edit: its character class only, so that "300" can still be typed
// and become "240", and a loaded text is shown as it is. Null for free text.
QValidator* CharacterClass(const PageControl& c, int unit, QObject* parent) {
    const char* pattern = nullptr;
    switch (c.kind) {
        case ControlKind::Integer:
            // A minus sign can be typed only where the field's lowest value is below zero.
            pattern = RuleOf(unit, c.field).min >= 0 ? "[0-9]*" : "-?[0-9]*";
            break;
        case ControlKind::Decimal:
            pattern = "[-+0-9.eE]*";
            break;
        case ControlKind::Month:
        case ControlKind::Date:
            pattern = "[0-9/]*";
            break;
        case ControlKind::Time:
        case ControlKind::Hour:
            pattern = "[0-9:]*";
            break;
        case ControlKind::Word:
            pattern = "[0-9]*";
            break;
        default:
            // A control whose kind says nothing about its characters still takes digits only when
            // its field's rule is Digits.
            if (RuleOf(unit, c.field).kind == FieldKind::Digits) pattern = "[0-9]*";
            break;
    }
    if (!pattern) return nullptr;
    // The edit passed as parent owns the validator and deletes it.
    return new QRegularExpressionValidator(QRegularExpression(pattern), parent);
}

// The rule an edit's text is checked with: the field's own, or for the voltage shown in volts a
// decimal. Null for the edits whose text is converted before it is stored and always passes
// (the connection hour, the comments).
std::optional<FieldRule> EditRule(const PageControl& c, int unit) {
    // A control with a negative field number has no rule to look up.
    if (c.field < 0 || c.kind == ControlKind::Hour || c.kind == ControlKind::Comments)
        return std::nullopt;
    if (c.store) return FieldRule{FieldKind::Decimal};
    return RuleOf(unit, c.field);
}

// Sets the property that the window's style sheet selects with QLineEdit[invalid="true"]. Qt does
// not apply such a selector again when a property changes, so the widget is unpolished and
// polished to make the mark visible. An unset property reads as false, and an unchanged state
// returns early without restyling.
void SetMarked(QWidget* w, bool marked) {
    if (w->property("invalid").toBool() == marked) return;
    w->setProperty("invalid", marked);
    w->style()->unpolish(w);
    w->style()->polish(w);
}

// Lists the names of eight bits beside a row of boxes. Entry 0 of `names` belongs to bit 15, so
// from = 0 gives b15 down to b8 and from = 8 gives b7 down to b0; the two calls together need 16
// entries.
QWidget* BitNames(const std::vector<std::string>& names, int from) {
    auto* list = new QListWidget;
    for (int i = from; i < from + 8; ++i) {
        list->addItem(QString("b%1  %2").arg(15 - i).arg(Tr(names[static_cast<std::size_t>(i)])));
    }
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setFocusPolicy(Qt::NoFocus);
    // Eight rows high, measured only now because sizeHintForRow(0) needs an item in the list.
    list->setFixedHeight(8 * list->sizeHintForRow(0) + 6);
    return list;
}

}  // namespace

// Walks the controls once and creates a group box or column when its first control turns up, so
// the order of the descriptions decides the order on the page. Comments and Word controls lay
// themselves out and skip the common steps at the end of the loop.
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
        // The key joins group and column with a line break: column 1 of group "A" is "A\n1".
        // `form` is a reference into the map, so assigning it below also records the new form for
        // the controls that follow.
        QFormLayout*& form = forms[c.group + '\n' + std::to_string(c.column)];
        if (!form) {
            form = new QFormLayout;
            QHBoxLayout*& columns = groups[c.group];
            if (!columns) {
                columns = new QHBoxLayout;
                // A group without a name gets its columns straight on the page, with no box around
                // them.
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
                // activated comes only from a choice the user makes, not from clear() or
                // setCurrentIndex(), so filling the selector in Load does not count as touching
                // it.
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
                    // setPlainText fires textChanged again from inside this handler; the text is
                    // then no longer than `limit`, so the nested call ends here. The cursor is
                    // moved because setPlainText puts it at the start.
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
                // No event filter is installed on the comments, so leaving them starts neither
                // LeaveEdit nor CheckEdit.
                continue;
            }
            case ControlKind::Word: {
                wordEdit_ = new QLineEdit;
                // Five digits are enough for the largest 16-bit word, 65535.
                wordEdit_->setMaxLength(5);
                wordEdit_->setValidator(CharacterClass(c, masterRules_ ? 0 : 1, wordEdit_));
                wordEdit_->installEventFilter(this);
                wordEdit_->setMaximumWidth(120);
                // textEdited reports the user's changes only; when WordBoxClicked sets the text,
                // this signal stays silent.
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
                    // setChecked does not emit clicked, so WordEdited can set the boxes without
                    // starting WordBoxClicked.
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
                    // Remembered because the selector switches this edit on and off and LeaveEdit
                    // has a rule for it.
                    hourEdit_ = edit;
                }
                if (QValidator* v = CharacterClass(c, masterRules_ ? 0 : 1, edit))
                    edit->setValidator(v);
                edit->installEventFilter(this);
                w = edit;
                break;
            }
        }
        w->setObjectName(QString("Field%1").arg(c.field));
        if (c.kind != ControlKind::Text && c.kind != ControlKind::Secret) w->setMaximumWidth(220);
        if (!c.hint.empty()) w->setToolTip(Tr(c.hint));
        widgets_[i] = w;
        // lastRow is null until the first row is made, so a first control without a caption still
        // gets a row of its own.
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

// Null when the page has no control for the field. LeaveEdit depends on this: its comparisons with
// Control(...) then fail on a page that lacks the field.
QWidget* ParameterPage::Control(int field) const {
    const int i = model_.IndexOf(field);
    return i < 0 ? nullptr : widgets_[static_cast<std::size_t>(i)];
}

// `box` must be 0 to 7, counted from the left. On a page without a Word control the result is
// null.
QCheckBox* ParameterPage::WordBox(bool msb, int box) const {
    return boxes_[msb ? 0 : 1][box];
}

void ParameterPage::SetText(std::size_t i, const QString& text) {
    QWidget* w = widgets_[i];
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        // setText also clears the edit's modified flag, so a text put in by Load does not count as
        // typed.
        edit->setText(text);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
        // QPlainTextEdit works with single line feeds, and Texts() turns them back: "a\r\nb" is
        // shown as "a\nb" and read again as "a\r\nb".
        QString t = text;
        plain->setPlainText(t.replace("\r\n", "\n"));
    }
}

// Checks the word, lets the model pick the texts, fills and locks each widget, and last sets the
// hour edit, which depends on the selector. Each load also clears the marks and the selector's
// touched state left by the one before.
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
    // Nothing has been altered up to this line, so the throw above leaves the model and the
    // widgets as they were.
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
            // A value taken from `probe` is for display only, whatever the mode and access.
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
            // SetText above emitted no textEdited, so the boxes are set from the new word here.
            WordEdited();
        }
        if (c.kind == ControlKind::Selector) {
            selector_->clear();
            // The first `offered` entries are listed in table order, so item k is entry k of
            // kConnectionPeriods. Texts() uses that to turn the index back into the stored text.
            const int offered = OfferedConnectionPeriods(maintenanceAccess);
            for (int k = 0; k < offered; ++k)
                selector_->addItem(Tr(kConnectionPeriods[static_cast<std::size_t>(k)].shown));
            const int item = ConnectionPeriodItem(shown[i]);
            // A stored period that no offered item holds (unknown, or one only an access
            // offers) is shown as an item of its own, selected: what is shown is what stays.
            unlistedItem_ = item < 0 || item >= offered;
            if (unlistedItem_) {
                QString text = FromCp1252(UnlistedConnectionPeriodText(shown[i]));
                if (item < 0) text.replace(" (unknown)", " " + tr("(unknown)"));
                selector_->addItem(item < 0 ? text : Tr(ToCp1252(text)));
                // The extra item was just added behind the offered ones: with offered = 6 those
                // are items 0 to 5 and this one is 6.
                selector_->setCurrentIndex(offered);
            } else {
                selector_->setCurrentIndex(item);
            }
            // Texts() gives this text back until the user picks a listed item, so an unlisted
            // period is stored just as it was loaded.
            selectorLoaded_ = shown[i];
            selectorTouched_ = false;
        }
        SetMarked(w, false);
    }
    // setCurrentIndex emitted no activated signal, so the hour edit is brought in line with the
    // loaded period here.
    SelectorChanged();
    if (hourEdit_ && selector_) {
        // When field 20 may not be changed, the hour edit goes off whatever period was loaded.
        // This must follow SelectorChanged, which could switch it on again.
        const int i = model_.IndexOf(20);
        if (i >= 0 &&
            IsReadOnly(cs[static_cast<std::size_t>(i)].editClass, mode, maintenanceAccess))
            hourEdit_->setEnabled(false);
    }
}

// Returns one text per control, in the order of the model's controls.
std::vector<std::string> ParameterPage::Texts() const {
    std::vector<std::string> texts(widgets_.size());
    for (std::size_t i = 0; i < widgets_.size(); ++i) {
        QWidget* w = widgets_[i];
        if (w == selector_) {
            const int item = selector_->currentIndex();
            // The unlisted item is the last one: with six offered periods and the stored one
            // added, count() is 7 and item 6 is not listed. Its index must not be looked up in
            // kConnectionPeriods, because its place there does not belong to the period shown.
            const bool listed = item >= 0 && !(unlistedItem_ && item == selector_->count() - 1);
            texts[i] = selectorTouched_ && listed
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

std::vector<int> ParameterPage::Store(ParameterBlock& block) {
    // A page can be stored while the focus is still in an edit, when no FocusOut has applied the
    // rules yet. LeaveEdit ignores widgets that are not line edits.
    for (QWidget* w : widgets_) LeaveEdit(w);
    return model_.Store(block, Texts());
}

bool ParameterPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        // The rules come first so that the rewritten text is what gets checked; a period, for
        // instance, is judged by its clamped value.
        LeaveEdit(watched);
        const int i = IndexOfWidget(watched);
        // An empty message is emitted too, and so replaces an earlier one in the window's status
        // line.
        if (i >= 0) emit FieldChecked(CheckEdit(static_cast<std::size_t>(i)));
    }
    return QWidget::eventFilter(watched, event);
}

int ParameterPage::IndexOfWidget(const QObject* w) const {
    for (std::size_t i = 0; i < widgets_.size(); ++i) {
        if (widgets_[i] == w) return static_cast<int>(i);
    }
    return -1;
}

QString ParameterPage::CheckEdit(std::size_t i) {
    auto* edit = qobject_cast<QLineEdit*>(widgets_[i]);
    const PageControl& c = model_.Controls()[i];
    // While the model's unit is negative, the kind of page decides whose rules apply: unit 0 for a
    // master page, unit 1 for a sensor page.
    const auto rule = EditRule(c, model_.Unit() < 0 ? (masterRules_ ? 0 : 1) : model_.Unit());
    if (!edit || !rule || edit->isReadOnly()) return {};
    // A text the user did not change is not the page's to judge: Write Probe checks what a
    // loaded file supplied.
    const std::string text = ToCp1252(edit->text());
    const bool edited = i < model_.Shown().size() && text != model_.Shown()[i];
    const FieldVerdict verdict = CheckField(*rule, text);
    // An unedited text is unmarked as well, so typing the loaded value back removes the mark.
    SetMarked(edit, edited && !verdict.Passed());
    if (!edited || verdict.Passed()) return {};
    // The caption without its trailing signs names the field in the message: "Gain = :" becomes
    // "Gain".
    QString name = Tr(c.caption).trimmed();
    while (name.endsWith('=') || name.endsWith(':')) name = name.chopped(1).trimmed();
    return FieldProblemMessage(name, QuotedValue(text), verdict.reason, verdict.low, verdict.high);
}

// The master pages' rules when an edit is left; only for an edit the user changed, so that a
// page merely viewed changes nothing.
void ParameterPage::LeaveEdit(QObject* object) {
    auto* edit = qobject_cast<QLineEdit*>(object);
    if (!masterRules_ || !edit || edit->isReadOnly()) return;
    const int i = IndexOfWidget(edit);
    const std::string text = ToCp1252(edit->text());
    // The modified flag tells of typing; the comparison also catches texts set by the program,
    // such as a next maintenance that followed another edit. The size test covers a model that
    // holds no shown texts yet.
    const bool edited =
        edit->isModified() || (i >= 0 && static_cast<std::size_t>(i) < model_.Shown().size() &&
                               text != model_.Shown()[static_cast<std::size_t>(i)]);
    if (!edited) return;
    const auto set = [edit](const std::string& t) {
        edit->setText(FromCp1252(t));
        edit->setModified(true);  // still the user's text
    };
    if (edit == Control(master_field::kPeriod)) {
        const std::string clamped = ClampedPeriod(text);
        if (clamped != text) set(clamped);
    } else if (edit == Control(7)) {  // LAST_MAINT: the next maintenance follows
        auto* interval = qobject_cast<QLineEdit*>(Control(9));
        auto* next = qobject_cast<QLineEdit*>(Control(8));
        std::int64_t years = 0;
        // An interval that is not a whole number leaves the next maintenance as it was, and so
        // does a last maintenance for which NextMaintenance returns nothing.
        if (!interval || !next || !TryParseInteger(ToCp1252(interval->text()), years)) return;
        if (const auto month = NextMaintenance(text, static_cast<int>(years)))
            next->setText(FromCp1252(*month));
    } else if (edit == hourEdit_) {
        const std::string hour = ConnectionHourText(text);
        if (hour != text) set(hour);
    }
}

void ParameterPage::WordEdited() {
    if (!wordEdit_) return;
    const ConfigurationRows rows = RowsOfWord(ToCp1252(wordEdit_->text()));
    for (int b = 0; b < 8; ++b) {
        // Bit b of a row belongs to box b from the left, so the lowest bit of a row is its highest
        // figure. With rows.msb = 5, bits 0 and 2, the first and third boxes are checked, which
        // are labelled b15 and b13.
        boxes_[0][b]->setChecked(rows.msb & (1 << b));
        boxes_[1][b]->setChecked(rows.lsb & (1 << b));
    }
}

void ParameterPage::WordBoxClicked() {
    ConfigurationRows rows;
    for (int b = 0; b < 8; ++b) {
        // Collects the rows in the layout that WordEdited spreads out: the leftmost box is bit 0
        // of its row.
        if (boxes_[0][b]->isChecked()) rows.msb |= 1 << b;
        if (boxes_[1][b]->isChecked()) rows.lsb |= 1 << b;
    }
    const int word = WordOfRows(rows, masterRules_);
    wordEdit_->setText(QString::number(word));
    WordEdited();  // the bit-15 rule may have changed the rows
}

void ParameterPage::SelectorChanged() {
    // Does nothing on a page that lacks the selector or the hour edit.
    if (selector_ && hourEdit_)
        hourEdit_->setEnabled(ConnectionHourEnabled(selector_->currentIndex()));
}

}  // namespace kvo
