#pragma once

#include "section.h"
#include "strain_check.h"

#include <QFont>
#include <QLineF>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QSizeF>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QFontMetricsF;
class QPainter;

// A force of the path the analysis took, as the moment formula uses it.
struct DiagramForce {
    std::string name; // as the working calls it: "Cc", "Cs", "T", "Ts", "(A's + As) fy"
    double kN;        // the analysis' own force, in kN
    double depth;     // mm below the compression face where it acts
    bool compressive; // whether a positive value pushes on the section
    // Where the design computes no such force: the sum of the design's forces that balances it,
    // e.g. "Cc + Cs" for T; empty for a force of the design's own.
    std::string balances;
};

// A lever arm of the moment formula, between two depths; derived for the drawing only.
struct DiagramLeverArm {
    std::string name; // the formula's own term, e.g. "d − a / 2"
    double top;       // mm below the compression face
    double bottom;
};

// The strains of the check by strain compatibility, zero at its neutral axis (the geometry's
// checkC): 0.003 at the compression face, and the two bar groups'.
struct DiagramStrains {
    double compression; // εs' at d', compression positive
    double tension;     // εt at d, tension positive: 0.003 (d − c) / c
};

// The section and its forces in mm and kN, before any scaling.
struct DiagramGeometry {
    double b, dPrime, d, AsPrime, As;
    double drawnDepth; // d + d', or deeper where the block or the neutral axis reach further
    std::optional<double> a, c, beta1;
    std::vector<DiagramForce> forces; // empty where the analysis gave no result
    std::vector<DiagramLeverArm> leverArms;
    std::optional<double> checkC; // the neutral axis of the check by strain compatibility
    // The force that equilibrium implies where the design computes none, so that the drawn
    // forces balance: T = Cc + Cs, or Cc = T + Ts, or Cc = (A's + As) fy.
    std::optional<DiagramForce> balancing;
    std::optional<DiagramStrains> strains; // where the sheet has the check, as checkC
};

// What can be drawn of a section: nothing where b or d is not positive or d' is negative.
[[nodiscard]] std::optional<DiagramGeometry>
diagramGeometry(const SectionParameters& section, const AnalysisWorking& working,
                const std::optional<AnalysisResult>& result, const StrainCheck* check = nullptr);

// The text equivalent of the drawing, one sentence a line.
[[nodiscard]] std::vector<std::string>
diagramDescription(const std::optional<DiagramGeometry>& geometry, std::string_view separator);

struct DiagramArrow {
    QPointF tail, head;
    bool compression;
    QPointF labelAt; // where its label belongs: the left end of its first line's middle
    std::string label;
    bool balancing = false; // the force that equilibrium implies, drawn open
};

struct DiagramDimension {
    double x, top, bottom; // a vertical dimension line
    std::string label;
};

// What a drawn line stands for, which decides its pen.
enum class DiagramStroke {
    Outline,     // the section down to d
    Schematic,   // the section below d, which is not an input
    DesignAxis,  // the neutral axis c = a / β1
    CheckAxis,   // the check's neutral axis
    Strain,      // the strain profile and its zero line
    ForceLine,   // the face against which the forces act, and the stress block's edge
    Compression, // an arrow's shaft
    Tension,
    Dimension, // lever arms, their ticks, and the leaders from labels to their levels
};

struct DiagramLine {
    QLineF line;
    DiagramStroke stroke;
};

// A text placed where no other text and no line is: its box is the font's, from
// diagramFont(fontPixels); a text with a line break is two lines, left aligned.
struct DiagramLabel {
    QRectF box;
    std::string text;
    bool upright = false; // read from below, along a vertical dimension
};

// The drawing laid out in an area: one scale, px per mm, for both directions of the section;
// forces drawn as arrows whose lengths follow their magnitudes; the strains to a scale of their
// own. Every line and every text that drawDiagram draws is in lines and labels.
struct DiagramLayout {
    double scale;
    QRectF section; // b wide, drawnDepth deep
    double compressionBarsY, tensionBarsY;
    double barRadius;
    std::optional<QRectF> stressBlock;  // over the section
    std::optional<QRectF> blockProfile; // the stress block beside the strains, at forcesX
    std::optional<double> neutralAxisY;
    std::optional<double> checkAxisY;
    std::optional<QPolygonF> strainProfile; // the strains, compression left of the zero line
    std::string widthLabel;                 // "b = 300 mm", above the section
    double forcesX;                         // where the arrows start or end
    std::vector<DiagramArrow> arrows;
    std::vector<DiagramDimension> leverArms;
    std::vector<DiagramLine> lines;
    std::vector<DiagramLabel> labels;
    int fontPixels = 10; // the size of diagramFont that the labels are measured in
};

// The font the labels are measured and drawn in, its size in layout units (px of a 96 dpi
// screen).
[[nodiscard]] QFont diagramFont(int pixels = 10);

// The box a label takes in the metrics' font: as wide as the text, with a pixel to spare on
// each side, and as tall as its lines.
[[nodiscard]] QSizeF diagramTextSize(const QFontMetricsF& metrics, const std::string& text);

[[nodiscard]] DiagramLayout diagramLayout(const DiagramGeometry& geometry, const QRectF& area,
                                          std::string_view separator);

// Draws as vectors, in colours and line styles that stay apart in greyscale and for the common
// kinds of colour blindness.
void drawDiagram(QPainter& painter, const DiagramGeometry& geometry, const DiagramLayout& layout);
