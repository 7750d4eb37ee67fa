#pragma once

#include <array>
#include <optional>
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

// The four failure conditions, character for character as the window shows them.
inline constexpr std::string_view kUnderReinforced = "Under-Reinforced Section";
inline constexpr std::string_view kOverReinforced = "Over-Reinforced - WARNING !";
inline constexpr std::string_view kBothYielding = "Both rebar in tension & yielding!";
inline constexpr std::string_view kOneYields = "Both rebar in tension, one yields!";

struct AnalysisResult {
    double Mn;                  // nominal moment, kN-m, unrounded and always finite
    std::string_view condition; // one of the four texts above
    double a;                   // the final depth of the stress block, mm
};

// Why a step gave no result.
enum class AnalysisFault {
    ZeroDivisor,  // a divisor was zero or not finite (b or fc zero: K is zero)
    NegativeRoot, // the quantity under a square root was negative
    OutOfRange,   // a value left the range of a double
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
    // Where the analysis gave no result: the first step whose arithmetic failed (0: an input is
    // itself infinite or not a number), and how.
    std::optional<int> failedStep;
    std::optional<AnalysisFault> fault;
};

// Depth factor of the equivalent rectangular stress block for a concrete strength in MPa.
[[nodiscard]] double Beta1(double fc);

// Nominal moment capacity and governing condition, or no result when a step would divide by
// zero, take the root of a negative number or leave the range of a double. Given a working, it
// also fills that with every quantity the steps set, by the same arithmetic.
[[nodiscard]] std::optional<AnalysisResult> analyseSection(const SectionParameters& section);
[[nodiscard]] std::optional<AnalysisResult> analyseSection(const SectionParameters& section,
                                                           AnalysisWorking& working);
