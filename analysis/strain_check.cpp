#include "strain_check.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kCrushingStrain = 0.003;
// Es times the crushing strain: the stress of a bar strained as much as the extreme fibre.
constexpr double kCrushingStress = 600;

BarRegime regimeOf(double elasticStress, double fy) {
    if (elasticStress >= fy) {
        return BarRegime::YieldingInCompression;
    }
    if (elasticStress > 0) {
        return BarRegime::ElasticInCompression;
    }
    if (elasticStress == 0) {
        return BarRegime::Unstrained;
    }
    if (elasticStress > -fy) {
        return BarRegime::ElasticInTension;
    }
    return BarRegime::YieldingInTension;
}

BarGroupCheck barGroup(double y, double area, double c, double a, double fy, double blockStress) {
    const double ratio = (c - y) / c;
    const double elasticStress = kCrushingStress * ratio;
    const double stress = std::clamp(elasticStress, -fy, fy);
    const bool inBlock = y <= a;
    const double force = area * (inBlock ? stress - blockStress : stress);
    return {.y = y,
            .area = area,
            .strain = kCrushingStrain * ratio,
            .stress = stress,
            .inBlock = inBlock,
            .force = force,
            .regime = regimeOf(elasticStress, fy)};
}

// The smallest neutral-axis depth whose block reaches a bar group at depth y. The force sum
// drops there by 0.85 fc times the group's area and rises everywhere else, so these depths cut
// the search into intervals on each of which the sum is monotonic. Found on the doubles
// themselves, so that the interval a depth falls in and the block test of strainStateAt agree.
double blockEntryDepth(double y, double beta1) {
    constexpr double up = std::numeric_limits<double>::infinity();
    double c = y / beta1;
    while (beta1 * c < y) {
        c = std::nextafter(c, up);
    }
    while (c > 0 && beta1 * std::nextafter(c, 0.0) >= y) {
        c = std::nextafter(c, 0.0);
    }
    return c;
}

// The smallest double in (below, atOrAbove] at which the sum is not negative, given that it is
// negative at below and not at atOrAbove.
template <class Sum>
double firstRoot(Sum sumAt, double below, double atOrAbove) {
    for (;;) {
        const double mid = below + ((atOrAbove - below) / 2);
        if (!(mid > below && mid < atOrAbove)) {
            return atOrAbove;
        }
        if (sumAt(mid) < 0) {
            below = mid;
        } else {
            atOrAbove = mid;
        }
    }
}

std::optional<CheckNotApplicable> whyNotApplicable(const SectionParameters& s) {
    using enum CheckNotApplicable;
    for (const double input : {s.b, s.dPrime, s.d, s.AsPrime, s.As, s.fc, s.fy}) {
        if (!std::isfinite(input)) {
            return NotFinite;
        }
    }
    if (!(s.b > 0)) {
        return WidthNotPositive;
    }
    if (!(s.d > 0)) {
        return DepthNotPositive;
    }
    if (!(s.As > 0)) {
        return TensionBarsNotPositive;
    }
    if (!(s.fy > 0)) {
        return SteelStrengthNotPositive;
    }
    if (!(s.fc > 0)) {
        return ConcreteStrengthNotPositive;
    }
    if (!(s.AsPrime >= 0)) {
        return CompressionBarsNegative;
    }
    if (!(s.dPrime >= 0 && s.dPrime < s.d)) {
        return CompressionDepthOutside;
    }
    return std::nullopt;
}

bool isFinite(const BarGroupCheck& group) {
    return std::isfinite(group.strain) && std::isfinite(group.force);
}

bool isFinite(const StrainCheck& check) {
    return std::isfinite(check.c) && std::isfinite(check.a) && std::isfinite(check.Cc) &&
           isFinite(check.compressionBars) && isFinite(check.tensionBars) &&
           std::isfinite(check.Mn);
}

} // namespace

double codeBeta1(double fc) {
    if (fc <= 28) {
        return 0.85;
    }
    if (fc >= 55) {
        return 0.65;
    }
    // A strength that is not a number fails both tests and stays one here.
    return 0.85 - ((0.05 * (fc - 28)) / 7);
}

StrainCheck strainStateAt(const SectionParameters& s, double c) {
    const double beta1 = codeBeta1(s.fc);
    const double blockStress = 0.85 * s.fc;
    const double a = beta1 * c;
    const double Cc = (blockStress * s.b) * a;
    const BarGroupCheck compressionBars = barGroup(s.dPrime, s.AsPrime, c, a, s.fy, blockStress);
    const BarGroupCheck tensionBars = barGroup(s.d, s.As, c, a, s.fy, blockStress);
    const double Mn =
        ((Cc * (s.d - (a / 2))) + (compressionBars.force * (s.d - s.dPrime))) / 1000000;
    return {.beta1 = beta1,
            .c = c,
            .a = a,
            .Cc = Cc,
            .compressionBars = compressionBars,
            .tensionBars = tensionBars,
            .Mn = Mn};
}

double forceSum(const StrainCheck& state) {
    return (state.Cc + state.compressionBars.force) + state.tensionBars.force;
}

StrainCheckOutcome checkByStrainCompatibility(const SectionParameters& section) {
    if (const auto reason = whyNotApplicable(section)) {
        return *reason;
    }
    // A sum that is not finite anywhere on the search means a value left the range of a double;
    // the comparisons would then steer the search with no meaning, so it is remembered.
    bool outOfRange = false;
    const auto sumAt = [&section, &outOfRange](double c) {
        const double sum = forceSum(strainStateAt(section, c));
        outOfRange = outOfRange || !std::isfinite(sum);
        return sum;
    };
    const double beta1 = codeBeta1(section.fc);

    // Below the first entry depth every bar is out of the block and the sum starts from minus
    // the bars' yield forces; only bars at the very face (d' = 0) are in the block from the
    // start, and if they alone outweigh the tension bars no depth balances the section.
    double from = std::numeric_limits<double>::min();
    const double start = sumAt(from);
    if (outOfRange) {
        return CheckNotApplicable::OutOfRange;
    }
    if (!(start < 0)) {
        return CheckNotApplicable::NoNeutralAxis;
    }
    const double entries[] = {blockEntryDepth(section.dPrime, beta1),
                              blockEntryDepth(section.d, beta1)};
    double root = 0;
    bool found = false;
    for (const double entry : entries) {
        if (entry <= from) {
            continue;
        }
        const double last = std::nextafter(entry, 0.0);
        if (sumAt(last) >= 0) {
            root = firstRoot(sumAt, from, last);
            found = true;
            break;
        }
        from = entry;
        if (sumAt(from) >= 0) {
            root = from;
            found = true;
            break;
        }
    }
    if (!found) {
        // Both groups are in the block from here on and the sum grows without bound.
        double above = from;
        while (sumAt(above) < 0 && !outOfRange) {
            above *= 2;
        }
        if (!outOfRange) {
            root = firstRoot(sumAt, from, above);
        }
    }
    const StrainCheck check = strainStateAt(section, root);
    if (outOfRange || !isFinite(check)) {
        return CheckNotApplicable::OutOfRange;
    }
    return check;
}

std::optional<double> checkRatio(double designMn, const StrainCheck& check) {
    if (!(check.Mn > 0)) {
        return std::nullopt;
    }
    return designMn / check.Mn;
}

std::optional<double> checkCaution(double designMn, const StrainCheck& check) {
    const auto ratio = checkRatio(designMn, check);
    if (!ratio || !(*ratio > 1.02)) {
        return std::nullopt;
    }
    return (*ratio - 1) * 100;
}

std::string_view barRegimeText(BarRegime regime) {
    switch (regime) {
    case BarRegime::YieldingInCompression:
        return "yielding in compression";
    case BarRegime::ElasticInCompression:
        return "elastic in compression";
    case BarRegime::Unstrained:
        return "unstrained";
    case BarRegime::ElasticInTension:
        return "elastic in tension";
    case BarRegime::YieldingInTension:
        return "yielding in tension";
    }
    return {};
}

std::string_view notApplicableText(CheckNotApplicable reason) {
    switch (reason) {
    case CheckNotApplicable::NotFinite:
        return "a value is not a finite number";
    case CheckNotApplicable::WidthNotPositive:
        return "b is not positive";
    case CheckNotApplicable::DepthNotPositive:
        return "d is not positive";
    case CheckNotApplicable::TensionBarsNotPositive:
        return "As is not positive";
    case CheckNotApplicable::SteelStrengthNotPositive:
        return "fy is not positive";
    case CheckNotApplicable::ConcreteStrengthNotPositive:
        return "fc is not positive";
    case CheckNotApplicable::CompressionBarsNegative:
        return "A's is negative";
    case CheckNotApplicable::CompressionDepthOutside:
        return "d' is not at least 0 and less than d";
    case CheckNotApplicable::NoNeutralAxis:
        return "no neutral axis balances the forces: the bars at the compression face outweigh "
               "the tension bars";
    case CheckNotApplicable::OutOfRange:
        return "a value leaves the range of a double";
    }
    return {};
}
