#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

// One doubly reinforced rectangular concrete section, in mm, mm² and MPa. Fields are declared
// in this order; everything that lists the values one after another (the boxes, the parameter
// file, a schedule's columns) uses kExchangeOrder below instead. No range is checked.
struct SectionParameters {
    double b;       // width, mm
    double dPrime;  // compression face to the compression bars' centroid, mm
    double d;       // effective depth: compression face to the tension bars' centroid, mm
    double AsPrime; // area of the compression bars, mm²
    double As;      // area of the tension bars, mm²
    double fc;      // concrete compressive strength, MPa
    double fy;      // steel yield strength, both groups, MPa
};

// One value of the section as the user meets it: its symbol and its caption with the unit.
struct SectionField {
    double SectionParameters::*member;
    std::string_view symbol;
    std::string_view label;
};

// The exchange order: the order of the boxes from top to bottom and of the values in
// default.txt. Every list of the seven values is this one.
inline constexpr std::array<SectionField, 7> kExchangeOrder{{
    {&SectionParameters::b, "b", "b (mm)"},
    {&SectionParameters::dPrime, "d'", "d' (mm)"},
    {&SectionParameters::AsPrime, "A's", "A's (mm2)"},
    {&SectionParameters::d, "d", "d (mm)"},
    {&SectionParameters::As, "As", "As (mm2)"},
    {&SectionParameters::fy, "fy", "fy (MPa)"},
    {&SectionParameters::fc, "fc", "fc (MPa)"},
}};

// The same seven values, to the bit (a zero keeps its sign, a NaN equals the same NaN): a
// keystroke that leaves them so changes no section and nothing said of it.
[[nodiscard]] constexpr bool sameSection(const SectionParameters& one,
                                         const SectionParameters& other) {
    for (const SectionField& field : kExchangeOrder) {
        if (std::bit_cast<std::uint64_t>(one.*field.member) !=
            std::bit_cast<std::uint64_t>(other.*field.member)) {
            return false;
        }
    }
    return true;
}

// The four failure conditions an analysis can end in.
enum class Condition : std::uint8_t {
    UnderReinforced, // the tension bars yield
    OverReinforced,  // deeper than balanced: the tension bars do not yield, a warning
    BothYielding,    // the block stays above the compression bars; both groups yield in tension
    OneYields,       // both groups in tension, only the tension bars yielding
};

// The position of a condition in kConditions.
[[nodiscard]] constexpr std::size_t conditionIndex(Condition condition) {
    return static_cast<std::size_t>(condition);
}

struct ConditionText {
    Condition condition;
    std::string_view text;
};

// Every condition with its text, character for character as the window shows it, in the order
// of the enum: the one place where the texts are written.
inline constexpr std::array<ConditionText, 4> kConditions{{
    {Condition::UnderReinforced, "Under-Reinforced Section"},
    {Condition::OverReinforced, "Over-Reinforced - WARNING !"},
    {Condition::BothYielding, "Both rebar in tension & yielding!"},
    {Condition::OneYields, "Both rebar in tension, one yields!"},
}};
static_assert(
    [] {
        for (std::size_t i = 0; i < kConditions.size(); ++i) {
            if (conditionIndex(kConditions[i].condition) != i) {
                return false;
            }
        }
        return true;
    }(),
    "kConditions lists the conditions in the order of the enum");

[[nodiscard]] constexpr std::string_view conditionText(Condition condition) {
    return kConditions[conditionIndex(condition)].text;
}

struct AnalysisResult {
    double Mn;           // nominal moment, kN-m, unrounded and always finite
    Condition condition; // the governing one
    double a;            // the final depth of the stress block, mm
};

// Why a step gave no result.
enum class AnalysisFault {
    ZeroDivisor,  // a divisor was zero or not finite (b or fc zero: K is zero)
    NegativeRoot, // the quantity under a square root was negative
    OutOfRange,   // a value left the range of a double
};

// The concrete strengths, in MPa, at which the rule for β1 changes.
inline constexpr double kBeta1LowerBreak = 30;
inline constexpr double kBeta1UpperBreak = 58;

// Which of the three rules of β1 a concrete strength falls under.
enum class Beta1Range : std::uint8_t {
    UpTo30,  // fc ≤ 30 MPa: 0.85
    Between, // 30 MPa < fc ≤ 58 MPa: 0.85 − (((fc − 30) · 0.05) / 7); also fc not a number
    Above58, // fc > 58 MPa: 0.65
};

// How a test of the analysis compares its two numbers when it holds.
enum class Comparison : std::uint8_t {
    Less,    // left < right
    Greater, // left > right
};

// A test that chose the analysis' way on: the depth a as it stood against another number, and
// whether the test held. Equal numbers never hold: every test is strict.
struct AnalysisDecision {
    Comparison comparison;
    bool held;
    double left;  // the depth a at the test, mm
    double right; // aLimComp at step 5, d' at steps 6 and 10, aBal at step 7, mm
};

// One step of the analysis as it ran.
struct AnalysisStep {
    int number = 0; // 1 to 10
    // The test that opens steps 5, 6, 7 and 10: whether the step's own arithmetic applies (5, 7
    // and 10), or which way the analysis goes on (6: steps 7 and 8 when it holds, 9 when not).
    std::optional<AnalysisDecision> test;
    // Whether the step's own body ran: always for steps 1 to 4, 8 and 9; for 5, 7 and 10 as
    // their test held; never for step 6, which is a test alone.
    bool applied = false;
    // The condition the step set: step 4 sets the under-reinforced one, which 7, 9 or 10 may
    // replace.
    std::optional<Condition> condition;
};

// The analysis' own working: every quantity at the step that sets it (steps 1 to 10), in N, mm
// and N·mm. A step that did not run leaves its quantities empty. Bq and Cq are the coefficients
// of the depth equation K a² + Bq a + Cq = 0 that steps 5, 7 and 10 solve; F9 is step 9's one
// steel force (A's + As) fy and Mn9 its moment, which step 10 may replace.
struct AnalysisWorking {
    std::optional<double> beta1, K;               // step 1
    std::optional<double> a2, Cs2;                // step 2
    std::optional<double> aLimComp, aBal;         // step 3
    std::optional<double> Bq5, Cq5, a5, Cs5;      // step 5
    std::optional<double> Bq7, Cq7, a7;           // step 7
    std::optional<double> Cc;                     // step 8
    std::optional<double> a9, F9, Mn9;            // step 9
    std::optional<double> Bq10, Cq10, a10, T, Ts; // step 10
    std::optional<double> a;                      // the final depth of the block
    std::optional<Beta1Range> beta1Range;         // step 1: the rule that gave β1
    // Where the analysis gave no result: the first step whose arithmetic failed (0: an input is
    // itself infinite or not a number), and how.
    std::optional<int> failedStep;
    std::optional<AnalysisFault> fault;

    // The steps in the order they ran, eight on every way through: 1 to 4, the test of 5 and
    // step 5 where it applies, the test of 6, then the test of 7, 7 where it applies, and 8; or
    // 9, the test of 10 and 10 where it applies. The steps after a failed one run on, on values
    // that lead nowhere, and are recorded all the same.
    std::array<AnalysisStep, 8> path{};
    std::size_t pathLength = 0;

    [[nodiscard]] std::span<const AnalysisStep> steps() const { return {path.data(), pathLength}; }
    // The step with that number, where it ran or had its test run.
    [[nodiscard]] const AnalysisStep* step(int number) const;
    // Whether the step's own body ran.
    [[nodiscard]] bool applied(int number) const;
};

// Why the analysis gave no result, as a value for each front end to put in its own words.
struct NoResultReason {
    // What alone keeps the failed step from a result, where that is known. The fault is the
    // first thing that went wrong in that step, which may be another (a value out of range
    // before the zero divisor).
    enum class Cause : std::uint8_t {
        InputNotFinite,      // an input is infinite or not a number (step 0)
        WidthOrStrengthZero, // b or fc is zero, so K = (0.85 · fc) · b is zero; step 2 divides by K
        KUnderflows,         // K is zero though b and fc are not: their product is below the
                             // smallest double; step 2 divides by K
        FyMinus600,          // fy is -600, so 600 + fy is zero; step 3 divides by it
        SolvedDepthZero,     // the depth a that step 5 or 10 solved is zero; the step divides by it
    };

    int step;            // the first step whose arithmetic failed; 0 for the inputs themselves
    AnalysisFault fault; // how it failed
    std::optional<Cause> cause;
};

// The reason of an analysis that gave no result, from its section and the working that analysis
// filled.
[[nodiscard]] NoResultReason noResultReason(const SectionParameters& section,
                                            const AnalysisWorking& working);

// The rule of β1 that applies to a concrete strength in MPa; Beta1 follows it.
[[nodiscard]] Beta1Range beta1Range(double fc);

// Depth factor of the equivalent rectangular stress block for a concrete strength in MPa.
[[nodiscard]] double Beta1(double fc);

// Nominal moment capacity and governing condition, or no result when a step would divide by
// zero, take the root of a negative number or leave the range of a double. Given a working, it
// also fills that with every quantity the steps set, by the same arithmetic.
[[nodiscard]] std::optional<AnalysisResult> analyseSection(const SectionParameters& section);
[[nodiscard]] std::optional<AnalysisResult> analyseSection(const SectionParameters& section,
                                                           AnalysisWorking& working);
