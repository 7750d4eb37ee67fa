#pragma once

#include <optional>
#include <string_view>

// One doubly reinforced rectangular concrete section, in mm, mm² and MPa. Fields are declared
// in this order; everything that lists the values one after another (the boxes, the parameter
// file) uses the exchange order b, dPrime, AsPrime, d, As, fy, fc instead. No range is checked.
struct SectionParameters {
    double b;       // width, mm
    double dPrime;  // compression face to the compression bars' centroid, mm
    double d;       // effective depth: compression face to the tension bars' centroid, mm
    double AsPrime; // area of the compression bars, mm²
    double As;      // area of the tension bars, mm²
    double fc;      // concrete compressive strength, MPa
    double fy;      // steel yield strength, both groups, MPa
};

// The four failure conditions, character for character as the window shows them.
inline constexpr std::string_view kUnderReinforced = "Under-Reinforced Section";
inline constexpr std::string_view kOverReinforced = "Over-Reinforced - WARNING !";
inline constexpr std::string_view kBothYielding = "Both rebar in tension & yielding!";
inline constexpr std::string_view kOneYields = "Both rebar in tension, one yields!";

struct AnalysisResult {
    double Mn;                  // nominal moment, kN-m, unrounded and always finite
    std::string_view condition; // one of the four texts above
};

// Depth factor of the equivalent rectangular stress block for a concrete strength in MPa.
double Beta1(double fc);

// Nominal moment capacity and governing condition, or no result when a step would divide by
// zero, take the root of a negative number or leave the range of a double.
std::optional<AnalysisResult> analyseSection(const SectionParameters& section);
