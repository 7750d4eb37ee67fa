#pragma once

// The code's design strength of a section by ACI 318-19, from the check by strain
// compatibility, and the one rule of the cautions that every front end shows beside a moment.
// The design's own Mn and condition are not touched: they stay what analyseSection gives.

#include "section.h"
#include "section_analysis.h"
#include "strain_check.h"

#include <optional>
#include <string_view>
#include <vector>

// Es, MPa, as the check takes it.
inline constexpr double kSteelModulus = 200000;

// ACI 318-19 Table 21.2.2, for members with ties ("other" transverse reinforcement), by the net
// tensile strain of the extreme tension steel.
enum class StrainClass {
    TensionControlled,     // eps t >= eps ty + 0.003: phi 0.90
    Transition,            // between: phi = 0.65 + 0.25 (eps t - eps ty) / 0.003
    CompressionControlled, // eps t <= eps ty: phi 0.65
};

struct DesignStrength {
    double epsT;  // net tensile strain at d, 0.003 (d - c) / c, from the check's c
    double epsTy; // fy / Es
    StrainClass strainClass;
    double phi;
    double phiMn; // phi times Mn check, kN-m
    double AsMin; // ACI 318-19 9.6.1.2: max(0.25 sqrt(fc), 1.4) / fy b d, mm²
};

// The tension steel's strain is taken at d, the centroid of the tension bars: with one layer
// that is the extreme bar; with several the extreme one lies deeper and strains more, so phi errs
// on the safe side.
[[nodiscard]] DesignStrength designStrengthOf(const SectionParameters& section,
                                              const StrainCheck& check);

// The class as the sheet and the batch mode name it: "tension-controlled", "transition",
// "compression-controlled".
[[nodiscard]] std::string_view strainClassText(StrainClass strainClass);

// The class and phi of Table 21.2.2 for a net tensile strain and the steel's yield strain.
[[nodiscard]] StrainClass strainClassOf(double epsT, double epsTy);
[[nodiscard]] double phiOf(double epsT, double epsTy);

// ACI 318-19 9.6.1.2, mm², with fc and fy in MPa and b and d in mm.
[[nodiscard]] double minimumTensionSteel(const SectionParameters& section);

// The area of tension steel, A's and the rest kept, for which phi Mn reaches Mu (kN-m): what the
// analysis requires, for the waiver of 9.6.1.3. None where no area up to a very large one gives
// a design strength of Mu.
[[nodiscard]] std::optional<double> requiredTensionSteel(const SectionParameters& section,
                                                         double Mu);

// Whether a reason for the check not to apply is a section outside the physical domain: b, d,
// As, fy or fc not positive, A's or d' negative, d' not less than d.
[[nodiscard]] bool outsidePhysicalDomain(CheckNotApplicable reason);

// What the engineer must be told of a moment: the one rule of the cautions.
enum class CautionKind {
    NotPhysical,          // the section is outside the physical domain
    AboveCheck,           // the design's Mn more than 2 % above Mn check
    BelowMinimumSteel,    // As below As,min (and not waived by 9.6.1.3 with Mu given)
    NotTensionControlled, // a transition or compression-controlled section
};

struct Caution {
    CautionKind kind;
    // AboveCheck: the percentage above; BelowMinimumSteel: As,min, mm²; NotTensionControlled:
    // eps t; NotPhysical: unused.
    double value = 0;
    std::optional<CheckNotApplicable> reason = {}; // NotPhysical: which input
    std::optional<StrainClass> strainClass = {};   // NotTensionControlled
    std::optional<double> AsRequired = {};         // BelowMinimumSteel with Mu: As,req, mm²
};

// Every caution that applies to a recalculation, in the order above. Mu, kN-m, where given,
// settles the waiver of the minimum steel: As >= 4/3 As,req lifts that caution. With a notice
// in place of a result (no check), none.
[[nodiscard]] std::vector<Caution> cautionsOf(const SectionAnalysis& analysis,
                                              std::optional<double> Mu = {});
// The same from the parts, into a list that is cleared first.
void addCautions(const SectionParameters& section, const std::optional<AnalysisResult>& result,
                 const StrainCheckOutcome& check, std::optional<double> Mu,
                 std::vector<Caution>& cautions);

// The verdict on a demand Mu, kN-m: OK asks phi Mn >= Mu and a tension-controlled section (the
// code allows less, but a beam designed so is conservative).
enum class Verdict { Ok, NotOk };
struct VerdictOf {
    Verdict verdict;
    double utilisation; // Mu / phi Mn
    bool shortOfDemand; // phi Mn < Mu
    bool notTensionControlled;
};
[[nodiscard]] VerdictOf verdictOf(const DesignStrength& strength, double Mu);
