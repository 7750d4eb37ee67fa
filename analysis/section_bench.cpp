#include "section.h"
#include "strain_check.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <variant>

namespace {

// Two sections for each of the four conditions, some through the strained-bars depth, so that
// every branch and every square root of the analysis is in the mix.
const std::array<SectionParameters, 8> kSections = {{
    {.b = 300, .dPrime = 50, .d = 500, .AsPrime = 600, .As = 2000, .fc = 25, .fy = 400},
    {.b = 300, .dPrime = 60, .d = 500, .AsPrime = 1000, .As = 1400, .fc = 25, .fy = 400},
    {.b = 300, .dPrime = 50, .d = 500, .AsPrime = 600, .As = 6000, .fc = 25, .fy = 400},
    {.b = 400, .dPrime = 80, .d = 250, .AsPrime = 2250, .As = 2750, .fc = 20, .fy = 500},
    {.b = 400, .dPrime = 60, .d = 450, .AsPrime = 200, .As = 400, .fc = 30, .fy = 240},
    {.b = 300, .dPrime = 60, .d = 500, .AsPrime = 400, .As = 1200, .fc = 25, .fy = 400},
    {.b = 300, .dPrime = 50, .d = 500, .AsPrime = 600, .As = 2000, .fc = 40, .fy = 400},
    {.b = 300, .dPrime = 100, .d = 500, .AsPrime = 0, .As = 500, .fc = 25, .fy = 400},
}};

bool reachesEveryCondition() {
    std::array<bool, kConditions.size()> reached{};
    for (const SectionParameters& section : kSections) {
        const auto result = analyseSection(section);
        if (!result) {
            return false;
        }
        reached[conditionIndex(result->condition)] = true;
    }
    return std::all_of(reached.begin(), reached.end(), [](bool each) { return each; });
}

// One iteration is one call on the next section of the mix, so the reported time is the time
// per call.
template <class Call>
void callOnEachSectionInTurn(benchmark::State& state, Call call) {
    std::size_t next = 0;
    for (auto _ : state) {
        call(kSections[next]);
        next = (next + 1) % kSections.size();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_AnalyseMixedSections(benchmark::State& state) {
    if (!reachesEveryCondition()) {
        state.SkipWithError("the sections no longer reach all four conditions");
        return;
    }
    callOnEachSectionInTurn(state, [](const SectionParameters& section) {
        auto result = analyseSection(section);
        benchmark::DoNotOptimize(result);
    });
}
BENCHMARK(BM_AnalyseMixedSections);

// The same calls with the working recorded, for its cost beside the bare analysis above.
void BM_AnalyseMixedSectionsWithWorking(benchmark::State& state) {
    if (!reachesEveryCondition()) {
        state.SkipWithError("the sections no longer reach all four conditions");
        return;
    }
    AnalysisWorking working;
    callOnEachSectionInTurn(state, [&working](const SectionParameters& section) {
        auto result = analyseSection(section, working);
        benchmark::DoNotOptimize(result);
        benchmark::DoNotOptimize(working);
    });
}
BENCHMARK(BM_AnalyseMixedSectionsWithWorking);

// The check by strain compatibility over the same sections, beside analyseSection: it should
// stay within about 0.3 µs, a few times the analysis, so that the window can show it on every
// keystroke and a batch run with --check costs hardly more than one without.
void BM_CheckMixedSections(benchmark::State& state) {
    for (const SectionParameters& section : kSections) {
        if (!std::holds_alternative<StrainCheck>(checkByStrainCompatibility(section))) {
            state.SkipWithError("the check does not apply to every section");
            return;
        }
    }
    callOnEachSectionInTurn(state, [](const SectionParameters& section) {
        auto check = checkByStrainCompatibility(section);
        benchmark::DoNotOptimize(check);
    });
}
BENCHMARK(BM_CheckMixedSections);

void BM_AnalyseOneSection(benchmark::State& state) {
    const SectionParameters& section = kSections[static_cast<std::size_t>(state.range(0))];
    const auto outcome = analyseSection(section);
    if (!outcome) {
        state.SkipWithError("no result");
        return;
    }
    state.SetLabel(std::string(conditionText(outcome->condition)));
    for (auto _ : state) {
        SectionParameters input = section;
        benchmark::DoNotOptimize(input);
        auto result = analyseSection(input);
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AnalyseOneSection)->DenseRange(0, static_cast<int>(kSections.size()) - 1);

// The section whose force sum crosses zero twice: the search must settle in the first interval,
// although the sum is not negative just below the entry depth of the compression bars.
void BM_CheckTwoRootSection(benchmark::State& state) {
    const SectionParameters section{
        .b = 300, .dPrime = 40, .d = 320, .AsPrime = 3000, .As = 1400, .fc = 30, .fy = 400};
    for (auto _ : state) {
        SectionParameters input = section;
        benchmark::DoNotOptimize(input);
        auto check = checkByStrainCompatibility(input);
        benchmark::DoNotOptimize(check);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CheckTwoRootSection);

} // namespace

BENCHMARK_MAIN();
