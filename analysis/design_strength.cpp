/*
 * Turns the outcome of a strain compatibility check into a design strength, and from that derives
 * the required steel, the cautions and the verdict. designStrengthOf starts from the c and Mn of a
 * finished check and works out strain, class and phi in that order. requiredTensionSteel repeats
 * the check and the reduction for one trial area after another. addCautions draws on both, while
 * verdictOf needs only a finished DesignStrength. No state is kept between calls.
 */
#include "design_strength.h"

#include <algorithm>
#include <cmath>
#include <variant>

namespace {

// Used twice: as the strain at the compression face when eps t is worked out, and as the width of
// the transition band above eps ty.
constexpr double kCrushingStrain = 0.003;

// As,req is found by halving; this many halvings bring it to the last places of a double.
constexpr int kHalvings = 200;
// Doublings of the trial area before no area is taken to give the demand.
constexpr int kDoublings = 64;

// The design strength of the section with another area of tension steel, if the check applies.
std::optional<double> phiMnWith(SectionParameters section, double As) {
    // The section is passed by value, so the caller's own area is untouched.
    section.As = As;
    const StrainCheckOutcome outcome = checkByStrainCompatibility(section);
    const auto* check = std::get_if<StrainCheck>(&outcome);
    if (check == nullptr) {
        return std::nullopt;
    }
    return designStrengthOf(section, *check).phiMn;
}

// An area without a design strength counts as falling short, so the search goes on to larger areas
// instead of stopping there.
bool reaches(const std::optional<double>& phiMn, double Mu) {
    return phiMn && *phiMn >= Mu;
}

} // namespace

std::string_view strainClassText(StrainClass strainClass) {
    switch (strainClass) {
    case StrainClass::TensionControlled:
        return "tension-controlled";
    case StrainClass::Transition:
        break;
    case StrainClass::CompressionControlled:
        return "compression-controlled";
    }
    return "transition";
}

// Both limits belong to the outer classes, and a strain that is not a number fails both tests and
// ends as a transition.
StrainClass strainClassOf(double epsT, double epsTy) {
    if (epsT <= epsTy) {
        return StrainClass::CompressionControlled;
    }
    if (epsT >= epsTy + kCrushingStrain) {
        return StrainClass::TensionControlled;
    }
    return StrainClass::Transition;
}

double phiOf(double epsT, double epsTy) {
    switch (strainClassOf(epsT, epsTy)) {
    case StrainClass::CompressionControlled:
        return 0.65;
    case StrainClass::TensionControlled:
        return 0.90;
    case StrainClass::Transition:
        break;
    }
    // The line meets 0.65 and 0.90 at the ends of the band, so phi does not jump. With eps ty
    // 0.002, eps t 0.0029766 gives 0.65 + 0.25 x 0.0009766 / 0.003 = 0.7314.
    return 0.65 + ((0.25 * (epsT - epsTy)) / kCrushingStrain);
}

double minimumTensionSteel(const SectionParameters& section) {
    return ((std::max(0.25 * std::sqrt(section.fc), 1.4) / section.fy) * section.b) * section.d;
}

DesignStrength designStrengthOf(const SectionParameters& section, const StrainCheck& check) {
    DesignStrength strength{};
    // Similar triangles about the neutral axis: d 500 and c 110.73 give 0.003 x 389.27 / 110.73 =
    // 0.010547. Class and phi read both strains, so these are set first.
    strength.epsT = (kCrushingStrain * (section.d - check.c)) / check.c;
    strength.epsTy = section.fy / kSteelModulus;
    strength.strainClass = strainClassOf(strength.epsT, strength.epsTy);
    strength.phi = phiOf(strength.epsT, strength.epsTy);
    strength.phiMn = strength.phi * check.Mn;
    strength.AsMin = minimumTensionSteel(section);
    return strength;
}

std::optional<double> requiredTensionSteel(const SectionParameters& section, double Mu) {
    // Written as a negation so that a Mu that is not a number also returns here.
    if (!(Mu > 0)) {
        return 0.0;
    }
    // Where the minimum steel matters the section is lightly reinforced and tension-controlled,
    // and there the design strength grows with the area: the smallest area that reaches Mu is
    // found by halving between one that does not and one that does.
    double low = 0;
    // An area of zero would stay zero however often it is doubled.
    double high = section.As > 0 ? section.As : 1.0;
    int doublings = 0;
    while (!reaches(phiMnWith(section, high), Mu)) {
        if (++doublings > kDoublings) {
            return std::nullopt;
        }
        // The area that just failed becomes the lower bound. From 400 mm² in the tests' 300 x 500
        // section, a Mu of 150 fails at 400 and 800 and is reached at 1600, which leaves 800 to
        // 1600 to halve.
        low = high;
        high *= 2;
    }
    for (int halving = 0; halving < kHalvings; ++halving) {
        const double middle = low + ((high - low) / 2);
        // No double is left between the bounds, so further halvings would change nothing.
        if (middle <= low || middle >= high) {
            break;
        }
        (reaches(phiMnWith(section, middle), Mu) ? high : low) = middle;
    }
    // Each value high has held since the first loop passed the test, so the area returned reaches
    // Mu itself; low may fall just short.
    return high;
}

bool outsidePhysicalDomain(CheckNotApplicable reason) {
    switch (reason) {
    case CheckNotApplicable::WidthNotPositive:
    case CheckNotApplicable::DepthNotPositive:
    case CheckNotApplicable::TensionBarsNotPositive:
    case CheckNotApplicable::SteelStrengthNotPositive:
    case CheckNotApplicable::ConcreteStrengthNotPositive:
    case CheckNotApplicable::CompressionBarsNegative:
    case CheckNotApplicable::CompressionDepthOutside:
        return true;
    // These say nothing definite about a single dimension or strength, so they raise no caution.
    case CheckNotApplicable::NotFinite:
    case CheckNotApplicable::NoNeutralAxis:
    case CheckNotApplicable::OutOfRange:
        break;
    }
    return false;
}

std::vector<Caution> cautionsOf(const SectionAnalysis& analysis, std::optional<double> Mu) {
    std::vector<Caution> cautions;
    if (analysis.check) {
        addCautions(analysis.section, analysis.result, *analysis.check, Mu, cautions);
    }
    return cautions;
}

void addCautions(const SectionParameters& section, const std::optional<AnalysisResult>& result,
                 const StrainCheckOutcome& outcome, std::optional<double> Mu,
                 std::vector<Caution>& cautions) {
    cautions.clear();
    if (const auto* reason = std::get_if<CheckNotApplicable>(&outcome)) {
        if (outsidePhysicalDomain(*reason)) {
            cautions.push_back({.kind = CautionKind::NotPhysical, .reason = *reason});
        }
        // Without a check there is no c or Mn, and the rules below all need them.
        return;
    }
    const StrainCheck& check = std::get<StrainCheck>(outcome);
    if (result) {
        if (const auto above = checkCaution(result->Mn, check)) {
            cautions.push_back({.kind = CautionKind::AboveCheck, .value = *above});
        }
    }
    const DesignStrength strength = designStrengthOf(section, check);
    if (section.As < strength.AsMin) {
        // 9.6.1.3: the minimum is waived where the steel is a third more than the analysis
        // requires, which only a demand can tell.
        const std::optional<double> required =
            Mu ? requiredTensionSteel(section, *Mu) : std::optional<double>();
        // A demand of zero requires no steel, so it waives the minimum; a search that found no
        // area leaves the caution in place.
        const bool waived = required && section.As >= (4.0 / 3.0) * *required;
        if (!waived) {
            cautions.push_back({.kind = CautionKind::BelowMinimumSteel,
                                .value = strength.AsMin,
                                .AsRequired = required});
        }
    }
    if (strength.strainClass != StrainClass::TensionControlled) {
        cautions.push_back({.kind = CautionKind::NotTensionControlled,
                            .value = strength.epsT,
                            .strainClass = strength.strainClass});
    }
}

VerdictOf verdictOf(const DesignStrength& strength, double Mu) {
    VerdictOf verdict{};
    verdict.utilisation = Mu / strength.phiMn;
    // Strict, so a demand equal to phi Mn is met.
    verdict.shortOfDemand = strength.phiMn < Mu;
    verdict.notTensionControlled = strength.strainClass != StrainClass::TensionControlled;
    verdict.verdict =
        verdict.shortOfDemand || verdict.notTensionControlled ? Verdict::NotOk : Verdict::Ok;
    return verdict;
}
