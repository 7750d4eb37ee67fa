#include "strain_check.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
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

// The ratio (c - y) / c of a bar group's strain to the crushing strain, its stress within +-fy
// and its force, by the operations that strainStateAt and the search share: the search must see
// the very doubles the state it returns shows.
double strainRatio(double y, double c) {
    return (c - y) / c;
}

double steelStress(double elasticStress, double fy) {
    return std::clamp(elasticStress, -fy, fy);
}

double groupForce(double area, double stress, bool inBlock, double blockStress) {
    return area * (inBlock ? stress - blockStress : stress);
}

BarGroupCheck barGroup(double y, double area, double c, double a, double fy, double blockStress) {
    const double ratio = strainRatio(y, c);
    const double elasticStress = kCrushingStress * ratio;
    const double stress = steelStress(elasticStress, fy);
    const bool inBlock = y <= a;
    return {.y = y,
            .area = area,
            .strain = kCrushingStrain * ratio,
            .stress = stress,
            .inBlock = inBlock,
            .force = groupForce(area, stress, inBlock, blockStress),
            .regime = regimeOf(elasticStress, fy)};
}

// forceSum(strainStateAt(section, c)) by the same operations, without the rest of the state: the
// search evaluates it a few times for every check.
class ForceSumAt {
public:
    ForceSumAt(const SectionParameters& section, double beta1)
        : s_(section), beta1_(beta1), blockStress_(0.85 * section.fc) {}

    double operator()(double c) const {
        const double a = beta1_ * c;
        const double Cc = (blockStress_ * s_.b) * a;
        return (Cc + force(s_.dPrime, s_.AsPrime, c, a)) + force(s_.d, s_.As, c, a);
    }

private:
    double force(double y, double area, double c, double a) const {
        const double stress = steelStress(kCrushingStress * strainRatio(y, c), s_.fy);
        return groupForce(area, stress, y <= a, blockStress_);
    }

    const SectionParameters& s_;
    double beta1_;
    double blockStress_;
};

// Positive doubles in order are their bit patterns in order, so that a step of one is a step to
// the neighbouring double.
std::int64_t orderOf(double positive) {
    return std::bit_cast<std::int64_t>(positive);
}

double doubleAt(std::int64_t order) {
    return std::bit_cast<double>(order);
}

// std::nextafter towards zero for a positive double and towards infinity for a finite one that is
// not negative, without the library call: the search takes a few such steps in every check.
double nextDown(double positive) {
    return doubleAt(orderOf(positive) - 1);
}

double nextUp(double finite) {
    return doubleAt(orderOf(finite) + 1);
}

// The smallest neutral-axis depth whose block reaches a bar group at depth y. The force sum
// drops there by 0.85 fc times the group's area and rises everywhere else, so these depths cut
// the search into intervals on each of which the sum is monotonic. Found on the doubles
// themselves, so that the interval a depth falls in and the block test of strainStateAt agree.
double blockEntryDepth(double y, double beta1) {
    double c = y / beta1;
    while (beta1 * c < y) {
        c = nextUp(c);
    }
    while (c > 0 && beta1 * nextDown(c) >= y) {
        c = nextDown(c);
    }
    return c;
}

// Where the force sum reaches zero in (below, atOrAbove], an interval of depths over which each
// bar group stays in or out of the block, in closed form and to rounding. There the sum is
//
//   S(c) = K c + the sum over the groups of area (fs(c) - 0.85 fc if in the block),
//   fs(c) = 600 (c - y) / c within +-fy,  K = 0.85 fc b beta1,
//
// which rises with c. A group yields in tension up to c = 600 y / (600 + fy) and, for fy < 600,
// in compression from c = 600 y / (600 - fy), so where such a depth lies within the interval the
// sign of S there tells what the group does at the root, and where it lies outside the interval
// tells it alone. With that known, c S(c) = K c² + B c + C: a yielding group adds its force to
// B, an elastic one 600 area to B and -600 area y to C, and a group in the block -0.85 fc area
// to B. C is never positive, so the discriminant is at least B², and the root is taken in the
// form that adds quantities of one sign. Where the values leave no positive root (no elastic
// group and B not negative) or overflow, the result is zero, infinite or not a number, and the
// caller searches without it.
double estimatedRoot(const SectionParameters& s, double beta1, double below, double atOrAbove) {
    const double blockStress = 0.85 * s.fc;
    const double K = (blockStress * s.b) * beta1;
    struct Group {
        double y, area;
        bool inBlock;
    };
    const Group groups[] = {{s.dPrime, s.AsPrime, s.dPrime <= beta1 * below},
                            {s.d, s.As, s.d <= beta1 * below}};
    const auto S = [&](double c) {
        double sum = K * c;
        for (const Group& g : groups) {
            const double stress = steelStress(kCrushingStress * ((c - g.y) / c), s.fy);
            sum += g.area * (g.inBlock ? stress - blockStress : stress);
        }
        return sum;
    };
    const auto rootAtOrBelow = [&](double depth) {
        return depth > below && (depth >= atOrAbove || S(depth) >= 0);
    };
    const auto rootBelow = [&](double depth) {
        return depth > below && (depth >= atOrAbove || S(depth) > 0);
    };
    double B = 0;
    double C = 0;
    for (const Group& g : groups) {
        if (g.inBlock) {
            B -= blockStress * g.area;
        }
        if (rootAtOrBelow((kCrushingStress * g.y) / (kCrushingStress + s.fy))) {
            B -= g.area * s.fy;
        } else if (s.fy < kCrushingStress &&
                   !rootBelow((kCrushingStress * g.y) / (kCrushingStress - s.fy))) {
            B += g.area * s.fy;
        } else {
            B += kCrushingStress * g.area;
            C -= (kCrushingStress * g.area) * g.y;
        }
    }
    const double root = std::sqrt((B * B) - ((4 * K) * C));
    return B >= 0 ? (-2 * C) / (B + root) : (root - B) / (2 * K);
}

// Twice a step of the search, or the span left where that is less, so that a step never leaves
// the interval and never overflows.
std::int64_t doubledWithin(std::int64_t step, std::int64_t span) {
    return step < span - step ? 2 * step : span;
}

// The smallest double in (below, atOrAbove] at which the sum is not negative, given that it is
// negative at below and not at atOrAbove and that it rises in between: searched outwards from
// the guess in steps that double, then by halving what is left. A guess right to the last place
// costs two sums; one outside the interval starts at its nearer end, and not a number leaves
// the whole interval to the halving.
template <class Sum>
double firstRootNear(Sum sumAt, double below, double atOrAbove, double guess) {
    std::int64_t negative = orderOf(below);
    std::int64_t notNegative = orderOf(atOrAbove);
    if (!std::isnan(guess)) {
        const std::int64_t start = guess <= below      ? negative + 1
                                   : guess > atOrAbove ? notNegative
                                                       : orderOf(guess);
        if (sumAt(doubleAt(start)) < 0) {
            negative = start;
            for (std::int64_t step = 1; notNegative - negative > step;
                 step = doubledWithin(step, notNegative - negative)) {
                if (!(sumAt(doubleAt(negative + step)) < 0)) {
                    notNegative = negative + step;
                    break;
                }
                negative += step;
            }
        } else {
            notNegative = start;
            for (std::int64_t step = 1; notNegative - negative > step;
                 step = doubledWithin(step, notNegative - negative)) {
                if (sumAt(doubleAt(notNegative - step)) < 0) {
                    negative = notNegative - step;
                    break;
                }
                notNegative -= step;
            }
        }
    }
    while (notNegative - negative > 1) {
        const std::int64_t mid = negative + ((notNegative - negative) / 2);
        if (sumAt(doubleAt(mid)) < 0) {
            negative = mid;
        } else {
            notNegative = mid;
        }
    }
    return doubleAt(notNegative);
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
    const double beta1 = codeBeta1(section.fc);
    const ForceSumAt sum(section, beta1);
    // A sum that is not finite at a depth the search decides on means a value left the range of a
    // double; the comparisons would then steer the search with no meaning, so it is remembered.
    bool outOfRange = false;
    const auto sumAt = [&sum, &outOfRange](double c) {
        const double value = sum(c);
        outOfRange = outOfRange || !std::isfinite(value);
        return value;
    };
    // The root in (below, atOrAbove], on an interval over which each group stays in or out of
    // the block.
    const auto rootWithin = [&](double below, double atOrAbove) {
        return firstRootNear(sumAt, below, atOrAbove,
                             estimatedRoot(section, beta1, below, atOrAbove));
    };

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
    // The intervals in turn, upwards: the first whose sum reaches zero holds the first root. The
    // sum just below and at each entry depth decides, as the sum falls there.
    const double entries[] = {blockEntryDepth(section.dPrime, beta1),
                              blockEntryDepth(section.d, beta1)};
    double root = 0;
    bool found = false;
    for (const double entry : entries) {
        if (entry <= from) {
            continue;
        }
        const double last = nextDown(entry);
        if (sumAt(last) >= 0) {
            root = rootWithin(from, last);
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
    if (!found && !outOfRange) {
        // Both groups are in the block from here on and the sum grows without bound. The root
        // is bracketed by the first of 2 from, 4 from, 8 from ... at which the sum is not
        // negative, or not finite, and then the check is out of range. The estimate tells which
        // doubling that is, so that only the sums next to it are asked for; a sum that overflows
        // only above that doubling does not count, as it lies beyond the bracket.
        const double guess =
            estimatedRoot(section, beta1, from, std::numeric_limits<double>::infinity());
        const auto stops = [&sum](double c) {
            const double value = sum(c);
            return !(value < 0) || !std::isfinite(value);
        };
        constexpr double largest = std::numeric_limits<double>::max();
        double above = 2 * from;
        while (above < guess && above <= largest / 2) {
            above *= 2;
        }
        if (stops(above)) {
            while (std::isfinite(above) && above / 2 > from && stops(above / 2)) {
                above /= 2;
            }
        } else {
            do {
                above *= 2;
            } while (!stops(above));
        }
        if (sumAt(above) >= 0 && !outOfRange) {
            root = firstRootNear(sumAt, from, above, guess);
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
