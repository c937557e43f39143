/*
 * Runs the modal window in which the user picks what the charts show. The constructor only builds
 * and wires the controls; FormShow then fills config_ from storage and the loaded file and copies
 * it to them. A changed window box or channel list sends its row through the rule of DisplayConfig
 * and back to the controls. OK reads the controls, works out numbers and range, passes them to the
 * draw callback and saves. Setting controls from code fires some of the same signals as the user
 * does, so applying_ silences those handlers while config_ is being shown.
 */
#include "display/display_window.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "common/cp1252.h"
#include "common/date_time.h"
#include "common/translated_text.h"
#include "common/user_dialogs.h"
#include "data/formulas.h"

namespace kvo {

// Red sits in the lowest byte: 4227327 is 0x4080FF, which gives red 255, green 128, blue 64. Bits
// above the 24th are ignored.
QColor ColorFromBgr(std::uint32_t bgr) {
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}
// The inverse of ColorFromBgr for the three colour bytes; alpha is dropped and the top byte stays
// 0.
std::uint32_t BgrFromColor(const QColor& c) {
    return static_cast<std::uint32_t>(c.red()) | (static_cast<std::uint32_t>(c.green()) << 8) |
           (static_cast<std::uint32_t>(c.blue()) << 16);
}

// Keeps references to the store and the dialogs, so both must outlive the window. The controls
// hold only their built-in defaults until FormShow runs.
TFormDisplay::TFormDisplay(std::filesystem::path iniPath, const MeasurementStore& store,
                           UserDialogs& dialogs, QWidget* parent)
    : QDialog(parent), iniPath_(std::move(iniPath)), store_(store), dialogs_(dialogs) {
    setWindowTitle(tr("Display"));
    setModal(true);
    auto* grid = new QGridLayout;
    for (int w = 0; w < kChartWindows; ++w) BuildWindowRow(grid, w);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(BuildOptions());
    layout->addWidget(BuildLegend());
    layout->addWidget(BuildRange());
    layout->addLayout(BuildButtons());
}

void TFormDisplay::BuildWindowRow(QGridLayout* grid, int w) {
    // QT_TR_NOOP only marks the literals for translation; tr() looks them up when the row is
    // built.
    static const char* const windowCaptions[kChartWindows] = {
        QT_TR_NOOP("Window #1"), QT_TR_NOOP("Window #2"), QT_TR_NOOP("Window #3"),
        QT_TR_NOOP("Sensor Control Data"), QT_TR_NOOP("Master Control Data")};
    static const char* const unitCaptions[kUnitBoxes] = {
        QT_TR_NOOP("Sensor #1"), QT_TR_NOOP("Sensor #2"), QT_TR_NOOP("Sensor #3"),
        QT_TR_NOOP("Sensor #4"), QT_TR_NOOP("Master")};
    const auto& names = DefaultChannelNames();
    const auto wi = static_cast<std::size_t>(w);
    windowBox_[wi] = new QCheckBox(tr(windowCaptions[wi]));
    list_[wi] = new QComboBox;
    if (w < 3) {
        // Position p holds channel p + 1. The position, not the channel, is what config_ keeps, so
        // the item order must agree with DisplayConfig::ChannelOf.
        for (int c = 1; IsLineChannel(c); ++c)
            list_[wi]->addItem(Translated("kvo::Channels", names[static_cast<std::size_t>(c - 1)]));
    } else if (w == 3) {
        list_[wi]->addItem(Translated("kvo::Channels", names[channel::kShocks - 1]));
    } else {
        // Twelve status bits: position 0 is channel 10, position 11 is channel 21.
        for (int c = 10; c <= 21; ++c)
            list_[wi]->addItem(Translated("kvo::Channels", names[static_cast<std::size_t>(c - 1)]));
    }
    grid->addWidget(windowBox_[wi], w, 0);
    grid->addWidget(list_[wi], w, 1);
    if (w < 4) {
        for (int u = 0; u < kUnitBoxes; ++u) {
            auto* box = new QCheckBox(tr(unitCaptions[u]));
            unit_[wi][static_cast<std::size_t>(u)] = box;
            grid->addWidget(box, w, 2 + u);
            // Only the user's clicks change the remembered choice, not the rule's own changes.
            connect(box, &QCheckBox::clicked, this, [this] {
                // The boxes must be read into config_.checked first, because RememberBoxes copies
                // from there. It copies all rows, so a box that the rule had cleared in another
                // row is remembered as cleared too.
                FromControls();
                config_.RememberBoxes();
            });
        }
    }
    if (w < 3) {
        smoothingLabel_[wi] = new QLabel(tr("Smoothing"));
        grid->addWidget(smoothingLabel_[wi], w, 7);
        smoothing_[wi] = new QLineEdit("1");
        smoothing_[wi]->setMaximumWidth(40);
        grid->addWidget(smoothing_[wi], w, 8);
        // Fires on Enter or when the focus leaves, not on each key, so a half-typed number is left
        // alone. The setText here does not fire it again.
        connect(smoothing_[wi], &QLineEdit::editingFinished, this, [this, wi] {
            smoothing_[wi]->setText(
                QString::fromStdString(NormalizeSmoothing(smoothing_[wi]->text().toStdString())));
        });
    }
    connect(windowBox_[wi], &QCheckBox::toggled, this, [this, w] { WindowBoxChanged(w); });
    // Connected after the items were added: the first addItem moves the index from -1 to 0, and
    // Check would then read controls of rows that do not exist yet. Rows 3 and 4 need no check,
    // since one has a single channel and the other no unit boxes.
    connect(list_[wi], &QComboBox::currentIndexChanged, this, [this, w] {
        if (!applying_ && w < 3) Check(w);
    });
}

QHBoxLayout* TFormDisplay::BuildOptions() {
    auto* options = new QHBoxLayout;
    options->addWidget(new QLabel(tr("Number of summed data")));
    summed_ = new QLineEdit("1");
    summed_->setMaximumWidth(40);
    connect(summed_, &QLineEdit::editingFinished, this, [this] {
        summed_->setText(QString::fromStdString(NormalizeSummed(summed_->text().toStdString())));
    });
    options->addWidget(summed_);
    peak_ = new QCheckBox(tr("Peak Filter"));
    options->addWidget(peak_);
    options->addStretch();
    return options;
}

QGroupBox* TFormDisplay::BuildLegend() {
    auto* legend = new QGroupBox(tr(" Chart Legend "));
    auto* legendRow = new QHBoxLayout(legend);
    const char* legendCaptions[5] = {QT_TR_NOOP("Master"), QT_TR_NOOP("Sensor #4"),
                                     QT_TR_NOOP("Sensor #3"), QT_TR_NOOP("Sensor #2"),
                                     QT_TR_NOOP("Sensor #1")};
    // Runs backwards so that sensor 1 stands first and the master last, while i stays the index
    // into config_.colors: i = 4 is sensor 1, i = 0 the master.
    for (int i = 4; i >= 0; --i) {
        color_[static_cast<std::size_t>(i)] = new QPushButton;
        color_[static_cast<std::size_t>(i)]->setFixedSize(22, 22);
        // Enter stays with OK, also after a colour was chosen.
        color_[static_cast<std::size_t>(i)]->setAutoDefault(false);
        connect(color_[static_cast<std::size_t>(i)], &QPushButton::clicked, this, [this, i] {
            const QColor c = QColorDialog::getColor(
                ColorFromBgr(config_.colors[static_cast<std::size_t>(i)]), this);
            // Cancelling the chooser returns an invalid colour, and the square keeps its old one.
            if (c.isValid()) SetColor(i, BgrFromColor(c));
            ok_->setFocus();
        });
        legendRow->addWidget(color_[static_cast<std::size_t>(i)]);
        legendRow->addWidget(new QLabel(tr(legendCaptions[i])));
    }
    return legend;
}

QGroupBox* TFormDisplay::BuildRange() {
    auto* range = new QGroupBox(tr(" Range "));
    auto* rangeGrid = new QGridLayout(range);
    all_ = new QRadioButton(tr("Display All Data"));
    selection_ = new QRadioButton(tr("Display Selection"));
    allFrom_ = new QLineEdit;
    allTo_ = new QLineEdit;
    allFrom_->setReadOnly(true);
    allTo_->setReadOnly(true);
    selFrom_ = new QLineEdit;
    selTo_ = new QLineEdit;
    // A 0 in the mask allows a digit without requiring one, so an incomplete date can be left in a
    // field. It surfaces at OK, when DisplayRange rejects the selection text.
    for (QLineEdit* e : {allFrom_, allTo_, selFrom_, selTo_}) e->setInputMask("00/00/0000");
    rangeGrid->addWidget(all_, 0, 0);
    rangeGrid->addWidget(new QLabel(tr("From")), 0, 1);
    rangeGrid->addWidget(allFrom_, 0, 2);
    rangeGrid->addWidget(new QLabel(tr("To")), 0, 3);
    rangeGrid->addWidget(allTo_, 0, 4);
    rangeGrid->addWidget(selection_, 1, 0);
    rangeGrid->addWidget(new QLabel(tr("From")), 1, 1);
    rangeGrid->addWidget(selFrom_, 1, 2);
    rangeGrid->addWidget(new QLabel(tr("To")), 1, 3);
    rangeGrid->addWidget(selTo_, 1, 4);
    // Only the pair of fields that belongs to the chosen mode can be used. Radio buttons with the
    // same parent exclude each other, so switching between them toggles all_ and one connection is
    // enough.
    auto rangeMode = [this] {
        const bool a = all_->isChecked();
        allFrom_->setEnabled(a);
        allTo_->setEnabled(a);
        selFrom_->setEnabled(!a);
        selTo_->setEnabled(!a);
    };
    connect(all_, &QRadioButton::toggled, this, rangeMode);
    return range;
}

QHBoxLayout* TFormDisplay::BuildButtons() {
    ok_ = new QPushButton(tr("OK"));
    ok_->setDefault(true);
    auto* cancel = new QPushButton(tr("Cancel"));
    // OK does not accept by itself: ButtonOKClick decides whether the window closes. Cancel closes
    // it without drawing or saving.
    connect(ok_, &QPushButton::clicked, this, &TFormDisplay::ButtonOKClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel);
    return buttons;
}

// Sets the stored value and the square together, since FromControls does not read colours back.
// For example 221 (0x0000DD) paints the square "#dd0000".
void TFormDisplay::SetColor(int i, std::uint32_t bgr) {
    config_.colors[static_cast<std::size_t>(i)] = bgr;
    color_[static_cast<std::size_t>(i)]->setStyleSheet(
        "background-color: " + ColorFromBgr(bgr).name() + ";");
}

// Replaces config_ completely, so choices left from a cancelled showing are gone. The rule and the
// range are applied before ToControls, which shows config_ as it finds it.
void TFormDisplay::FormShow() {
    config_ = DisplayConfig::LoadOrFirstLook(iniPath_, store_.SensorCount());
    config_.CheckAll(store_);
    config_.SetWholeRange(store_);
    ToControls();
    ok_->setFocus();
}

void TFormDisplay::ToControls() {
    // Without the flag, setChecked and setCurrentIndex would run the handlers, and their
    // FromControls would overwrite the part of config_ not shown yet with the old state of the
    // controls.
    applying_ = true;
    for (int w = 0; w < kChartWindows; ++w) {
        const auto wi = static_cast<std::size_t>(w);
        windowBox_[wi]->setChecked(config_.windows[wi]);
        // A stored position outside the list is pulled to its nearest end: 7 in the one-item list
        // of window 3 becomes 0.
        list_[wi]->setCurrentIndex(std::clamp(config_.positions[wi], 0, list_[wi]->count() - 1));
        list_[wi]->setEnabled(config_.windows[wi]);
        if (w < 4) {
            for (std::size_t u = 0; u < 5; ++u) {
                unit_[wi][u]->setChecked(config_.checked[wi][u]);
                unit_[wi][u]->setEnabled(config_.enabled[wi][u]);
            }
        }
        if (w < 3) {
            smoothing_[wi]->setText(QString::fromStdString(config_.smoothing[wi]));
            smoothing_[wi]->setEnabled(config_.windows[wi]);
            smoothingLabel_[wi]->setEnabled(config_.windows[wi]);
        }
    }
    summed_->setText(QString::fromStdString(config_.summed));
    peak_->setChecked(config_.peakFilter);
    for (int i = 0; i < 5; ++i) SetColor(i, config_.colors[static_cast<std::size_t>(i)]);
    allFrom_->setText(QString::fromStdString(config_.allFrom));
    allTo_->setText(QString::fromStdString(config_.allTo));
    selFrom_->setText(QString::fromStdString(config_.selectionFrom));
    selTo_->setText(QString::fromStdString(config_.selectionTo));
    all_->setChecked(config_.displayAll);
    selection_->setChecked(!config_.displayAll);
    applying_ = false;
}

// Reads what the user can edit. The enabled and remembered flags, the colours and the "All" dates
// are left as config_ has them. Texts are taken as typed, without normalizing.
void TFormDisplay::FromControls() {
    for (int w = 0; w < kChartWindows; ++w) {
        const auto wi = static_cast<std::size_t>(w);
        config_.windows[wi] = windowBox_[wi]->isChecked();
        config_.positions[wi] = list_[wi]->currentIndex();
        if (w < 4)
            for (std::size_t u = 0; u < 5; ++u) config_.checked[wi][u] = unit_[wi][u]->isChecked();
        if (w < 3) config_.smoothing[wi] = smoothing_[wi]->text().toStdString();
    }
    config_.summed = summed_->text().toStdString();
    config_.peakFilter = peak_->isChecked();
    config_.displayAll = all_->isChecked();
    config_.selectionFrom = selFrom_->text().toStdString();
    config_.selectionTo = selTo_->text().toStdString();
}

// Only for windows 0..3, the rows with unit boxes. Reading all controls first gives the rule the
// new channel and window state; afterwards just this row is shown again.
void TFormDisplay::Check(int w) {
    FromControls();
    config_.CheckConfig(w, store_);
    const auto wi = static_cast<std::size_t>(w);
    applying_ = true;
    for (std::size_t u = 0; u < 5; ++u) {
        unit_[wi][u]->setChecked(config_.checked[wi][u]);
        unit_[wi][u]->setEnabled(config_.enabled[wi][u]);
    }
    applying_ = false;
}

void TFormDisplay::WindowBoxChanged(int w) {
    if (applying_) return;
    const auto wi = static_cast<std::size_t>(w);
    const bool on = windowBox_[wi]->isChecked();
    list_[wi]->setEnabled(on);
    if (w < 3) {
        smoothing_[wi]->setEnabled(on);
        smoothingLabel_[wi]->setEnabled(on);
    }
    // Switching off greys the boxes but keeps their ticks. Switching on enables them for a moment,
    // until Check sets ticks and enabling by what each unit offers.
    if (w < 4) {
        for (std::size_t u = 0; u < 5; ++u)
            unit_[wi][u]->setEnabled(on && !(w == 3 && u == kMasterBox));
        if (on) Check(w);
    }
}

void TFormDisplay::ButtonOKClick() {
    FromControls();
    // Changes the texts in config_ as well, so the fields are refilled to show what is really
    // applied, even if the range below is refused.
    const AppliedNumbers numbers = ApplyOkNumbers(config_, store_.Count());
    summed_->setText(QString::fromStdString(config_.summed));
    for (std::size_t w = 0; w < 3; ++w)
        smoothing_[w]->setText(QString::fromStdString(config_.smoothing[w]));
    TimeRange range;
    try {
        range = DisplayRange(config_, store_);
    } catch (const std::exception& e) {
        // The window stays open; nothing is drawn or saved.
        dialogs_.Error(this, ErrorText(e));
        return;
    }
    // An empty std::function would throw when called, hence the test. Drawing comes before saving,
    // so the charts appear even if the settings cannot be written.
    if (draw) draw(config_, numbers, range);
    try {
        config_.Save(iniPath_);
    } catch (const std::exception& e) {
        // A failed save is reported, but the window still closes, because the new settings are
        // already in use.
        dialogs_.Error(this, ErrorText(e));
    }
    accept();
}

}  // namespace kvo
