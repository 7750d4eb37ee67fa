#pragma once

// The eight worked examples of the analysis, for every test that walks through them.

#include "section.h"

#include <ostream>
#include <string_view>
#include <vector>

struct WorkedCase {
    const char* name;
    SectionParameters section;
    long MnHundredths;
    Condition condition;
    double MnExact;          // the moment bit for bit, so that a refactor must keep every operation
    long aHundredths;        // the final depth of the block, mm
    std::string_view branch; // the steps after 3 that ran
};

// Names the case in a test's output.
inline void PrintTo(const WorkedCase& example, std::ostream* os) {
    *os << example.name;
}

// A condition in a test's output, as the window shows it.
inline void PrintTo(Condition condition, std::ostream* os) {
    *os << conditionText(condition);
}

inline const std::vector<WorkedCase> kWorkedExamples{
    WorkedCase{"UnderReinforced",
               {.b = 300, .dPrime = 50, .d = 500, .AsPrime = 600, .As = 2000, .fc = 25, .fy = 400},
               36340,
               Condition::UnderReinforced,
               0x1.6b67676767677p+8,
               8784,
               "8"},
    WorkedCase{"UnderReinforcedStrainedBars",
               {.b = 300, .dPrime = 60, .d = 500, .AsPrime = 1000, .As = 1400, .fc = 25, .fy = 400},
               25775,
               Condition::UnderReinforced,
               0x1.01c0792182941p+8,
               6622,
               "58"},
    WorkedCase{"OverReinforced",
               {.b = 300, .dPrime = 50, .d = 500, .AsPrime = 600, .As = 6000, .fc = 25, .fy = 400},
               74192,
               Condition::OverReinforced,
               0x1.72f5a2944a6fap+9,
               27390,
               "78"},
    WorkedCase{"OverReinforcedStrainedBars",
               {.b = 400, .dPrime = 80, .d = 250, .AsPrime = 2250, .As = 2750, .fc = 20, .fy = 500},
               23455,
               Condition::OverReinforced,
               0x1.d5196111f1cb9p+7,
               10124,
               "578"},
    WorkedCase{"BothYielding",
               {.b = 400, .dPrime = 60, .d = 450, .AsPrime = 200, .As = 400, .fc = 30, .fy = 240},
               6378,
               Condition::BothYielding,
               0x1.fe44ab1177de4p+5,
               1412,
               "59"},
    WorkedCase{"OneYields",
               {.b = 300, .dPrime = 60, .d = 500, .AsPrime = 400, .As = 1200, .fc = 25, .fy = 400},
               22254,
               Condition::OneYields,
               0x1.bd145cf2a72ddp+7,
               6651,
               "90"},
    WorkedCase{"UnderReinforcedMiddleBeta1",
               {.b = 300, .dPrime = 50, .d = 500, .AsPrime = 600, .As = 2000, .fc = 40, .fy = 400},
               37263,
               Condition::UnderReinforced,
               0x1.74a0a0a0a0a0ap+8,
               5490,
               "8"},
    WorkedCase{"BothYieldingNoCompressionBars",
               {.b = 300, .dPrime = 100, .d = 500, .AsPrime = 0, .As = 500, .fc = 25, .fy = 400},
               9686,
               Condition::BothYielding,
               0x1.8373737373737p+6,
               3137,
               "59"},
};
