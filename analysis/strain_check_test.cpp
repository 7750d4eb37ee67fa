#include "strain_check.h"
#include "worked_examples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

long hundredths(double value) {
    return std::lround(value * 100);
}

StrainCheck checked(const SectionParameters& section) {
    const StrainCheckOutcome outcome = checkByStrainCompatibility(section);
    if (const auto* reason = std::get_if<CheckNotApplicable>(&outcome)) {
        ADD_FAILURE() << "does not apply: " << notApplicableText(*reason);
        return {};
    }
    return std::get<StrainCheck>(outcome);
}

// The sum is not negative at c and negative one double below it and everywhere further down:
// c is the first root, to the last place.
void expectFirstRootToTheLastPlace(const SectionParameters& section, const StrainCheck& check) {
    EXPECT_GE(forceSum(check), 0) << std::hexfloat << "c = " << check.c;
    std::vector<double> below{std::nextafter(check.c, 0.0)};
    for (int step = 1; step < 64; ++step) {
        below.push_back(check.c * step / 64);
    }
    // Where a bar group enters the block the sum falls, so just below is where it is highest.
    for (const double y : {section.dPrime, section.d}) {
        if (const double entry = y / codeBeta1(section.fc); entry > 0 && entry < check.c) {
            below.push_back(std::nextafter(entry, 0.0));
        }
    }
    for (const double c : below) {
        EXPECT_LT(forceSum(strainStateAt(section, c)), 0)
            << std::hexfloat << "c = " << c << " below the root " << check.c;
    }
}

// The forces balance to rounding, the strains lie on one plane through the crushing strain at
// the face, and each stress follows from its strain with Es = 200,000 MPa up to fy.
void expectStrainCompatibility(const SectionParameters& s, const StrainCheck& check) {
    const double scale = std::abs(check.Cc) + std::abs(check.compressionBars.force) +
                         std::abs(check.tensionBars.force);
    EXPECT_LE(std::abs(forceSum(check)), 1e-12 * scale);
    EXPECT_DOUBLE_EQ(check.a, codeBeta1(s.fc) * check.c);
    EXPECT_DOUBLE_EQ(check.Cc, 0.85 * s.fc * s.b * check.a);
    for (const BarGroupCheck* group : {&check.compressionBars, &check.tensionBars}) {
        SCOPED_TRACE(testing::Message() << "bars at " << group->y);
        EXPECT_NEAR(group->strain, 0.003 * (check.c - group->y) / check.c, 1e-15);
        EXPECT_NEAR(group->stress, std::clamp(200000 * group->strain, -s.fy, s.fy), 1e-9);
        EXPECT_EQ(group->inBlock, group->y <= check.a);
        const double netStress = group->inBlock ? group->stress - 0.85 * s.fc : group->stress;
        EXPECT_NEAR(group->force, group->area * netStress, 1e-9 * (1 + std::abs(group->force)));
    }
    EXPECT_EQ(check.compressionBars.y, s.dPrime);
    EXPECT_EQ(check.tensionBars.y, s.d);
    // The moment about the tension bars, and again about the compression face: with the forces
    // in balance both give the same couple.
    const double aboutTensionBars =
        check.Cc * (s.d - check.a / 2) + check.compressionBars.force * (s.d - s.dPrime);
    const double aboutFace = -(check.Cc * check.a / 2 + check.compressionBars.force * s.dPrime +
                               check.tensionBars.force * s.d);
    EXPECT_NEAR(check.Mn * 1e6, aboutTensionBars, 1e-9 * std::abs(aboutTensionBars));
    EXPECT_NEAR(check.Mn * 1e6, aboutFace, 1e-9 * std::abs(aboutTensionBars));
}

// The first balance of the forces found another way, to hold the check's figures against:
// the force sum written out afresh in long double, scanned upwards from the face in steps of
// 0.01 mm and bisected where it first turns non-negative, with the moment taken about the
// compression face rather than the tension bars.
struct Balance {
    long double c;
    long double Mn; // kN-m
};

Balance independentFirstBalance(const SectionParameters& s) {
    const long double beta1 = codeBeta1(s.fc);
    const long double block = 0.85L * s.fc;
    const long double fy = s.fy;
    struct Group {
        long double y, area;
    };
    const Group groups[] = {{s.dPrime, s.AsPrime}, {s.d, s.As}};
    // The force sum at c, and its moment about the compression face, in N and N·mm.
    const auto at = [&](long double c, long double* moment) {
        const long double a = beta1 * c;
        const long double concrete = block * s.b * a;
        long double sum = concrete;
        long double aboutFace = concrete * a / 2;
        for (const Group& g : groups) {
            const long double strain = 0.003L * (c - g.y) / c;
            const long double stress = std::clamp(200000 * strain, -fy, fy);
            const long double force = g.area * (g.y <= a ? stress - block : stress);
            sum += force;
            aboutFace += force * g.y;
        }
        if (moment != nullptr) {
            *moment = -aboutFace;
        }
        return sum;
    };
    constexpr long double step = 0.01L;
    long double below = step / 2;
    EXPECT_LT(at(below, nullptr), 0);
    long double above = below + step;
    while (at(above, nullptr) < 0) {
        below = above;
        above += step;
        if (above > 100 * s.d) {
            ADD_FAILURE() << "no balance below 100 d";
            return {};
        }
    }
    for (int halving = 0; halving < 100; ++halving) {
        const long double mid = (below + above) / 2;
        (at(mid, nullptr) < 0 ? below : above) = mid;
    }
    long double moment = 0;
    at(above, &moment);
    return {.c = above, .Mn = moment / 1000000};
}

// The check balances where the independent search does, with the same moment.
void expectTheIndependentBalance(const SectionParameters& section, const StrainCheck& check) {
    const Balance balance = independentFirstBalance(section);
    EXPECT_NEAR(check.c, static_cast<double>(balance.c), 1e-12 * check.c);
    EXPECT_NEAR(check.Mn, static_cast<double>(balance.Mn), 1e-9 * std::abs(check.Mn));
}

long hundredths(long double value) {
    return std::lround(static_cast<double>(value) * 100);
}

struct Example {
    const char* name;
    SectionParameters section;
    long MnHundredths;
    BarRegime compressionBars;
    bool compressionBarsInBlock;
    BarRegime tensionBars;
};

void PrintTo(const Example& example, std::ostream* os) {
    *os << example.name;
}

class CheckedExample : public testing::TestWithParam<Example> {};

TEST_P(CheckedExample, GivesTheStrainCompatibilityMoment) {
    const Example& example = GetParam();
    const StrainCheck check = checked(example.section);
    EXPECT_EQ(hundredths(check.Mn), example.MnHundredths) << "Mn check = " << check.Mn;
    EXPECT_EQ(hundredths(independentFirstBalance(example.section).Mn), example.MnHundredths);
    expectTheIndependentBalance(example.section, check);
    EXPECT_EQ(check.compressionBars.regime, example.compressionBars)
        << barRegimeText(check.compressionBars.regime);
    EXPECT_EQ(check.compressionBars.inBlock, example.compressionBarsInBlock);
    EXPECT_EQ(check.tensionBars.regime, example.tensionBars)
        << barRegimeText(check.tensionBars.regime);
    EXPECT_FALSE(check.tensionBars.inBlock);
    expectFirstRootToTheLastPlace(example.section, check);
    expectStrainCompatibility(example.section, check);
}

// The design's eight worked examples, named by the condition the design gives them. Between
// them the bars take every regime: both groups yielding, the compression bars elastic, both
// elastic, and the compression bars in tension at d'.
INSTANTIATE_TEST_SUITE_P(
    StrainCheck, CheckedExample,
    testing::Values(
        Example{"UnderReinforced",
                {.b = 300, .dPrime = 50, .d = 500, .AsPrime = 600, .As = 2000, .fc = 25, .fy = 400},
                36122,
                BarRegime::ElasticInCompression,
                true,
                BarRegime::YieldingInTension},
        Example{
            "UnderReinforcedStrainedBars",
            {.b = 300, .dPrime = 60, .d = 500, .AsPrime = 1000, .As = 1400, .fc = 25, .fy = 400},
            25768,
            BarRegime::ElasticInCompression,
            true,
            BarRegime::YieldingInTension},
        Example{"OverReinforced",
                {.b = 300, .dPrime = 50, .d = 500, .AsPrime = 600, .As = 6000, .fc = 25, .fy = 400},
                73687,
                BarRegime::YieldingInCompression,
                true,
                BarRegime::ElasticInTension},
        Example{
            "OverReinforcedStrainedBars",
            {.b = 400, .dPrime = 80, .d = 250, .AsPrime = 2250, .As = 2750, .fc = 20, .fy = 500},
            24323,
            BarRegime::ElasticInCompression,
            true,
            BarRegime::ElasticInTension},
        Example{"BothYielding",
                {.b = 400, .dPrime = 60, .d = 450, .AsPrime = 200, .As = 400, .fc = 30, .fy = 240},
                4506,
                BarRegime::YieldingInTension,
                false,
                BarRegime::YieldingInTension},
        Example{"OneYields",
                {.b = 300, .dPrime = 60, .d = 500, .AsPrime = 400, .As = 1200, .fc = 25, .fy = 400},
                22250,
                BarRegime::ElasticInCompression,
                true,
                BarRegime::YieldingInTension},
        Example{"UnderReinforcedMiddleBeta1",
                {.b = 300, .dPrime = 50, .d = 500, .AsPrime = 600, .As = 2000, .fc = 40, .fy = 400},
                37150,
                BarRegime::ElasticInCompression,
                true,
                BarRegime::YieldingInTension},
        Example{"BothYieldingNoCompressionBars",
                {.b = 300, .dPrime = 100, .d = 500, .AsPrime = 0, .As = 500, .fc = 25, .fy = 400},
                9686,
                BarRegime::YieldingInTension,
                false,
                BarRegime::YieldingInTension}),
    [](const testing::TestParamInfo<Example>& info) { return std::string(info.param.name); });

// The check's beta1 on either side of ACI 318-19's breakpoints at 28 and 55 MPa; the design's
// Beta1 keeps its own at 30 and 58.
TEST(StrainCheck, Beta1FollowsTheCodesThreeRules) {
    struct Case {
        double fc;
        double beta1;
    };
    const Case cases[] = {
        {20, 0.85},
        {27.99, 0.85},
        {28, 0.85},
        {28.01, 0.85 - 0.0005 / 7}, // 0.849928571...
        {30, 0.85 - 0.1 / 7},       // 0.835714285..., where the design's Beta1 is still 0.85
        {41.5, 0.85 - 0.675 / 7},   // 0.753571428...
        {54.99, 0.85 - 1.3495 / 7}, // 0.657214285...
        {55, 0.65},
        {58, 0.65},
        {70, 0.65},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(codeBeta1(c.fc), c.beta1, 1e-15) << "fc = " << c.fc;
    }
    EXPECT_TRUE(std::isnan(codeBeta1(kNaN)));
    EXPECT_EQ(Beta1(30), 0.85);
    const SectionParameters s{
        .b = 300, .dPrime = 50, .d = 500, .AsPrime = 600, .As = 2000, .fc = 41.5, .fy = 400};
    EXPECT_EQ(strainStateAt(s, 100).beta1, codeBeta1(41.5));
    EXPECT_EQ(strainStateAt(s, 100).a, codeBeta1(41.5) * 100);
}

// The compression bars in tension, elastic rather than yielding: a shallow neutral axis just
// above bars that lie deep.
TEST(StrainCheck, CompressionBarsElasticInTension) {
    const SectionParameters s{
        .b = 500, .dPrime = 80, .d = 600, .AsPrime = 500, .As = 1000, .fc = 25, .fy = 500};
    const StrainCheck check = checked(s);
    EXPECT_LT(check.c, s.dPrime);
    EXPECT_EQ(check.compressionBars.regime, BarRegime::ElasticInTension);
    EXPECT_GT(check.compressionBars.stress, -s.fy);
    EXPECT_LT(check.compressionBars.stress, 0);
    EXPECT_EQ(check.tensionBars.regime, BarRegime::YieldingInTension);
    expectFirstRootToTheLastPlace(s, check);
    expectStrainCompatibility(s, check);
}

// Bars at the very face are in the block at every depth.
TEST(StrainCheck, CompressionBarsAtTheFace) {
    const SectionParameters s{
        .b = 300, .dPrime = 0, .d = 500, .AsPrime = 600, .As = 2000, .fc = 25, .fy = 400};
    const StrainCheck check = checked(s);
    EXPECT_TRUE(check.compressionBars.inBlock);
    EXPECT_EQ(check.compressionBars.strain, 0.003);
    EXPECT_EQ(check.compressionBars.regime, BarRegime::YieldingInCompression);
    expectFirstRootToTheLastPlace(s, check);
    expectStrainCompatibility(s, check);
}

// The sum falls by 0.85 fc A's where the block reaches the compression bars, at c = d' / beta1,
// after it has already crossed zero: it crosses again higher up, and the first crossing is the
// one the section reaches. In the second section a search over all depths at once would land on
// the second root.
TEST(StrainCheck, TakesTheFirstOfTwoRoots) {
    struct Case {
        SectionParameters section;
        double c;
        long MnHundredths;
        double secondRootAbove;
    };
    const Case cases[] = {
        {{.b = 200, .dPrime = 40, .d = 500, .AsPrime = 2000, .As = 800, .fc = 25, .fy = 400},
         45.90,
         15060,
         47.2},
        {{.b = 300, .dPrime = 40, .d = 320, .AsPrime = 3000, .As = 1400, .fc = 30, .fy = 400},
         46.78,
         16292,
         48.6},
    };
    for (const Case& c : cases) {
        const SectionParameters& s = c.section;
        SCOPED_TRACE(testing::Message() << "b = " << s.b);
        const StrainCheck check = checked(s);
        EXPECT_NEAR(check.c, c.c, 0.005);
        EXPECT_EQ(hundredths(check.Mn), c.MnHundredths);
        EXPECT_NEAR(static_cast<double>(independentFirstBalance(s).c), c.c, 0.005);
        expectTheIndependentBalance(s, check);
        EXPECT_FALSE(check.compressionBars.inBlock);
        expectFirstRootToTheLastPlace(s, check);
        expectStrainCompatibility(s, check);

        const double entry = s.dPrime / codeBeta1(s.fc);
        EXPECT_GT(forceSum(strainStateAt(s, std::nextafter(entry, 0.0))), 0);
        EXPECT_LT(forceSum(strainStateAt(s, std::nextafter(entry, 100.0))), 0);
        EXPECT_LT(forceSum(strainStateAt(s, c.secondRootAbove)), 0);
        EXPECT_GT(forceSum(strainStateAt(s, 60)), 0);
    }
}

// A bar exactly at the edge of the block displaces block concrete.
TEST(StrainCheck, BarsAtTheEdgeOfTheBlockAreInIt) {
    const SectionParameters s = {
        .b = 300, .dPrime = 50, .d = 500, .AsPrime = 600, .As = 2000, .fc = 25, .fy = 400};
    double c = s.dPrime / codeBeta1(s.fc);
    while (codeBeta1(s.fc) * c < s.dPrime) {
        c = std::nextafter(c, 100.0);
    }
    ASSERT_EQ(codeBeta1(s.fc) * c, s.dPrime);
    const StrainCheck edge = strainStateAt(s, c);
    EXPECT_TRUE(edge.compressionBars.inBlock);
    EXPECT_FALSE(strainStateAt(s, std::nextafter(c, 0.0)).compressionBars.inBlock);
}

// Sections of the kind engineers design, each balanced at its first root to the last place.
TEST(StrainCheck, RealisticSectionsBalanceAtTheFirstRoot) {
    std::mt19937_64 engine{15};
    const auto uniform = [&engine](double low, double high) {
        return low + (high - low) * (static_cast<double>(engine() >> 11) * 0x1p-53);
    };
    const double strengths[] = {240, 400, 500};
    int elasticCompressionBars = 0;
    int compressionBarsInTension = 0;
    for (int i = 0; i < 2000; ++i) {
        const double As = uniform(500, 6000);
        const SectionParameters s{.b = uniform(200, 600),
                                  .dPrime = uniform(40, 80),
                                  .d = uniform(300, 900),
                                  .AsPrime = uniform(0, 0.8) * As,
                                  .As = As,
                                  .fc = uniform(20, 50),
                                  .fy = strengths[engine() % 3]};
        SCOPED_TRACE(testing::Message() << "section " << i);
        const StrainCheck check = checked(s);
        expectFirstRootToTheLastPlace(s, check);
        expectStrainCompatibility(s, check);
        elasticCompressionBars += check.compressionBars.regime == BarRegime::ElasticInCompression;
        compressionBarsInTension += check.compressionBars.strain < 0;
        if (HasFailure()) {
            return;
        }
    }
    // A sample that misses a regime proves nothing about it.
    EXPECT_GT(elasticCompressionBars, 0);
    EXPECT_GT(compressionBarsInTension, 0);
}

// The search as it ran before the closed form, kept as the reference for it: each interval
// between the entry depths bisected on the doubles, and above the last one the depth doubled
// until the sum is not negative. For sections the check applies to.
namespace reference {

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

bool isFinite(const BarGroupCheck& group) {
    return std::isfinite(group.strain) && std::isfinite(group.force);
}

bool isFinite(const StrainCheck& check) {
    return std::isfinite(check.c) && std::isfinite(check.a) && std::isfinite(check.Cc) &&
           isFinite(check.compressionBars) && isFinite(check.tensionBars) &&
           std::isfinite(check.Mn);
}

StrainCheckOutcome check(const SectionParameters& section) {
    bool outOfRange = false;
    const auto sumAt = [&section, &outOfRange](double c) {
        const double sum = forceSum(strainStateAt(section, c));
        outOfRange = outOfRange || !std::isfinite(sum);
        return sum;
    };
    const double beta1 = codeBeta1(section.fc);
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
        double above = from;
        while (sumAt(above) < 0 && !outOfRange) {
            above *= 2;
        }
        if (!outOfRange) {
            root = firstRoot(sumAt, from, above);
        }
    }
    const StrainCheck state = strainStateAt(section, root);
    if (outOfRange || !isFinite(state)) {
        return CheckNotApplicable::OutOfRange;
    }
    return state;
}

} // namespace reference

double sumAt(const SectionParameters& section, double c) {
    return forceSum(strainStateAt(section, c));
}

// Whether the sum as rounded falls somewhere from one double to the next between two depths of
// one interval: the exact sum rises there, so only rounding can make it fall.
bool sumFallsBetween(const SectionParameters& section, double low, double high) {
    for (double c = low; c < high; c = std::nextafter(c, high)) {
        if (sumAt(section, std::nextafter(c, high)) < sumAt(section, c)) {
            return true;
        }
    }
    return false;
}

// What the check gives against the reference: the same outcome, and where both balance the same
// c to the last bit and so the same state. The one way they may part is where the rounded sum is
// not monotonic near the root, so that it turns non-negative at more than one double a few units
// in the last place apart and a bisection and a search from the estimate can each stop at a
// different turn; then both are turns, the check's c as much as the reference's, and the sum
// falls somewhere between them. Returns whether they parted so.
bool expectTheReferenceOutcome(const SectionParameters& section) {
    const StrainCheckOutcome now = checkByStrainCompatibility(section);
    const StrainCheckOutcome before = reference::check(section);
    const auto* check = std::get_if<StrainCheck>(&now);
    const auto* expected = std::get_if<StrainCheck>(&before);
    if (check == nullptr || expected == nullptr) {
        EXPECT_EQ(now.index(), before.index());
        if (const auto* reason = std::get_if<CheckNotApplicable>(&now)) {
            const auto* reasonBefore = std::get_if<CheckNotApplicable>(&before);
            EXPECT_TRUE(reasonBefore != nullptr && *reason == *reasonBefore)
                << notApplicableText(*reason);
        }
        return false;
    }
    if (std::bit_cast<std::uint64_t>(check->c) == std::bit_cast<std::uint64_t>(expected->c)) {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(check->Mn),
                  std::bit_cast<std::uint64_t>(expected->Mn));
        return false;
    }
    EXPECT_GE(forceSum(*check), 0) << std::hexfloat << "c = " << check->c;
    EXPECT_LT(sumAt(section, std::nextafter(check->c, 0.0)), 0)
        << std::hexfloat << "c = " << check->c;
    const double low = std::min(check->c, expected->c);
    const double high = std::max(check->c, expected->c);
    EXPECT_LT(high - low, 1e-9 * high)
        << std::hexfloat << "c = " << check->c << ", the reference's " << expected->c;
    if (high - low < 1e-9 * high) {
        EXPECT_TRUE(sumFallsBetween(section, low, high))
            << std::hexfloat << "c = " << check->c << ", the reference's " << expected->c;
    }
    return true;
}

class Sections {
public:
    explicit Sections(std::uint64_t seed) : engine_(seed) {}

    double uniform(double low, double high) {
        return low + (high - low) * (static_cast<double>(engine_() >> 11) * 0x1p-53);
    }
    double logUniform(double low, double high) {
        return std::exp(uniform(std::log(low), std::log(high)));
    }
    bool oneIn(unsigned n) { return engine_() % n == 0; }
    template <std::size_t N>
    double oneOf(const double (&values)[N]) {
        return values[engine_() % N];
    }
    // As an engineer types it: to the millimetre or the megapascal, or now and then a raw double.
    double typed(double value, double step) {
        return oneIn(4) ? value : std::round(value / step) * step;
    }

    SectionParameters designed() {
        const double strengths[] = {240, 280, 300, 345, 400, 420, 460, 500, 550, 600, 690};
        const double As = typed(uniform(200, 8000), 1);
        const double d = typed(uniform(150, 1200), 1);
        return {.b = typed(uniform(150, 1000), 5),
                .dPrime = oneIn(20) ? 0 : typed(uniform(25, 0.4 * d), 1),
                .d = d,
                .AsPrime = oneIn(8) ? 0 : typed(uniform(0, 1.5) * As, 1),
                .As = As,
                .fc = typed(uniform(15, 80), 0.5),
                .fy = oneOf(strengths)};
    }

    SectionParameters extreme() {
        const double d = logUniform(1e-3, 1e7);
        const double As = logUniform(1e-3, 1e10);
        double dPrime = 0;
        switch (engine_() % 4) {
        case 0:
            dPrime = 0;
            break;
        case 1:
            dPrime = d * logUniform(1e-9, 1);
            break;
        case 2:
            dPrime = std::nextafter(d, 0.0);
            break;
        default:
            dPrime = d * uniform(0, 1);
        }
        return {.b = logUniform(1e-3, 1e7),
                .dPrime = dPrime < d ? dPrime : 0,
                .d = d,
                .AsPrime = oneIn(6) ? 0 : As * logUniform(1e-6, 1e3),
                .As = As,
                .fc = logUniform(1e-3, 1e5),
                .fy = oneIn(5) ? 600 : logUniform(1e-2, 1e6)};
    }

    // Values near the ends of the range of a double, where the search meets overflow and
    // underflow.
    SectionParameters edgeOfRange() {
        const auto any = [this] { return logUniform(1e-300, 1e300); };
        const double d = any();
        return {.b = any(),
                .dPrime = oneIn(3) ? 0 : d * uniform(0, 1),
                .d = d,
                .AsPrime = oneIn(4) ? 0 : any(),
                .As = any(),
                .fc = any(),
                .fy = any()};
    }

private:
    std::mt19937_64 engine_;
};

// The closed form lands on the reference's c over sections of the kinds engineers design, over
// extreme ones, and at the edge of the range of a double; between them they reach every outcome
// and a root with the tension bars within the block, above the last entry depth.
TEST(StrainCheck, LandsWhereTheBisectionDid) {
    struct Kind {
        const char* name;
        SectionParameters (Sections::*make)();
        int count;
        int allowedPartings; // outcomes that may part by the rounded sum's turns
    };
    const Kind kinds[] = {
        {"designed", &Sections::designed, 40000, 10},
        {"extreme", &Sections::extreme, 20000, 20},
        {"edge of range", &Sections::edgeOfRange, 5000, 10},
    };
    Sections sections{20240615};
    int tensionBarsInBlock = 0;
    int noNeutralAxis = 0;
    int outOfRange = 0;
    for (const Kind& kind : kinds) {
        int partings = 0;
        int balanced = 0;
        for (int i = 0; i < kind.count; ++i) {
            const SectionParameters s = (sections.*kind.make)();
            SCOPED_TRACE(testing::Message()
                         << std::hexfloat << kind.name << " " << i << ": b " << s.b << ", d' "
                         << s.dPrime << ", A's " << s.AsPrime << ", d " << s.d << ", As " << s.As
                         << ", fy " << s.fy << ", fc " << s.fc);
            partings += expectTheReferenceOutcome(s);
            const StrainCheckOutcome outcome = checkByStrainCompatibility(s);
            if (const auto* check = std::get_if<StrainCheck>(&outcome)) {
                ++balanced;
                tensionBarsInBlock += check->tensionBars.inBlock;
            } else {
                const CheckNotApplicable reason = std::get<CheckNotApplicable>(outcome);
                noNeutralAxis += reason == CheckNotApplicable::NoNeutralAxis;
                outOfRange += reason == CheckNotApplicable::OutOfRange;
            }
            if (HasFailure()) {
                return;
            }
        }
        EXPECT_LE(partings, kind.allowedPartings) << kind.name;
        EXPECT_GT(balanced, kind.count / 2) << kind.name << ": too few balance to prove anything";
    }
    // A sample that misses an outcome proves nothing about it.
    EXPECT_GT(tensionBarsInBlock, 0);
    EXPECT_GT(noNeutralAxis, 0);
    EXPECT_GT(outOfRange, 0);
}

// Where the first root lies close to an entry depth, below or above it, and where the sum is
// at its highest just below an entry: a family around the section that balances twice.
TEST(StrainCheck, LandsWhereTheBisectionDidNearTheEntryDepths) {
    Sections sections{47};
    int twoRoots = 0;
    int partings = 0;
    for (int i = 0; i < 20000; ++i) {
        const SectionParameters s{.b = sections.uniform(150, 400),
                                  .dPrime = sections.uniform(30, 60),
                                  .d = sections.uniform(300, 700),
                                  .AsPrime = sections.uniform(500, 4000),
                                  .As = sections.uniform(300, 2000),
                                  .fc = sections.uniform(20, 40),
                                  .fy = 400};
        SCOPED_TRACE(testing::Message() << std::hexfloat << "section " << i << ": b " << s.b
                                        << ", d' " << s.dPrime << ", A's " << s.AsPrime << ", d "
                                        << s.d << ", As " << s.As << ", fc " << s.fc);
        partings += expectTheReferenceOutcome(s);
        const double entry = s.dPrime / codeBeta1(s.fc);
        twoRoots +=
            sumAt(s, std::nextafter(entry, 0.0)) >= 0 && sumAt(s, std::nextafter(entry, 1e9)) < 0;
        if (HasFailure()) {
            return;
        }
    }
    EXPECT_GT(twoRoots, 100);
    EXPECT_LE(partings, 10);
}

// The sections of the tests above, and the two that balance twice, each to the bit.
TEST(StrainCheck, LandsWhereTheBisectionDidForTheseSections) {
    // The worked examples, and sections at the edges of the search.
    std::vector<SectionParameters> cases = {
        {.b = 200, .dPrime = 40, .d = 500, .AsPrime = 2000, .As = 800, .fc = 25, .fy = 400},
        {.b = 300, .dPrime = 40, .d = 320, .AsPrime = 3000, .As = 1400, .fc = 30, .fy = 400},
        {.b = 500, .dPrime = 80, .d = 600, .AsPrime = 500, .As = 1000, .fc = 25, .fy = 500},
        {.b = 300, .dPrime = 0, .d = 500, .AsPrime = 600, .As = 2000, .fc = 25, .fy = 400},
        // The tension bars within the block: a root above the last entry depth.
        {.b = 10, .dPrime = 50, .d = 100, .AsPrime = 0, .As = 50000, .fc = 25, .fy = 400},
        {.b = 1, .dPrime = 0, .d = 100, .AsPrime = 10000, .As = 100000, .fc = 20, .fy = 800},
        // Steel that never yields in compression, and steel at exactly 600 MPa.
        {.b = 300, .dPrime = 50, .d = 500, .AsPrime = 3000, .As = 4000, .fc = 25, .fy = 700},
        {.b = 300, .dPrime = 50, .d = 500, .AsPrime = 3000, .As = 4000, .fc = 25, .fy = 600},
    };
    for (const WorkedCase& example : kWorkedExamples) {
        cases.push_back(example.section);
    }
    for (const SectionParameters& s : cases) {
        SCOPED_TRACE(testing::Message() << "b " << s.b << ", d' " << s.dPrime << ", A's "
                                        << s.AsPrime << ", d " << s.d << ", As " << s.As);
        EXPECT_FALSE(expectTheReferenceOutcome(s)) << "parted from the reference";
        const StrainCheckOutcome outcome = checkByStrainCompatibility(s);
        ASSERT_TRUE(std::holds_alternative<StrainCheck>(outcome));
        expectFirstRootToTheLastPlace(s, std::get<StrainCheck>(outcome));
    }
}

struct NotApplicable {
    const char* name;
    SectionParameters section;
    CheckNotApplicable reason;
};

void PrintTo(const NotApplicable& c, std::ostream* os) {
    *os << c.name;
}

class CheckDoesNotApply : public testing::TestWithParam<NotApplicable> {};

TEST_P(CheckDoesNotApply, SaysWhy) {
    const NotApplicable& c = GetParam();
    const StrainCheckOutcome outcome = checkByStrainCompatibility(c.section);
    const auto* reason = std::get_if<CheckNotApplicable>(&outcome);
    ASSERT_NE(reason, nullptr) << "Mn check = " << std::get<StrainCheck>(outcome).Mn;
    EXPECT_EQ(*reason, c.reason) << notApplicableText(*reason);
}

constexpr SectionParameters kSection{
    .b = 300, .dPrime = 50, .d = 500, .AsPrime = 600, .As = 2000, .fc = 25, .fy = 400};

SectionParameters with(double SectionParameters::*field, double value) {
    SectionParameters section = kSection;
    section.*field = value;
    return section;
}

constexpr double kInfinity = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    StrainCheck, CheckDoesNotApply,
    testing::Values(
        NotApplicable{"ZeroWidth", with(&SectionParameters::b, 0),
                      CheckNotApplicable::WidthNotPositive},
        NotApplicable{"NegativeZeroWidth", with(&SectionParameters::b, -0.0),
                      CheckNotApplicable::WidthNotPositive},
        NotApplicable{"NegativeDepth", with(&SectionParameters::d, -500),
                      CheckNotApplicable::DepthNotPositive},
        NotApplicable{"NoTensionBars", with(&SectionParameters::As, 0),
                      CheckNotApplicable::TensionBarsNotPositive},
        NotApplicable{"ZeroSteelStrength", with(&SectionParameters::fy, 0),
                      CheckNotApplicable::SteelStrengthNotPositive},
        NotApplicable{"SteelStrengthMinus600", with(&SectionParameters::fy, -600),
                      CheckNotApplicable::SteelStrengthNotPositive},
        NotApplicable{"ZeroConcreteStrength", with(&SectionParameters::fc, 0),
                      CheckNotApplicable::ConcreteStrengthNotPositive},
        NotApplicable{"NegativeCompressionBars", with(&SectionParameters::AsPrime, -1),
                      CheckNotApplicable::CompressionBarsNegative},
        NotApplicable{"CompressionBarsAboveTheFace", with(&SectionParameters::dPrime, -1),
                      CheckNotApplicable::CompressionDepthOutside},
        NotApplicable{"CompressionBarsAtTheTensionBars", with(&SectionParameters::dPrime, 500),
                      CheckNotApplicable::CompressionDepthOutside},
        NotApplicable{"NotANumber", with(&SectionParameters::dPrime, kNaN),
                      CheckNotApplicable::NotFinite},
        NotApplicable{"InfiniteWidth", with(&SectionParameters::b, kInfinity),
                      CheckNotApplicable::NotFinite},
        // Yielding bars at the face carry more than the tension bars can at any depth.
        NotApplicable{
            "FaceBarsOutweighTheTensionBars",
            {.b = 300, .dPrime = 0, .d = 500, .AsPrime = 3000, .As = 500, .fc = 25, .fy = 400},
            CheckNotApplicable::NoNeutralAxis},
        NotApplicable{
            "BlockForceOverflows",
            {.b = 1e308, .dPrime = 50, .d = 500, .AsPrime = 600, .As = 2000, .fc = 1e10, .fy = 400},
            CheckNotApplicable::OutOfRange},
        NotApplicable{
            "BarForcesOverflow",
            {.b = 300, .dPrime = 50, .d = 500, .AsPrime = 1e306, .As = 1e306, .fc = 25, .fy = 400},
            CheckNotApplicable::OutOfRange}),
    [](const testing::TestParamInfo<NotApplicable>& info) { return std::string(info.param.name); });

StrainCheck withMoment(double Mn) {
    StrainCheck check{};
    check.Mn = Mn;
    return check;
}

TEST(StrainCheck, RatioIsTheDesignMomentOverTheCheck) {
    EXPECT_EQ(checkRatio(150, withMoment(100)), 1.5);
    EXPECT_EQ(checkRatio(50, withMoment(100)), 0.5);
    EXPECT_FALSE(checkRatio(50, withMoment(0)).has_value());
    EXPECT_FALSE(checkRatio(50, withMoment(-10)).has_value());
}

// The caution is for a design moment more than 2 % above the check, and says by how much.
TEST(StrainCheck, CautionWhenTheDesignIsMoreThanTwoPercentAbove) {
    EXPECT_FALSE(checkCaution(102, withMoment(100)).has_value());
    EXPECT_FALSE(checkCaution(100, withMoment(100)).has_value());
    EXPECT_FALSE(checkCaution(90, withMoment(100)).has_value());
    EXPECT_FALSE(checkCaution(90, withMoment(0)).has_value());
    const auto justAbove = checkCaution(102.001, withMoment(100));
    ASSERT_TRUE(justAbove.has_value());
    EXPECT_NEAR(*justAbove, 2.001, 1e-9);

    // Worked example 5: the design's 63.78 kN-m against 45.06 by strain compatibility.
    const SectionParameters s{
        .b = 400, .dPrime = 60, .d = 450, .AsPrime = 200, .As = 400, .fc = 30, .fy = 240};
    const auto design = analyseSection(s);
    ASSERT_TRUE(design.has_value());
    const auto percent = checkCaution(design->Mn, checked(s));
    ASSERT_TRUE(percent.has_value());
    EXPECT_EQ(std::lround(*percent), 42);
}

TEST(StrainCheck, EveryRegimeAndReasonHasItsOwnWords) {
    std::vector<std::string_view> texts;
    for (const BarRegime regime :
         {BarRegime::YieldingInCompression, BarRegime::ElasticInCompression, BarRegime::Unstrained,
          BarRegime::ElasticInTension, BarRegime::YieldingInTension}) {
        texts.push_back(barRegimeText(regime));
    }
    for (int reason = 0; reason <= static_cast<int>(CheckNotApplicable::OutOfRange); ++reason) {
        texts.push_back(notApplicableText(static_cast<CheckNotApplicable>(reason)));
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_FALSE(texts[i].empty()) << i;
        for (std::size_t j = 0; j < i; ++j) {
            EXPECT_NE(texts[i], texts[j]);
        }
    }
}

} // namespace
