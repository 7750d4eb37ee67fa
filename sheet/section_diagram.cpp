#include "section_diagram.h"

#include "fixed_numbers.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace {

std::string forceLabel(const DiagramForce& force, std::string_view separator) {
    return force.name + " = " + kilonewtonsText(force.kN, separator);
}

std::string leverArmLabel(const DiagramLeverArm& arm, std::string_view separator) {
    return arm.name + " = " + millimetresText(arm.bottom - arm.top, separator);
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

// Okabe and Ito's palette: told apart with every common colour vision deficiency, and the
// three used here are light, middle and dark grey when printed without colour.
const QColor kBlockFill(245, 207, 128);
const QColor kCompression(213, 94, 0);
const QColor kTension(0, 114, 178);
const QColor kDimension(85, 85, 85);

void drawArrowHead(QPainter& painter, QPointF tail, QPointF head, const QColor& colour) {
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
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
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

// Label heights apart, in the order of the levels, so that close levels keep readable names;
// each label keeps a leader to its own level.
std::vector<double> spread(std::vector<double> levels, double apart) {
    for (std::size_t i = 1; i < levels.size(); ++i) {
        levels[i] = std::max(levels[i], levels[i - 1] + apart);
    }
    return levels;
}

QString qText(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

std::optional<DiagramGeometry> diagramGeometry(const SectionParameters& section,
                                               const AnalysisWorking& working,
                                               const std::optional<AnalysisResult>& result,
                                               std::optional<double> checkC) {
    const auto [b, dPrime, d, AsPrime, As, fc, fy] = section;
    for (const double value : {b, dPrime, d, AsPrime, As}) {
        if (!std::isfinite(value)) {
            return std::nullopt;
        }
    }
    if (!(b > 0) || !(d > 0) || dPrime < 0) {
        return std::nullopt;
    }
    DiagramGeometry g{
        b,  dPrime, d,           AsPrime, As, d + dPrime, std::nullopt, std::nullopt, working.beta1,
        {}, {},     std::nullopt};
    if (checkC && std::isfinite(*checkC) && *checkC > 0) {
        g.checkC = checkC;
        g.drawnDepth = std::max(g.drawnDepth, *checkC);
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
    if (working.Cc) {
        const double Cs = working.Cs5 ? *working.Cs5 : working.Cs2.value_or(0);
        g.forces = {{"Cc", *working.Cc / 1000, halfBlock, true}, {"Cs", Cs / 1000, dPrime, true}};
        g.leverArms = {{"d − a / 2", halfBlock, d}, {"d − d'", dPrime, d}};
    } else if (working.T && working.Ts) {
        g.forces = {{"T", *working.T / 1000, d, false}, {"Ts", *working.Ts / 1000, dPrime, false}};
        g.leverArms = {{"d − a / 2", halfBlock, d}, {"d' − a / 2", halfBlock, dPrime}};
    } else if (working.F9) {
        g.forces = {{"(A's + As) fy", *working.F9 / 1000, d, false}};
        g.leverArms = {{"d − a / 2", halfBlock, d}};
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
    if (!g.a) {
        if (g.checkC) {
            lines.push_back(checkAxis);
        }
        lines.emplace_back("No stress block and no forces: the analysis gave no result.");
        return lines;
    }
    std::string block = "Stress block 0.85 fc over a = " + millimetresText(*g.a, separator);
    if (g.c) {
        block +=
            "; neutral axis at c = a / β1 = " + millimetresText(*g.c, separator) + " (derived)";
    }
    lines.push_back(block + ".");
    if (g.checkC) {
        lines.push_back(checkAxis);
    }
    std::vector<std::string> forces;
    for (const DiagramForce& force : g.forces) {
        forces.push_back(forceLabel(force, separator) +
                         (pushes(force) ? " compression" : " tension") + " at " +
                         millimetresText(force.depth, separator));
    }
    lines.push_back("Forces: " + joined(forces) + ".");
    std::vector<std::string> arms;
    for (const DiagramLeverArm& arm : g.leverArms) {
        arms.push_back(leverArmLabel(arm, separator));
    }
    lines.push_back("Lever arms (derived for the drawing): " + joined(arms) + ".");
    return lines;
}

DiagramLayout diagramLayout(const DiagramGeometry& g, const QRectF& area,
                            std::string_view separator) {
    const double w = area.width();
    const double h = area.height();
    const double room = 0.28 * w;
    const double top = area.top() + 0.08 * h;
    const double tall = 0.88 * h;
    DiagramLayout layout{};
    layout.scale = std::min(room / g.b, tall / g.drawnDepth);
    layout.section =
        QRectF(area.left() + 0.14 * w, top, g.b * layout.scale, g.drawnDepth * layout.scale);
    const auto level = [&](double depth) { return top + depth * layout.scale; };
    layout.compressionBarsY = level(g.dPrime);
    layout.tensionBarsY = level(g.d);
    layout.barRadius = std::clamp(0.03 * layout.section.width(), 1.5, 5.0);
    layout.widthLabel = "b = " + millimetresText(g.b, separator);
    if (g.a) {
        const double blockDepth = std::clamp(*g.a, 0.0, g.drawnDepth);
        layout.stressBlock =
            QRectF(layout.section.left(), top, layout.section.width(), blockDepth * layout.scale);
    }
    if (g.c && std::isfinite(*g.c) && *g.c >= 0) {
        layout.neutralAxisY = level(*g.c);
    }
    if (g.checkC) {
        layout.checkAxisY = level(*g.checkC);
    }

    layout.forcesX = area.left() + 0.50 * w;
    const double longest = 0.18 * w;
    double largest = 0;
    for (const DiagramForce& force : g.forces) {
        largest = std::max(largest, std::abs(force.kN));
    }
    for (const DiagramForce& force : g.forces) {
        const double length = largest > 0 ? longest * (std::abs(force.kN) / largest) : 0;
        const double y = level(std::clamp(force.depth, 0.0, g.drawnDepth));
        const QPointF atFace(layout.forcesX, y);
        const QPointF away(layout.forcesX + length, y);
        const bool compression = pushes(force);
        layout.arrows.push_back({compression ? away : atFace, compression ? atFace : away,
                                 compression, QPointF(layout.forcesX + longest + 8, y),
                                 forceLabel(force, separator)});
    }
    for (std::size_t i = 0; i < g.leverArms.size(); ++i) {
        const DiagramLeverArm& arm = g.leverArms[i];
        const auto clampDepth = [&](double depth) { return std::clamp(depth, 0.0, g.drawnDepth); };
        layout.leverArms.push_back({area.left() + (0.88 + 0.09 * static_cast<double>(i)) * w,
                                    level(clampDepth(std::min(arm.top, arm.bottom))),
                                    level(clampDepth(std::max(arm.top, arm.bottom))),
                                    leverArmLabel(arm, separator)});
    }
    return layout;
}

void drawDiagram(QPainter& painter, const DiagramGeometry& g, const DiagramLayout& layout) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = painter.font();
    font.setPixelSize(10);
    painter.setFont(font);
    const QRectF& s = layout.section;

    if (layout.stressBlock) {
        painter.fillRect(*layout.stressBlock, kBlockFill);
    }
    // Solid down to d; below it the outline only stands for a depth that is not an input.
    painter.setPen(QPen(Qt::black, 1.2));
    painter.drawLine(s.topLeft(), s.topRight());
    painter.drawLine(s.topLeft(), QPointF(s.left(), layout.tensionBarsY));
    painter.drawLine(s.topRight(), QPointF(s.right(), layout.tensionBarsY));
    painter.setPen(QPen(kDimension, 1, Qt::DotLine));
    painter.drawLine(QPointF(s.left(), layout.tensionBarsY), s.bottomLeft());
    painter.drawLine(QPointF(s.right(), layout.tensionBarsY), s.bottomRight());
    painter.drawLine(s.bottomLeft(), s.bottomRight());

    if (g.AsPrime != 0) {
        drawBars(painter, layout, layout.compressionBarsY);
    }
    if (g.As != 0) {
        drawBars(painter, layout, layout.tensionBarsY);
    }
    if (layout.neutralAxisY) {
        painter.setPen(QPen(Qt::black, 1, Qt::DashDotLine));
        painter.drawLine(QPointF(s.left() - 4, *layout.neutralAxisY),
                         QPointF(layout.forcesX, *layout.neutralAxisY));
    }
    if (layout.checkAxisY) {
        painter.setPen(QPen(kCompression, 1, Qt::DotLine));
        painter.drawLine(QPointF(s.left() - 4, *layout.checkAxisY),
                         QPointF(layout.forcesX, *layout.checkAxisY));
    }

    // Names of the levels, left of the section.
    std::vector<std::pair<double, QString>> levels{{layout.compressionBarsY, QStringLiteral("d'")},
                                                   {layout.tensionBarsY, QStringLiteral("d")}};
    if (layout.stressBlock) {
        levels.emplace_back(layout.stressBlock->bottom(), QStringLiteral("a"));
    }
    if (layout.neutralAxisY) {
        levels.emplace_back(*layout.neutralAxisY, QStringLiteral("c (derived)"));
    }
    if (layout.checkAxisY) {
        levels.emplace_back(*layout.checkAxisY, QStringLiteral("c check"));
    }
    std::stable_sort(levels.begin(), levels.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<double> ys;
    for (const auto& level : levels) {
        ys.push_back(level.first);
    }
    const std::vector<double> placed = spread(ys, 11);
    for (std::size_t i = 0; i < levels.size(); ++i) {
        painter.setPen(QPen(kDimension, 0.6));
        painter.drawLine(QPointF(s.left() - 12, placed[i]), QPointF(s.left(), levels[i].first));
        painter.setPen(Qt::black);
        painter.drawText(QRectF(s.left() - 92, placed[i] - 8, 78, 16),
                         Qt::AlignRight | Qt::AlignVCenter, levels[i].second);
    }
    painter.drawText(QRectF(s.left() - 40, s.top() - 18, s.width() + 80, 16),
                     Qt::AlignHCenter | Qt::AlignBottom, qText(layout.widthLabel));
    if (s.bottom() - layout.tensionBarsY > 14) {
        painter.setPen(kDimension);
        painter.drawText(
            QRectF(s.left(), layout.tensionBarsY, s.width(), s.bottom() - layout.tensionBarsY),
            Qt::AlignCenter | Qt::TextWordWrap, QStringLiteral("schematic"));
    }

    if (!layout.arrows.empty()) {
        painter.setPen(QPen(kDimension, 0.8));
        painter.drawLine(QPointF(layout.forcesX, s.top()),
                         QPointF(layout.forcesX, layout.tensionBarsY));
    }
    std::vector<std::size_t> order(layout.arrows.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
        return layout.arrows[x].labelAt.y() < layout.arrows[y].labelAt.y();
    });
    std::vector<double> labelYs;
    for (const std::size_t i : order) {
        labelYs.push_back(layout.arrows[i].labelAt.y());
    }
    labelYs = spread(labelYs, 12);
    for (std::size_t k = 0; k < order.size(); ++k) {
        const DiagramArrow& arrow = layout.arrows[order[k]];
        const QColor colour = arrow.compression ? kCompression : kTension;
        painter.setPen(QPen(colour, 2, arrow.compression ? Qt::SolidLine : Qt::DashLine));
        painter.drawLine(arrow.tail, arrow.head);
        drawArrowHead(painter, arrow.tail, arrow.head, colour);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(arrow.labelAt.x(), labelYs[k] - 8, 200, 16),
                         Qt::AlignLeft | Qt::AlignVCenter, qText(arrow.label));
    }

    for (const DiagramDimension& arm : layout.leverArms) {
        painter.setPen(QPen(kDimension, 0.8));
        painter.drawLine(QPointF(arm.x, arm.top), QPointF(arm.x, arm.bottom));
        painter.drawLine(QPointF(arm.x - 3, arm.top), QPointF(arm.x + 3, arm.top));
        painter.drawLine(QPointF(arm.x - 3, arm.bottom), QPointF(arm.x + 3, arm.bottom));
        painter.save();
        painter.translate(arm.x - 2, (arm.top + arm.bottom) / 2);
        painter.rotate(-90);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(-150, -16, 300, 14), Qt::AlignHCenter | Qt::AlignBottom,
                         qText(arm.label));
        painter.restore();
    }
    painter.restore();
}
