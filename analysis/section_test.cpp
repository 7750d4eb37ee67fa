#include "section.h"
#include "worked_examples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// The moment as the window shows it, in hundredths of a kN-m.
long hundredths(double value) {
    return std::lround(value * 100);
}

TEST(Beta1, FollowsTheThreeRulesBitForBit) {
    struct Case {
        double fc;
        double beta1;
    };
    // The middle rule is evaluated as ((fc - 30) * 0.05) / 7 subtracted from 0.85; 40.8 and 54
    // are values where any other order of those operations lands one unit in the last place off.
    const Case cases[] = {
        {-5, 0.85},
        {0, 0.85},
        {25, 0.85},
        {30, 0.85},
        {30.0000001, 0x1.b333332d10781p-1}, // 0.8499999992857142
        {31, 0x1.af8af8af8af8bp-1},         // 0.8428571428571429
        {37, 0x1.9999999999999p-1},         // 0.7999999999999999, not 0.8
        {40.8, 0x1.8bb3ee721a54dp-1},       // 0.7728571428571428
        {44, 0x1.8p-1},                     // 0.75
        {51, 0x1.6666666666666p-1},         // 0.7
        {54, 0x1.5b6db6db6db6dp-1},         // 0.6785714285714285
        {58, 0x1.4ccccccccccccp-1},         // 0.6499999999999999, one unit below 0.65
        {58.0000001, 0.65},
        {60, 0.65},
        {100, 0.65},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Beta1(c.fc), c.beta1) << "fc = " << c.fc;
    }
}

TEST(Beta1, RangeNamesTheRuleAtEachSideOfTheBreaks) {
    struct Case {
        double fc;
        Beta1Range range;
    };
    const Case cases[] = {
        {-5, Beta1Range::UpTo30},
        {0, Beta1Range::UpTo30},
        {30, Beta1Range::UpTo30},
        {std::nextafter(30.0, 31.0), Beta1Range::Between},
        {40.8, Beta1Range::Between},
        {58, Beta1Range::Between},
        {std::nextafter(58.0, 59.0), Beta1Range::Above58},
        {100, Beta1Range::Above58},
        // Neither comparison holds for a NaN, so it falls to the straight line, which gives NaN.
        {NAN, Beta1Range::Between},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(beta1Range(c.fc), c.range) << "fc = " << c.fc;
    }
    // The flat rules give their constants; the straight line meets them at the breaks.
    for (const Case& c : cases) {
        if (c.range == Beta1Range::UpTo30) {
            EXPECT_EQ(Beta1(c.fc), 0.85) << "fc = " << c.fc;
        } else if (c.range == Beta1Range::Above58) {
            EXPECT_EQ(Beta1(c.fc), 0.65) << "fc = " << c.fc;
        }
    }
    EXPECT_NEAR(Beta1(std::nextafter(kBeta1LowerBreak, 31.0)), 0.85, 1e-12);
    EXPECT_NEAR(Beta1(kBeta1UpperBreak), 0.65, 1e-12);
}

TEST(Conditions, HaveTheirTextsCharacterForCharacterInTheOrderOfTheEnum) {
    const std::pair<Condition, std::string_view> expected[] = {
        {Condition::UnderReinforced, "Under-Reinforced Section"},
        {Condition::OverReinforced, "Over-Reinforced - WARNING !"},
        {Condition::BothYielding, "Both rebar in tension & yielding!"},
        {Condition::OneYields, "Both rebar in tension, one yields!"},
    };
    ASSERT_EQ(kConditions.size(), std::size(expected));
    for (std::size_t i = 0; i < kConditions.size(); ++i) {
        const auto& [condition, text] = expected[i];
        EXPECT_EQ(kConditions[i].condition, condition) << i;
        EXPECT_EQ(kConditions[i].text, text) << i;
        EXPECT_EQ(conditionText(condition), text);
        EXPECT_EQ(conditionIndex(condition), i);
    }
}

class WorkedExample : public testing::TestWithParam<WorkedCase> {};

TEST_P(WorkedExample, GivesTheMomentAndCondition) {
    const WorkedCase& example = GetParam();
    const auto result = analyseSection(example.section);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->condition, example.condition);
    EXPECT_EQ(hundredths(result->Mn), example.MnHundredths) << "Mn = " << result->Mn;
    EXPECT_EQ(result->Mn, example.MnExact) << std::hexfloat << result->Mn;
}

// The working tells the same story as the result: the same moment, the depths the worked
// examples list, and values for exactly the steps that ran.
TEST_P(WorkedExample, WorkingRecordsTheStepsThatRan) {
    const WorkedCase& example = GetParam();
    AnalysisWorking working;
    const auto result = analyseSection(example.section, working);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->Mn, example.MnExact);
    EXPECT_EQ(result->condition, example.condition);
    ASSERT_TRUE(working.a.has_value());
    EXPECT_EQ(hundredths(*working.a), example.aHundredths);
    EXPECT_FALSE(working.failedStep.has_value());
    EXPECT_EQ(working.beta1, Beta1(example.section.fc));
    for (const auto* always :
         {&working.K, &working.a2, &working.Cs2, &working.aLimComp, &working.aBal}) {
        EXPECT_TRUE(always->has_value());
    }
    std::string ran;
    const std::pair<char, std::vector<const std::optional<double>*>> steps[] = {
        {'5', {&working.Bq5, &working.Cq5, &working.a5, &working.Cs5}},
        {'7', {&working.Bq7, &working.Cq7, &working.a7}},
        {'8', {&working.Cc}},
        {'9', {&working.a9, &working.F9, &working.Mn9}},
        {'0', {&working.Bq10, &working.Cq10, &working.a10, &working.T, &working.Ts}},
    };
    for (const auto& [step, values] : steps) {
        const auto set = std::count_if(values.begin(), values.end(),
                                       [](const auto* value) { return value->has_value(); });
        EXPECT_TRUE(set == 0 || set == static_cast<long>(values.size())) << "step " << step;
        if (set != 0) {
            ran += step;
        }
    }
    EXPECT_EQ(ran, example.branch);
}

INSTANTIATE_TEST_SUITE_P(AnalyseSection, WorkedExample, testing::ValuesIn(kWorkedExamples),
                         [](const testing::TestParamInfo<WorkedCase>& info) {
                             return std::string(info.param.name);
                         });

// The recorded path in words: "t5<no" for the test of step 5, a < right, that did not hold,
// "t6>yes" for the test of step 6, a > right, that held, and a bare number for a step whose body
// ran.
std::string pathText(const AnalysisWorking& working) {
    std::string text;
    for (const AnalysisStep& step : working.steps()) {
        if (step.test) {
            text += text.empty() ? "t" : " t";
            text += std::to_string(step.number);
            text += step.test->comparison == Comparison::Less ? '<' : '>';
            text += step.test->held ? "yes" : "no";
        }
        if (step.applied) {
            text += text.empty() ? "" : " ";
            text += std::to_string(step.number);
        }
    }
    return text;
}

// The way each worked example goes through the analysis, as its working records it, with the
// numbers each test compared and the conditions the steps set. The depths are those of the
// examples worked by hand: K = 0.85 fc b, a = (As − A's) fy / K, aLimComp = β1 600 d' / (600 +
// fy), aBal = β1 600 d / (600 + fy).
TEST(AnalysisPath, RecordsTheStepsTestsAndConditionsOfEachWorkedExample) {
    struct Test {
        int step;
        long leftHundredths;
        long rightHundredths;
    };
    struct Case {
        const char* example;
        Beta1Range range;
        const char* path;
        std::vector<Test> tests;
        std::vector<std::pair<int, Condition>> conditions; // by the step that set each
    };
    using enum Condition;
    const Case cases[] = {
        {"UnderReinforced",
         Beta1Range::UpTo30,
         "1 2 3 4 t5<no t6>yes t7>no 8",
         {{5, 8784, 2550}, {6, 8784, 5000}, {7, 8784, 25500}},
         {{4, UnderReinforced}}},
        {"UnderReinforcedStrainedBars",
         Beta1Range::UpTo30,
         "1 2 3 4 t5<yes 5 t6>yes t7>no 8",
         {{5, 2510, 3060}, {6, 6622, 6000}, {7, 6622, 25500}},
         {{4, UnderReinforced}}},
        {"OverReinforced",
         Beta1Range::UpTo30,
         "1 2 3 4 t5<no t6>yes t7>yes 7 8",
         {{5, 33882, 2550}, {6, 33882, 5000}, {7, 33882, 25500}},
         {{4, UnderReinforced}, {7, OverReinforced}}},
        {"OverReinforcedStrainedBars",
         Beta1Range::UpTo30,
         "1 2 3 4 t5<yes 5 t6>yes t7>yes 7 8",
         {{5, 3676, 3709}, {6, 11804, 8000}, {7, 11804, 11591}},
         {{4, UnderReinforced}, {7, OverReinforced}}},
        {"BothYielding",
         Beta1Range::UpTo30,
         "1 2 3 4 t5<yes 5 t6>no 9 t10>no",
         {{5, 471, 3643}, {6, 2335, 6000}, {10, 1412, 6000}},
         {{4, UnderReinforced}, {9, BothYielding}}},
        {"OneYields",
         Beta1Range::UpTo30,
         "1 2 3 4 t5<no t6>no 9 t10>yes 10",
         {{5, 5020, 3060}, {6, 5020, 6000}, {10, 10039, 6000}},
         {{4, UnderReinforced}, {9, BothYielding}, {10, OneYields}}},
        {"UnderReinforcedMiddleBeta1",
         Beta1Range::Between,
         "1 2 3 4 t5<no t6>yes t7>no 8",
         {{5, 5490, 2336}, {6, 5490, 5000}, {7, 5490, 23357}},
         {{4, UnderReinforced}}},
        {"BothYieldingNoCompressionBars",
         Beta1Range::UpTo30,
         "1 2 3 4 t5<yes 5 t6>no 9 t10>no",
         {{5, 3137, 5100}, {6, 3137, 10000}, {10, 3137, 10000}},
         {{4, UnderReinforced}, {9, BothYielding}}},
    };
    std::array<bool, kConditions.size()> reached{};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.example);
        const auto example = std::find_if(
            kWorkedExamples.begin(), kWorkedExamples.end(),
            [&c](const WorkedCase& worked) { return worked.name == std::string(c.example); });
        ASSERT_NE(example, kWorkedExamples.end());
        AnalysisWorking working;
        const auto result = analyseSection(example->section, working);
        ASSERT_TRUE(result.has_value());
        reached[conditionIndex(result->condition)] = true;

        EXPECT_EQ(working.beta1Range, c.range);
        EXPECT_EQ(pathText(working), c.path);
        std::vector<Test> tests;
        std::vector<std::pair<int, Condition>> conditions;
        for (const AnalysisStep& step : working.steps()) {
            if (step.test) {
                tests.push_back(
                    {step.number, hundredths(step.test->left), hundredths(step.test->right)});
            }
            if (step.condition) {
                conditions.emplace_back(step.number, *step.condition);
            }
        }
        ASSERT_EQ(tests.size(), c.tests.size());
        for (std::size_t i = 0; i < tests.size(); ++i) {
            EXPECT_EQ(tests[i].step, c.tests[i].step) << i;
            EXPECT_EQ(tests[i].leftHundredths, c.tests[i].leftHundredths)
                << "step " << tests[i].step;
            EXPECT_EQ(tests[i].rightHundredths, c.tests[i].rightHundredths)
                << "step " << tests[i].step;
        }
        EXPECT_EQ(conditions, c.conditions);
        EXPECT_EQ(conditions.back().second, result->condition) << "the last condition set stands";
    }
    for (const ConditionText& condition : kConditions) {
        EXPECT_TRUE(reached[conditionIndex(condition.condition)]) << condition.text;
    }
}

// The block is deeper than balanced only because the compression bars are strained short of
// yield; the moment must carry their reduced force, although the depth solved for the
// over-reinforced section ends up shallower than the balanced depth.
TEST(AnalyseSection, OverReinforcedKeepsTheStrainedBarForce) {
    const SectionParameters s{
        .b = 400, .dPrime = 80, .d = 250, .AsPrime = 2250, .As = 2750, .fc = 20, .fy = 500};
    AnalysisWorking w;
    const auto result = analyseSection(s, w);
    ASSERT_TRUE(result.has_value());
    ASSERT_TRUE(w.a2 && w.aLimComp && w.a5 && w.aBal && w.a7 && w.Cs2 && w.Cs5);
    EXPECT_EQ(hundredths(*w.a2), 3676);
    EXPECT_EQ(hundredths(*w.aLimComp), 3709);
    EXPECT_EQ(hundredths(*w.a5), 11804);
    EXPECT_EQ(hundredths(*w.aBal), 11591);
    EXPECT_EQ(hundredths(*w.a7), 10124);
    EXPECT_EQ(*w.Cs2, 1125000);              // A's fy, N
    EXPECT_EQ(hundredths(*w.Cs5), 57231252); // the strained bars' force, 572,312.52 N

    EXPECT_EQ(result->condition, Condition::OverReinforced);
    EXPECT_EQ(hundredths(result->Mn), 23455);
    // With the yield force A's fy at the same lever arm, d - d', the moment would be 328.51.
    EXPECT_EQ(hundredths(result->Mn + (*w.Cs2 - *w.Cs5) * (s.d - s.dPrime) / 1e6), 32851);
}

struct Boundary {
    const char* name;
    SectionParameters section;
    // The working on the boundary and one unit in the last place past it.
    bool (*onBoundary)(const SectionParameters&, const AnalysisWorking& at,
                       const AnalysisWorking& past);
    Condition condition;
    // One unit in the last place of this field, towards `towards`, crosses the boundary.
    double SectionParameters::*nudged;
    double towards;
    Condition conditionPast;
    int testedAt; // the step whose test meets equal numbers on the boundary
};

void PrintTo(const Boundary& boundary, std::ostream* os) {
    *os << boundary.name;
}

class StrictBoundary : public testing::TestWithParam<Boundary> {};

TEST_P(StrictBoundary, EqualityStaysOnTheNotTakenSide) {
    const Boundary& boundary = GetParam();
    AnalysisWorking at;
    const auto result = analyseSection(boundary.section, at);
    SectionParameters past = boundary.section;
    past.*boundary.nudged = std::nextafter(past.*boundary.nudged, boundary.towards);
    AnalysisWorking beyond;
    const auto pastResult = analyseSection(past, beyond);
    ASSERT_TRUE(boundary.onBoundary(boundary.section, at, beyond));

    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->condition, boundary.condition);
    ASSERT_TRUE(pastResult.has_value());
    EXPECT_EQ(pastResult->condition, boundary.conditionPast);

    // The working records the test that decided, with its two numbers equal, as not held.
    const AnalysisStep* const tested = at.step(boundary.testedAt);
    ASSERT_TRUE(tested != nullptr && tested->test.has_value());
    EXPECT_EQ(tested->test->left, tested->test->right);
    EXPECT_FALSE(tested->test->held);
    const AnalysisStep* const testedPast = beyond.step(boundary.testedAt);
    ASSERT_TRUE(testedPast != nullptr && testedPast->test.has_value());
    EXPECT_TRUE(testedPast->test->held);
}

// With fc = 20, 0.85 * fc rounds to exactly 17 and 0.85 * (600 * x) to exactly 510 * x for the
// whole numbers used here, so each depth below comes out as an exact small number, and the
// boundaries are stated with those numbers.
INSTANTIATE_TEST_SUITE_P(
    AnalyseSection, StrictBoundary,
    testing::Values(
        // Taking the strained-bars depth here would have moved the block below the compression
        // bars; left at the first estimate it stays above them.
        Boundary{
            "FirstEstimateAtCompressionLimit",
            {.b = 400, .dPrime = 100, .d = 500, .AsPrime = 1200, .As = 2067, .fc = 20, .fy = 400},
            [](const SectionParameters& s, const AnalysisWorking& at, const AnalysisWorking& past) {
                return at.a2 == 51 && at.aLimComp == 51 && !at.a5 && at.a2 < s.dPrime &&
                       past.a5 > s.dPrime;
            },
            Condition::OneYields,
            &SectionParameters::As,
            0,
            Condition::UnderReinforced,
            5},
        Boundary{"DepthAtCompressionBars",
                 {.b = 100, .dPrime = 40, .d = 500, .AsPrime = 30, .As = 200, .fc = 20, .fy = 400},
                 [](const SectionParameters& s, const AnalysisWorking& at, const AnalysisWorking&) {
                     return at.a2 == 40 && s.dPrime == 40 && at.aLimComp < at.a2 && !at.a5;
                 },
                 Condition::OneYields,
                 &SectionParameters::dPrime,
                 0,
                 Condition::UnderReinforced,
                 6},
        Boundary{"BothInTensionDepthAtCompressionBars",
                 {.b = 100, .dPrime = 40, .d = 500, .AsPrime = 20, .As = 150, .fc = 20, .fy = 400},
                 [](const SectionParameters& s, const AnalysisWorking& at, const AnalysisWorking&) {
                     return at.aLimComp < at.a2 && !at.a5 && at.a2 < s.dPrime && at.a9 == 40 &&
                            s.dPrime == 40 && !at.a10;
                 },
                 Condition::BothYielding,
                 &SectionParameters::dPrime,
                 0,
                 Condition::OneYields,
                 10},
        Boundary{
            "DepthAtBalanced",
            {.b = 400, .dPrime = 50, .d = 500, .AsPrime = 600, .As = 4935, .fc = 20, .fy = 400},
            [](const SectionParameters& s, const AnalysisWorking& at, const AnalysisWorking&) {
                return at.aLimComp < at.a2 && !at.a5 && at.a2 > s.dPrime && at.a2 == 255 &&
                       at.aBal == 255 && !at.a7;
            },
            Condition::UnderReinforced,
            &SectionParameters::d,
            0,
            Condition::OverReinforced,
            7}),
    [](const testing::TestParamInfo<Boundary>& info) { return std::string(info.param.name); });

struct NoResult {
    const char* name;
    SectionParameters section;
    int failedStep;
    AnalysisFault fault;
    std::optional<NoResultReason::Cause> cause; // as the reason gives it
    // What the working shows of the cause, beyond the step and the kind of fault.
    bool (*causeHolds)(const SectionParameters&, const AnalysisWorking&);
};

void PrintTo(const NoResult& cause, std::ostream* os) {
    *os << cause.name;
}

class NoResultCause : public testing::TestWithParam<NoResult> {};

TEST_P(NoResultCause, GivesNoResult) {
    const NoResult& c = GetParam();
    AnalysisWorking working;
    const auto result = analyseSection(c.section, working);
    EXPECT_FALSE(result.has_value())
        << "Mn = " << result->Mn << ", " << conditionText(result->condition);
    EXPECT_EQ(working.failedStep, c.failedStep);
    EXPECT_EQ(working.fault, c.fault);
    EXPECT_TRUE(c.causeHolds(c.section, working));
    const NoResultReason reason = noResultReason(c.section, working);
    EXPECT_EQ(reason.step, c.failedStep);
    EXPECT_EQ(reason.fault, c.fault);
    EXPECT_EQ(reason.cause, c.cause);
}

INSTANTIATE_TEST_SUITE_P(
    AnalyseSection, NoResultCause,
    testing::Values(
        NoResult{"ZeroWidth",
                 {.b = 0, .dPrime = 50, .d = 500, .AsPrime = 600, .As = 2000, .fc = 25, .fy = 400},
                 2,
                 AnalysisFault::ZeroDivisor,
                 NoResultReason::Cause::WidthOrStrengthZero,
                 [](const SectionParameters&, const AnalysisWorking& w) { return w.K == 0; }},
        NoResult{"ZeroConcreteStrength",
                 {.b = 300, .dPrime = 50, .d = 500, .AsPrime = 600, .As = 2000, .fc = 0, .fy = 400},
                 2,
                 AnalysisFault::ZeroDivisor,
                 NoResultReason::Cause::WidthOrStrengthZero,
                 [](const SectionParameters&, const AnalysisWorking& w) { return w.K == 0; }},
        NoResult{
            "NegativeZeroConcreteStrength",
            {.b = 300, .dPrime = 50, .d = 500, .AsPrime = 600, .As = 2000, .fc = -0.0, .fy = 400},
            2,
            AnalysisFault::ZeroDivisor,
            NoResultReason::Cause::WidthOrStrengthZero,
            [](const SectionParameters&, const AnalysisWorking& w) {
                return w.K == 0 && std::signbit(*w.K);
            }},
        NoResult{
            "SteelStrengthMinus600",
            {.b = 300, .dPrime = 50, .d = 500, .AsPrime = 600, .As = 2000, .fc = 25, .fy = -600},
            3,
            AnalysisFault::ZeroDivisor,
            NoResultReason::Cause::FyMinus600,
            [](const SectionParameters&, const AnalysisWorking& w) {
                return w.aLimComp && !std::isfinite(*w.aLimComp);
            }},
        NoResult{"NoBarsAtAll",
                 {.b = 300, .dPrime = 50, .d = 500, .AsPrime = 0, .As = 0, .fc = 25, .fy = 400},
                 5,
                 AnalysisFault::ZeroDivisor,
                 NoResultReason::Cause::SolvedDepthZero,
                 [](const SectionParameters&, const AnalysisWorking& w) {
                     return w.a2 == 0 && w.aLimComp > 0 && w.a5 == 0;
                 }},
        // K negative and Bq zero leave -4 K Cq under the root, negative for a negative Cq.
        NoResult{
            "NegativeUnderTheRoot",
            {.b = 300, .dPrime = 50, .d = 500, .AsPrime = 400, .As = 600, .fc = -25, .fy = 400},
            5,
            AnalysisFault::NegativeRoot,
            std::nullopt,
            [](const SectionParameters&, const AnalysisWorking& w) {
                return w.a2 < w.aLimComp && w.K < 0 && w.Bq5 == 0 && w.Cq5 < 0;
            }},
        NoResult{
            "InfiniteKDividedAway",
            {.b = 1e308, .dPrime = 50, .d = 500, .AsPrime = 600, .As = 2000, .fc = 1e10, .fy = 400},
            1,
            AnalysisFault::OutOfRange,
            std::nullopt,
            [](const SectionParameters&, const AnalysisWorking& w) {
                return w.K && std::isinf(*w.K) && w.a2 == 0;
            }},
        // Every depth is 0 / inf = 0 and every later quantity finite: only the overflow of K
        // itself tells that this section has no moment.
        NoResult{
            "InfiniteKWithFiniteMoment",
            {.b = 1e308, .dPrime = 0, .d = 500, .AsPrime = 600, .As = 2000, .fc = 1e10, .fy = 400},
            1,
            AnalysisFault::OutOfRange,
            std::nullopt,
            [](const SectionParameters&, const AnalysisWorking& w) {
                return w.K && std::isinf(*w.K) && w.a2 == 0 && w.aLimComp == 0 && w.a9 == 0 &&
                       !w.a10 && w.Mn9 && std::isfinite(*w.Mn9);
            }},
        // The balanced depth overflows, yet the moment of the under-reinforced section that a
        // failed comparison against infinity would pick stays finite: its forces times the
        // depth bound it.
        NoResult{"InfiniteBalancedDepth",
                 {.b = 1, .dPrime = 0.5, .d = 1e306, .AsPrime = 1, .As = 2, .fc = 1, .fy = 1},
                 3,
                 AnalysisFault::OutOfRange,
                 std::nullopt,
                 [](const SectionParameters& s, const AnalysisWorking& w) {
                     return w.aBal && std::isinf(*w.aBal) && w.aLimComp < w.a2 && !w.a5 &&
                            w.a2 > s.dPrime && !w.a7 && w.Cc && w.Cs2 &&
                            std::isfinite((std::abs(*w.Cc) + std::abs(*w.Cs2)) * s.d);
                 }},
        // Neither b nor fc is zero, but their product is below the smallest double.
        NoResult{"KUnderflows",
                 {.b = 1e-200,
                  .dPrime = 50,
                  .d = 500,
                  .AsPrime = 600,
                  .As = 2000,
                  .fc = 1e-200,
                  .fy = 400},
                 2,
                 AnalysisFault::ZeroDivisor,
                 NoResultReason::Cause::KUnderflows,
                 [](const SectionParameters&, const AnalysisWorking& w) { return w.K == 0; }},
        // The steel force overflows before step 2 divides by the zero K; the zero b still keeps
        // the step from a result on its own.
        NoResult{
            "ZeroWidthAndOverflow",
            {.b = 0, .dPrime = 50, .d = 500, .AsPrime = -1e308, .As = 1e308, .fc = 25, .fy = 10},
            2,
            AnalysisFault::OutOfRange,
            NoResultReason::Cause::WidthOrStrengthZero,
            [](const SectionParameters&, const AnalysisWorking& w) { return w.K == 0; }},
        NoResult{
            "SteelStrengthMinus600AndOverflow",
            {.b = 300, .dPrime = 1e308, .d = 500, .AsPrime = 600, .As = 2000, .fc = 25, .fy = -600},
            3,
            AnalysisFault::OutOfRange,
            NoResultReason::Cause::FyMinus600,
            [](const SectionParameters&, const AnalysisWorking& w) {
                return w.aLimComp && !std::isfinite(*w.aLimComp);
            }},
        // With d' zero and equal bar areas the first depth is zero and no test below it holds;
        // step 9's fresh depth reaches below the bars, and step 10 solves a depth of zero.
        NoResult{
            "StepTenSolvesADepthOfZero",
            {.b = 300, .dPrime = 0, .d = 500, .AsPrime = 1000, .As = 1000, .fc = 25, .fy = 400},
            10,
            AnalysisFault::ZeroDivisor,
            NoResultReason::Cause::SolvedDepthZero,
            [](const SectionParameters&, const AnalysisWorking& w) {
                return w.a2 == 0 && !w.a5 && w.a9 > 0 && w.a10 == 0;
            }},
        NoResult{
            "NotANumber",
            {.b = 300, .dPrime = 50, .d = 500, .AsPrime = 600, .As = 2000, .fc = NAN, .fy = 400},
            0,
            AnalysisFault::OutOfRange,
            NoResultReason::Cause::InputNotFinite,
            [](const SectionParameters&, const AnalysisWorking& w) {
                return w.K && !std::isfinite(*w.K);
            }},
        NoResult{"InfiniteInput",
                 {.b = INFINITY,
                  .dPrime = 50,
                  .d = 500,
                  .AsPrime = 600,
                  .As = 2000,
                  .fc = 25,
                  .fy = 400},
                 0,
                 AnalysisFault::OutOfRange,
                 NoResultReason::Cause::InputNotFinite,
                 [](const SectionParameters&, const AnalysisWorking& w) {
                     return w.K && !std::isfinite(*w.K);
                 }}),
    [](const testing::TestParamInfo<NoResult>& info) { return std::string(info.param.name); });

// Wide magnitudes, both signs and signed zeros, drawn from the engine's raw bits so that the
// sample does not depend on the standard library's distributions.
class SectionSampler {
public:
    SectionParameters next() {
        return {.b = value(),
                .dPrime = value(),
                .d = value(),
                .AsPrime = value(),
                .As = value(),
                .fc = value(),
                .fy = value()};
    }

private:
    double unit() { return static_cast<double>(engine_() >> 11) * 0x1p-53; }
    double value() {
        const double pick = unit();
        if (pick < 0.04) {
            return 0.0;
        }
        if (pick < 0.06) {
            return -0.0;
        }
        const double sign = unit() < 0.15 ? -1.0 : 1.0;
        const double exponent = unit() < 0.9 ? -1 + unit() * 5 : -310 + unit() * 620;
        return sign * std::pow(10.0, exponent);
    }

    std::mt19937_64 engine_{20240611};
};

TEST(AnalyseSection, AnySectionGivesNoResultOrAFiniteMomentInOneOfTheConditions) {
    std::array<int, kConditions.size()> byCondition{};
    int none = 0;
    SectionSampler sampler;
    for (int i = 0; i < 4000; ++i) {
        const SectionParameters s = sampler.next();
        const auto result = analyseSection(s);
        if (!result) {
            ++none;
            continue;
        }
        ASSERT_TRUE(std::isfinite(result->Mn))
            << std::hexfloat << s.b << ' ' << s.dPrime << ' ' << s.d << ' ' << s.AsPrime << ' '
            << s.As << ' ' << s.fc << ' ' << s.fy;
        ++byCondition[conditionIndex(result->condition)];
    }
    // A sample that misses an outcome would prove nothing about it.
    EXPECT_GT(none, 0);
    for (const ConditionText& condition : kConditions) {
        EXPECT_GT(byCondition[conditionIndex(condition.condition)], 0) << condition.text;
    }
}

// Both forms of the call share one body of arithmetic; a recorder that changed a value on its
// way would show here as a moment or a depth that differs in its last bit.
TEST(AnalyseSection, WorkingAndFinalDepthLeaveTheResultBitForBit) {
    const auto bits = [](double value) { return std::bit_cast<std::uint64_t>(value); };
    SectionSampler sampler;
    int withResult = 0;
    for (int i = 0; i < 4000; ++i) {
        const SectionParameters s = sampler.next();
        AnalysisWorking working;
        const auto plain = analyseSection(s);
        const auto withWorking = analyseSection(s, working);
        ASSERT_EQ(plain.has_value(), withWorking.has_value()) << i;
        if (!plain) {
            continue;
        }
        ++withResult;
        ASSERT_EQ(bits(plain->Mn), bits(withWorking->Mn)) << i;
        ASSERT_EQ(plain->condition, withWorking->condition) << i;
        ASSERT_TRUE(working.a.has_value()) << i;
        ASSERT_EQ(bits(*working.a), bits(plain->a)) << i;
    }
    EXPECT_GT(withResult, 1000);
}

// Over any section, finite or not, with a result or without: eight steps in increasing order,
// each test with the very numbers of the working it compared and the outcome of its comparison,
// each step's body recorded as run exactly where its quantities are, and the last condition set
// the result's.
TEST(AnalysisPath, AgreesWithTheQuantitiesAndTheResultOfAnySection) {
    const auto bits = [](std::optional<double> value) {
        return value ? std::bit_cast<std::uint64_t>(*value) : std::uint64_t{1};
    };
    const auto held = [](const AnalysisDecision& test) {
        return test.comparison == Comparison::Less ? test.left < test.right
                                                   : test.left > test.right;
    };
    SectionSampler sampler;
    for (int i = 0; i < 4000; ++i) {
        const SectionParameters s = sampler.next();
        AnalysisWorking w;
        const auto result = analyseSection(s, w);
        SCOPED_TRACE(testing::Message() << "section " << i);
        ASSERT_EQ(w.steps().size(), 8U) << pathText(w);
        int previous = 0;
        std::optional<Condition> lastSet;
        for (const AnalysisStep& step : w.steps()) {
            EXPECT_GT(step.number, previous) << pathText(w);
            previous = step.number;
            EXPECT_TRUE(step.test || step.applied) << step.number;
            if (step.test) {
                EXPECT_EQ(step.test->held, held(*step.test)) << step.number;
                EXPECT_EQ(step.applied, step.number != 6 && step.test->held) << step.number;
            }
            lastSet = step.condition ? step.condition : lastSet;
        }
        for (const int always : {1, 2, 3, 4}) {
            EXPECT_TRUE(w.applied(always)) << always;
        }
        EXPECT_EQ(w.beta1Range, beta1Range(s.fc));

        const AnalysisStep* const five = w.step(5);
        ASSERT_TRUE(five && five->test);
        EXPECT_EQ(five->test->comparison, Comparison::Less);
        EXPECT_EQ(bits(five->test->left), bits(w.a2));
        EXPECT_EQ(bits(five->test->right), bits(w.aLimComp));
        EXPECT_EQ(w.applied(5), w.a5.has_value());

        const AnalysisStep* const six = w.step(6);
        ASSERT_TRUE(six && six->test);
        EXPECT_EQ(bits(six->test->left), bits(w.a5 ? w.a5 : w.a2));
        EXPECT_EQ(bits(six->test->right), bits(s.dPrime));
        const AnalysisStep* const seven = w.step(7);
        const AnalysisStep* const ten = w.step(10);
        if (six->test->held) {
            ASSERT_TRUE(seven && seven->test);
            EXPECT_EQ(bits(seven->test->left), bits(six->test->left));
            EXPECT_EQ(bits(seven->test->right), bits(w.aBal));
            EXPECT_EQ(w.applied(7), w.a7.has_value());
            EXPECT_TRUE(w.applied(8) && w.Cc);
            EXPECT_FALSE(w.step(9) || ten);
        } else {
            EXPECT_TRUE(w.applied(9) && w.a9);
            ASSERT_TRUE(ten && ten->test);
            EXPECT_EQ(bits(ten->test->left), bits(w.a9));
            EXPECT_EQ(bits(ten->test->right), bits(s.dPrime));
            EXPECT_EQ(w.applied(10), w.a10.has_value());
            EXPECT_FALSE(seven || w.step(8));
        }
        if (result) {
            EXPECT_EQ(lastSet, result->condition) << pathText(w);
        }
    }
}

// Both groups yield and the block reaches below the compression bars: the concrete and the
// compression bars together must balance the tension bars. The depth is recovered from the
// moment taken about the tension bars, so a wrong depth or a wrong lever arm both show.
TEST(AnalyseSection, UnderReinforcedBalancesTheForces) {
    const SectionParameters sections[] = {
        {.b = 300, .dPrime = 50, .d = 500, .AsPrime = 600, .As = 2000, .fc = 25, .fy = 400},
        {.b = 300, .dPrime = 50, .d = 500, .AsPrime = 600, .As = 2000, .fc = 40, .fy = 400},
        {.b = 250, .dPrime = 40, .d = 450, .AsPrime = 400, .As = 1800, .fc = 35, .fy = 420},
        {.b = 1200, .dPrime = 75, .d = 1400, .AsPrime = 3000, .As = 16000, .fc = 60, .fy = 550},
    };
    for (const SectionParameters& s : sections) {
        SCOPED_TRACE(testing::Message() << "b = " << s.b << ", As = " << s.As << ", fc = " << s.fc);
        AnalysisWorking working;
        const auto result = analyseSection(s, working);
        ASSERT_TRUE(result.has_value());
        ASSERT_EQ(result->condition, Condition::UnderReinforced);
        ASSERT_FALSE(working.a5.has_value()) << "the compression bars must be taken as yielding";

        const double blockForcePerMm = 0.85 * s.fc * s.b;
        const double Cs = s.AsPrime * s.fy;
        const double concreteMoment = result->Mn * 1e6 - Cs * (s.d - s.dPrime);
        const double a = s.d - std::sqrt(s.d * s.d - 2 * concreteMoment / blockForcePerMm);
        const double T = s.As * s.fy;
        EXPECT_LT(std::abs(blockForcePerMm * a + Cs - T) / T, 1e-12) << "a = " << a;
    }
}

// Without compression bars the section is the singly reinforced one of the textbooks, whichever
// side of the bars' level the block ends on.
TEST(AnalyseSection, NoCompressionBarsGiveTheSinglyReinforcedMoment) {
    struct Case {
        SectionParameters section;
        Condition condition;
    };
    const Case cases[] = {
        {{.b = 300, .dPrime = 100, .d = 500, .AsPrime = 0, .As = 500, .fc = 25, .fy = 400},
         Condition::BothYielding},
        {{.b = 300, .dPrime = 20, .d = 500, .AsPrime = 0, .As = 500, .fc = 25, .fy = 400},
         Condition::UnderReinforced},
        {{.b = 300, .dPrime = 50, .d = 500, .AsPrime = 0, .As = 1500, .fc = 25, .fy = 400},
         Condition::UnderReinforced},
        {{.b = 250, .dPrime = 60, .d = 450, .AsPrime = 0, .As = 1500, .fc = 45, .fy = 500},
         Condition::UnderReinforced},
    };
    for (const Case& c : cases) {
        const SectionParameters& s = c.section;
        SCOPED_TRACE(testing::Message() << "dPrime = " << s.dPrime << ", As = " << s.As);
        const auto result = analyseSection(s);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->condition, c.condition);
        const double a = s.As * s.fy / (0.85 * s.fc * s.b);
        EXPECT_DOUBLE_EQ(result->Mn, s.As * s.fy * (s.d - a / 2) / 1e6);
    }
}

} // namespace
