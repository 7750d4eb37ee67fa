#include "caution_strip.h"

#include "conversions.h"
#include "fixed_numbers.h"
#include "strain_check.h"

#include <QLocale>
#include <QPainter>
#include <QtMath>

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>
#include <variant>

namespace {

// A value of the section as its box shows it.
QString given(double value) {
    return QString::fromStdString(formatNumber(value));
}

QString fixed(double value, int decimals, const QString& separator) {
    return QString::fromStdString(fixedText(value, decimals, separator.toStdString()));
}

// The value a reason blames, by its place in the exchange order, and the words for it.
struct NotPhysicalValue {
    CheckNotApplicable reason;
    std::size_t value;
    const char* what; // %1 the symbol, %2 the value and its unit
};

constexpr std::array<NotPhysicalValue, 6> kNotPhysicalValues{{
    {CheckNotApplicable::WidthNotPositive, 0, QT_TR_NOOP("%1 (%2) is not positive")},
    {CheckNotApplicable::DepthNotPositive, 3, QT_TR_NOOP("%1 (%2) is not positive")},
    {CheckNotApplicable::TensionBarsNotPositive, 4, QT_TR_NOOP("%1 (%2) is not positive")},
    {CheckNotApplicable::SteelStrengthNotPositive, 5, QT_TR_NOOP("%1 (%2) is not positive")},
    {CheckNotApplicable::ConcreteStrengthNotPositive, 6, QT_TR_NOOP("%1 (%2) is not positive")},
    {CheckNotApplicable::CompressionBarsNegative, 2, QT_TR_NOOP("%1 (%2) is negative")},
}};

constexpr bool blamesTheirValues() {
    using S = SectionParameters;
    constexpr std::array<double S::*, 6> blamed{&S::b, &S::d, &S::As, &S::fy, &S::fc, &S::AsPrime};
    for (std::size_t i = 0; i < blamed.size(); ++i) {
        if (kExchangeOrder[kNotPhysicalValues[i].value].member != blamed[i]) {
            return false;
        }
    }
    return true;
}
static_assert(blamesTheirValues(), "each reason names the value it is about");

// A value of the section with its unit, the unit as its caption gives it: "600 mm".
QString withUnit(const SectionParameters& section, std::size_t value) {
    const SectionField& field = kExchangeOrder[value];
    const std::string_view label = field.label;
    const std::size_t open = label.find('(');
    const std::string_view unit = label.substr(open + 1, label.size() - open - 2);
    return given(section.*field.member) + QLatin1Char(' ') +
           QString::fromUtf8(unit.data(), static_cast<qsizetype>(unit.size()));
}

QString symbolOf(std::size_t value) {
    return QString::fromUtf8(kExchangeOrder[value].symbol.data(),
                             static_cast<qsizetype>(kExchangeOrder[value].symbol.size()));
}

QString notPhysicalText(CheckNotApplicable reason, const SectionParameters& s) {
    const QString notReal = CautionStrip::tr("Caution: %1; this is not a real section.");
    for (const NotPhysicalValue& blamed : kNotPhysicalValues) {
        if (blamed.reason == reason) {
            return notReal.arg(CautionStrip::tr(blamed.what)
                                   .arg(symbolOf(blamed.value), withUnit(s, blamed.value)));
        }
    }
    // d' outside the depth: below the face or not above the tension bars.
    constexpr std::size_t kDPrime = 1;
    constexpr std::size_t kD = 3;
    static_assert(kExchangeOrder[kDPrime].member == &SectionParameters::dPrime &&
                  kExchangeOrder[kD].member == &SectionParameters::d);
    if (reason == CheckNotApplicable::CompressionDepthOutside) {
        if (s.dPrime < 0) {
            return notReal.arg(CautionStrip::tr("%1 (%2) is negative")
                                   .arg(symbolOf(kDPrime), withUnit(s, kDPrime)));
        }
        return notReal.arg(
            CautionStrip::tr("%1 (%2) is not less than %3 (%4)")
                .arg(symbolOf(kDPrime), withUnit(s, kDPrime), symbolOf(kD), withUnit(s, kD)));
    }
    return CautionStrip::tr("Caution: this is not a real section.");
}

} // namespace

QString cautionText(const Caution& caution, const SectionAnalysis& analysis,
                    const QString& separator) {
    const SectionParameters& s = analysis.section;
    switch (caution.kind) {
    case CautionKind::NotPhysical:
        return notPhysicalText(caution.reason.value_or(CheckNotApplicable::NotFinite), s);
    case CautionKind::AboveCheck: {
        const auto* check = analysis.check ? std::get_if<StrainCheck>(&*analysis.check) : nullptr;
        return CautionStrip::tr("Caution: Mn is %1 % above strain compatibility (%2 kN-m).")
            .arg(fixed(caution.value, 1, separator),
                 check != nullptr ? fixed(check->Mn, 2, separator) : QStringLiteral("?"));
    }
    case CautionKind::BelowMinimumSteel:
        return CautionStrip::tr("Caution: As (%1 mm2) is below As,min = %2 mm2 (ACI 318-19 "
                                "9.6.1.2).")
            .arg(given(s.As), fixed(caution.value, 2, separator));
    case CautionKind::NotTensionControlled: {
        const double epsTy = s.fy / kSteelModulus;
        if (caution.strainClass == StrainClass::CompressionControlled) {
            return CautionStrip::tr("Caution: the section is compression-controlled (εt = %1 ≤ "
                                    "εty = %2, ACI 318-19 Table 21.2.2); φ = %3.")
                .arg(fixed(caution.value, 5, separator), fixed(epsTy, 5, separator),
                     fixed(phiOf(caution.value, epsTy), 2, separator));
        }
        return CautionStrip::tr("Caution: the section is not tension-controlled (εt = %1 < εty + "
                                "0.003 = %2, ACI 318-19 Table 21.2.2); φ = %3.")
            .arg(fixed(caution.value, 5, separator), fixed(epsTy + 0.003, 5, separator),
                 fixed(phiOf(caution.value, epsTy), 4, separator));
    }
    }
    return {};
}

QStringList cautionTexts(const std::vector<Caution>& cautions, const SectionAnalysis& analysis,
                         const QString& separator) {
    QStringList texts;
    for (const Caution& caution : cautions) {
        texts.append(cautionText(caution, analysis, separator));
    }
    if (!texts.isEmpty()) {
        texts.last() += CautionStrip::tr(" Ctrl+R shows the working.");
    }
    return texts;
}

CautionStrip::CautionStrip(QWidget* window, const QRect& area) : QLabel(window), area_(area) {
    setObjectName(QStringLiteral("cautions"));
    setFrameShape(QFrame::Box);
    // It paints its whole back itself, so that a change of its text repaints no drawing under
    // it: the window's back colour, on which the window's texts are readable.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setMargin(3);
    setFocusPolicy(Qt::NoFocus);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    laidOut_.setTextFormat(Qt::PlainText);
    hide();
}

void CautionStrip::follow(const std::vector<Caution>& cautions, const SectionAnalysis& analysis) {
    if (cautions.empty()) {
        tell({});
        return;
    }
    // The cautions and the check they quote follow from the section: the same section in the
    // same separator has the same words.
    const QString separator = QLocale::system().decimalPoint();
    if (words_.isEmpty() || !sameSection(analysis.section, wordedSection_) ||
        separator != wordedSeparator_) {
        words_ = cautionTexts(cautions, analysis, separator);
        wordedSection_ = analysis.section;
        wordedSeparator_ = separator;
    }
    tell(words_);
}

void CautionStrip::tell(const QStringList& cautions) {
    if (cautions.isEmpty()) {
        // The last text stays, unseen, as its name does: a screen reader passes over what is
        // not shown, and is told when it is shown again.
        if (!isHidden()) {
            hide();
        }
        return;
    }
    if (cautions != told_) {
        told_ = cautions;
        const QString shown = cautions.join(QLatin1Char('\n'));
        setText(shown);
        layOut(area_.width());
        const int frame = frameWidth() + margin();
        const int height = std::min(qCeil(laidOut_.size().height()) + (2 * frame), area_.height());
        setGeometry(area_.x(), area_.bottom() + 1 - height, area_.width(), height);
        // Told to a screen reader as a change of the name, as the result labels are.
        setAccessibleName(shown);
    }
    // Made after the form's controls, it stands above them; the notice stands clear above it.
    if (isHidden()) {
        show();
    }
}

void CautionStrip::paintEvent(QPaintEvent* /*event*/) {
    // The same cautions come and go as a value is typed and taken back: drawn once for their
    // text, size, scale, font and colours, they are a picture.
    const qreal scale = devicePixelRatioF();
    const QString key = text() + QChar::ParagraphSeparator + font().toString();
    if (picture_.isNull() || picture_.devicePixelRatio() != scale ||
        picture_.deviceIndependentSize().toSize() != size() || pictureKey_ != key ||
        picturePalette_ != palette().cacheKey()) {
        picture_ = QPixmap(size() * scale);
        picture_.setDevicePixelRatio(scale);
        QPainter painter(&picture_);
        paintStrip(painter);
        pictureKey_ = key;
        picturePalette_ = palette().cacheKey();
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, picture_);
}

void CautionStrip::paintStrip(QPainter& painter) {
    // As a label paints its plain text, with the text laid out once for each text and width.
    painter.fillRect(rect(), palette().brush(QPalette::Window));
    drawFrame(&painter);
    const QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    layOut(width());
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    painter.drawStaticText(room.topLeft(), laidOut_);
}

void CautionStrip::layOut(int stripWidth) {
    // A static text breaks lines at line separators only.
    QString lines = text();
    lines.replace(QLatin1Char('\n'), QChar::LineSeparator);
    const int textWidth = stripWidth - (2 * (frameWidth() + margin()));
    if (laidOut_.text() != lines || laidOut_.textWidth() != textWidth) {
        laidOut_.setText(lines);
        laidOut_.setTextWidth(textWidth);
        laidOut_.prepare(QTransform(), font());
    }
}

QRect CautionStrip::roomAbove() const {
    if (isHidden()) {
        return area_;
    }
    QRect room = area_;
    room.setBottom(y() - 3);
    return room;
}
