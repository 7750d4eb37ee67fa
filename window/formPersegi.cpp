#include "formPersegi.h"

#include "conversions.h"
#include "ui_formPersegi.h"
#include "working_window.h"

#include <QFontMetrics>
#include <QLocale>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPainter>
#include <QSignalBlocker>

#include <algorithm>
#include <array>
#include <utility>

// The drawing lives in this static library; an object file that nothing references would be
// dropped by the linker, so the window pulls its resources in by name. The extern declaration
// inside the macro must be made at global scope.
static void loadWindowResources() {
    Q_INIT_RESOURCE(resources);
}

// Box N edits value N of the exchange order.
struct BoxBinding {
    QLineEdit* Ui::formPersegi::*box;
    double SectionParameters::*field;
};

namespace {

constexpr std::array<BoxBinding, 7> kBoxes{{
    {&Ui::formPersegi::Text1, &SectionParameters::b},
    {&Ui::formPersegi::Text2, &SectionParameters::dPrime},
    {&Ui::formPersegi::Text3, &SectionParameters::AsPrime},
    {&Ui::formPersegi::Text4, &SectionParameters::d},
    {&Ui::formPersegi::Text5, &SectionParameters::As},
    {&Ui::formPersegi::Text6, &SectionParameters::fy},
    {&Ui::formPersegi::Text7, &SectionParameters::fc},
}};

constexpr bool boxesFollowTheExchangeOrder() {
    for (std::size_t i = 0; i < kBoxes.size(); ++i) {
        if (kBoxes[i].field != kExchangeOrder[i].member) {
            return false;
        }
    }
    return kBoxes.size() == kExchangeOrder.size();
}
static_assert(boxesFollowTheExchangeOrder(), "Text1 to Text7 edit the values in exchange order");

constexpr std::array<QLabel * Ui::formPersegi::*, 7> kCaptions{
    &Ui::formPersegi::Label1, &Ui::formPersegi::Label2, &Ui::formPersegi::Label3,
    &Ui::formPersegi::Label4, &Ui::formPersegi::Label5, &Ui::formPersegi::Label6,
    &Ui::formPersegi::Label7,
};

constexpr QRectF kDrawingArea(0, 0, 236, 328);
constexpr qreal kMomentPointSize = 14.25;
constexpr qreal kSmallestPointSize = 5;

QString fromView(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString outOfRangeNotice(const QLineEdit& box) {
    return formPersegi::tr("%1: value out of range").arg(box.accessibleName());
}

QString unreadFileNotice() {
    return formPersegi::tr("Could not read default.txt");
}

QString noResultNotice(const SectionParameters& record) {
    // Either makes the force of the stress block per millimetre of depth zero, so that no depth
    // of block can balance the steel; emptying the b or the fc box gets there in one edit.
    if (record.b == 0 || record.fc == 0) {
        return formPersegi::tr("No result: b and fc must not be zero");
    }
    return formPersegi::tr("No result for these values");
}

// Everything the condition label can be asked to show.
QStringList conditionTexts(const Ui::formPersegi& ui) {
    QStringList texts{ui.Label9->text(),
                      fromView(kUnderReinforced),
                      fromView(kOverReinforced),
                      fromView(kBothYielding),
                      fromView(kOneYields),
                      unreadFileNotice(),
                      formPersegi::tr("No result: b and fc must not be zero"),
                      formPersegi::tr("No result for these values")};
    for (const BoxBinding& binding : kBoxes) {
        texts.append(outOfRangeNotice(*(ui.*binding.box)));
    }
    return texts;
}

// The font made smaller a quarter point at a time until the texts it is meant for fit: the
// design's widths are pixels measured for a smaller font than most desktops use, and a clipped
// caption or condition would hide which box is which or which failure governs.
template <class Fits>
QFont fittingFont(QFont font, Fits fits) {
    const qreal start = font.pointSizeF() > 0 ? font.pointSizeF() : QFontInfo(font).pointSizeF();
    for (qreal size = start; size > kSmallestPointSize; size -= 0.25) {
        font.setPointSizeF(size);
        if (fits(QFontMetrics(font))) {
            return font;
        }
    }
    font.setPointSizeF(kSmallestPointSize);
    return font;
}

// The part of a caption that the boxes leave uncovered: the design lets a box overlap the right
// end of the label beside it.
int visibleWidth(const QLabel& label) {
    int right = label.x() + label.width();
    for (const QLineEdit* box :
         label.parentWidget()->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly)) {
        if (box->geometry().intersects(label.geometry())) {
            right = std::min(right, box->x());
        }
    }
    return right - label.x();
}

} // namespace

formPersegi::formPersegi(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::formPersegi>()) {
    loadWindowResources();
    drawing.load(QStringLiteral(":/section.svg"));
    ui->setupUi(this);
    caption = windowTitle();
    setGeometry(233, 175, 427, 328);

    // The design's back colour is the text colour of an active title bar, white in the standard
    // scheme; of Qt's roles the text on a highlight is the one that stands for the same thing.
    QPalette back = palette();
    back.setColor(QPalette::Window, back.color(QPalette::HighlightedText));
    setPalette(back);

    // A form stores whole point sizes only, and Arial Black is missing on most Linux desktops;
    // the list falls back to the heaviest sans-serif faces that Debian ships.
    QFont moment = ui->Label8->font();
    moment.setFamilies({QStringLiteral("Arial Black"), QStringLiteral("Noto Sans Black"),
                        QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans")});
    moment.setStyleHint(QFont::SansSerif);
    moment.setPointSizeF(kMomentPointSize);
    moment.setWeight(QFont::Bold);
    ui->Label8->setFont(moment);

    // Set on the window rather than on the captions alone, so that boxes and frame titles keep
    // the captions' size.
    setFont(fittingFont(font(), [this](const QFontMetrics& metrics) {
        return std::all_of(kCaptions.begin(), kCaptions.end(), [&](QLabel* Ui::formPersegi::*name) {
            const QLabel& label = *(ui.get()->*name);
            return metrics.horizontalAdvance(label.text()) <= visibleWidth(label);
        });
    }));

    QLabel& condition = *ui->Label9;
    condition.setWordWrap(true);
    const QRect room = condition.contentsRect();
    const int flags = static_cast<int>(condition.alignment()) | Qt::TextWordWrap;
    const QStringList conditions = conditionTexts(*ui);
    condition.setFont(fittingFont(condition.font(), [&](const QFontMetrics& metrics) {
        return std::all_of(conditions.begin(), conditions.end(), [&](const QString& text) {
            return room.contains(metrics.boundingRect(room, flags, text));
        });
    }));

    for (const BoxBinding& binding : kBoxes) {
        connect(ui.get()->*binding.box, &QLineEdit::textChanged, this,
                [this, &binding] { TextChange(binding); });
    }
    ui->Text1->setFocus();

    attachWorking(*this);
    Form_Load();
}

formPersegi::~formPersegi() = default;

void formPersegi::showPendingMessage() {
    if (pendingMessage.isEmpty()) {
        return;
    }
    tellUser(std::exchange(pendingMessage, QString()),
             std::exchange(pendingConsequence, QString()));
}

void formPersegi::paintEvent(QPaintEvent* event) {
    // A keystroke repaints only a box and the result labels, all clear of the drawing; the
    // renderer would walk every element of it just to have the painter clip them away.
    if (!event->region().intersects(kDrawingArea.toAlignedRect())) {
        return;
    }
    QPainter painter(this);
    drawing.render(&painter, kDrawingArea);
}

void formPersegi::Form_Load() {
    removeStaleTemporaryFiles();
    if (const auto problem = bacaData(record)) {
        for (const BoxBinding& binding : kBoxes) {
            // Emptying a box is an edit; here it only clears the design text, and must not
            // recalculate with the zeros it stands for.
            QLineEdit* const box = ui.get()->*binding.box;
            const QSignalBlocker quiet(box);
            box->clear();
        }
        Hitung(unreadFileNotice());
        tellUser(QString::fromStdString(problem->message()),
                 tr("The boxes are empty. Type a section: it is saved to default.txt as soon as "
                    "it gives a result."));
        return;
    }
    for (const BoxBinding& binding : kBoxes) {
        (ui.get()->*binding.box)
            ->setText(QString::fromStdString(formatNumber(record.*binding.field)));
    }
    Hitung();
}

void formPersegi::TextChange(const BoxBinding& binding) {
    QLineEdit* const box = ui.get()->*binding.box;
    const std::optional<double> value = parseNumber(box->text().toStdString());
    if (!value) {
        Hitung(outOfRangeNotice(*box));
        return;
    }
    record.*binding.field = *value;
    Hitung();
}

void formPersegi::Hitung(const QString& notice) {
    const std::optional<AnalysisResult> result =
        notice.isEmpty() ? analyseSection(record) : std::nullopt;
    if (!result) {
        ui->Label8->setText(QStringLiteral("--.--"));
        ui->Label9->setText(notice.isEmpty() ? noResultNotice(record) : notice);
        emit recalculated(record, notice);
        return;
    }
    const std::string separator = QLocale::system().decimalPoint().toStdString();
    ui->Label8->setText(QString::fromStdString(formatMoment(result->Mn, separator)));
    ui->Label9->setText(fromView(result->condition));
    noteSave(saveData(record));
    emit recalculated(record, notice);
}

void formPersegi::noteSave(const std::optional<StorageError>& problem) {
    if (!problem) {
        if (saveFailing) {
            saveFailing = false;
            setWindowTitle(caption);
        }
        return;
    }
    if (saveFailing) {
        return;
    }
    saveFailing = true;
    setWindowTitle(tr("%1 - not saved").arg(caption));
    tellUser(QString::fromStdString(problem->message()),
             tr("The result is shown but the section is not kept. The caption says \"not "
                "saved\" until a save succeeds."));
}

void formPersegi::tellUser(const QString& message, const QString& consequence) {
    // A box opened before the window is on screen would stand alone, without the window it
    // talks about; it waits for showPendingMessage().
    if (!isVisible()) {
        pendingMessage = message;
        pendingConsequence = consequence;
        return;
    }
    // open(), not exec(): a nested event loop inside a change handler would let the next
    // keystroke's handling run inside this one.
    auto* box = new QMessageBox(QMessageBox::Warning, caption, message, QMessageBox::Ok, this);
    box->setInformativeText(consequence);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}
