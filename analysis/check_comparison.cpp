// How far the design's moment lies from the check by strain compatibility, by condition, over
// generated sections of the sizes engineers design. Prints, for each condition, the distribution
// of the ratio design Mn / Mn check and how many sections the caution (more than 2 % above)
// would mark.
//
//   check_comparison [sections]     (100000 by default; the same sections on every run)

#include "section.h"
#include "strain_check.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <random>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

namespace {

class RealisticSections {
public:
    SectionParameters next() {
        const double As = uniform(500, 6000);
        return {.b = uniform(200, 600),
                .dPrime = uniform(40, 80),
                .d = uniform(300, 900),
                .AsPrime = uniform(0, 0.8) * As,
                .As = As,
                .fc = uniform(20, 50),
                .fy = kSteelStrengths[engine_() % kSteelStrengths.size()]};
    }

private:
    static constexpr std::array<double, 3> kSteelStrengths = {240, 400, 500};
    // From the engine's raw bits, so that the sections are the same with every standard library.
    double uniform(double low, double high) {
        return low + (high - low) * (static_cast<double>(engine_() >> 11) * 0x1p-53);
    }
    std::mt19937_64 engine_{20240615};
};

// The value at fraction q of the sorted ratios, by the nearest rank.
double quantile(const std::vector<double>& sorted, double q) {
    const auto rank = static_cast<std::size_t>(q * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[rank];
}

int sectionCount(int argc, char** argv) {
    int count = 100000;
    if (argc > 1) {
        const std::string_view text = argv[1];
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
        if (error != std::errc{} || end != text.data() + text.size() || count <= 0) {
            return 0;
        }
    }
    return count;
}

} // namespace

int main(int argc, char** argv) {
    const int count = sectionCount(argc, argv);
    if (count == 0) {
        std::fprintf(stderr, "usage: check_comparison [number of sections]\n");
        return 2;
    }
    std::array<std::vector<double>, kConditions.size()> ratios;
    std::array<int, kConditions.size()> cautions{};
    int withoutResult = 0;
    RealisticSections sections;
    for (int i = 0; i < count; ++i) {
        const SectionParameters section = sections.next();
        const auto design = analyseSection(section);
        const StrainCheckOutcome outcome = checkByStrainCompatibility(section);
        const auto* check = std::get_if<StrainCheck>(&outcome);
        const auto ratio = check ? checkRatio(design ? design->Mn : 0, *check) : std::nullopt;
        if (!design || !ratio) {
            ++withoutResult;
            continue;
        }
        const std::size_t condition = conditionIndex(design->condition);
        ratios[condition].push_back(*ratio);
        cautions[condition] += checkCaution(design->Mn, *check).has_value();
    }

    std::printf("%d sections: b 200-600, d 300-900, d' 40-80 mm, As 500-6000, A's 0-0.8 As mm2, "
                "fy 240/400/500, fc 20-50 MPa\n\n",
                count);
    std::printf("| Condition | Sections | Min | Median | 90 %% | Max | Caution (> 2 %% above) |\n");
    std::printf("|---|---|---|---|---|---|---|\n");
    for (std::size_t c = 0; c < kConditions.size(); ++c) {
        std::vector<double>& r = ratios[c];
        const std::string_view text = kConditions[c].text;
        const auto name = static_cast<int>(text.size());
        if (r.empty()) {
            std::printf("| %.*s | 0 | | | | | |\n", name, text.data());
            continue;
        }
        std::sort(r.begin(), r.end());
        std::printf("| %.*s | %zu | %.4f | %.4f | %.4f | %.4f | %d |\n", name, text.data(),
                    r.size(), r.front(), quantile(r, 0.5), quantile(r, 0.9), r.back(), cautions[c]);
    }
    if (withoutResult > 0) {
        std::printf("\n%d sections without a design moment or a positive check\n", withoutResult);
    }
    return 0;
}
