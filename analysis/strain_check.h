#pragma once

#include "section.h"

#include <optional>
#include <string_view>
#include <variant>

// An independent check of a section's moment by strain compatibility, beside the design's
// analyseSection and never a step of it: the design's results stay what they are, and the check
// tells how far they are from a strain-compatibility analysis of the same section.
//
// Assumptions: plane sections; the concrete crushes at a strain of 0.003; Es = 200,000 MPa, so
// that Es times 0.003 is 600 MPa; the steel is elastic-perfectly plastic at fy in tension and in
// compression; the concrete carries 0.85 fc over a block a = beta1 c deep, with no cap on the
// depth, and nothing in tension; a bar group that lies within the block (its depth y <= a)
// displaces 0.85 fc of block stress over its own area. beta1 is ACI 318-19's (codeBeta1, with
// its breakpoints at 28 and 55 MPa), not the design's Beta1 (30 and 58 MPa): for 28 < fc < 58
// the check's block is a little shallower than the design's.

// beta1 of ACI 318-19 Table 22.2.2.4.3 for a concrete strength in MPa: 0.85 for fc <= 28,
// 0.85 - 0.05 (fc - 28) / 7 for 28 < fc < 55, 0.65 for fc >= 55; not a number for not a number.
[[nodiscard]] double codeBeta1(double fc);

// What a bar group is doing at the check's neutral axis. Strains and stresses are compression
// positive.
enum class BarRegime {
    YieldingInCompression,
    ElasticInCompression,
    Unstrained,
    ElasticInTension,
    YieldingInTension,
};

// One group of bars at the check's neutral axis.
struct BarGroupCheck {
    double y;      // depth from the compression face, mm
    double area;   // mm²
    double strain; // 0.003 (c - y) / c
    double stress; // the steel's own stress, Es times the strain within +-fy, MPa
    bool inBlock;  // y <= a: the group displaces block concrete
    double force;  // area times (stress less 0.85 fc when inBlock), N
    BarRegime regime;
};

// The section at one neutral-axis depth; at the check's c the forces balance.
struct StrainCheck {
    double beta1;
    double c;                      // neutral-axis depth from the compression face, mm
    double a;                      // beta1 c, mm
    double Cc;                     // concrete block force, 0.85 fc b a, N
    BarGroupCheck compressionBars; // A's at d'
    BarGroupCheck tensionBars;     // As at d
    // Mn check, kN-m: (Cc (d - a/2) + the sum of each group's force times (d - y)) / 1,000,000,
    // taken about the tension bars, whose own lever arm is zero.
    double Mn;
};

// Why the check gives no moment for a section.
enum class CheckNotApplicable {
    NotFinite,                   // an input is infinite or not a number
    WidthNotPositive,            // b <= 0
    DepthNotPositive,            // d <= 0
    TensionBarsNotPositive,      // As <= 0
    SteelStrengthNotPositive,    // fy <= 0
    ConcreteStrengthNotPositive, // fc <= 0
    CompressionBarsNegative,     // A's < 0
    CompressionDepthOutside,     // d' < 0 or d' >= d
    NoNeutralAxis,               // bars at the face outweigh the tension bars at every depth
    OutOfRange,                  // a value left the range of a double
};

using StrainCheckOutcome = std::variant<StrainCheck, CheckNotApplicable>;

// The check by strain compatibility: the smallest neutral-axis depth c at which the force sum
// (compression positive) reaches zero, to the last place of a double, and the moment there: the
// sum forceSum(strainStateAt(section, c)) is not negative at c and negative one double below,
// and negative at every depth further down. Where rounding makes the sum rise unevenly within a
// few units in the last place of the root, c is one of the doubles there at which it turns.
[[nodiscard]] StrainCheckOutcome checkByStrainCompatibility(const SectionParameters& section);

// The section's strains, stresses, forces and moment at a given neutral-axis depth c > 0, by
// the check's own arithmetic; equilibrium is not asked for.
[[nodiscard]] StrainCheck strainStateAt(const SectionParameters& section, double c);

// Compression positive: zero at the check's c.
[[nodiscard]] double forceSum(const StrainCheck& state);

// The design's Mn divided by Mn check, when Mn check is positive.
[[nodiscard]] std::optional<double> checkRatio(double designMn, const StrainCheck& check);

// By how many percent the design's Mn lies above Mn check, when that is more than 2 %: the
// caution the engineer must see.
[[nodiscard]] std::optional<double> checkCaution(double designMn, const StrainCheck& check);

// In words, for the calculation sheet and the batch mode's note; a reason reads after "the
// check does not apply: ".
[[nodiscard]] std::string_view barRegimeText(BarRegime regime);
[[nodiscard]] std::string_view notApplicableText(CheckNotApplicable reason);
