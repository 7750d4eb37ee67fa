#pragma once

#include "section.h"

#include <QPointF>
#include <QRectF>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QPainter;

// A force of the path the analysis took, as the moment formula uses it.
struct DiagramForce {
    std::string name; // as the working calls it: "Cc", "Cs", "T", "Ts", "(A's + As) fy"
    double kN;        // the analysis' own force, in kN
    double depth;     // mm below the compression face where it acts
    bool compressive; // whether a positive value pushes on the section
};

// A lever arm of the moment formula, between two depths; derived for the drawing only.
struct DiagramLeverArm {
    std::string name; // the formula's own term, e.g. "d − a / 2"
    double top;       // mm below the compression face
    double bottom;
};

// The section and its forces in mm and kN, before any scaling.
struct DiagramGeometry {
    double b, dPrime, d, AsPrime, As;
    double drawnDepth; // d + d', or deeper where the block or the neutral axis reach further
    std::optional<double> a, c, beta1;
    std::vector<DiagramForce> forces; // empty where the analysis gave no result
    std::vector<DiagramLeverArm> leverArms;
    std::optional<double> checkC; // the neutral axis of the check by strain compatibility
};

// What can be drawn of a section: nothing where b or d is not positive or d' is negative.
[[nodiscard]] std::optional<DiagramGeometry>
diagramGeometry(const SectionParameters& section, const AnalysisWorking& working,
                const std::optional<AnalysisResult>& result,
                std::optional<double> checkC = std::nullopt);

// The text equivalent of the drawing, one sentence a line.
[[nodiscard]] std::vector<std::string>
diagramDescription(const std::optional<DiagramGeometry>& geometry, std::string_view separator);

struct DiagramArrow {
    QPointF tail, head;
    bool compression;
    QPointF labelAt; // left end of the label's base line
    std::string label;
};

struct DiagramDimension {
    double x, top, bottom; // a vertical dimension line
    std::string label;
};

// The drawing laid out in an area: one scale, px per mm, for both directions of the section;
// forces drawn as arrows whose lengths follow their magnitudes.
struct DiagramLayout {
    double scale;
    QRectF section; // b wide, drawnDepth deep
    double compressionBarsY, tensionBarsY;
    double barRadius;
    std::optional<QRectF> stressBlock;
    std::optional<double> neutralAxisY;
    std::optional<double> checkAxisY;
    std::string widthLabel; // "b = 300 mm", above the section
    double forcesX;         // where the arrows start or end
    std::vector<DiagramArrow> arrows;
    std::vector<DiagramDimension> leverArms;
};

[[nodiscard]] DiagramLayout diagramLayout(const DiagramGeometry& geometry, const QRectF& area,
                                          std::string_view separator);

// Draws as vectors, in colours and line styles that stay apart in greyscale and for the common
// kinds of colour blindness.
void drawDiagram(QPainter& painter, const DiagramGeometry& geometry, const DiagramLayout& layout);
