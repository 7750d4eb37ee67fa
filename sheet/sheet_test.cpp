/*
 * Builds calculation sheets from worked examples and from single bar-and-concrete records, and
 * checks them as plain text, as sections and lines, as diagram geometry and as PDF pages. Text
 * checks run a record through sheetInputOf, sheetOf and sheetText, then look for exact wording and
 * numbers. Diagram checks go from the analysis to its geometry and then to a layout in a given
 * rectangle. PDF checks write a file under a relative name in a scratch directory and read it back
 * with the external programs pdftotext and pdfinfo, so both must be installed for those tests to
 * pass.
 */
#include "fixed_numbers.h"
#include "scratch_directory.h"
#include "section_diagram.h"
#include "section_records.h"
#include "sheet_content.h"
#include "sheet_page.h"
#include "worked_examples.h"

#include <QPdfWriter>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The short way from a record to its plain text, used by most text checks. The header is a fixed
// word, so no version or date of the day gets into the text that is compared. The separator is
// taken by value because it is moved on into sheetOf.
std::string textOf(const SectionParameters& section, std::string separator = ".") {
    return sheetText(sheetOf(sheetInputOf(section), "header", std::move(separator)));
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Runs of blanks and line ends as one blank: a page wraps lines where the plain text does not.
std::string words(const std::string& text) {
    // Extraction with >> skips any run of white space, so blanks at the start and the end vanish
    // too: "  a  =\n 5 " becomes "a = 5". Both sides of a comparison must go through this
    // function, or a wrapped line will not be found.
    std::istringstream in(text);
    std::string word;
    std::string out;
    while (in >> word) {
        // The blank goes before every word but the first, so the result has none at its end and
        // text of blanks alone gives an empty string, which PdfHoldsTheSheetsText uses to pass
        // over empty lines.
        out += (out.empty() ? "" : " ") + word;
    }
    return out;
}

// The fixture holds no state: each worked example becomes a test of its own, which reads its case
// through GetParam, so one failing example does not hide the others.
class WorkedExampleSheet : public testing::TestWithParam<WorkedCase> {};

// The depths the worked examples list, the way the design took in words, the condition and the
// moment through "00.00"; the steps numbered as they ran, with no words of the program's own.
TEST_P(WorkedExampleSheet, ShowsTheDepthBranchAndCondition) {
    const WorkedCase& example = GetParam();
    const std::string text = textOf(example.section);
    const std::string branch(example.branch);
    // The branch is searched for a single character, so each step is known here by one digit, and
    // '0' marks the path that ends with only the tension bars yielding. These are the analysis's
    // own step digits, not the numbers printed on the sheet.
    const auto ran = [&](char step) { return branch.find(step) != std::string::npos; };
    char depth[64];
    // The expected depth is kept as whole hundredths and printed with integer arithmetic, so no
    // floating-point rounding enters the expectation: 8784 gives 87 and 84, "87.84". The %02 keeps
    // a zero in the fraction, 1405 giving "14.05".
    std::snprintf(depth, sizeof depth, "a = %ld.%02ld mm", example.aHundredths / 100,
                  example.aHundredths % 100);
    EXPECT_TRUE(contains(text, std::string("Final depth of the stress block: ") + depth)) << text;
    char moment[64];
    // Here the whole part is padded to two digits as well, as the sheet writes moments: 530
    // hundredths would be "05.30", while 36340 gives "363.40".
    std::snprintf(moment, sizeof moment, "Mn = %02ld.%02ld kN·m", example.MnHundredths / 100,
                  example.MnHundredths % 100);
    EXPECT_TRUE(contains(text, moment)) << text;
    EXPECT_TRUE(contains(text, "Condition: " + std::string(conditionText(example.condition))));
    EXPECT_TRUE(contains(text, "The design's condition: \"" +
                                   std::string(conditionText(example.condition)) + "\"\n"));
    // From here on each phrase is compared with the path in both directions: it must be there when
    // the step ran and absent when it did not. A sheet that printed the wording of two paths at
    // once would therefore fail.
    EXPECT_EQ(contains(text, "the design takes the compression bars as not yielding"), ran('5'));
    EXPECT_EQ(contains(text, "the design takes the compression bars as yielding"), !ran('5'));
    EXPECT_EQ(contains(text, "the design takes the section as over-reinforced"), ran('7'));
    // The line end in the searched text matters: it pins the phrase to the end of its line, so a
    // longer sentence that begins the same way does not count. A path through '7' also reaches
    // '8', hence the second condition.
    EXPECT_EQ(contains(text, "the design takes the tension bars as yielding\n"),
              ran('8') && !ran('7'));
    // Step '8' of the analysis is printed as step 7, because the sheet leaves out the analysis's
    // step 4 and counts on without a gap: 1, 2, 3, 5, 6, 7, 8 become 1 to 7.
    EXPECT_EQ(contains(text, "Step 7: concrete force and nominal moment"), ran('8'));
    EXPECT_EQ(contains(text, "the design takes both groups of bars as in tension\n"), ran('9'));
    EXPECT_EQ(contains(text, "Step 6: a fresh depth, the design taking both groups of bars as in "
                             "tension and yielding"),
              ran('9'));
    EXPECT_EQ(contains(text, "the design takes only the tension bars as yielding"), ran('0'));
    EXPECT_EQ(contains(text, "and the moment of step 6 stands"), ran('9') && !ran('0'));
    // Wording that must not reach a reader. "Step 8" is among it because the longest path prints
    // seven steps, and "No result" because every worked example has a moment.
    for (const char* internal : {"Test of step", "unless", "strictly", "does not apply", "applies",
                                 "follows", "Step 8", "kN-m", "/ 1000", "No result"}) {
        EXPECT_FALSE(contains(text, internal)) << internal << "\n" << text;
    }
}

INSTANTIATE_TEST_SUITE_P(Sheet, WorkedExampleSheet, testing::ValuesIn(kWorkedExamples),
                         [](const testing::TestParamInfo<WorkedCase>& info) {
                             // GoogleTest puts this name into the test's full name, so it must be
                             // unique among the examples and made of letters, digits and
                             // underscores only.
                             return std::string(info.param.name);
                         });

// Whether the lines stand in the text, whole and in this order.
testing::AssertionResult holdsInOrder(const std::string& text,
                                      const std::vector<std::string>& lines) {
    std::size_t from = 0;
    for (const std::string& line : lines) {
        // The line ends on both sides make the match a whole line, indentation included: "  Mn =
        // 5" is not found inside "  Mn = 56". The very first line of a text has no line end before
        // it and so cannot be matched.
        const std::size_t at = text.find("\n" + line + "\n", from);
        if (at == std::string::npos) {
            return testing::AssertionFailure() << "missing or out of order:\n"
                                               << line << "\nin\n"
                                               << text;
        }
        // The search goes on at the line end that closes the match, not after it, since the next
        // line needs that same character as its opening one. In "\nab\ncd\n" the line "ab" is
        // found at 0, from becomes 3, and "cd" is then found at 3. Stepping one further would miss
        // directly adjacent lines.
        from = at + line.size() + 1;
    }
    return testing::AssertionSuccess();
}

// The worked examples' sheets where the wording says what the design takes and what the check
// finds, and where each formula's numbers are in N and mm: line by line.
TEST(Sheet, SeparatesWhatTheDesignTakesFromWhatTheCheckFinds) {
    struct Case {
        std::size_t example;
        std::vector<std::string> lines;
    };
    // The lines need not be adjacent, only in order. The first case can be followed by hand: with
    // b = 300, fc = 25, K is 0.85 · 25 · 300 = 6375; (2000 − 600) · 400 = 560000 N over K gives a
    // = 87.84 mm. That lies above aLimComp = 25.50, above d' = 50 and below aBal = 255, so the
    // compression bars yield, the block reaches past them and the tension bars yield, giving
    // 363.40 kN·m.
    const std::vector<Case> cases{
        {0,
         {"  Cs = A's · fy",
          "      = 600 · 400",
          "      = 240000 N = 240.00 kN",
          "Step 3: the design's limit depth aLimComp for the compression bars, and the balanced "
          "depth aBal",
          "  aLimComp is the design's limit depth. Strain compatibility would divide by 600 − fy "
          "(for fy below 600 MPa): the compression bars yield where a ≥ (β1 · (600 · d')) / (600 "
          "− fy); with fy of 600 MPa or more they cannot yield before the concrete crushes.",
          "Step 4: the compression bars, by the design's limit depth",
          "a = 87.84 mm ≥ aLimComp = 25.50 mm: the design takes the compression bars as "
          "yielding; Cs = A's · fy stands",
          "  By strain compatibility the compression bars are elastic in compression, fs' = "
          "334.42 MPa.",
          "Step 5: the depth of the block against the compression bars",
          "a = 87.84 mm > d' = 50.00 mm: the block reaches below the compression bars; the "
          "design takes them in compression",
          "Step 6: the depth of the block against the balanced depth",
          "a = 87.84 mm ≤ aBal = 255.00 mm: the design takes the tension bars as yielding",
          "  The design's condition: \"Under-Reinforced Section\"",
          "Step 7: concrete force and nominal moment, about the tension bars",
          "      = 560000 N = 560.00 kN",
          "  Mn = ((Cc · (d − (a / 2))) + (Cs · (d − d'))) / 10⁶",
          "      = ((560000 · (500 − (87.84 / 2))) + (240000 · (500 − 50))) / 10⁶",
          "      = 363.40 kN·m",
          "  Cc + F' + F",
          "      = 612099 + 187901 + (−800000)",
          "      = 0 N = 0.00 kN: in balance",
          "      = ((612099 · (500 − (96.02 / 2))) + (187901 · (500 − 50))) / 10⁶",
          "  Mn check = 361.22 kN·m"}},
        {1,
         {"a = 25.10 mm < aLimComp = 30.60 mm: the design takes the compression bars as not "
          "yielding and solves the depth again from K a² + Bq a + Cq = 0",
          "      = 40000 N", "      = −30600000 N·mm",
          "      = ((−40000) + √((40000²) − ((4 · 6375.00) · (−30600000)))) / (2 · 6375.00)",
          "      = 137874 N = 137.87 kN"}},
        {3,
         {"a = 118.04 mm > aBal = 115.91 mm: the design takes the section as over-reinforced, "
          "the tension bars not yielding, and solves the depth again; Cs stays as it is",
          "      = 101.24 mm", "  The design's condition: \"Over-Reinforced - WARNING !\""}},
        // The design's strained compression bars carry a tension beyond fy; the check finds
        // them yielding.
        {4,
         {"a = 4.71 mm < aLimComp = 36.43 mm: the design takes the compression bars as not "
          "yielding and solves the depth again from K a² + Bq a + Cq = 0",
          "      = −142136 N = −142.14 kN",
          "  By strain compatibility the compression bars are yielding in tension, fs' = "
          "−240.00 MPa.",
          "a = 23.35 mm ≤ d' = 60.00 mm: the block stays above the compression bars; the design "
          "takes both groups of bars as in tension",
          "Step 6: a fresh depth, the design taking both groups of bars as in tension and yielding",
          "      = 144000 N = 144.00 kN", "  a = ((A's + As) · fy) / K",
          "      = 144000 / 10200.00", "      = (144000 · (450 − (14.12 / 2))) / 10⁶",
          "      = 63.78 kN·m", "Step 7: the fresh depth against the compression bars",
          "a = 14.12 mm ≤ d' = 60.00 mm: the fresh block stays above the compression bars; the "
          "design takes both groups of bars as in tension and yielding, and the moment of step 6 "
          "stands",
          "  The design's condition: \"Both rebar in tension & yielding!\""}},
        // Under "Both rebar in tension ..." the top bars are in compression: the result says
        // the name is the design's, and the working where the design takes it otherwise.
        {5,
         {"  Condition: Both rebar in tension, one yields!",
          "  The name \"Both rebar in tension, one yields!\" is the design's: it takes both "
          "groups of bars as in tension, the tension bars yielding. By strain compatibility the "
          "compression bars are elastic in compression, fs' = 146.31 MPa.",
          "  Mn = 222.54 kN·m",
          "a = 50.20 mm ≥ aLimComp = 30.60 mm: the design takes the compression bars as "
          "yielding; Cs = A's · fy stands",
          "  By strain compatibility the compression bars are elastic in compression, fs' = "
          "146.31 MPa.",
          "a = 50.20 mm ≤ d' = 60.00 mm: the block stays above the compression bars; the design "
          "takes both groups of bars as in tension",
          "  By strain compatibility the compression bars are elastic in compression, fs' = "
          "146.31 MPa, as above.",
          "a = 100.39 mm > d' = 60.00 mm: the fresh block reaches below the compression bars; "
          "the design takes only the tension bars as yielding and solves the depth again",
          "      = −55977 N = −55.98 kN",
          "  Ts is negative, a compression: at this depth a > β1 · d', so the compression bars "
          "lie above the design's neutral axis.",
          "      = ((480000 · (500 − (66.51 / 2))) + ((−55977) · (60 − (66.51 / 2)))) / 10⁶",
          "  The design's condition: \"Both rebar in tension, one yields!\""}},
        {6,
         {"  β1 = 0.85 − (((fc − 30) · 0.05) / 7) for 30 MPa < fc ≤ 58 MPa",
          "      = 0.85 − (((40 − 30) · 0.05) / 7)", "      = 0.7786"}},
    };
    for (const Case& c : cases) {
        // The index counts from zero, so example 4 here is the fifth worked example. at() throws
        // on an index outside the table, and a change in the table's order shifts the expectations
        // of every test that uses such indices.
        const WorkedCase& example = kWorkedExamples.at(c.example);
        SCOPED_TRACE(example.name);
        EXPECT_TRUE(holdsInOrder(textOf(example.section), c.lines));
    }
    // The name's note only where the check contradicts it: the bars of every other example do
    // what their condition's name says.
    for (std::size_t i = 0; i < kWorkedExamples.size(); ++i) {
        // Compares presence with the index, so the note must appear for the sixth example and be
        // absent from all others, including any added to the table later.
        EXPECT_EQ(contains(textOf(kWorkedExamples[i].section), "is the design's: it takes"), i == 5)
            << kWorkedExamples[i].name;
    }
}

TEST(Sheet, PrintsMoreDigitsWhereTwoDecimalsHideADifference) {
    // aLimComp = 0.85 · 600 · 50 / 1000 = 25.5: a first estimate just above it prints equal.
    const double K = (0.85 * 25) * 300;
    // Solves the first estimate a = ((As − A's) · fy) / K backwards for As, so that a comes out a
    // billionth of a millimetre above the limit: 25.5 · 6375 / 400 is 406.40625, hence As is about
    // 1406.40625 mm². At two decimals both sides would read 25.50 and the printed "≥" could not be
    // told from equality, so nine decimals are expected.
    const double As = 1000 + ((25.5 + 1e-9) * K) / 400;
    const std::string text = textOf(recordOf({300, 50, 1000, 450, As, 400, 25}));
    EXPECT_TRUE(contains(text, "≥ aLimComp = 25.500000000")) << text;
    EXPECT_TRUE(contains(text, "a = 25.500000001")) << text;

    // Each row gives two values, the decimals to start from and the two texts expected. 1.234 and
    // 1.2341 both read 1.23 and then 1.234, and differ only at the fourth decimal, so both are
    // printed with four. Equal values never differ and stay at the starting two; values already
    // distinct there stay at two as well.
    const std::vector<std::tuple<double, double, int, std::string, std::string>> cases{
        {1.234, 1.2341, 2, "1.2340", "1.2341"},
        {1, 1, 2, "1.00", "1.00"},
        {62.745, 25.5, 2, "62.74", "25.50"},
        {-0.001, 0.001, 2, "-0.001", "0.001"},
    };
    for (const auto& [left, right, decimals, l, r] : cases) {
        EXPECT_EQ(comparedTexts(left, right, decimals, "."), std::make_pair(l, r)) << left;
    }
    // A negative value that rounds to zero loses its sign, so no "-0,00" is printed. In
    // comparedTexts the same −0.001 keeps it, because there the third decimal is shown.
    EXPECT_EQ(fixedText(-0.001, 2, ","), "0,00");
    // This separator takes more than one byte in UTF-8, which is why separators are passed as
    // strings and not as single characters.
    EXPECT_EQ(fixedText(1.5, 2, "٫"), "1٫50");
}

TEST(Sheet, UsesTheRegionalSeparatorForEveryNumber) {
    // An fc of 25.5 puts a fraction into an input as well as into results: K = 0.85 · 25.5 · 300 =
    // 6502.50, a = 400000 / 6502.50 = 61.52 mm and Mn = 327.70 kN·m.
    const std::string text = textOf(recordOf({300, 50, 1000, 450, 2000, 400, 25.5}), ",");
    EXPECT_TRUE(contains(text, "Mn = 327,"));
    EXPECT_TRUE(contains(text, "fc = 25,5 MPa"));
    EXPECT_TRUE(contains(text, "N/mm"));
    for (const std::string& line : {std::string("= 6502,50 N/mm")}) {
        EXPECT_TRUE(contains(text, line)) << text;
    }
    // The counterpart of the search above: the value must not stand in the pointed form anywhere
    // else on the sheet.
    EXPECT_FALSE(contains(text, "6502.50"));
    // The constants too, in formulas and numbers alike; a semicolon parts max's arguments.
    for (const std::string line : {"\n  K = (0,85 · fc) · b\n      = (0,85 · 25,5) · 300\n",
                                   "\n      = ((max(0,25 · √25,5; 1,4) / 400) · 300) · 450\n",
                                   "\n      = 0,003 · (", "\n      = (0,003 · (450 − "}) {
        EXPECT_TRUE(contains(text, line)) << line << text;
    }
}

// Every number of every worked example's sheet with the regional separator, constants
// included, but for the clause numbers of the code; one minus sign, and kN·m throughout.
TEST(Sheet, WritesEveryNumberOneWay) {
    // A point between two digits is a number written with the wrong separator. A full stop at the
    // end of a sentence is not matched, as no digit follows it.
    const std::regex pointed("[0-9][.][0-9]");
    const std::regex hyphenMinus("-[0-9]");
    for (const WorkedCase& example : kWorkedExamples) {
        for (const std::string separator : {",", "٫"}) {
            SheetInput input = sheetInputOf(example.section);
            // Without a demand the lines that compare the design strength with Mu would not be
            // covered by the two searches.
            input.demand = 50; // the verdict's lines too
            std::string text = sheetText(sheetOf(input, "header", separator));
            for (const std::string clause :
                 {"22.2.2.4.3", "21.2.2", "9.6.1.2", "9.6.1.3", "ACI 318-19"}) {
                // Takes out every occurrence, searching afresh from the start after each removal,
                // until none is left. Clause numbers would otherwise match as pointed numbers, and
                // the "-1" in "ACI 318-19" as a number with a hyphen for its minus.
                for (std::size_t at; (at = text.find(clause)) != std::string::npos;) {
                    text.erase(at, clause.size());
                }
            }
            std::smatch found;
            EXPECT_FALSE(std::regex_search(text, found, pointed))
                << example.name << ": " << found.str() << "\n"
                << text;
            EXPECT_FALSE(std::regex_search(text, found, hyphenMinus))
                << example.name << ": " << found.str() << "\n"
                << text;
            EXPECT_FALSE(contains(text, "kN-m")) << text;
            EXPECT_TRUE(contains(text, "−")) << text;
        }
    }
}

TEST(Sheet, SaysAtWhichStepAndWhyThereIsNoResult) {
    // The step numbers in these messages are the sheet's: the depth of zero from two empty bar
    // areas fails in the analysis's step 5 and is reported as step 4. For the range cases, 1e308 −
    // (−1e308) passes the largest double, about 1.8e308, in step 2, and 600 times a d' of 1e308
    // does so in step 3. With fc = −25, K is −6375, which leads to the negative number under the
    // root.
    const std::vector<std::pair<Values, std::string>> cases{
        {{0, 50, 1000, 450, 2000, 400, 25},
         "No result: step 2 divides by K, which is zero: b and fc must not be zero."},
        {{300, 50, 1000, 450, 2000, -600, 25},
         "No result: step 3 divides by 600 + fy, which is zero: fy must not be −600."},
        {{300, 50, 0, 450, 0, 400, 25},
         "No result: step 4 divides by the depth a it has solved, which is zero."},
        {{300, 50, 1000, 450, 2000, 400, NAN}, "No result: an input is infinite or not a number."},
        // K underflows, though neither b nor fc is zero.
        {{1e-200, 50, 1000, 450, 2000, 400, 1e-200},
         "No result: step 2 divides by K, which is zero: b and fc must not be zero."},
        // d' zero and equal bar areas: step 10 solves a depth of zero.
        {{300, 0, 1000, 500, 1000, 400, 25},
         "No result: step 7 divides by the depth a it has solved, which is zero."},
        {{300, 50, 400, 500, 600, 400, -25},
         "No result: step 4 takes the square root of Bq² − ((4 · K) · Cq), which is negative."},
        // A value out of range comes first in its step, before the zero divisor.
        {{0, 50, -1e308, 500, 1e308, 10, 25},
         "No result: step 2 gives a value beyond the range of a double."},
        {{300, 1e308, 600, 500, 2000, -600, 25},
         "No result: step 3 gives a value beyond the range of a double."},
    };
    for (const auto& [values, why] : cases) {
        const std::string text = textOf(recordOf(values));
        EXPECT_TRUE(contains(text, why)) << text;
        // Without a result the moment is printed as dashes, never as zero, and no condition is
        // named, since a condition would look like a finding about the section.
        EXPECT_TRUE(contains(text, "Mn = --.--"));
        EXPECT_FALSE(contains(text, "Condition:"));
    }
    // Steps before the failing one are shown, later ones are not.
    const std::string zeroB = textOf(recordOf({0, 50, 1000, 450, 2000, 400, 25}));
    EXPECT_TRUE(contains(zeroB, "Step 1:"));
    EXPECT_FALSE(contains(zeroB, "Step 2:"));

    // A notice takes precedence over the numbers: this section would give a moment by itself, yet
    // with a notice the sheet reports the notice as the reason and shows no working.
    const std::string notice = sheetText(sheetOf(
        sheetInputOf(recordOf({300, 50, 1000, 450, 2000, 400, 25}), "b (mm): value out of range"),
        "header", "."));
    EXPECT_TRUE(contains(notice, "No result: b (mm): value out of range."));
    EXPECT_FALSE(contains(notice, "Step 1:"));
}

// The working numbers the steps of the analysis that ran 1, 2, 3, ... in the order they ran, each
// test under the step it opens, and, where there is no result, goes up to the test of the failed
// step (a failed step without a test is not shown); the step that only presets the condition is
// none of the sheet's.
TEST(Sheet, NumbersTheStepsThatRanInOrder) {
    std::vector<SectionParameters> sections;
    for (const WorkedCase& example : kWorkedExamples) {
        sections.push_back(example.section);
    }
    for (const Values& values :
         std::vector<Values>{{0, 50, 1000, 450, 2000, 400, 25},       // step 2
                             {300, 50, 1000, 450, 2000, -600, 25},    // step 3
                             {300, 50, 0, 450, 0, 400, 25},           // step 5
                             {300, 0, 1000, 500, 1000, 400, 25},      // step 10
                             {1, 0.5, 1, 1e306, 2, 1, 1},             // step 3, out of range
                             {300, 50, 1000, 450, 2000, 400, NAN}}) { // step 0
        sections.push_back(recordOf(values));
    }
    for (const SectionParameters& section : sections) {
        const SheetInput input = sheetInputOf(section);
        std::vector<std::string> expected;
        // With a result, no step stops the list.
        const int stop =
            input.result ? std::numeric_limits<int>::max() : input.working.failedStep.value_or(0);
        int shownSteps = 0;
        for (const AnalysisStep& step : input.working.steps()) {
            if (step.number > stop) {
                break;
            }
            // This skip must come before the counter is raised. The steps 1, 2, 3, 5 are then
            // expected as "Step 1" to "Step 4" with no gap.
            if (step.number == 4) {
                continue;
            }
            // The failed step counts only if it has a test: the test's comparison was made before
            // the failure and can be shown. Otherwise the list ends with the step before it.
            if (step.number == stop && !step.test) {
                break;
            }
            expected.push_back("Step " + std::to_string(++shownSteps));
            if (step.test) {
                expected.push_back("a = ");
            }
            // The failed step's title and its test line are in the list by now, and nothing after
            // them may be shown.
            if (step.number == stop) {
                break;
            }
        }
        std::vector<std::string> shown;
        for (const SheetSection& part : sheetOf(input, "header", ".").sections) {
            if (part.title != "Working") {
                continue; // the code's decisions are the design strength's, not the analysis'
            }
            for (const SheetLine& line : part.lines) {
                if (line.role == LineRole::Step) {
                    // Cuts the title at its colon, "Step 4: the compression bars ..." to "Step 4",
                    // so only number and order are compared and the wording is left to other
                    // tests.
                    shown.push_back(line.text.substr(0, line.text.find(':')));
                } else if (line.role == LineRole::Decision) {
                    // Decision lines of the working open with the depth being compared, so the
                    // first four characters are "a = ". Titles and decisions go into one list,
                    // which also checks that each decision stands under its own step.
                    shown.push_back(line.text.substr(0, 4));
                }
            }
        }
        EXPECT_EQ(shown, expected) << sheetText(sheetOf(input, "header", "."));
    }
}

// The rule of β1 the analysis applied, with the strength against its break where one applies.
TEST(Sheet, StatesTheRuleOfBeta1ThatApplied) {
    // The values sit on and beside the breaks. At 40 the rule gives 0.85 − (10 · 0.05) / 7 =
    // 0.7786; at 58 it gives 0.85 − 0.20 = 0.65, the same as the constant beyond, so only the
    // wording tells which rule ran. The next double after 58 differs by about 7e-15 and needs 14
    // decimals, which are then given to the break too.
    const std::vector<std::pair<double, std::vector<std::string>>> cases{
        {25, {"β1 = 0.85 for fc = 25 MPa ≤ 30 MPa"}},
        {30, {"β1 = 0.85 for fc = 30 MPa ≤ 30 MPa"}},
        {40,
         {"β1 = 0.85 − (((fc − 30) · 0.05) / 7) for 30 MPa < fc ≤ 58 MPa",
          "= 0.85 − (((40 − 30) · 0.05) / 7)", "= 0.7786"}},
        {58, {"β1 = 0.85 − (((fc − 30) · 0.05) / 7) for 30 MPa < fc ≤ 58 MPa", "= 0.6500"}},
        {std::nextafter(58.0, 59.0),
         {"β1 = 0.65 for fc = 58.00000000000001 MPa > 58.00000000000000 MPa"}},
        {70, {"β1 = 0.65 for fc = 70 MPa > 58 MPa", "= 0.6500"}},
    };
    for (const auto& [fc, lines] : cases) {
        const std::string text = textOf(recordOf({300, 50, 600, 500, 2000, 400, fc}));
        for (const std::string& line : lines) {
            EXPECT_TRUE(contains(text, line)) << "fc = " << fc << "\n" << text;
        }
    }
}

// The result with its cautions and the design strength come right after the inputs, before the
// long working; every caution stands under the result, none a page later.
TEST(Sheet, PutsTheResultItsCautionsAndTheDesignStrengthFirst) {
    // Compared for equality, so this is the complete list of sections: a new, renamed or moved one
    // has to be entered here.
    const std::vector<std::string> order{
        "Nominal moment of a doubly reinforced rectangular section",
        "Inputs",
        "Result",
        "Design strength (ACI 318-19)",
        "Diagram of the forces",
        "Working",
        "Check by strain compatibility",
        "Assumptions"};
    struct Case {
        std::size_t example;
        std::optional<double> Mu;
        std::vector<std::string> cautions;
    };
    // The minimum for example 4 comes from 1.4 / 240 · 400 · 450 = 1050 mm², 1.4 being more than
    // 0.25 · √30 = 1.37. In example 7 a demand of 80 requires 457.58 mm², and 4/3 of that, 610.11,
    // is more than the 500 provided, so the caution stays. A demand of 20 requires so little that
    // the waiver applies. An empty list means that no caution at all may appear.
    const std::vector<Case> cases{
        {0, {}, {}},
        {2,
         {},
         {"Caution: the section is compression-controlled, εt = 0.001647 ≤ εty = 0.002000 (ACI "
          "318-19 Table 21.2.2), φ = 0.6500; the verdict asks a tension-controlled section."}},
        {4,
         {},
         {"Caution: the design's Mn is 41.5 % above strain compatibility; see the assumptions.",
          "Caution: As = 400 mm² is below As,min = 1050.00 mm² (ACI 318-19 9.6.1.2). 9.6.1.3 "
          "waives the minimum where As is at least 4/3 of the As the analysis requires; give Mu "
          "to check it."}},
        {7,
         80.0,
         {"Caution: As = 500 mm² is below As,min = 525.00 mm² (ACI 318-19 9.6.1.2); As,req = "
          "457.58 mm² for φMn = Mu, and As < 4/3 · As,req = 610.11 mm², so 9.6.1.3 does not "
          "waive the minimum."}},
        {7, 20.0, {}}, // the minimum waived
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(kWorkedExamples.at(c.example).name);
        SheetInput input = sheetInputOf(kWorkedExamples.at(c.example).section);
        // The demand has to be set before sheetOf is called, as the cautions and the design
        // strength are worked out from the input there.
        input.demand = c.Mu;
        const Sheet sheet = sheetOf(input, "header", ".");
        std::vector<std::string> titles;
        std::vector<std::string> cautions;
        for (const SheetSection& part : sheet.sections) {
            titles.push_back(part.title);
            for (const SheetLine& line : part.lines) {
                if (line.role == LineRole::Caution) {
                    EXPECT_EQ(part.title, "Result") << line.text;
                    cautions.push_back(line.text);
                }
            }
        }
        EXPECT_EQ(titles, order);
        EXPECT_EQ(cautions, c.cautions) << sheetText(sheet);
    }
}

// The section of the check after the working: its moment to two decimals for every worked
// example and the ratio; the caution where the design's Mn is more than 2 % above the check
// stands under the result, and the check refers to it.
TEST(SheetCheck, GivesTheChecksMomentAndCautionsWhereTheDesignIsWellAbove) {
    struct Case {
        std::size_t example;
        std::string checkMoment;
        std::string verdict;
    };
    // The percentages follow from the two moments: 363.40 / 361.22 = 1.006 is 0.6 % above, inside
    // the 2 % that passes without a caution, and 63.78 / 45.06 = 1.4154 is 41.5 % above, the only
    // one of these that gets it. A design below the check never calls for a caution, however far
    // below.
    const std::vector<Case> cases{
        {0, "361.22",
         "The design's Mn is 0.6 % above strain compatibility, within 2 %: no "
         "caution."},
        {1, "257.68", "The design's Mn is 0.0 % above strain compatibility"},
        {2, "736.87", "The design's Mn is 0.7 % above strain compatibility"},
        {3, "243.23", "The design's Mn is 3.6 % below strain compatibility: no caution."},
        {4, "45.06",
         "The design's Mn is 41.5 % above strain compatibility, more than 2 %: see the caution "
         "under the result."},
        {5, "222.50", "The design's Mn is 0.0 % above strain compatibility"},
        {6, "371.50", "The design's Mn is 0.3 % above strain compatibility"},
        {7, "96.86", "The design's Mn is 0.0 % above strain compatibility"},
    };
    for (const Case& c : cases) {
        const WorkedCase& example = kWorkedExamples.at(c.example);
        SCOPED_TRACE(example.name);
        const std::string text = textOf(example.section);
        // The line ends around the heading tell it from the same words inside a sentence. The
        // ASSERT that follows must stop the test if it is absent, since cutting the text at npos
        // would throw.
        const std::size_t at = text.find("\nCheck by strain compatibility\n");
        ASSERT_NE(at, std::string::npos) << text;
        const std::size_t assumptions = text.find("\nAssumptions\n");
        ASSERT_LT(at, assumptions);
        // Cutting out the check's own section makes sure that the moment and the verdict are found
        // there and not in the result or the assumptions.
        const std::string check = text.substr(at, assumptions - at);
        EXPECT_TRUE(contains(check, "  Mn check = " + c.checkMoment + " kN·m\n")) << check;
        EXPECT_TRUE(contains(check, c.verdict)) << check;
        // The search is for the capital letter: the verdict's "see the caution under the result"
        // is allowed here, the caution line itself is not.
        EXPECT_FALSE(contains(check, "Caution"));
        const std::string result = text.substr(0, text.find("\nDesign strength (ACI 318-19)\n"));
        EXPECT_EQ(contains(result, "\n  Caution: the design's Mn is 41.5 % above strain "
                                   "compatibility; see the assumptions.\n"),
                  c.example == 4);
    }
    // Example 5: each bar group's strain, stress and what it is doing, and the ratio.
    const std::string both = textOf(kWorkedExamples.at(4).section);
    for (const std::string line :
         {"  c, the smallest depth at which Cc + F' + F = 0\n      = 16.89 mm\n",
          "  Compression bars A's at d' = 60.00 mm: yielding in tension\n",
          "      = 0.003 · (16.89 − 60) / 16.89\n      = −0.007655\n",
          "  Tension bars As at d = 450.00 mm: yielding in tension\n", "      = −240.00 MPa\n",
          "      = 144000 + (−48000) + (−96000)\n      = 0 N = 0.00 kN: in balance\n",
          "  Mn / Mn check\n      = 63.78 / 45.06\n      = 1.4154\n",
          // The check's beta1 is the code's, and the sheet says the design's differs.
          "  β1 = 0.8357 by ACI 318-19 Table 22.2.2.4.3 for fc = 30 MPa; the design keeps its "
          "own β1 = 0.8500.\n"}) {
        EXPECT_TRUE(contains(both, line)) << line << both;
    }
    // Elastic bars, and bars within the block that take the place of its concrete.
    const std::string strained = textOf(kWorkedExamples.at(1).section);
    EXPECT_TRUE(contains(strained, "A's at d' = 60.00 mm: elastic in compression")) << strained;
    EXPECT_TRUE(contains(strained, "F' = A's · (fs − (0.85 · fc)), as d' ≤ a")) << strained;
    EXPECT_TRUE(contains(textOf(kWorkedExamples.at(3).section),
                         "Tension bars As at d = 250.00 mm: elastic in tension"));
}

TEST(SheetCheck, SaysWhyThereIsNoCheckAndUsesTheRegionalSeparator) {
    // The first case has d' equal to d, 500 mm each, which is the edge of the range: d' must be
    // strictly less than d. The second has a width of zero.
    const std::vector<std::pair<Values, std::string>> cases{
        {{300, 500, 600, 500, 2000, 400, 25},
         "The check does not apply: d' is not at least 0 and less than d."},
        {{0, 50, 1000, 450, 2000, 400, 25}, "The check does not apply: b is not positive."},
    };
    for (const auto& [values, why] : cases) {
        const std::string text = textOf(recordOf(values));
        EXPECT_TRUE(contains(text, "Check by strain compatibility\n  " + why + "\n")) << text;
        EXPECT_FALSE(contains(text, "Mn check ="));
    }
    // The reason in the notice replaces the check just as it replaces the result, so the section
    // is still there and says why it is empty.
    const std::string notice = sheetText(sheetOf(
        sheetInputOf(recordOf({300, 50, 1000, 450, 2000, 400, 25}), "b (mm): value out of range"),
        "header", "."));
    EXPECT_TRUE(contains(notice, "No check: b (mm): value out of range."));

    const std::string comma = textOf(kWorkedExamples.at(4).section, ",");
    EXPECT_TRUE(contains(comma, "Mn check = 45,06 kN·m")) << comma;
    EXPECT_TRUE(contains(comma, "= 1,4154"));
    EXPECT_TRUE(contains(comma, "is 41,5 % above strain compatibility"));
    EXPECT_TRUE(contains(comma, "−0,007655"));
}

// The check's neutral axis is drawn and named beside the design's.
TEST(Diagram, ShowsTheChecksNeutralAxis) {
    const SheetInput input = sheetInputOf(kWorkedExamples.at(0).section);
    const Sheet sheet = sheetOf(input, "header", ".");
    // The section is found by its diagram flag and not by its title or position. The ASSERT after
    // it is needed before the iterator is used.
    const auto drawn = std::find_if(sheet.sections.begin(), sheet.sections.end(),
                                    [](const SheetSection& part) { return part.diagram; });
    ASSERT_NE(drawn, sheet.sections.end());
    const SheetSection& diagram = *drawn;
    ASSERT_TRUE(diagram.geometry.has_value());
    // The check holds either its figures or something else, such as the reason there are none;
    // std::get throws if this example had no figures, which also fails the test.
    const double c = std::get<StrainCheck>(*input.check).c;
    // Exact equality is intended: the diagram has to carry the check's own depth and not work it
    // out a second time.
    EXPECT_EQ(diagram.geometry->checkC, c);
    EXPECT_TRUE(contains(sheetText(sheet), "Neutral axis by the check of strain compatibility at "
                                           "c check = 112.96 mm."));
    const DiagramLayout layout = diagramLayout(*diagram.geometry, QRectF(0, 0, 600, 300), ".");
    ASSERT_TRUE(layout.checkAxisY.has_value());
    // Layout positions run downwards from the top edge of the section, so a depth in millimetres
    // times the scale is the distance from that edge.
    EXPECT_NEAR(*layout.checkAxisY - layout.section.top(), c * layout.scale, 1e-9);
    EXPECT_NE(*layout.checkAxisY, *layout.neutralAxisY);

    // The same section again, but with geometry made from the analysis alone. No check is handed
    // over, so there must be no axis for it.
    AnalysisWorking working;
    const SectionParameters section = kWorkedExamples.at(0).section;
    EXPECT_FALSE(diagramGeometry(section, working, analyseSection(section, working))->checkC)
        << "drawn only where the sheet has the check";
}

TEST(Diagram, TakesTheForcesOfThePathTheAnalysisTook) {
    struct Case {
        Values values;
        std::vector<std::string> forces;
        std::vector<std::string> leverArms;
    };
    // One section for each ending. In the second, a first falls below d' and stays there, so both
    // bar groups act as one tension with a single lever arm. In the third, a = 800 · 400 / 6375 =
    // 50.20 mm is above the bars at 60, but the fresh depth 1600 · 400 / 6375 = 100.39 mm is below
    // them, so the tension splits into T and Ts. The last has no width and no result.
    const std::vector<Case> cases{
        {{300, 50, 600, 500, 2000, 400, 25}, {"Cc", "Cs"}, {"d − a / 2", "d − d'"}},
        {{400, 60, 200, 450, 400, 240, 30}, {"(A's + As) fy"}, {"d − a / 2"}},
        {{300, 60, 400, 500, 1200, 400, 25}, {"T", "Ts"}, {"d − a / 2", "d' − a / 2"}},
        {{0, 50, 600, 500, 2000, 400, 25}, {}, {}},
    };
    for (const Case& c : cases) {
        AnalysisWorking working;
        const SectionParameters section = recordOf(c.values);
        const auto result = analyseSection(section, working);
        const auto geometry = diagramGeometry(section, working, result);
        // The first value is the width b. A section without a result has no geometry, and the loop
        // moves on before anything is read from it.
        if (c.values[0] == 0) {
            EXPECT_FALSE(geometry.has_value());
            continue;
        }
        ASSERT_TRUE(geometry.has_value());
        std::vector<std::string> forces, arms;
        for (const DiagramForce& force : geometry->forces) {
            forces.push_back(force.name);
        }
        for (const DiagramLeverArm& arm : geometry->leverArms) {
            arms.push_back(arm.name);
        }
        EXPECT_EQ(forces, c.forces);
        EXPECT_EQ(arms, c.leverArms);
        // The diagram's c is the design's neutral axis, a / β1, and is compared exactly, so it
        // must come from the same division of the same two values.
        EXPECT_EQ(geometry->c, *working.a / *working.beta1);
    }
}

// The section must be one the analysis has a result for, as the layout is made from its geometry.
// EXPECT is used because GoogleTest's ASSERT macros return without a value and so do not compile
// in a function that returns one.
DiagramLayout layoutOf(const SectionParameters& section, const QRectF& area) {
    AnalysisWorking working;
    const auto result = analyseSection(section, working);
    const auto geometry = diagramGeometry(section, working, result);
    EXPECT_TRUE(geometry.has_value());
    return diagramLayout(*geometry, area, ".");
}

// Lengths doubled and areas four times: the same analysis at twice the size. In the same area
// the picture is the same, at half the scale.
TEST(Diagram, LayoutScalesWithTheSection) {
    const QRectF area(0, 0, 600, 300);
    const SectionParameters small = recordOf({300, 50, 600, 500, 2000, 400, 25});
    // Twice the lengths and four times the areas make every force four times as large and K twice
    // as large, so a doubles: 5600 · 400 / 12750 = 175.69 mm against 87.84 mm. The proportions are
    // unchanged, and only the scale may differ.
    const SectionParameters large = recordOf({600, 100, 2400, 1000, 8000, 400, 25});
    const DiagramLayout s = layoutOf(small, area);
    const DiagramLayout l = layoutOf(large, area);
    EXPECT_DOUBLE_EQ(l.scale, s.scale / 2);
    EXPECT_NEAR(l.section.width(), s.section.width(), 1e-9);
    EXPECT_NEAR(l.section.height(), s.section.height(), 1e-9);
    EXPECT_NEAR(l.stressBlock->height(), s.stressBlock->height(), 1e-9);
    // An ASSERT, because the loop below indexes both lists by the size of one.
    ASSERT_EQ(l.arrows.size(), s.arrows.size());
    for (std::size_t i = 0; i < s.arrows.size(); ++i) {
        EXPECT_NEAR(l.arrows[i].head.y(), s.arrows[i].head.y(), 1e-9);
    }

    // One scale for both directions, and every level where the section puts it.
    AnalysisWorking working;
    // Fills working with the section's own a, β1 and forces, which the expectations below use as
    // the independent measure of the drawn lengths.
    ASSERT_TRUE(analyseSection(small, working).has_value());
    // The section is drawn 550 mm high for d = 500 mm: the cover d' = 50 mm is added below the
    // tension bars as well. An equal ratio shows that width and height share one scale.
    EXPECT_NEAR(s.section.width() / s.section.height(), 300.0 / 550, 1e-12);
    EXPECT_NEAR(s.compressionBarsY - s.section.top(), 50 * s.scale, 1e-9);
    EXPECT_NEAR(s.tensionBarsY - s.section.top(), 500 * s.scale, 1e-9);
    EXPECT_NEAR(s.stressBlock->height(), *working.a * s.scale, 1e-9);
    EXPECT_NEAR(*s.neutralAxisY - s.section.top(), (*working.a / *working.beta1) * s.scale, 1e-9);
    // Arrow lengths follow the forces: Cc against Cs.
    const auto length = [](const DiagramArrow& arrow) {
        // Arrows may point left or right, so the length is taken without its sign.
        return std::abs(arrow.head.x() - arrow.tail.x());
    };
    // For this section the ratio is 560000 / 240000, about 2.33. The choice in the divisor only
    // keeps a zero force from being divided by.
    EXPECT_NEAR(length(s.arrows[0]) / length(s.arrows[1]),
                *working.Cc / (*working.Cs2 == 0 ? 1 : *working.Cs2), 1e-9);
    EXPECT_TRUE(s.arrows[0].compression);

    // A wide, shallow section is limited by its width and stays inside the area.
    const DiagramLayout wide = layoutOf(recordOf({3000, 50, 600, 500, 2000, 400, 25}), area);
    EXPECT_LT(wide.scale, s.scale);
    EXPECT_TRUE(area.contains(wide.section));
}

TEST(SheetPage, PaperFollowsTheMeasurementSystem) {
    EXPECT_EQ(pageSizeFor(QLocale(QLocale::English, QLocale::UnitedStates)).id(),
              QPageSize::Letter);
    EXPECT_EQ(pageSizeFor(QLocale(QLocale::German, QLocale::Germany)).id(), QPageSize::A4);
    // Qt gives the United Kingdom an imperial measurement system of its own, so the choice of
    // paper has to ask for the US system and not merely for one that is not metric.
    EXPECT_EQ(pageSizeFor(QLocale(QLocale::English, QLocale::UnitedKingdom)).id(), QPageSize::A4);
}

std::string pdfText(const QString& path) {
    QProcess pdftotext;
    // The option -raw keeps the text in the order it was painted, which the checks of line order
    // rest on, and the final "-" sends it to standard output. UTF-8 is asked for so that
    // characters such as "·" and "−" compare equal to the sheet's.
    pdftotext.start(QStringLiteral("pdftotext"),
                    {QStringLiteral("-raw"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), path,
                     QStringLiteral("-")});
    EXPECT_TRUE(pdftotext.waitForFinished(30000));
    EXPECT_EQ(pdftotext.exitCode(), 0);
    return pdftotext.readAllStandardOutput().toStdString();
}

// The text of one page of the PDF.
std::string pageText(const QString& path, int page) {
    QProcess pdftotext;
    // The same call as in pdfText, with the page given as both first and last. Pages count from 1.
    pdftotext.start(QStringLiteral("pdftotext"),
                    {QStringLiteral("-raw"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                     QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                     QString::number(page), path, QStringLiteral("-")});
    EXPECT_TRUE(pdftotext.waitForFinished(30000));
    EXPECT_EQ(pdftotext.exitCode(), 0);
    return pdftotext.readAllStandardOutput().toStdString();
}

int pageCountOf(const QString& path) {
    QProcess pdfinfo;
    pdfinfo.start(QStringLiteral("pdfinfo"), {path});
    EXPECT_TRUE(pdfinfo.waitForFinished(30000));
    const std::string info = pdfinfo.readAllStandardOutput().toStdString();
    const std::size_t at = info.find("Pages:");
    // Six is the length of "Pages:", and stoi skips the blanks before the number. If the line is
    // absent the count is 0, which the callers' ASSERT_GE on the page count turns into a failure.
    return at == std::string::npos ? 0 : std::stoi(info.substr(at + 6));
}

// Every page carries the title block, its own "page N of M" and the footer; an empty field
// leaves its label over a blank to fill by hand.
TEST(SheetPage, EveryPageCarriesTheTitleBlockAndItsNumber) {
    const ScratchDirectory directory;
    SheetInput input = sheetInputOf(recordOf({300, 50, 1000, 450, 2000, 400, 25}));
    // The fields are given in the order project, member, designer, checker, revision, date. The
    // checker is left empty on purpose, so "Checked by" must be followed directly by "Revision" in
    // the text searched below.
    input.title = {"Harbour Road car park", "B12", "A. Engineer", "", "P2", "2026-03-14"};
    const Sheet sheet = sheetOf(input, "rcbeam 9.9 · calculation sheet", ".");
    ASSERT_EQ(writeSheetPdf(QStringLiteral("sheet.pdf"), sheet, QPageSize(QPageSize::A4)),
              std::nullopt);
    const int pages = pageCountOf(QStringLiteral("sheet.pdf"));
    // At least two pages are needed, or the test would not show that a continuation page repeats
    // the block and counts on.
    ASSERT_GE(pages, 2);
    for (int page = 1; page <= pages; ++page) {
        const std::string text = words(pageText(QStringLiteral("sheet.pdf"), page));
        for (const std::string& part :
             {std::string("Project Harbour Road car park"), std::string("Member B12"),
              "page " + std::to_string(page) + " of " + std::to_string(pages),
              std::string("Designed by A. Engineer Checked by Revision P2 Date 2026-03-14"),
              std::string("rcbeam 9.9 · calculation sheet")}) {
            EXPECT_TRUE(contains(text, part)) << "page " << page << " lacks " << part << "\n"
                                              << text;
        }
    }
    // The sheet of now dates an undated revision today.
    EXPECT_EQ(currentSheet(sheetInputOf(recordOf({300, 50, 1000, 450, 2000, 400, 25}))).title.date,
              todaysDate());
}

// Breaks fall where the page is full, but never after a heading or a step's title, never
// inside a formula's working, and never leave one line of a section alone on a page.
TEST(SheetPage, BreaksKeepHeadingsWithTheirLinesAndLeaveNoLineAlone) {
    const ScratchDirectory directory;
    Sheet sheet{"header", ".", {}, {}};
    const LineRole pattern[] = {LineRole::Step,    LineRole::Formula, LineRole::Numbers,
                                LineRole::Result,  LineRole::Text,    LineRole::Decision,
                                LineRole::Formula, LineRole::Numbers, LineRole::Result};
    // Sections of 1 to 14 lines, enough for several pages, so that breaks fall everywhere.
    for (int s = 1; s <= 14; ++s) {
        SheetSection section{"Section " + std::to_string(s), {}, false, std::nullopt};
        for (int l = 1; l <= s; ++l) {
            // Each line carries its section and its position in it, "line S12L5", so a page's text
            // alone tells where every line belongs.
            section.lines.push_back({pattern[(l - 1) % std::size(pattern)],
                                     "line S" + std::to_string(s) + "L" + std::to_string(l)});
        }
        sheet.sections.push_back(section);
    }
    ASSERT_EQ(writeSheetPdf(QStringLiteral("sheet.pdf"), sheet, QPageSize(QPageSize::A6)),
              std::nullopt);
    const int pages = pageCountOf(QStringLiteral("sheet.pdf"));
    // A6 pages are small and the sheet has 105 lines and 14 titles. The test is only worth
    // something if there are several breaks, so it insists on at least four pages.
    ASSERT_GE(pages, 4);
    std::size_t seen = 0;
    for (int page = 1; page <= pages; ++page) {
        std::istringstream text(pageText(QStringLiteral("sheet.pdf"), page));
        std::vector<std::string> lines; // the sheet's own, title block and footer aside
        for (std::string line; std::getline(text, line);) {
            if (line.starts_with("line S") || line.starts_with("Section ")) {
                lines.push_back(line);
            }
        }
        // Has to stop the test here, since front() and back() below need at least one line.
        ASSERT_FALSE(lines.empty()) << "page " << page;
        EXPECT_FALSE(lines.back().starts_with("Section ")) << "page " << page;
        // The page's last line and its first, unless each is its section's only line here.
        const auto sectionOf = [](const std::string& line) {
            // Takes what stands between "line S", six characters, and the capital L: in "line
            // S12L5" the L is at 8, so two characters from 6 give "12". The small l of "line" is
            // not mistaken for it.
            return line.substr(6, line.find('L') - 6);
        };
        for (const std::string* edge : {&lines.front(), &lines.back()}) {
            // A heading as the first line of a page is fine, and one as the last has been checked
            // above, so only section lines are counted here.
            if (!edge->starts_with("line S")) {
                continue;
            }
            const long sameSection =
                std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
                    return line.starts_with("line S") && sectionOf(line) == sectionOf(*edge);
                });
            // Two lines of the same section must be on the page if one of them is at its edge. The
            // single line of section 1 is no exception to this as long as it stands inside the
            // first page, after its title and with more below.
            EXPECT_GE(sameSection, 2) << "alone on page " << page << ": " << *edge;
        }
        const std::string& last = lines.back();
        // Only a break within a section matters: the last line's position must be less than its
        // section's number, which is also its number of lines. "line S12L5" is checked, 5 being
        // less than 12, while "line S12L12" ends its section and may have any role.
        if (page < pages && last.starts_with("line S") &&
            std::stoi(last.substr(last.find('L') + 1)) < std::stoi(sectionOf(last))) {
            const int l = std::stoi(last.substr(last.find('L') + 1));
            const LineRole role = pattern[(l - 1) % std::size(pattern)];
            EXPECT_TRUE(role != LineRole::Step && role != LineRole::Formula)
                << "page " << page << " ends with " << last;
        }
        seen += lines.size();
    }
    // 14 titles and 1 + 2 + ... + 14 = 105 lines make 119. A line lost at a break or painted on
    // two pages changes the sum.
    EXPECT_EQ(seen, 14 + 14 * 15 / 2); // every title and line, once
}

// Where the full-size diagram would not fit on the first page below a long section, it is drawn
// smaller and stays there with its heading and first line.
TEST(SheetPage, TheDiagramShrinksToStayOnTheFirstPage) {
    const ScratchDirectory directory;
    Sheet sheet =
        sheetOf(sheetInputOf(recordOf({300, 50, 1000, 450, 2000, 400, 25})), "header", ".");
    const auto diagram = std::find_if(sheet.sections.begin(), sheet.sections.end(),
                                      [](const SheetSection& section) { return section.diagram; });
    ASSERT_NE(diagram, sheet.sections.end());
    ASSERT_FALSE(diagram->lines.empty());
    // Must be read before the sections are changed, since erase and insert make the iterator
    // unusable. Forty characters are enough to recognise the line.
    const std::string firstLine = words(diagram->lines.front().text).substr(0, 40);
    SheetSection filler{"Filler", {}, false, std::nullopt};
    for (int line = 0; line < 34; ++line) {
        filler.lines.push_back({LineRole::Text, "filler line " + std::to_string(line)});
    }
    // Keeps the first section and removes those between it and the diagram, whose own position is
    // the end of the range and so is kept. The filler then takes their place directly before the
    // diagram, and its 34 lines use up much of the page.
    sheet.sections.erase(sheet.sections.begin() + 1, diagram);
    sheet.sections.insert(sheet.sections.begin() + 1, filler);
    ASSERT_EQ(writeSheetPdf(QStringLiteral("sheet.pdf"), sheet, QPageSize(QPageSize::A4)),
              std::nullopt);
    const std::string first = words(pageText(QStringLiteral("sheet.pdf"), 1));
    // The filler's last line on page 1 shows that the whole filler fits there, so the diagram's
    // heading and first line follow it on the same page.
    EXPECT_TRUE(contains(first, "filler line 33")) << first;
    EXPECT_TRUE(contains(first, "Diagram of the forces")) << first;
    EXPECT_TRUE(contains(first, firstLine)) << first;
}

// Every line of the plain text is in the PDF as text, in the same order; the PDF adds only
// the diagram's labels.
TEST(SheetPage, PdfHoldsTheSheetsText) {
    const ScratchDirectory directory;
    // One section with the ordinary result, one on the path where the top bars are taken in
    // tension, and one without a result, whose sheet gives reasons instead of a moment.
    for (const Values& values :
         {Values{300, 50, 1000, 450, 2000, 400, 25}, Values{300, 60, 400, 500, 1200, 400, 25},
          Values{0, 50, 1000, 450, 2000, 400, 25}}) {
        const Sheet sheet = sheetOf(sheetInputOf(recordOf(values)), "rcbeam header", ".");
        ASSERT_EQ(writeSheetPdf(QStringLiteral("sheet.pdf"), sheet, QPageSize(QPageSize::A4)),
                  std::nullopt);
        const std::string pdf = words(pdfText(QStringLiteral("sheet.pdf")));
        std::istringstream lines(sheetText(sheet));
        std::size_t from = 0;
        for (std::string line; std::getline(lines, line);) {
            if (words(line).empty()) {
                continue;
            }
            // Searches from the end of the previous match, so a line that occurs twice on the
            // sheet must occur twice in the PDF. What lies between two matches, such as diagram
            // labels or a page's footer and title block, is passed over.
            const std::size_t at = pdf.find(words(line), from);
            ASSERT_NE(at, std::string::npos) << "missing or out of order: " << line << "\n"
                                             << pdf.substr(from, 300);
            from = at + words(line).size();
        }
    }
}

TEST(SheetPage, NeverReplacesTheParameterFileAndLeavesNoPartialPdf) {
    const ScratchDirectory directory;
    ASSERT_TRUE(writeBytes("default.txt", kExampleFile));
    const Sheet sheet =
        sheetOf(sheetInputOf(recordOf({300, 50, 1000, 450, 2000, 400, 25})), "header", ".");
    // The second spelling reaches the same file by another path, so a comparison of the bare name
    // would not be enough to refuse it.
    for (const char* path : {"default.txt", "./default.txt"}) {
        EXPECT_NE(writeSheetPdf(QString::fromLatin1(path), sheet, QPageSize(QPageSize::A4)),
                  std::nullopt);
    }
    // The refusal must come before anything is written: the file has to be the same byte for byte
    // afterwards.
    EXPECT_EQ(fileBytes("default.txt"), kExampleFile);
    EXPECT_NE(writeSheetPdf(QStringLiteral("missing/sheet.pdf"), sheet, QPageSize(QPageSize::A4)),
              std::nullopt);
    // A folder that does not exist is an error to report; it is not created on the way.
    EXPECT_FALSE(std::filesystem::exists("missing"));
}

// A device that cannot take the sheet, as a printer told to print to a file that cannot be
// written, is told as such and not as printed.
TEST(SheetPage, PaintingTellsWhetherTheDeviceTookTheSheet) {
    const ScratchDirectory directory;
    const Sheet sheet =
        sheetOf(sheetInputOf(recordOf({300, 50, 1000, 450, 2000, 400, 25})), "header", ".");
    QPdfWriter unwritable(QStringLiteral("missing/sheet.pdf"));
    EXPECT_FALSE(paintSheet(unwritable, sheet));
    {
        // The inner block ends the writer's life before the file is read, so that everything it
        // holds has been written and the file closed.
        QPdfWriter writable(QStringLiteral("sheet.pdf"));
        EXPECT_TRUE(paintSheet(writable, sheet));
    }
    // An unreadable file counts as empty and fails the comparison. A PDF file begins with these
    // five characters.
    EXPECT_EQ(fileBytes("sheet.pdf").value_or("").substr(0, 5), "%PDF-");
}

} // namespace
