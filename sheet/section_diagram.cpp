#include "section_diagram.h"

#include "fixed_numbers.h"

#include <QColor>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <QString>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>

namespace {

// The concrete's crushing strain, which the check puts at the compression face.
constexpr double kCrushingStrain = 0.003;

// A minus sign, not a hyphen, before a negative number in a label.
std::string withMinusSign(std::string text) {
    if (!text.empty() && text.front() == '-') {
        text.replace(0, 1, "−");
    }
    return text;
}

std::string forceValue(double kN, std::string_view separator) {
    return withMinusSign(kilonewtonsText(kN, separator));
}

std::string forceLabel(const DiagramForce& force, std::string_view separator) {
    return force.name + " = " + forceValue(force.kN, separator);
}

std::string balancingLabel(const DiagramForce& force, std::string_view separator) {
    return forceLabel(force, separator) + "\n= " + force.balances + ", by equilibrium";
}

std::string leverArmLabel(const DiagramLeverArm& arm, std::string_view separator) {
    return arm.name + " = " + withMinusSign(millimetresText(arm.bottom - arm.top, separator));
}

std::string strainText(double strain, std::string_view separator) {
    return withMinusSign(fixedText(strain, 6, separator));
}

std::string joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) {
        text += (text.empty() ? "" : "; ") + part;
    }
    return text;
}

bool pushes(const DiagramForce& force) {
    return force.compressive == (force.kN >= 0);
}

QString qText(const std::string& text) {
    return QString::fromStdString(text);
}

// Okabe and Ito's palette: told apart with every common colour vision deficiency, and the
// three used here are light, middle and dark grey when printed without colour.
const QColor kBlockFill(245, 207, 128);
const QColor kStrainFill(221, 221, 221);
const QColor kCompression(213, 94, 0);
const QColor kTension(0, 114, 178);
const QColor kDimension(85, 85, 85);

// Whether a line passes through a box: an end inside it, or a crossing of one of its edges.
bool crosses(const QLineF& line, const QRectF& box) {
    if (box.contains(line.p1()) || box.contains(line.p2())) {
        return true;
    }
    const QLineF edges[] = {{box.topLeft(), box.topRight()},
                            {box.topRight(), box.bottomRight()},
                            {box.bottomRight(), box.bottomLeft()},
                            {box.bottomLeft(), box.topLeft()}};
    for (const QLineF& edge : edges) {
        if (line.intersects(edge, nullptr) == QLineF::BoundedIntersection) {
            return true;
        }
    }
    return false;
}

// Puts each text where it is clear of every text placed before it and of every line drawn,
// by sliding it from where it belongs to the nearest free place.
class LabelPlacer {
public:
    LabelPlacer(const QRectF& bounds, std::vector<DiagramLine>& lines,
                std::vector<DiagramLabel>& labels)
        : bounds_(bounds), lines_(lines), labels_(labels) {}

    // A pixel of air around a box, so that a text never touches a line or another text.
    [[nodiscard]] bool isClear(const QRectF& box) const {
        if (!bounds_.contains(box)) {
            return false;
        }
        const QRectF aired = box.adjusted(-1, -1, 1, 1);
        for (const DiagramLabel& label : labels_) {
            if (label.box.intersects(aired)) {
                return false;
            }
        }
        for (const QRectF& keepOut : keepOuts_) {
            if (keepOut.intersects(aired)) {
                return false;
            }
        }
        for (const DiagramLine& line : lines_) {
            if (crosses(line.line, aired)) {
                return false;
            }
        }
        return true;
    }

    // The box moved up or down by whole steps, nearest first, to the first clear place within
    // reach; none where there is no such place.
    [[nodiscard]] std::optional<QRectF> slide(const QRectF& box, double reach) const {
        constexpr double step = 1;
        for (double by = 0; by <= reach; by += step) {
            for (const double sign : {1.0, -1.0}) {
                const QRectF moved = box.translated(0, sign * by);
                if (isClear(moved)) {
                    return moved;
                }
                if (by == 0) {
                    break;
                }
            }
        }
        return std::nullopt;
    }

    // The first of the boxes that slides to a clear place, kept with its text; the first box
    // as it stands where none does, so that the text is never lost.
    QRectF place(std::initializer_list<QRectF> boxes, const std::string& text, bool upright,
                 double reach) {
        std::optional<QRectF> placed;
        for (const QRectF& box : boxes) {
            placed = slide(box, reach);
            if (placed) {
                break;
            }
        }
        const QRectF box = placed.value_or(*boxes.begin());
        labels_.push_back({box, text, upright});
        return box;
    }

    void keepOut(const QRectF& area) { keepOuts_.push_back(area); }

private:
    QRectF bounds_;
    std::vector<DiagramLine>& lines_;
    std::vector<DiagramLabel>& labels_;
    std::vector<QRectF> keepOuts_;
};

// Texts one above another in a column of their own, kept in their order and 2 px apart: each
// pushed down below the one before it, then all pulled up where the last would pass the foot.
std::vector<double> stacked(std::vector<double> tops, const std::vector<double>& heights,
                            double top, double bottom) {
    constexpr double apart = 2;
    for (std::size_t i = 0; i < tops.size(); ++i) {
        tops[i] = std::max(tops[i], i == 0 ? top : tops[i - 1] + heights[i - 1] + apart);
    }
    for (std::size_t i = tops.size(); i-- > 0;) {
        tops[i] = std::min(tops[i], i + 1 == tops.size() ? bottom - heights[i]
                                                         : tops[i + 1] - heights[i] - apart);
    }
    return tops;
}

// A little wider than the font's advance, for glyphs that overhang it.
constexpr double kTextPad = 1;

// A box of that size beside a point: left, right or centred on it, its middle at y.
QRectF boxLeftAt(double x, double y, QSizeF size) {
    return {x, y - size.height() / 2, size.width(), size.height()};
}
QRectF boxRightAt(double x, double y, QSizeF size) {
    return {x - size.width(), y - size.height() / 2, size.width(), size.height()};
}

void drawArrowHead(QPainter& painter, QPointF tail, QPointF head, const QColor& colour, bool open) {
    const double length = std::hypot(head.x() - tail.x(), head.y() - tail.y());
    if (length <= 0) {
        return;
    }
    const QPointF along((head.x() - tail.x()) / length, (head.y() - tail.y()) / length);
    const QPointF across(-along.y(), along.x());
    const double size = std::min(7.0, length);
    const QPolygonF tip{head, head - along * size + across * (size / 2.5),
                        head - along * size - across * (size / 2.5)};
    painter.save();
    painter.setPen(open ? QPen(colour, 1) : QPen(Qt::NoPen));
    painter.setBrush(open ? QColor(Qt::white) : colour);
    painter.drawPolygon(tip);
    painter.restore();
}

void drawBars(QPainter& painter, const DiagramLayout& layout, double y) {
    const QRectF& s = layout.section;
    const double r = layout.barRadius;
    const int count = s.width() > 8 * r ? 3 : 1;
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (int i = 0; i < count; ++i) {
        const double x = count == 1 ? s.center().x()
                                    : s.left() + 2 * r + i * ((s.width() - 4 * r) / (count - 1));
        painter.drawEllipse(QPointF(x, y), r, r);
    }
    painter.restore();
}

QPen penOf(DiagramStroke stroke) {
    switch (stroke) {
    case DiagramStroke::Outline:
        return {Qt::black, 1.2};
    case DiagramStroke::Schematic:
        return {kDimension, 1, Qt::DotLine};
    case DiagramStroke::DesignAxis:
        return {Qt::black, 1, Qt::DashDotLine};
    case DiagramStroke::CheckAxis:
        return {kCompression, 1, Qt::DotLine};
    case DiagramStroke::Strain:
        return {Qt::black, 1};
    case DiagramStroke::ForceLine:
        return {kDimension, 0.8};
    case DiagramStroke::Compression:
        return {kCompression, 2};
    case DiagramStroke::Tension:
        return {kTension, 2, Qt::DashLine};
    case DiagramStroke::Dimension:
        return {kDimension, 0.6};
    }
    return {};
}

} // namespace

QFont diagramFont(int pixels) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixels);
    // No ligatures: an "fi" drawn as one glyph would be copied and searched as a character
    // that no reader types. The sheet is Latin and Greek only, which need no shaping.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

std::optional<DiagramGeometry> diagramGeometry(const SectionParameters& section,
                                               const AnalysisWorking& working,
                                               const std::optional<AnalysisResult>& result,
                                               const StrainCheck* check) {
    const auto [b, dPrime, d, AsPrime, As, fc, fy] = section;
    for (const double value : {b, dPrime, d, AsPrime, As}) {
        if (!std::isfinite(value)) {
            return std::nullopt;
        }
    }
    if (!(b > 0) || !(d > 0) || dPrime < 0) {
        return std::nullopt;
    }
    DiagramGeometry g{b,
                      dPrime,
                      d,
                      AsPrime,
                      As,
                      d + dPrime,
                      std::nullopt,
                      std::nullopt,
                      working.beta1,
                      {},
                      {},
                      std::nullopt,
                      std::nullopt,
                      std::nullopt};
    if (check && std::isfinite(check->c) && check->c > 0) {
        g.checkC = check->c;
        // The check's strains are compression positive; εt is told as a tension.
        g.strains = DiagramStrains{check->compressionBars.strain, -check->tensionBars.strain};
        g.drawnDepth = std::max(g.drawnDepth, check->c);
    }
    if (!result || !working.a) {
        return g;
    }
    const double a = *working.a;
    g.a = a;
    if (working.beta1 && *working.beta1 > 0) {
        g.c = a / *working.beta1;
    }
    const double halfBlock = a / 2;
    // Each way through computes some of the forces; the one it leaves out is what balances the
    // others, since every depth the analysis solves makes the forces' sum zero.
    if (working.Cc) {
        const double Cs = working.Cs5 ? *working.Cs5 : working.Cs2.value_or(0);
        g.forces = {{"Cc", *working.Cc / 1000, halfBlock, true, {}},
                    {"Cs", Cs / 1000, dPrime, true, {}}};
        g.leverArms = {{"d − a / 2", halfBlock, d}, {"d − d'", dPrime, d}};
        g.balancing = DiagramForce{"T", (*working.Cc + Cs) / 1000, d, false, "Cc + Cs"};
    } else if (working.T && working.Ts) {
        g.forces = {{"T", *working.T / 1000, d, false, {}},
                    {"Ts", *working.Ts / 1000, dPrime, false, {}}};
        g.leverArms = {{"d − a / 2", halfBlock, d}, {"d' − a / 2", halfBlock, dPrime}};
        g.balancing =
            DiagramForce{"Cc", (*working.T + *working.Ts) / 1000, halfBlock, true, "T + Ts"};
    } else if (working.F9) {
        g.forces = {{"(A's + As) fy", *working.F9 / 1000, d, false, {}}};
        g.leverArms = {{"d − a / 2", halfBlock, d}};
        g.balancing = DiagramForce{"Cc", *working.F9 / 1000, halfBlock, true, "(A's + As) fy"};
    }
    for (const std::optional<double>& depth : {g.a, g.c}) {
        if (depth && std::isfinite(*depth)) {
            g.drawnDepth = std::max(g.drawnDepth, *depth);
        }
    }
    return g;
}

std::vector<std::string> diagramDescription(const std::optional<DiagramGeometry>& geometry,
                                            std::string_view separator) {
    if (!geometry) {
        return {"No diagram: b and d must be positive and d' must not be negative."};
    }
    const DiagramGeometry& g = *geometry;
    std::vector<std::string> lines{
        "The section to scale, " + millimetresText(g.b, separator) +
            " wide, from the compression face to " + millimetresText(g.drawnDepth, separator) +
            "; the total depth is not an input, so the part below d is schematic.",
        "Compression bars, A's = " + inputText(g.AsPrime, separator) +
            " mm², at d' = " + millimetresText(g.dPrime, separator) + "; tension bars, As = " +
            inputText(g.As, separator) + " mm², at d = " + millimetresText(g.d, separator) + ".",
    };
    const std::string checkAxis =
        g.checkC ? "Neutral axis by the check of strain compatibility at c check = " +
                       millimetresText(*g.checkC, separator) + "."
                 : std::string();
    const auto addCheck = [&] {
        if (!g.checkC) {
            return;
        }
        lines.push_back(checkAxis);
        lines.push_back(
            "Strains by the check, to their own scale: " +
            fixedText(kCrushingStrain, 3, separator) +
            " at the compression face; εs' = " + strainText(g.strains->compression, separator) +
            " at d' (compression positive); εt = " + strainText(g.strains->tension, separator) +
            " at d (tension positive); zero at c check.");
    };
    if (!g.a) {
        addCheck();
        lines.emplace_back("No stress block and no forces: the analysis gave no result.");
        return lines;
    }
    std::string block = "Stress block 0.85 fc over a = " + millimetresText(*g.a, separator);
    if (g.c) {
        block +=
            "; neutral axis at c = a / β1 = " + millimetresText(*g.c, separator) + " (derived)";
    }
    lines.push_back(block + ".");
    addCheck();
    std::vector<std::string> forces;
    for (const DiagramForce& force : g.forces) {
        forces.push_back(forceLabel(force, separator) +
                         (pushes(force) ? " compression" : " tension") + " at " +
                         millimetresText(force.depth, separator));
    }
    lines.push_back("Forces: " + joined(forces) + ".");
    if (g.balancing) {
        const DiagramForce& force = *g.balancing;
        lines.push_back("Balancing them, as equilibrium implies (the design computes no " +
                        force.name + "): " + force.name + " = " + force.balances + " = " +
                        forceValue(force.kN, separator) +
                        (pushes(force) ? " compression" : " tension") + " at " +
                        millimetresText(force.depth, separator) + ".");
    }
    std::vector<std::string> arms;
    for (const DiagramLeverArm& arm : g.leverArms) {
        arms.push_back(leverArmLabel(arm, separator));
    }
    lines.push_back("Lever arms (derived for the drawing): " + joined(arms) + ".");
    return lines;
}

namespace {

// Whether a text is one line of letters, digits and signs of the scripts that need no
// shaping, with no tab or ampersand and no blank at its end: a text whose box the advance gives.
bool plainLine(const QString& text) {
    if (text.isEmpty() || text.back() == QLatin1Char(' ')) {
        return false;
    }
    return std::ranges::all_of(text, [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 0x20 && u <= 0x7E && u != '&') || (u >= 0xA0 && u <= 0x52F) ||
               (u >= 0x2000 && u <= 0x22FF);
    });
}

} // namespace

QSizeF diagramTextSize(const QFontMetricsF& metrics, const std::string& text) {
    const QString shown = qText(text);
    // The box of a single line is the font's height by the line's advance, and a pixel more
    // where its last glyph reaches past its advance: the same box as the general measure, which
    // breaks the text into lines first and takes several times as long.
    if (plainLine(shown)) {
        const double width =
            metrics.horizontalAdvance(shown) + (metrics.rightBearing(shown.back()) < 0 ? 1 : 0);
        return {std::ceil(width) + 2 * kTextPad, std::ceil(metrics.height())};
    }
    const QRectF box =
        metrics.boundingRect(QRectF(0, 0, 1e6, 1e6), Qt::AlignLeft | Qt::AlignTop, shown);
    return {std::ceil(box.width()) + 2 * kTextPad, std::ceil(box.height())};
}

DiagramLayout diagramLayout(const DiagramGeometry& g, const QRectF& area,
                            std::string_view separator) {
    const double w = area.width();
    constexpr double gap = 12;
    constexpr double leader = 12; // from a level's name to the section
    DiagramLayout layout{};

    // The texts first, since the columns are as wide as their texts.
    struct Level {
        double depth;
        std::string name;
    };
    std::vector<Level> levels{{g.dPrime, "d'"}, {g.d, "d"}};
    if (g.a) {
        levels.push_back({std::clamp(*g.a, 0.0, g.drawnDepth), "a"});
    }
    if (g.c && std::isfinite(*g.c) && *g.c >= 0) {
        levels.push_back({*g.c, "c (derived)"});
    }
    if (g.checkC) {
        levels.push_back({*g.checkC, "c check"});
    }
    // Strain values stand on the side of the zero line that the profile leaves free at their
    // depth: compression is drawn to the left, so a compression's value stands to the right.
    struct StrainValue {
        double depth;
        double strain; // compression positive
        std::string text;
    };
    std::vector<StrainValue> strainValues;
    // Without compression bars there is no εs' to tell.
    const bool compressionBars = g.AsPrime != 0;
    if (g.strains) {
        strainValues.push_back({0, kCrushingStrain, fixedText(kCrushingStrain, 3, separator)});
        if (compressionBars) {
            strainValues.push_back({g.dPrime, g.strains->compression,
                                    "εs' = " + strainText(g.strains->compression, separator)});
        }
        strainValues.push_back(
            {g.d, -g.strains->tension, "εt = " + strainText(g.strains->tension, separator)});
    }
    std::vector<DiagramForce> drawnForces = g.forces;
    if (g.balancing) {
        drawnForces.push_back(*g.balancing);
    }
    std::vector<std::string> forceTexts;
    for (std::size_t i = 0; i < drawnForces.size(); ++i) {
        const bool balancing = g.balancing && i == g.forces.size();
        forceTexts.push_back(balancing ? balancingLabel(drawnForces[i], separator)
                                       : forceLabel(drawnForces[i], separator));
    }
    layout.widthLabel = "b = " + millimetresText(g.b, separator);

    const double strainHalf = g.strains ? 0.06 * w : 0;
    const double blockWidth = g.a ? 0.035 * w : 0;
    const double longest = drawnForces.empty() ? 0 : 0.12 * w;
    // The columns, left to right: the levels' names, the section, the strains, the stress
    // block and the forces, their values, the lever arms. The section takes what is left; where
    // that leaves it too narrow to be drawn to the area's height, the texts are made smaller.
    double namesWidth = 0, strainLeft = 0, strainRight = 0, forceTextWidth = 0;
    double lineHeight = 0, besideSection = 0, top = 0, tall = 0, sectionRoom = 0;
    QFontMetricsF metrics(diagramFont());
    // Each text is measured once a size: the fit measures most labels, and placing them needs
    // the same sizes again.
    std::map<std::pair<int, std::string>, QSizeF> measured;
    const auto measure = [&](const std::string& text) {
        const auto [at, fresh] = measured.try_emplace({layout.fontPixels, text});
        if (fresh) {
            at->second = diagramTextSize(metrics, text);
        }
        return at->second;
    };
    for (const int pixels : {10, 9, 8}) {
        layout.fontPixels = pixels;
        metrics = QFontMetricsF(diagramFont(pixels));
        const auto widthOf = [&](const std::string& text) { return measure(text).width(); };
        lineHeight = std::ceil(metrics.height());
        namesWidth = 0;
        for (const Level& level : levels) {
            namesWidth = std::max(namesWidth, widthOf(level.name));
        }
        double leftText = 0;
        double rightText = 0;
        for (const StrainValue& value : strainValues) {
            double& side = value.strain >= 0 ? rightText : leftText;
            side = std::max(side, widthOf(value.text) + 3);
        }
        strainLeft = g.strains ? std::max(strainHalf, leftText) : 0;
        strainRight = g.strains ? std::max(strainHalf, rightText) : 0;
        forceTextWidth = 0;
        for (const std::string& text : forceTexts) {
            forceTextWidth = std::max(forceTextWidth, widthOf(text));
        }
        const double dimensionsWidth = static_cast<double>(g.leverArms.size()) * (lineHeight + 10);
        besideSection = (g.strains ? gap + strainLeft + strainRight : 0) + gap + blockWidth +
                        longest + (drawnForces.empty() ? 0 : 10) + forceTextWidth + gap +
                        dimensionsWidth;
        top = area.top() + lineHeight + 6;
        tall = area.bottom() - 4 - top;
        const double free = w - namesWidth - leader - besideSection;
        sectionRoom = std::clamp(free, 4.0, 0.28 * w);
        if (free >= std::min(g.b * tall / g.drawnDepth, 0.15 * w)) {
            break;
        }
    }
    const auto sizeOf = [&](const std::string& text) { return measure(text); };
    layout.scale = std::min(sectionRoom / g.b, tall / g.drawnDepth);
    const double sectionLeft = area.left() + namesWidth + leader;
    layout.section = QRectF(sectionLeft, top, g.b * layout.scale, g.drawnDepth * layout.scale);
    const QRectF& s = layout.section;
    // What is left over widens the gaps, up to a point, so that the parts stand apart.
    const double spare = std::max(0.0, w - namesWidth - leader - s.width() - besideSection);
    const double widen = std::min(spare / 3, 3 * gap);
    const auto level = [&](double depth) { return top + depth * layout.scale; };
    layout.compressionBarsY = level(g.dPrime);
    layout.tensionBarsY = level(g.d);
    layout.barRadius = std::clamp(0.03 * s.width(), 1.5, 5.0);
    if (g.a) {
        layout.stressBlock =
            QRectF(s.left(), top, s.width(), std::clamp(*g.a, 0.0, g.drawnDepth) * layout.scale);
    }
    if (g.c && std::isfinite(*g.c) && *g.c >= 0) {
        layout.neutralAxisY = level(*g.c);
    }
    if (g.checkC) {
        layout.checkAxisY = level(*g.checkC);
    }

    std::vector<DiagramLine>& lines = layout.lines;
    const auto add = [&](QPointF from, QPointF to, DiagramStroke stroke) {
        lines.push_back({QLineF(from, to), stroke});
    };
    // Solid down to d; below it the outline only stands for a depth that is not an input.
    add(s.topLeft(), s.topRight(), DiagramStroke::Outline);
    add(s.topLeft(), QPointF(s.left(), layout.tensionBarsY), DiagramStroke::Outline);
    add(s.topRight(), QPointF(s.right(), layout.tensionBarsY), DiagramStroke::Outline);
    if (s.bottom() > layout.tensionBarsY) {
        add(QPointF(s.left(), layout.tensionBarsY), s.bottomLeft(), DiagramStroke::Schematic);
        add(QPointF(s.right(), layout.tensionBarsY), s.bottomRight(), DiagramStroke::Schematic);
    }
    add(s.bottomLeft(), s.bottomRight(), DiagramStroke::Schematic);
    if (layout.neutralAxisY) {
        add(QPointF(s.left() - 4, *layout.neutralAxisY),
            QPointF(s.right() + 4, *layout.neutralAxisY), DiagramStroke::DesignAxis);
    }

    double x = s.right() + gap + widen;
    double zeroX = x;
    if (g.strains) {
        zeroX = x + strainLeft;
        const double yd = layout.tensionBarsY;
        const double largest = std::max(kCrushingStrain, std::abs(g.strains->tension));
        const double perStrain = strainHalf / largest;
        const QPointF face(zeroX - kCrushingStrain * perStrain, top);
        const QPointF atD(zeroX + g.strains->tension * perStrain, yd);
        layout.strainProfile = QPolygonF{QPointF(zeroX, top), face, atD, QPointF(zeroX, yd)};
        add(QPointF(zeroX, top), QPointF(zeroX, yd), DiagramStroke::Strain);
        add(QPointF(zeroX, top), face, DiagramStroke::Strain);
        add(face, atD, DiagramStroke::Strain);
        add(atD, QPointF(zeroX, yd), DiagramStroke::Strain);
        if (compressionBars) {
            add(QPointF(zeroX, layout.compressionBarsY),
                QPointF(zeroX - g.strains->compression * perStrain, layout.compressionBarsY),
                DiagramStroke::Strain);
        }
        x = zeroX + strainRight + gap + widen;
    }
    if (layout.checkAxisY) {
        add(QPointF(s.left() - 4, *layout.checkAxisY),
            QPointF(g.strains ? zeroX + strainRight : s.right() + 4, *layout.checkAxisY),
            DiagramStroke::CheckAxis);
    }

    layout.forcesX = x + blockWidth;
    const double fx = layout.forcesX;
    double deepestForce = 0;
    if (g.a) {
        layout.blockProfile = QRectF(x, top, blockWidth, layout.stressBlock->height());
        add(layout.blockProfile->bottomLeft(), layout.blockProfile->bottomRight(),
            DiagramStroke::ForceLine);
        add(layout.blockProfile->topLeft(), layout.blockProfile->bottomLeft(),
            DiagramStroke::ForceLine);
        add(layout.blockProfile->topLeft(), layout.blockProfile->topRight(),
            DiagramStroke::ForceLine);
    }
    double largest = 0;
    for (const DiagramForce& force : drawnForces) {
        largest = std::max(largest, std::abs(force.kN));
    }
    // Clear of the arrow heads, which reach 7 px past a shaft's end.
    const double labelsX = fx + longest + 10;
    for (std::size_t i = 0; i < drawnForces.size(); ++i) {
        const DiagramForce& force = drawnForces[i];
        const double length = largest > 0 ? longest * (std::abs(force.kN) / largest) : 0;
        const double y = level(std::clamp(force.depth, 0.0, g.drawnDepth));
        deepestForce = std::max(deepestForce, y);
        const QPointF atFace(fx, y);
        const QPointF away(fx + length, y);
        const bool compression = pushes(force);
        layout.arrows.push_back({compression ? away : atFace, compression ? atFace : away,
                                 compression, QPointF(labelsX, y), forceTexts[i],
                                 g.balancing && i == g.forces.size()});
        add(atFace, away, compression ? DiagramStroke::Compression : DiagramStroke::Tension);
    }
    if (g.a || !drawnForces.empty()) {
        add(QPointF(fx, top), QPointF(fx, std::max(layout.tensionBarsY, deepestForce)),
            DiagramStroke::ForceLine);
    }

    double dimensionX = labelsX + forceTextWidth + gap + widen + lineHeight + 5;
    for (const DiagramLeverArm& arm : g.leverArms) {
        const auto clampDepth = [&](double depth) { return std::clamp(depth, 0.0, g.drawnDepth); };
        const DiagramDimension dimension{
            dimensionX, level(clampDepth(std::min(arm.top, arm.bottom))),
            level(clampDepth(std::max(arm.top, arm.bottom))), leverArmLabel(arm, separator)};
        layout.leverArms.push_back(dimension);
        add(QPointF(dimension.x, dimension.top), QPointF(dimension.x, dimension.bottom),
            DiagramStroke::Dimension);
        add(QPointF(dimension.x - 3, dimension.top), QPointF(dimension.x + 3, dimension.top),
            DiagramStroke::Dimension);
        add(QPointF(dimension.x - 3, dimension.bottom), QPointF(dimension.x + 3, dimension.bottom),
            DiagramStroke::Dimension);
        dimensionX += lineHeight + 10;
    }

    // Then the texts, each where it belongs or as near to it as it is clear.
    LabelPlacer placer(area, lines, layout.labels);
    const double r = layout.barRadius;
    for (const double y : {layout.compressionBarsY, layout.tensionBarsY}) {
        placer.keepOut(QRectF(s.left(), y - r, s.width(), 2 * r));
    }
    for (const DiagramArrow& arrow : layout.arrows) {
        placer.keepOut(QRectF(arrow.head - QPointF(7, 7), QSizeF(14, 14)));
    }
    const double reach = area.height();
    const QSizeF widthSize = sizeOf(layout.widthLabel);
    // Over the section's middle; over a narrow one it overhangs to the left, above the levels'
    // names, and leaves the strains clear.
    const double widthLeft =
        std::max(area.left(), std::min(s.center().x() - widthSize.width() / 2,
                                       s.right() + gap - 2 - widthSize.width()));
    placer.place(
        {QRectF(widthLeft, s.top() - 3 - widthSize.height(), widthSize.width(), widthSize.height()),
         QRectF(area.left(), area.top(), widthSize.width(), widthSize.height())},
        layout.widthLabel, false, 0);

    std::stable_sort(levels.begin(), levels.end(),
                     [](const Level& x, const Level& y) { return x.depth < y.depth; });
    std::vector<double> nameTops;
    for (const Level& named : levels) {
        nameTops.push_back(level(named.depth) - lineHeight / 2);
    }
    nameTops = stacked(nameTops, std::vector<double>(levels.size(), lineHeight), area.top(),
                       area.bottom());
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const Level& named = levels[i];
        const double y = level(named.depth);
        const QSizeF size = sizeOf(named.name);
        const QRectF box =
            placer.place({QRectF(QPointF(s.left() - leader - size.width(), nameTops[i]), size)},
                         named.name, false, reach);
        lines.push_back({QLineF(QPointF(box.right() + 2, box.center().y()), QPointF(s.left(), y)),
                         DiagramStroke::Dimension});
    }
    if (s.bottom() - layout.tensionBarsY > 2 * lineHeight) {
        const std::string schematic = "schematic";
        const QSizeF size = sizeOf(schematic);
        const QRectF box(s.center().x() - size.width() / 2,
                         (layout.tensionBarsY + s.bottom()) / 2 - size.height() / 2, size.width(),
                         size.height());
        if (placer.isClear(box)) {
            placer.place({box}, schematic, false, 0);
        }
    }

    for (const StrainValue& value : strainValues) {
        const double y = level(value.depth);
        const QSizeF size = sizeOf(value.text);
        // The face's strain stands just under the face, clear of the width's label above it.
        const double middle = value.depth == 0 ? top + 2 + size.height() / 2 : y;
        const QRectF right = boxLeftAt(zeroX + 3, middle, size);
        const QRectF left = boxRightAt(zeroX - 3, middle, size);
        if (value.strain >= 0) {
            placer.place({right, left}, value.text, false, reach);
        } else {
            placer.place({left, right}, value.text, false, reach);
        }
    }

    // Values beside their arrows, in order of depth; one slid away keeps a leader to its level.
    std::vector<std::size_t> order(layout.arrows.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
        return layout.arrows[x].labelAt.y() < layout.arrows[y].labelAt.y();
    });
    std::vector<double> forceTops;
    std::vector<double> forceHeights;
    for (const std::size_t i : order) {
        forceTops.push_back(layout.arrows[i].labelAt.y() - lineHeight / 2);
        forceHeights.push_back(sizeOf(layout.arrows[i].label).height());
    }
    forceTops = stacked(forceTops, forceHeights, area.top(), area.bottom());
    for (std::size_t k = 0; k < order.size(); ++k) {
        const DiagramArrow& arrow = layout.arrows[order[k]];
        const double y = arrow.labelAt.y();
        const QSizeF size = sizeOf(arrow.label);
        const QRectF box =
            placer.place({QRectF(QPointF(labelsX, forceTops[k]), size)}, arrow.label, false, reach);
        const double firstLine = box.top() + lineHeight / 2;
        if (std::abs(firstLine - y) > 1) {
            lines.push_back(
                {QLineF(QPointF(box.left() - 2, firstLine), QPointF(fx + longest + 2, y)),
                 DiagramStroke::Dimension});
        }
    }

    // Each lever arm's value along its line, read from below, to its left.
    for (const DiagramDimension& dimension : layout.leverArms) {
        const QSizeF size = sizeOf(dimension.label);
        const double middle = (dimension.top + dimension.bottom) / 2;
        const QRectF box(dimension.x - 5 - size.height(), middle - size.width() / 2, size.height(),
                         size.width());
        const QRectF inside = box.translated(
            0, std::clamp(box.top(), area.top(), area.bottom() - box.height()) - box.top());
        placer.place({inside}, dimension.label, true, reach);
    }
    return layout;
}

void drawDiagram(QPainter& painter, const DiagramGeometry& g, const DiagramLayout& layout) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(diagramFont(layout.fontPixels));

    if (layout.stressBlock) {
        painter.fillRect(*layout.stressBlock, kBlockFill);
    }
    if (layout.blockProfile) {
        painter.fillRect(*layout.blockProfile, kBlockFill);
    }
    if (layout.strainProfile) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(kStrainFill);
        painter.drawPolygon(*layout.strainProfile);
        painter.setBrush(Qt::NoBrush);
    }
    if (g.AsPrime != 0) {
        drawBars(painter, layout, layout.compressionBarsY);
    }
    if (g.As != 0) {
        drawBars(painter, layout, layout.tensionBarsY);
    }
    for (const DiagramLine& line : layout.lines) {
        painter.setPen(penOf(line.stroke));
        painter.drawLine(line.line);
    }
    for (const DiagramArrow& arrow : layout.arrows) {
        drawArrowHead(painter, arrow.tail, arrow.head, arrow.compression ? kCompression : kTension,
                      arrow.balancing);
    }
    painter.setPen(Qt::black);
    for (const DiagramLabel& label : layout.labels) {
        const QString text = qText(label.text);
        if (!label.upright) {
            painter.drawText(label.box.adjusted(kTextPad, 0, -kTextPad, 0),
                             Qt::AlignLeft | Qt::AlignTop, text);
            continue;
        }
        painter.save();
        painter.translate(label.box.center());
        painter.rotate(-90);
        const double length = label.box.height();
        const double thick = label.box.width();
        painter.drawText(QRectF(-length / 2, -thick / 2, length, thick), Qt::AlignCenter, text);
        painter.restore();
    }
    painter.restore();
}
