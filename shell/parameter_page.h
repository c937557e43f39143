#pragma once
// One page of the Parameters window, built from its description (params/parameter_pages.h):
// it shows the fields of one unit when loaded and stores back what the user changed when
// stored. The window loads a page when it shows it and stores it when it hides it.

#include <QWidget>
#include <vector>

#include "link/probe_link.h"
#include "params/field_checks.h"
#include "params/parameter_pages.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace kvo {

class ParameterPage : public QWidget {
    Q_OBJECT
  public:
    // `masterRules`: the master pages' rules when an edit is left (period, next maintenance,
    // connection hour) and the master's bit-15 rule of the configuration word.
    ParameterPage(std::vector<PageControl> controls, bool masterRules, QWidget* parent = nullptr);

    // Shows unit `unit` of `block`. Throws ConversionError for a field the page must read as a
    // number and cannot; the page then keeps what it showed.
    void Load(const ParameterBlock& block, int unit, ParametersMode mode, bool maintenanceAccess,
              const ProbeParameters& probe);
    // Applies the rules of the edits the user changed as if left, then stores what changed.
    // Returns the fields written (of unit Unit()). Throws ConversionError (a battery voltage
    // that is not a number).
    std::vector<int> Store(ParameterBlock& block);
    int Unit() const { return model_.Unit(); }

    // The control of field `field` (for tests and the window): the edit, the box, the selector.
    QWidget* Control(int field) const;
    QCheckBox* WordBox(bool msb, int box) const;

  signals:
    // An edit was left: the message of its value when it does not pass its check, empty when
    // it does.
    void FieldChecked(const QString& message);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::vector<std::string> Texts() const;
    void SetText(std::size_t i, const QString& text);
    void LeaveEdit(QObject* edit);
    // Marks the edit `i` when its text does not pass its check; the message, empty when it does.
    QString CheckEdit(std::size_t i);
    int IndexOfWidget(const QObject* w) const;
    void WordEdited();
    void WordBoxClicked();
    void SelectorChanged();

    PageModel model_;
    bool masterRules_;
    std::vector<QWidget*> widgets_;  // one per control
    QLineEdit* wordEdit_ = nullptr;
    QCheckBox* boxes_[2][8] = {};  // [0] MSB row, [1] LSB row; box 0 leftmost
    QComboBox* selector_ = nullptr;
    QLineEdit* hourEdit_ = nullptr;
    bool selectorTouched_ = false;
    std::string selectorLoaded_;
    bool unlistedItem_ = false;  // the selector's last item is the stored period, unlisted
};

}  // namespace kvo
