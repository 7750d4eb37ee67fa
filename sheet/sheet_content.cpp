/*
 * Builds the calculation sheet as titled sections of lines, each line with a role that decides its
 * indent in the plain text. sheetInputOf() gathers the section, the analysis' working and result
 * and the check, or just the section with a notice why there is no analysis; sheetOf() then calls
 * one function per section, in reading order. The working, result, check and strength sections are
 * written by classes derived from LineWriter, which hold references to the input and give up their
 * lines in a single call of lines(). Formula texts and values are separate: the values come from
 * the recorded working, so a formula changed in the analysis must be changed here by hand.
 */
#include "sheet_content.h"

#include "design_strength.h"

#include "conversions.h"
#include "fixed_numbers.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace {

constexpr std::string_view kTitle = "Nominal moment of a doubly reinforced rectangular section";

// Needed because std::string has no operator+ that takes a string_view; the sentences below are
// joined with +.
std::string text(std::string_view view) {
    return std::string(view);
}

// Built by appending: GCC 12 at -O3 takes "\"" + std::string for an overlapping copy.
std::string quoted(std::string_view condition) {
    std::string out;
    out.reserve(condition.size() + 2);
    out += '"';
    out += condition;
    out += '"';
    return out;
}

// Plain ASCII ranges, so the answer depends on no locale and the bytes of UTF-8 signs such as "−"
// or "²" are never digits.
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
// ASCII letters only: a digit after "√" or "β" does not count as joined to a word, so the 30.5 in
// "√30.5" still gets the regional separator.
bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A line as the sheet prints it: the minus sign (−) for every negative number, and the regional
// separator in every decimal number the line's text writes itself, as the constants 0.85 and
// 0.003. Numbers with more than one point are clause numbers (9.6.1.2) and stay; so do the
// hyphen of "ACI 318-19" and anything joined to a word, which is no number of the sheet's.
std::string regional(const std::string& line, std::string_view separator) {
    std::string out;
    // The minus sign takes three bytes where the hyphen took one, so the line may grow; eight
    // bytes to spare cover four negative numbers.
    out.reserve(line.size() + 8);
    const std::size_t size = line.size();
    std::size_t i = 0;
    while (i < size) {
        const char c = line[i];
        // Only a digit or a hyphen can start what changes; the rest is copied as it stands.
        if (!isDigit(c) && c != '-') {
            out += c;
            ++i;
            continue;
        }
        // The start of the line counts as a blank, so a number or a hyphen in first place is
        // treated like one after a space.
        const char before = i > 0 ? line[i - 1] : ' ';
        // What precedes decides whether this is a number of its own. In "318-19" the hyphen
        // follows a digit and stays; in "4/3" the 3 follows a slash and is copied as it stands.
        const bool joined = isLetter(before) || isDigit(before) || before == '/' || before == '_';
        // The hyphen alone is replaced and the loop goes on with the digit after it, whose
        // predecessor is then the hyphen and not a joining character. So with a comma "-12.50"
        // becomes "−" and then "12,50".
        if (c == '-' && i + 1 < size && isDigit(line[i + 1]) && !joined) {
            out += "−";
            ++i;
            continue;
        }
        // A digit straight after a point is excluded, so the tail of something like ".5" is not
        // taken for a number that begins there.
        if (isDigit(c) && !joined && before != '.') {
            std::size_t end = i;
            std::size_t point = std::string::npos;
            int points = 0;
            while (end < size && (isDigit(line[end]) || line[end] == '.')) {
                if (line[end] == '.') {
                    ++points;
                    if (point == std::string::npos) {
                        point = end;
                    }
                }
                ++end;
            }
            // One point, with a digit behind it and no letter after the run. "0.85" becomes
            // "0,85"; in "30." at the end of a sentence the point is the last character, so point
            // + 1 equals end and the full stop stays.
            if (points == 1 && point + 1 < end && !isLetter(end < size ? line[end] : ' ')) {
                out.append(line, i, point - i);
                out += separator;
                out.append(line, point + 1, end - point - 1);
            } else {
                // Whole numbers, clause numbers and a number with a full stop behind it are copied
                // unchanged, the points included.
                out.append(line, i, end - i);
            }
            i = end;
            continue;
        }
        // Reached by a hyphen that is no minus sign and by digits joined to what stands before
        // them. They are copied one at a time: the next digit then finds a digit before it and is
        // joined as well.
        out += c;
        ++i;
    }
    return out;
}

// The unit inside a box's caption, "A's (mm2)" giving mm².
std::string unitOf(std::string_view label) {
    // From the first opening bracket to the last closing one. A caption without a pair in that
    // order has no unit and gives an empty string.
    const auto open = label.find('(');
    const auto close = label.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
        return {};
    }
    std::string unit(label.substr(open + 1, close - open - 1));
    if (!unit.empty() && unit.back() == '2') {
        unit.pop_back();
        unit += "²";
    }
    return unit;
}

// Sets the title and the lines and leaves the other members of the section at their defaults;
// diagramSection() builds its section itself because it fills those too.
SheetSection titled(std::string title, std::vector<SheetLine> lines) {
    SheetSection section;
    section.title = std::move(title);
    section.lines = std::move(lines);
    return section;
}

// Yielding in either direction. Take::NotYielding is tested as the negation of this, so any regime
// not named here counts as not yielding.
bool yielding(BarRegime regime) {
    return regime == BarRegime::YieldingInCompression || regime == BarRegime::YieldingInTension;
}
bool inTension(BarRegime regime) {
    return regime == BarRegime::ElasticInTension || regime == BarRegime::YieldingInTension;
}
bool inCompression(BarRegime regime) {
    return regime == BarRegime::ElasticInCompression || regime == BarRegime::YieldingInCompression;
}

// What the design takes a group of bars to do, to set against what the check finds.
enum class Take : std::uint8_t {
    Yielding,      // in compression for the compression bars, in tension for the tension bars
    NotYielding,   // either way
    InCompression, // yielding or not
    InTension,     // yielding or not
    YieldingInTension,
    ElasticInCompression,
    ElasticInTension,
};

// Whether the regime the check found is covered by what the design takes. The flag matters for
// Take::Yielding alone, where the direction depends on the group: compression bars found yielding
// in tension do not agree with it.
bool agrees(Take take, BarRegime regime, bool compressionBars) {
    switch (take) {
    case Take::Yielding:
        return regime ==
               (compressionBars ? BarRegime::YieldingInCompression : BarRegime::YieldingInTension);
    case Take::NotYielding:
        return !yielding(regime);
    case Take::InCompression:
        return inCompression(regime);
    case Take::InTension:
        return inTension(regime);
    case Take::YieldingInTension:
        return regime == BarRegime::YieldingInTension;
    case Take::ElasticInCompression:
        return regime == BarRegime::ElasticInCompression;
    case Take::ElasticInTension:
        return regime == BarRegime::ElasticInTension;
    }
    // Every Take returns above; this gives the function a value on its last path, and true means
    // that no note is written.
    return true;
}

// The sheet's way of writing formulas and their numbers, in the precision it promises: the
// analysis' working, the check and the design strength use it alike. Every line it writes goes
// through regional().
class LineWriter {
protected:
    // Keeps a view and not a copy, so the separator's string must outlive the writer. sheetOf()
    // passes a view of the string inside the sheet it is building.
    explicit LineWriter(std::string_view separator) : sep_(separator) {}

    void add(LineRole role, const std::string& line) {
        lines_.push_back({role, regional(line, sep_)});
    }
    // Adds the three lines of one calculation. The "= " before the numbers and the result is put
    // on here, so callers pass both without it.
    void equation(const std::string& formula, const std::string& numbers,
                  const std::string& result) {
        add(LineRole::Formula, formula);
        add(LineRole::Numbers, "= " + numbers);
        add(LineRole::Result, "= " + result);
    }

    // Numbers as they stand in a formula; a negative one in brackets.
    std::string operand(std::string printed) const {
        // Looks for the ASCII hyphen, so it must run before regional() turns that into a minus
        // sign. "-600" becomes "(-600)" here and "(−600)" when the line is added; without brackets
        // a formula could read "· −600".
        return !printed.empty() && printed.front() == '-' ? "(" + printed + ")" : printed;
    }
    std::string in(double value) const { return operand(inputText(value, sep_)); }
    // Two decimals, for depths, K, stresses and areas inside a row of numbers. The rounding is in
    // print alone: the result printed below such a row comes from the unrounded value and may
    // differ in its last digit from a sum done by hand.
    std::string num(double value) const { return operand(fixedText(value, 2, sep_)); }
    // A force or a coefficient in N (N·mm), to the newton, as it stands in a formula.
    std::string N(double newtons) const { return operand(fixedText(newtons, 0, sep_)); }
    std::string mm(double value) const { return millimetresText(value, sep_); }
    // A force in N, the unit of its formula, then in kN.
    std::string force(double newtons) const {
        // The division by 1000 turns newtons into kilonewtons: 67050.4 N prints as 67050 N,
        // followed by its 67.05 kN.
        return fixedText(newtons, 0, sep_) + " N = " + kilonewtonsText(newtons / 1000, sep_);
    }
    std::string moment(double value) const { return formatMoment(value, sep_) + " kN·m"; }
    std::string stress(double value) const { return fixedText(value, 2, sep_) + " MPa"; }

    // What the check finds a group doing, where the design takes it otherwise: one sentence.
    void checkFinds(const StrainCheck* check, const SectionParameters& s, Take take,
                    bool compressionBars) {
        // Nothing to compare where the check is missing or does not apply, and nothing to say of
        // compression bars that are not there.
        if (check == nullptr || (compressionBars && s.AsPrime == 0)) {
            return;
        }
        const BarGroupCheck& bars = compressionBars ? check->compressionBars : check->tensionBars;
        if (agrees(take, bars.regime, compressionBars)) {
            return;
        }
        std::string found = findings(bars, compressionBars);
        // A reference to the flag of the group in question, so that setting it below is remembered
        // for the next step. At the second disagreement on the same group the sentence ends in ",
        // as above."
        bool& told = compressionBars ? toldCompressionBars_ : toldTensionBars_;
        add(LineRole::Text, found + (told ? ", as above." : "."));
        told = true;
    }
    // A clause without a full stop, so that callers can end it or join a second one to it.
    // ResultLines::nameNote() cuts off the opening "By strain compatibility the" by its length, so
    // a change to these words must be made there too.
    std::string findings(const BarGroupCheck& bars, bool compressionBars) const {
        return std::string("By strain compatibility the ") +
               (compressionBars ? "compression bars are " : "tension bars are ") +
               text(barRegimeText(bars.regime)) + (compressionBars ? ", fs' = " : ", fs = ") +
               stress(bars.stress);
    }

    std::string_view sep_;
    std::vector<SheetLine> lines_;
    // The check's finding is the same at every step: the second time it is told as such.
    bool toldCompressionBars_ = false;
    bool toldTensionBars_ = false;
};

// The sheet numbers the steps that ran in the order they ran; the analysis' own step 4, which
// only presets the condition, is no step of the sheet, and its tests open steps of their own.
int sheetStep(int analysisStep) {
    // Steps 7 and 9 share the sheet's number 6, and 8 and 10 its number 7, because they belong to
    // the two ways on from the test of step 6. Steps 1 to 3 keep their numbers; 4 would come out
    // as 4 and clash with step 5, which is why Working::lines() leaves it out.
    switch (analysisStep) {
    case 5:
        return 4;
    case 6:
        return 5;
    case 7:
    case 9:
        return 6;
    case 8:
    case 10:
        return 7;
    default:
        return analysisStep;
    }
}

// Writes the working of one analysis, step by step, in the precision the sheet promises: each
// decision says what the design takes, and, where the check by strain compatibility finds the
// bars doing otherwise, what it finds.
class Working : LineWriter {
public:
    // Holds references into the input, which must outlive this object. The check's pointer is null
    // both where there is no check and where the check does not apply, so the code below needs one
    // test for the two cases.
    Working(const SheetInput& input, std::string_view separator)
        : LineWriter(separator), s_(input.section), w_(input.working), result_(input.result),
          check_(input.check ? std::get_if<StrainCheck>(&*input.check) : nullptr) {}

    // The steps as the analysis ran them. Where it gave no result, the failed step's test is
    // shown, as it ran before the step's arithmetic, but not the step itself, nor any after it:
    // they ran on values that lead nowhere.
    std::vector<SheetLine> lines() {
        // With a result no step stops the list.
        const int stop = result_ ? std::numeric_limits<int>::max() : w_.failedStep.value_or(0);
        // Without a result and without a failed step named, stop is 0, so the loop ends before
        // step 1 and the failure line stands alone.
        for (const AnalysisStep& ran : w_.steps()) {
            if (ran.number > stop) {
                break;
            }
            // Must come before step 4 is passed over: that step writes nothing, but the condition
            // it presets is what conditionLine() prints if no later step changes it.
            if (ran.condition) {
                condition_ = ran.condition;
            }
            if (ran.number == 4) {
                continue; // it only presets the condition, which the decisions state
            }
            // A failed step shows its heading only over the test that ran before its arithmetic.
            if (ran.number != stop || ran.test) {
                heading(ran.number);
            }
            if (ran.test) {
                decide(ran.number, *ran.test);
            }
            // Ends here for the failed step, before body(): that would dereference working values
            // which a failed step may not have set.
            if (ran.number == stop) {
                break;
            }
            // A test can run without arithmetic of its own. Where step 5 finds the compression
            // bars yielding, for example, its decision is printed and no new depth is solved.
            if (ran.applied) {
                body(ran.number);
            }
            // After the arithmetic, so that the condition and the check's finding stand under the
            // numbers the decision led to.
            if (ran.test) {
                after(ran.number, *ran.test);
            }
        }
        // The last line says why the steps above end where they do. ResultLines prints the same
        // sentence from the same function.
        if (!result_) {
            add(LineRole::Failure, failure());
        }
        // A member is not moved on return by itself; std::move saves a copy of every line and
        // leaves this object empty, so lines() is meant for one call.
        return std::move(lines_);
    }

    // Why there is no result, naming the step of the sheet.
    std::string failure() const {
        // Needs the section and the working alone, not lines() first, so ResultLines can call it
        // on a temporary object.
        const NoResultReason why = noResultReason(s_, w_);
        // Handled apart because such an input belongs to no step that could be named.
        if (why.cause == NoResultReason::Cause::InputNotFinite) {
            return regional("No result: an input is infinite or not a number.", sep_);
        }
        // The reason carries the analysis' own number, so it is translated like the headings: a
        // failure in the analysis' step 9 reads "step 6".
        return regional("No result: step " + std::to_string(sheetStep(why.step)) + " " +
                            reason(why) + ".",
                        sep_);
    }

private:
    // Gives the words that follow "No result: step N", so each text starts with a verb and has no
    // full stop.
    static std::string reason(const NoResultReason& why) {
        using Cause = NoResultReason::Cause;
        switch (why.fault) {
        case AnalysisFault::ZeroDivisor:
            // The more particular causes are asked first; a zero divisor with none of them ends in
            // the plain "divides by zero".
            if (why.cause == Cause::WidthOrStrengthZero || why.cause == Cause::KUnderflows) {
                return "divides by K, which is zero: b and fc must not be zero";
            }
            if (why.cause == Cause::FyMinus600) {
                return "divides by 600 + fy, which is zero: fy must not be -600";
            }
            if (why.cause == Cause::SolvedDepthZero) {
                return "divides by the depth a it has solved, which is zero";
            }
            return "divides by zero";
        case AnalysisFault::NegativeRoot:
            return "takes the square root of Bq² − ((4 · K) · Cq), which is negative";
        // Falls to the text after the switch, which also serves any fault not listed.
        case AnalysisFault::OutOfRange:
            break;
        }
        return "gives a value beyond the range of a double";
    }

    // Titles are chosen by the analysis' number but printed under the sheet's: case 9 gives "Step
    // 6: a fresh depth, …". A step added to the analysis needs a title here, or its heading ends
    // after the colon.
    void heading(int number) {
        const char* title = "";
        switch (number) {
        case 1:
            title = "stress-block factor β1 and concrete force per mm of block depth K";
            break;
        case 2:
            title = "first estimate of the depth a, the design taking both groups of bars as "
                    "yielding";
            break;
        case 3:
            title = "the design's limit depth aLimComp for the compression bars, and the "
                    "balanced depth aBal";
            break;
        case 5:
            title = "the compression bars, by the design's limit depth";
            break;
        case 6:
            title = "the depth of the block against the compression bars";
            break;
        case 7:
            title = "the depth of the block against the balanced depth";
            break;
        case 8:
            title = "concrete force and nominal moment, about the tension bars";
            break;
        case 9:
            title = "a fresh depth, the design taking both groups of bars as in tension and "
                    "yielding";
            break;
        case 10:
            title = "the fresh depth against the compression bars";
            break;
        default:
            break;
        }
        add(LineRole::Step, "Step " + std::to_string(sheetStep(number)) + ": " + title);
    }

    // Writes the arithmetic of a step that was applied; the functions it calls dereference that
    // step's values without a test. Step 6 is a decision with no arithmetic to print, so it falls
    // to the default.
    void body(int number) {
        switch (number) {
        case 1:
            stepOne();
            break;
        case 2:
            stepTwo();
            break;
        case 3:
            stepThree();
            break;
        case 5:
            stepFive();
            break;
        case 7:
            stepSeven();
            break;
        case 8:
            stepEight();
            break;
        case 9:
            stepNine();
            break;
        case 10:
            stepTen();
            break;
        default:
            break;
        }
    }

    // A test of the analysis: its two numbers, named, with the sign of the outcome, and what
    // the design takes from it.
    void decide(int step, const AnalysisDecision& test) {
        // The sign shows what was found, not what was asked: a Less test of 12 against 10 does not
        // hold and prints "12 ≥ 10", a Greater test of 8 against 10 prints "8 ≤ 10".
        const char* const sign =
            test.comparison == Comparison::Less ? (test.held ? "<" : "≥") : (test.held ? ">" : "≤");
        // Step 5 sets a against the limit depth, step 7 against the balanced depth, and steps 6
        // and 10 against the depth of the compression bars.
        const char* right = step == 5 ? "aLimComp" : step == 7 ? "aBal" : "d'";
        add(LineRole::Decision,
            compared("a", test.left, right, test.right, sign) + ": " + takes(step, test.held));
    }

    // The second half of a decision's line, after the two numbers and a colon. The texts name what
    // the analysis does next, so they must follow any change to its branches.
    static const char* takes(int step, bool held) {
        switch (step) {
        case 5:
            return held ? "the design takes the compression bars as not yielding and solves the "
                          "depth again from K a² + Bq a + Cq = 0"
                        : "the design takes the compression bars as yielding; Cs = A's · fy stands";
        case 6:
            return held ? "the block reaches below the compression bars; the design takes them "
                          "in compression"
                        : "the block stays above the compression bars; the design takes both "
                          "groups of bars as in tension";
        case 7:
            return held ? "the design takes the section as over-reinforced, the tension bars not "
                          "yielding, and solves the depth again; Cs stays as it is"
                        : "the design takes the tension bars as yielding";
        case 10:
            // "Step 6" in the second text is the sheet's number for the analysis' step 9, which
            // worked out that moment; it is written out and must follow sheetStep().
            return held ? "the fresh block reaches below the compression bars; the design takes "
                          "only the tension bars as yielding and solves the depth again"
                        : "the fresh block stays above the compression bars; the design takes "
                          "both groups of bars as in tension and yielding, and the moment of "
                          "step 6 stands";
        default:
            return "";
        }
    }

    // After a decision and the arithmetic it led to: the condition it settles, and where the
    // check finds the bars doing other than the design takes.
    void after(int step, const AnalysisDecision& test) {
        switch (step) {
        case 5:
            // The last argument chooses the group: true for the compression bars, as here and in
            // step 6, false for the tension bars, as in step 7.
            checkFinds(check_, s_, test.held ? Take::NotYielding : Take::Yielding, true);
            return;
        case 6:
            checkFinds(check_, s_, test.held ? Take::InCompression : Take::InTension, true);
            return;
        case 7:
            // Steps 7 and 10 are the last tests of the two ways through the analysis, so the
            // condition is settled here and can be printed.
            conditionLine();
            checkFinds(check_, s_, test.held ? Take::NotYielding : Take::Yielding, false);
            return;
        case 10:
            conditionLine();
            if (test.held) {
                // Ts counts tension as positive, so its sign tells which way the design has the
                // compression bars strained; at zero they are in neither, and any regime short of
                // yield agrees. It is set because a test that held was followed by the arithmetic
                // of step 10.
                const double Ts = *w_.Ts;
                checkFinds(check_, s_,
                           Ts > 0   ? Take::ElasticInTension
                           : Ts < 0 ? Take::ElasticInCompression
                                    : Take::NotYielding,
                           true);
            } else {
                checkFinds(check_, s_, Take::YieldingInTension, true);
            }
            // On both outcomes of step 10 the design has the tension bars yielding in tension, so
            // this stands outside the branch.
            checkFinds(check_, s_, Take::YieldingInTension, false);
            return;
        default:
            return;
        }
    }

    // Prints the condition that lines() recorded last, in quotes because it is a name; nothing
    // where no step has set one.
    void conditionLine() {
        if (condition_) {
            add(LineRole::Text, "The design's condition: " + quoted(conditionText(*condition_)));
        }
    }

    std::string beta() const { return operand(fixedText(*w_.beta1, 4, sep_)); }

    // Two depths a test compares, told apart where two decimals would print them equal.
    std::pair<std::string, std::string> depths(double left, double right) const {
        auto [l, r] = comparedTexts(left, right, 2, sep_);
        return {l + " mm", r + " mm"};
    }
    // A test: the left value against the right one, with the sign of the outcome; equal values
    // print with the equals sign whichever way the test went.
    std::string compared(const std::string& leftName, double left, const std::string& rightName,
                         double right, const char* sign) const {
        const auto [l, r] = depths(left, right);
        return leftName + " = " + l + " " + (left == right ? "=" : sign) + " " + rightName + " = " +
               r;
    }

    // The root with the plus sign. For positive K and bar areas Cq is negative, so the roots have
    // opposite signs and this is the positive one, the only one that can be a depth.
    std::string depthRoot() const { return "a = ((−Bq) + √((Bq²) − ((4 · K) · Cq))) / (2 · K)"; }
    // Takes the brackets of the formula along with the numbers. A negative Bq gets its own pair
    // from N(), so the row starts "((−(−40000)) + √(…" and shows that the term is added.
    std::string depthRootNumbers(double Bq, double Cq) const {
        const std::string K = num(*w_.K);
        return "((−" + N(Bq) + ") + √((" + N(Bq) + "²) − ((4 · " + K + ") · " + N(Cq) +
               "))) / (2 · " + K + ")";
    }
    // Shared by steps 5 and 10, where the tension bars yield and the compression bars do not.
    // Multiplying K · a + 600 · A's · (1 − β1 · d' / a) = As · fy by a gives these coefficients.
    // With b = 300, d' = 50, A's = 600, As = 1000, fy = 400 and fc = 25: K = 6375, Bq = −40000, Cq
    // = −15300000 and a = 52.23 mm.
    void strainedBarsDepth(double Bq, double Cq, double a) {
        equation("Bq = (600 · A's) − (As · fy)",
                 "(600 · " + in(s_.AsPrime) + ") − (" + in(s_.As) + " · " + in(s_.fy) + ")",
                 fixedText(Bq, 0, sep_) + " N");
        equation("Cq = ((−600 · A's) · β1) · d'",
                 "((−600 · " + in(s_.AsPrime) + ") · " + beta() + ") · " + in(s_.dPrime),
                 fixedText(Cq, 0, sep_) + " N·mm");
        equation(depthRoot(), depthRootNumbers(Bq, Cq), mm(a));
    }

    void stepOne() {
        const double fc = s_.fc;
        // Goes by the range the analysis recorded and does not test fc again, so the rule printed
        // is the one that β1 came from.
        switch (w_.beta1Range.value_or(Beta1Range::Between)) {
        case Beta1Range::UpTo30: {
            const auto [value, limit] = comparedInputs(fc, kBeta1LowerBreak);
            add(LineRole::Formula, "β1 = 0.85 for fc = " + value + " MPa ≤ " + limit + " MPa");
            break;
        }
        case Beta1Range::Above58: {
            const auto [value, limit] = comparedInputs(fc, kBeta1UpperBreak);
            add(LineRole::Formula, "β1 = 0.65 for fc = " + value + " MPa > " + limit + " MPa");
            break;
        }
        case Beta1Range::Between:
            // At fc = 44 this gives 0.85 − ((14 · 0.05) / 7) = 0.75. At 30 it meets 0.85 and at 58
            // it meets 0.65, so the three ranges join without a jump.
            add(LineRole::Formula, "β1 = 0.85 − (((fc − 30) · 0.05) / 7) for 30 MPa < fc ≤ 58 MPa");
            add(LineRole::Numbers, "= 0.85 − (((" + in(fc) + " − 30) · 0.05) / 7)");
            break;
        }
        // Outside the switch because the three ranges share it: the two fixed values have no row
        // of numbers, so equation() does not fit them.
        add(LineRole::Result, "= " + fixedText(*w_.beta1, 4, sep_));
        equation("K = (0.85 · fc) · b", "(0.85 · " + in(fc) + ") · " + in(s_.b),
                 fixedText(*w_.K, 2, sep_) + " N/mm");
    }

    // An input against a limit of the β1 rule, as the box shows it unless that hides a
    // difference.
    std::pair<std::string, std::string> comparedInputs(double value, double limit) const {
        // Where both print alike although they differ, as an fc just above a break might, the line
        // would read as a number greater than itself; comparedTexts() is used then. Equal values
        // may print alike.
        std::string v = inputText(value, sep_);
        std::string l = inputText(limit, sep_);
        if (v != l || value == limit) {
            return {std::move(v), std::move(l)};
        }
        return comparedTexts(value, limit, 2, sep_);
    }

    void stepTwo() {
        // With As = 1000, A's = 600, fy = 400 and K = 6375: a = 160000 / 6375 = 25.10 mm. More
        // steel in compression than in tension makes this estimate negative, and it is printed so.
        equation("a = ((As − A's) · fy) / K",
                 "((" + in(s_.As) + " − " + in(s_.AsPrime) + ") · " + in(s_.fy) + ") / " +
                     num(*w_.K),
                 mm(*w_.a2));
        // This Cs assumes yield: 600 · 400 = 240000 N. Step 8 uses it unless step 5 has put
        // another in its place.
        equation("Cs = A's · fy", in(s_.AsPrime) + " · " + in(s_.fy), force(*w_.Cs2));
    }

    void stepThree() {
        // For β1 = 0.85, d' = 50 and fy = 400 this is 25500 / 1000 = 25.50 mm, while 600 − fy as
        // divisor would give 127.50 mm. Between the two the design takes the bars as yielding and
        // strain compatibility does not: at a = 60 mm they carry 600 · (1 − 42.5 / 60) = 175 MPa.
        // The notes of checkFinds() come from this gap.
        equation("aLimComp = (β1 · (600 · d')) / (600 + fy)",
                 "(" + beta() + " · (600 · " + in(s_.dPrime) + ")) / (600 + " + in(s_.fy) + ")",
                 mm(*w_.aLimComp));
        add(LineRole::Text, "aLimComp is the design's limit depth. Strain compatibility would "
                            "divide by 600 − fy (for fy below 600 MPa): the compression bars "
                            "yield where a ≥ (β1 · (600 · d')) / (600 − fy); with fy of 600 MPa "
                            "or more they cannot yield before the concrete crushes.");
        // The same form with d for d': for d = 450, β1 = 0.85 and fy = 400 it is 229500 / 1000 =
        // 229.50 mm. Step 7 tests a against it.
        equation("aBal = (β1 · (600 · d)) / (600 + fy)",
                 "(" + beta() + " · (600 · " + in(s_.d) + ")) / (600 + " + in(s_.fy) + ")",
                 mm(*w_.aBal));
    }

    void stepFive() {
        strainedBarsDepth(*w_.Bq5, *w_.Cq5, *w_.a5);
        // The stress is 600 MPa times the ratio of depths, so it follows the depth just solved:
        // with a = 52.23 mm and β1 · d' = 42.5 mm, Cs is about 67050 N. Cc is then about 332950 N,
        // and the two add up to As · fy = 400000 N.
        equation("Cs = (600 · A's) · (1 − ((β1 · d') / a))",
                 "(600 · " + in(s_.AsPrime) + ") · (1 − ((" + beta() + " · " + in(s_.dPrime) +
                     ") / " + num(*w_.a5) + "))",
                 force(*w_.Cs5));
    }

    void stepSeven() {
        // Here the tension bars are the ones below yield. Multiplying K · a + A's · fy = 600 · As
        // · (β1 · d / a − 1) by a gives Bq and Cq; the compression bars enter with their full A's
        // · fy.
        equation("Bq = (A's · fy) + (600 · As)",
                 "(" + in(s_.AsPrime) + " · " + in(s_.fy) + ") + (600 · " + in(s_.As) + ")",
                 fixedText(*w_.Bq7, 0, sep_) + " N");
        equation("Cq = ((−600 · As) · β1) · d",
                 "((−600 · " + in(s_.As) + ") · " + beta() + ") · " + in(s_.d),
                 fixedText(*w_.Cq7, 0, sep_) + " N·mm");
        equation(depthRoot(), depthRootNumbers(*w_.Bq7, *w_.Cq7), mm(*w_.a7));
    }

    void stepEight() {
        // The final depth, from whichever of steps 2, 5 and 7 solved it last.
        const double a = *w_.a;
        // Step 5's force where that step did its arithmetic, otherwise the yield force of step 2.
        // It has to be the choice the analysis made, or the numbers shown would not give the Mn
        // below them.
        const double Cs = w_.applied(5) ? *w_.Cs5 : *w_.Cs2;
        equation("Cc = K · a", num(*w_.K) + " · " + num(a), force(*w_.Cc));
        // Moments about the tension bars, so their force has no arm and need not be known. With Cc
        // = 332950 N, a = 52.23 mm, Cs = 67050 N, d = 450 and d' = 50 this comes to about 167.95
        // kN·m; 10⁶ turns N·mm into kN·m. The moment is read from the result, so this step can be
        // written only where there is one.
        equation("Mn = ((Cc · (d − (a / 2))) + (Cs · (d − d'))) / 10⁶",
                 "((" + N(*w_.Cc) + " · (" + in(s_.d) + " − (" + num(a) + " / 2))) + (" + N(Cs) +
                     " · (" + in(s_.d) + " − " + in(s_.dPrime) + "))) / 10⁶",
                 moment(result_->Mn));
    }

    void stepNine() {
        equation("(A's + As) · fy", "(" + in(s_.AsPrime) + " + " + in(s_.As) + ") · " + in(s_.fy),
                 force(*w_.F9));
        equation("a = ((A's + As) · fy) / K", N(*w_.F9) + " / " + num(*w_.K), mm(*w_.a9));
        // Reads step 9's own moment and not the result's: if the test of step 10 holds, the depth
        // is solved again and the result holds another Mn.
        equation("Mn = (((A's + As) · fy) · (d − (a / 2))) / 10⁶",
                 "(" + N(*w_.F9) + " · (" + in(s_.d) + " − (" + num(*w_.a9) + " / 2))) / 10⁶",
                 moment(*w_.Mn9));
    }

    void stepTen() {
        strainedBarsDepth(*w_.Bq10, *w_.Cq10, *w_.a10);
        equation("T = As · fy", in(s_.As) + " · " + in(s_.fy), force(*w_.T));
        // Cs of step 5 with the sign turned round, so that tension is positive as for T.
        equation("Ts = (600 · A's) · (((β1 · d') / a) − 1)",
                 "(600 · " + in(s_.AsPrime) + ") · (((" + beta() + " · " + in(s_.dPrime) + ") / " +
                     num(*w_.a10) + ") − 1)",
                 force(*w_.Ts));
        // With A's = 100, β1 · d' = 42.5 and a = 50: Ts = 60000 · (0.85 − 1) = −9000 N. The
        // sentence explains the minus sign in the moment's row of numbers.
        if (*w_.Ts < 0) {
            add(LineRole::Text, "Ts is negative, a compression: at this depth a > β1 · d', so "
                                "the compression bars lie above the design's neutral axis.");
        }
        // Moments about the middle of the stress block, so Cc drops out, unlike step 8, which
        // takes them about the tension bars. The arm of Ts is negative where d' is less than a /
        // 2, and its sign is carried through as it stands.
        equation("Mn = ((T · (d − (a / 2))) + (Ts · (d' − (a / 2)))) / 10⁶",
                 "((" + N(*w_.T) + " · (" + in(s_.d) + " − (" + num(*w_.a10) + " / 2))) + (" +
                     N(*w_.Ts) + " · (" + in(s_.dPrime) + " − (" + num(*w_.a10) + " / 2)))) / 10⁶",
                 moment(result_->Mn));
    }

    const SectionParameters& s_;
    const AnalysisWorking& w_;
    const std::optional<AnalysisResult>& result_;
    const StrainCheck* check_;
    // The latest condition set by a step written so far; empty until one sets it.
    std::optional<Condition> condition_;
};

// One line for each field of the exchange order, read through its member pointer, so a field added
// there appears here without a change.
SheetSection inputsSection(const SheetInput& input, std::string_view separator) {
    SheetSection section = titled("Inputs", {});
    for (const SectionField& field : kExchangeOrder) {
        section.lines.push_back(
            {LineRole::Text, regional(text(field.symbol) + " = " +
                                          inputText(input.section.*field.member, separator) + " " +
                                          unitOf(field.label),
                                      separator)});
    }
    return section;
}

// Made even where the analysis gave nothing: with a null check the drawing has no strains, without
// a result no forces. The geometry is put in the section first because the sentences under the
// drawing are written from it.
SheetSection diagramSection(const SheetInput& input, std::string_view separator) {
    const StrainCheck* check = input.check ? std::get_if<StrainCheck>(&*input.check) : nullptr;
    SheetSection section{"Diagram of the forces",
                         {},
                         true,
                         diagramGeometry(input.section, input.working, input.result, check)};
    for (const std::string& line : diagramDescription(section.geometry, separator)) {
        section.lines.push_back({LineRole::Text, regional(line, separator)});
    }
    return section;
}

SheetSection workingSection(const SheetInput& input, std::string_view separator) {
    // A notice means that the analysis was not taken over, so there are no steps to walk. The
    // notice is printed as given, without regional(), here and in the other sections that show it.
    if (!input.notice.empty()) {
        return titled("Working", {{LineRole::Failure, "No working: " + input.notice + "."}});
    }
    return titled("Working", Working(input, separator).lines());
}

// The result and, under it, every caution the engineer must see before reading on.
class ResultLines : LineWriter {
public:
    ResultLines(const SheetInput& input, std::string_view separator)
        : LineWriter(separator), input_(input),
          check_(input.check ? std::get_if<StrainCheck>(&*input.check) : nullptr) {}

    // With a notice it returns before the cautions, which need a check. A failed analysis still
    // goes on to them, since the check may have something to say of a section that gives no
    // result.
    std::vector<SheetLine> lines() {
        if (!input_.notice.empty()) {
            lines_.push_back({LineRole::Failure, "No result: " + input_.notice + "."});
            lines_.push_back({LineRole::Outcome, "Mn = --.--"});
            return std::move(lines_);
        }
        if (!input_.result) {
            // failure() has already been through regional(), so the line is stored directly. The
            // dashes that follow keep an outcome line in place where Mn would be.
            lines_.push_back({LineRole::Failure, Working(input_, sep_).failure()});
            lines_.push_back({LineRole::Outcome, "Mn = --.--"});
        } else {
            const Condition condition = input_.result->condition;
            lines_.push_back({LineRole::Outcome, "Condition: " + text(conditionText(condition))});
            nameNote(condition);
            add(LineRole::Outcome, "Mn = " + moment(input_.result->Mn));
            // Read without a test: the final depth belongs to a finished analysis, which this
            // branch has.
            add(LineRole::Text, "Final depth of the stress block: a = " + mm(*input_.working.a));
        }
        cautions();
        return std::move(lines_);
    }

private:
    // What a condition's name says of the bars: the design's take, which the check may not
    // share.
    struct NameSays {
        // Completes "it takes …" in the note, so it has neither a capital nor a full stop.
        const char* words;
        Take compressionBars; // NotYielding where the name says nothing of them
        bool ofCompressionBars;
        Take tensionBars;
    };
    // Ties each condition to the bar behaviour its name claims. A condition whose name says
    // nothing of the compression bars has the flag false, and nameNote() then leaves them out
    // however the check finds them.
    static NameSays nameSays(Condition condition) {
        switch (condition) {
        case Condition::UnderReinforced:
            return {"the tension bars as yielding", Take::NotYielding, false, Take::Yielding};
        case Condition::OverReinforced:
            return {"the tension bars as not yielding", Take::NotYielding, false,
                    Take::NotYielding};
        case Condition::BothYielding:
            return {"both groups of bars as in tension and yielding", Take::YieldingInTension, true,
                    Take::YieldingInTension};
        case Condition::OneYields:
            return {"both groups of bars as in tension, the tension bars yielding", Take::InTension,
                    true, Take::YieldingInTension};
        }
        return {"", Take::NotYielding, false, Take::NotYielding};
    }

    // Where the check finds the bars otherwise than the condition's name says, one line: the
    // name is the design's, and what the check finds.
    void nameNote(Condition condition) {
        if (check_ == nullptr) {
            return;
        }
        const NameSays says = nameSays(condition);
        std::vector<std::string> found;
        // Compression bars are asked about where the name speaks of them and there are any; the
        // tension bars are asked about for every condition.
        if (says.ofCompressionBars && input_.section.AsPrime != 0 &&
            !agrees(says.compressionBars, check_->compressionBars.regime, true)) {
            found.push_back(findings(check_->compressionBars, true));
        }
        if (!agrees(says.tensionBars, check_->tensionBars.regime, false)) {
            std::string tension = findings(check_->tensionBars, false);
            if (!found.empty()) {
                // Joins two findings into one sentence: "By strain compatibility the compression
                // bars are …, and the tension bars are …". It relies on the exact opening words of
                // findings(), whose length it cuts away.
                tension.replace(0, std::string("By strain compatibility the").size(), "and the");
            }
            found.push_back(tension);
        }
        if (found.empty()) {
            return;
        }
        std::string line = "The name " + quoted(conditionText(condition)) +
                           " is the design's: it takes " + says.words + ". ";
        // Findings carry no full stop of their own; the comma goes between them and the stop is
        // added after the loop.
        for (std::size_t i = 0; i < found.size(); ++i) {
            line += (i == 0 ? "" : ", ") + found[i];
        }
        add(LineRole::Text, line + ".");
    }

    void cautions() {
        if (!input_.check) {
            return;
        }
        std::vector<Caution> list;
        // Which cautions apply, and in what order, is decided by addCautions(); here they are only
        // put into words.
        addCautions(input_.section, input_.result, *input_.check, input_.demand, list);
        for (const Caution& caution : list) {
            add(LineRole::Caution, cautionText(caution));
        }
    }

    // One sentence a caution. The meaning of caution.value depends on the kind: a percentage above
    // the check, the minimum steel in mm², or the strain εt.
    std::string cautionText(const Caution& caution) const {
        const SectionParameters& s = input_.section;
        switch (caution.kind) {
        case CautionKind::NotPhysical:
            return "Caution: " +
                   text(notApplicableText(caution.reason.value_or(CheckNotApplicable::NotFinite))) +
                   ": this is not a real section; the design's Mn has no meaning.";
        case CautionKind::AboveCheck:
            return checkCautionText(caution.value, sep_);
        case CautionKind::BelowMinimumSteel: {
            const std::string below = "Caution: As = " + in(s.As) +
                                      " mm² is below As,min = " + num(caution.value) +
                                      " mm² (ACI 318-19 9.6.1.2)";
            // Three endings, asked in this order: the required steel is known, so 4/3 of it is
            // shown; a demand was given but no As meets it; or there is no demand to work it out
            // from. For As,req = 300 the limit shown is 400.00 mm².
            if (caution.AsRequired) {
                return below + "; As,req = " + num(*caution.AsRequired) +
                       " mm² for φMn = Mu, and As < 4/3 · As,req = " +
                       num((4.0 / 3.0) * *caution.AsRequired) +
                       " mm², so 9.6.1.3 does not waive the minimum.";
            }
            if (input_.demand) {
                return below + ", and no As gives φMn = Mu.";
            }
            return below + ". 9.6.1.3 waives the minimum where As is at least 4/3 of the As the "
                           "analysis requires; give Mu to check it.";
        }
        case CautionKind::NotTensionControlled: {
            // Dereferences the check, so this kind of caution may be listed only for a section to
            // which the check applies. The strength is worked out again here for εty and φ, which
            // the caution itself does not carry.
            const DesignStrength strength = designStrengthOf(s, *check_);
            const std::string epsT = fixedText(caution.value, 6, sep_);
            const std::string which =
                caution.strainClass == StrainClass::CompressionControlled
                    ? "compression-controlled, εt = " + epsT +
                          " ≤ εty = " + fixedText(strength.epsTy, 6, sep_)
                    : "in the transition zone, εt = " + epsT +
                          " < εty + 0.003 = " + fixedText(strength.epsTy + 0.003, 6, sep_);
            return "Caution: the section is " + which +
                   " (ACI 318-19 Table 21.2.2), φ = " + fixedText(strength.phi, 4, sep_) +
                   "; the verdict asks a tension-controlled section.";
        }
        }
        return {};
    }

    const SheetInput& input_;
    const StrainCheck* check_;
};

SheetSection resultSection(const SheetInput& input, std::string_view separator) {
    return titled("Result", ResultLines(input, separator).lines());
}

// Writes the check by strain compatibility in the sheet's way: formula, numbers, result.
class CheckWorking : LineWriter {
public:
    // The caller passes the check itself, taken out of its variant, so nothing in this class needs
    // to ask whether there is one.
    CheckWorking(const SheetInput& input, const StrainCheck& check, std::string_view separator)
        : LineWriter(separator), s_(input.section), result_(input.result), check_(check) {}

    // Follows the order in which the values depend on one another: c, then a, the concrete force,
    // the two bar groups, their balance and the moment.
    std::vector<SheetLine> lines() {
        add(LineRole::Text, "An independent check of Mn, not a step of the analysis above: the "
                            "depth c of the neutral axis at which the forces balance, each bar "
                            "group strained as plane sections give it (compression positive; "
                            "see the assumptions).");
        add(LineRole::Formula, "c, the smallest depth at which Cc + F' + F = 0");
        add(LineRole::Result, "= " + mm(check_.c));
        // Both factors are shown, but the lines after this one use the check's own, through
        // beta(); the design's is worked out from fc for this sentence alone.
        add(LineRole::Text,
            "β1 = " + beta() + " by ACI 318-19 Table 22.2.2.4.3 for fc = " + in(s_.fc) +
                " MPa; the design keeps its own β1 = " + operand(fixedText(Beta1(s_.fc), 4, sep_)) +
                ".");
        equation("a = β1 · c", beta() + " · " + num(check_.c), mm(check_.a));
        equation("Cc = ((0.85 · fc) · b) · a",
                 "((0.85 · " + in(s_.fc) + ") · " + in(s_.b) + ") · " + num(check_.a),
                 force(check_.Cc));
        barGroup("Compression bars A's at d'", "d'", "A's", "F'", s_.dPrime,
                 check_.compressionBars);
        barGroup("Tension bars As at d", "d", "As", "F", s_.d, check_.tensionBars);
        // Forces count compression as positive, so the tension bars' force stands as a bracketed
        // negative number and the three add up to about zero.
        equation("Cc + F' + F",
                 N(check_.Cc) + " + " + N(check_.compressionBars.force) + " + " +
                     N(check_.tensionBars.force),
                 force(forceSum(check_)) + ": in balance");
        // About the tension bars, as in step 8 of the analysis, so F has no arm. F' is already net
        // of the block concrete its bars displace.
        equation("Mn check = ((Cc · (d − (a / 2))) + (F' · (d − d'))) / 10⁶",
                 "((" + N(check_.Cc) + " · (" + in(s_.d) + " − (" + num(check_.a) + " / 2))) + (" +
                     N(check_.compressionBars.force) + " · (" + in(s_.d) + " − " + in(s_.dPrime) +
                     "))) / 10⁶",
                 moment(check_.Mn));
        add(LineRole::Outcome, "Mn check = " + moment(check_.Mn));
        comparison();
        return std::move(lines_);
    }

private:
    std::string beta() const { return operand(fixedText(check_.beta1, 4, sep_)); }

    // Writes strain, stress and force of one group, compression positive. For c = 100 a bar at 50
    // mm has 0.003 · 50 / 100 = 0.0015 and so 300 MPa; one at 450 mm has −0.0105, which would be
    // −2100 MPa and is held at −400 for fy = 400.
    void barGroup(const std::string& title, const std::string& depthName,
                  const std::string& areaName, const std::string& forceName, double depth,
                  const BarGroupCheck& bars) {
        add(LineRole::Text, title + " = " + mm(depth) + ": " + text(barRegimeText(bars.regime)));
        equation("ε = 0.003 · (c − " + depthName + ") / c",
                 "0.003 · (" + num(check_.c) + " − " + in(depth) + ") / " + num(check_.c),
                 fixedText(bars.strain, 6, sep_));
        equation("fs = 200000 MPa · ε within ±fy",
                 "200000 · " + operand(fixedText(bars.strain, 6, sep_)) + " within ±" + in(s_.fy),
                 stress(bars.stress));
        // Cc counts the whole block as concrete, so bars inside it give up 0.85 · fc to avoid
        // counting that area twice. With 600 mm², 300 MPa and fc = 25 the force is 600 · (300 −
        // 21.25) = 167250 N.
        if (bars.inBlock) {
            equation(forceName + " = " + areaName + " · (fs − (0.85 · fc)), as " + depthName +
                         " ≤ a: the bars take the place of block concrete",
                     in(bars.area) + " · (" + num(bars.stress) + " − (0.85 · " + in(s_.fc) + "))",
                     force(bars.force));
        } else {
            equation(forceName + " = " + areaName + " · fs",
                     in(bars.area) + " · " + num(bars.stress), force(bars.force));
        }
    }

    // Sets the design's Mn against the check's. Two cases have no ratio and end early: an analysis
    // without a result and a moment of the check that is not positive.
    void comparison() {
        if (!result_) {
            add(LineRole::Text, "Mn / Mn check: no ratio, as the analysis gives no result.");
            return;
        }
        const auto ratio = checkRatio(result_->Mn, check_);
        if (!ratio) {
            add(LineRole::Text, "Mn / Mn check: no ratio, as Mn check is not positive.");
            return;
        }
        equation("Mn / Mn check",
                 formatMoment(result_->Mn, sep_) + " / " + formatMoment(check_.Mn, sep_),
                 fixedText(*ratio, 4, sep_));
        // checkCaution() decides whether the excess is worth a caution, so this sentence and the
        // caution under the result go by the same rule.
        if (const auto above = checkCaution(result_->Mn, check_)) {
            add(LineRole::Text, "The design's Mn is " + fixedText(*above, 1, sep_) +
                                    " % above strain compatibility, more than 2 %: see the "
                                    "caution under the result.");
            return;
        }
        // The sign chooses the word and the number is printed without it: a ratio of 1.015 reads
        // "1.5 % above", one of 0.97 reads "3.0 % below". Lying below brings no caution, however
        // far.
        const double percent = (*ratio - 1) * 100;
        const std::string by = fixedText(std::abs(percent), 1, sep_) + " %";
        add(LineRole::Text,
            percent >= 0 ? "The design's Mn is " + by +
                               " above strain compatibility, within 2 %: no "
                               "caution."
                         : "The design's Mn is " + by + " below strain compatibility: no caution.");
    }

    const SectionParameters& s_;
    const std::optional<AnalysisResult>& result_;
    const StrainCheck& check_;
};

// Three cases: no check at all, which a notice explains; a check that does not apply, with its
// reason; and the check itself. The reason is asked for first, as std::get further down throws if
// the variant holds anything but the check.
SheetSection checkSection(const SheetInput& input, std::string_view separator) {
    std::string title = "Check by strain compatibility";
    if (!input.check) {
        return titled(std::move(title), {{LineRole::Failure, "No check: " + input.notice + "."}});
    }
    if (const auto* reason = std::get_if<CheckNotApplicable>(&*input.check)) {
        return titled(std::move(title),
                      {{LineRole::Text,
                        "The check does not apply: " + text(notApplicableText(*reason)) + "."}});
    }
    return titled(std::move(title),
                  CheckWorking(input, std::get<StrainCheck>(*input.check), separator).lines());
}

// The code's design strength from the check's neutral axis, each line with its clause.
class StrengthWorking : LineWriter {
public:
    // The strength is worked out once, here, and read by all the lines, so the class, φ and φMn on
    // the sheet belong together.
    StrengthWorking(const SheetInput& input, const StrainCheck& check, std::string_view separator)
        : LineWriter(separator), s_(input.section), check_(check), demand_(input.demand),
          strength_(designStrengthOf(input.section, check)) {}

    std::vector<SheetLine> lines() {
        add(LineRole::Text, "From the neutral axis of the check by strain compatibility (below), "
                            "c = " +
                                mm(check_.c) +
                                ", whose β1 is that of ACI 318-19 Table 22.2.2.4.3 (the design "
                                "keeps its own). The strain of the tension steel is taken at d: "
                                "with several layers the extreme bars lie deeper and strain more, "
                                "so φ errs on the safe side.");
        // Tension positive here, the opposite of the check's strains: for c = 100 and d = 450, εt
        // is 0.0105 where the check prints −0.0105.
        equation("εt = (0.003 · (d − c)) / c",
                 "(0.003 · (" + in(s_.d) + " − " + num(check_.c) + ")) / " + num(check_.c),
                 strain(strength_.epsT));
        equation("εty = fy / Es", in(s_.fy) + " / " + in(kSteelModulus), strain(strength_.epsTy));
        // Before φMn, since the class it states is where φ comes from.
        classDecision();
        equation("φMn = φ · Mn check", ratio(strength_.phi) + " · " + num(check_.Mn),
                 moment(strength_.phiMn));
        add(LineRole::Outcome, "φMn = " + moment(strength_.phiMn));
        minimumSteel();
        verdict();
        return std::move(lines_);
    }

private:
    std::string strain(double value) const { return operand(fixedText(value, 6, sep_)); }
    std::string ratio(double value) const { return operand(fixedText(value, 4, sep_)); }

    // Words the class that the strength already carries; nothing is compared again. The 0.90 and
    // 0.65 printed here are written out, while φMn uses the strength's own φ, so the two places
    // must be kept alike. For fy = 400, εty is 0.002 and the upper limit 0.005, so εt = 0.0105 is
    // tension-controlled.
    void classDecision() {
        const std::string epsT = strain(strength_.epsT);
        const std::string limit = strain(strength_.epsTy + 0.003);
        const std::string epsTy = strain(strength_.epsTy);
        switch (strength_.strainClass) {
        case StrainClass::TensionControlled:
            add(LineRole::Decision, "εt = " + epsT + " ≥ εty + 0.003 = " + limit +
                                        ": tension-controlled, φ = " + ratio(0.90) +
                                        " (ACI 318-19 Table 21.2.2)");
            return;
        case StrainClass::CompressionControlled:
            add(LineRole::Decision, "εt = " + epsT + " ≤ εty = " + epsTy +
                                        ": compression-controlled, φ = " + ratio(0.65) +
                                        " (ACI 318-19 Table 21.2.2)");
            return;
        case StrainClass::Transition:
            break;
        }
        add(LineRole::Decision, "εty = " + epsTy + " < εt = " + epsT + " < εty + 0.003 = " + limit +
                                    ": transition (ACI 318-19 Table 21.2.2)");
        // Between the limits φ rises in a straight line: for εty = 0.002 and εt = 0.0035 it is
        // 0.65 + 0.25 · 0.0015 / 0.003 = 0.775.
        equation("φ = 0.65 + ((0.25 · (εt − εty)) / 0.003)",
                 "0.65 + ((0.25 · (" + epsT + " − " + epsTy + ")) / 0.003)", ratio(strength_.phi));
    }

    // The minimum and its waiver; a caution it leads to stands under the result.
    void minimumSteel() {
        // Where the comma is the decimal separator, a semicolon parts the arguments.
        const std::string comma = sep_ == "," ? "; " : ", ";
        // The larger of two terms governs. At fc = 25 the root gives 1.25, so 1.4 counts: with fy
        // = 400, b = 300 and d = 450 the minimum is 472.50 mm². At fc = 36 the root gives 1.5 and
        // the minimum is 506.25 mm².
        equation("As,min = ((max(0.25 · √fc" + comma + "1.4) / fy) · b) · d (ACI 318-19 9.6.1.2)",
                 "((max(0.25 · √" + in(s_.fc) + comma + "1.4) / " + in(s_.fy) + ") · " + in(s_.b) +
                     ") · " + in(s_.d),
                 num(strength_.AsMin) + " mm²");
        if (s_.As >= strength_.AsMin) {
            add(LineRole::Decision, "As = " + in(s_.As) + " mm² ≥ As,min = " +
                                        num(strength_.AsMin) + " mm²: the minimum is met");
            return;
        }
        const std::string below = "As = " + in(s_.As) + " mm² < As,min = " + num(strength_.AsMin) +
                                  " mm²: below the minimum";
        // The waiver depends on the steel that the demand requires, so without Mu the line can
        // only say what is needed to decide it.
        if (!demand_) {
            add(LineRole::Decision, below + "; ACI 318-19 9.6.1.3 waives it where As is at least "
                                            "4/3 of the As the analysis requires, which takes Mu");
            return;
        }
        // Empty where no amount of tension steel brings φMn up to Mu; there is then nothing to
        // take 4/3 of.
        const std::optional<double> required = requiredTensionSteel(s_, *demand_);
        if (!required) {
            add(LineRole::Decision, below + ", and no As gives φMn = Mu");
            return;
        }
        // For As = 400: a required 290 mm² gives 386.67 and the minimum is waived, while 310 mm²
        // gives 413.33 and it is not. Equality waives it.
        const double waiving = (4.0 / 3.0) * *required;
        add(LineRole::Decision, below);
        if (s_.As >= waiving) {
            add(LineRole::Decision, "As,req = " + num(*required) + " mm² for φMn = Mu; As = " +
                                        in(s_.As) + " mm² ≥ 4/3 · As,req = " + num(waiving) +
                                        " mm²: the minimum is waived (ACI 318-19 9.6.1.3)");
            return;
        }
        add(LineRole::Decision, "As,req = " + num(*required) + " mm² for φMn = Mu; As = " +
                                    in(s_.As) + " mm² < 4/3 · As,req = " + num(waiving) +
                                    " mm²: 9.6.1.3 does not waive the minimum");
    }

    // Sets the demand against φMn; verdictOf() makes the decision and this only words it. A demand
    // of 135 against 150 kN·m prints a ratio of 0.9000.
    void verdict() {
        if (!demand_) {
            add(LineRole::Text, "No demand Mu given: no verdict.");
            return;
        }
        const VerdictOf verdict = verdictOf(strength_, *demand_);
        equation("Mu / φMn", num(*demand_) + " / " + num(strength_.phiMn),
                 ratio(verdict.utilisation));
        std::string why;
        if (verdict.shortOfDemand) {
            why = ": φMn = " + moment(strength_.phiMn) + " is less than Mu = " + moment(*demand_);
        }
        // Both reasons may hold at once: the first is led in by a colon and a second by a
        // semicolon. A section strong enough for Mu can still be NOT OK for its strain class
        // alone.
        if (verdict.notTensionControlled) {
            why += (why.empty() ? ": " : "; ") + std::string("the verdict asks a "
                                                             "tension-controlled section");
        }
        add(LineRole::Outcome, verdict.verdict == Verdict::Ok
                                   ? "Mu = " + moment(*demand_) + " ≤ φMn, tension-controlled: OK"
                                   : "NOT OK" + why);
    }

    const SectionParameters& s_;
    const StrainCheck& check_;
    std::optional<double> demand_;
    DesignStrength strength_;
};

// The same three cases as checkSection(), but a check that does not apply is a Failure line here
// and plain text there: without the check's neutral axis there is no strength to give.
SheetSection strengthSection(const SheetInput& input, std::string_view separator) {
    std::string title = "Design strength (ACI 318-19)";
    if (!input.check) {
        return titled(std::move(title),
                      {{LineRole::Failure, "No design strength: " + input.notice + "."}});
    }
    if (const auto* reason = std::get_if<CheckNotApplicable>(&*input.check)) {
        return titled(std::move(title),
                      {{LineRole::Failure, "No design strength: the check does not apply: " +
                                               text(notApplicableText(*reason)) + "."}});
    }
    return titled(std::move(title),
                  StrengthWorking(input, std::get<StrainCheck>(*input.check), separator).lines());
}

SheetSection assumptionsSection(std::string_view separator) {
    // The same for every sheet in a separator: made once a thread, as a window's keystrokes
    // and a schedule's rows make a sheet each.
    thread_local std::string madeIn;
    // Optional, so that "not made yet" is told apart from one made for an empty separator.
    thread_local std::optional<SheetSection> made;
    // A single entry is kept for each thread, so no lock is needed, and another separator replaces
    // it. The caller gets a copy and may change it without touching the kept one.
    if (made && madeIn == separator) {
        return *made;
    }
    SheetSection section = titled("Assumptions", {});
    // The sentences are written with decimal points and hyphens and made regional below; a number
    // with a separator already in it would escape the change. They restate rules of the analysis
    // and the check, so they must be edited along with those.
    for (const char* line : {
             "Concrete: a uniform stress of 0.85 fc over the stress block of depth a = β1 c from "
             "the compression face (c: neutral axis).",
             "Steel below yield: 600 MPa times the ratio of depths, 600 MPa being Es times the "
             "concrete's crushing strain (200000 MPa · 0.003); both groups of bars yield at fy.",
             "β1 = 0.85 for fc ≤ 30 MPa; 0.85 − (((fc − 30) · 0.05) / 7) for 30 MPa < fc ≤ 58 "
             "MPa; 0.65 for fc > 58 MPa.",
             "aLimComp is the design's limit depth for yield of the compression bars, "
             "(β1 · (600 · d')) / (600 + fy). Strain compatibility would divide by 600 − fy (for "
             "fy below 600 MPa): the compression bars yield where c ≥ (600 · d') / (600 − fy). "
             "Where the check finds the bars doing otherwise than the design takes, the working "
             "says so at that step.",
             "The condition texts are the design's own names for its four ways through the "
             "steps; where the check finds the bars otherwise, the result says so.",
             "No strength reduction factor in Mn: Mn is the nominal moment; φ is in the design "
             "strength.",
             "The check by strain compatibility, beside the analysis and not a step of it: plane "
             "sections; the concrete crushes at a strain of 0.003; Es = 200000 MPa; the steel "
             "elastic-perfectly plastic at ±fy in tension and compression; 0.85 fc over a = β1 c "
             "with no cap on its depth, and none in tension; a bar group within the block (its "
             "depth ≤ a) takes the place of 0.85 fc of block stress; c is the smallest depth at "
             "which the forces balance. A design's Mn above the check's is on the unsafe side; "
             "more than 2 % above, the sheet cautions.",
             "Each formula in N and mm, its result in N and then in kN, moments in kN·m; depths "
             "in mm with 2 decimals, forces to the newton and in kN with 2 decimals, K in N/mm, "
             "β1 and ratios with 4 decimals, strains with 6; each number is the analysis' or the "
             "check's own value, rounded for print only.",
         }) {
        section.lines.push_back({LineRole::Text, regional(line, separator)});
    }
    // Copied into a string of its own: the view belongs to one sheet's separator and would dangle
    // once that sheet is gone.
    madeIn = separator;
    made = section;
    return section;
}

} // namespace

// With a notice the analysis is not run at all; the section is still kept, so that the sheet can
// list the inputs it was given.
SheetInput sheetInputOf(const SectionParameters& section, std::string notice) {
    if (!notice.empty()) {
        SheetInput input;
        input.section = section;
        input.notice = std::move(notice);
        return input;
    }
    return sheetInputOf(analysedSection(section));
}

SheetInput sheetInputOf(const SectionAnalysis& analysis, std::string notice) {
    SheetInput input;
    input.section = analysis.section;
    input.notice = std::move(notice);
    // Where a notice is given, working, result and check stay empty, even if the analysis has
    // them. The sections that find no check print the notice as the reason, so an input without a
    // check needs a notice.
    if (input.notice.empty()) {
        input.working = analysis.working;
        input.result = analysis.result;
        input.check = analysis.check;
    }
    return input;
}

// Takes the separator and writes the finished sentence, so it can be used without a LineWriter.
// Where the sheet adds it, regional() passes over it once more and finds nothing left to change.
std::string checkCautionText(double percentAbove, std::string_view separator) {
    return "Caution: the design's Mn is " + fixedText(percentAbove, 1, separator) +
           " % above strain compatibility; see the assumptions.";
}

// Not passed through regional(): a version such as 1.2 keeps its point under a decimal comma.
std::string sheetHeader(std::string_view version, std::string_view date,
                        std::string_view parameterFile) {
    return "rcbeam " + text(version) + " · calculation sheet · " + text(date) + " · " +
           text(parameterFile);
}

Sheet sheetOf(const SheetInput& input, std::string header, std::string separator) {
    Sheet sheet{std::move(header), std::move(separator), {}, input.title};
    // Viewed in the sheet and not in the parameter, which has just been moved from. The sections
    // hold finished text and no views, so the sheet can be returned.
    const std::string_view sep = sheet.separator;
    // The result, its cautions and the design strength come first, under the inputs; the long
    // working after them. Moved in one by one: a list of them would be copied, every line.
    sheet.sections.reserve(8);
    // The sheet's title is a section without lines; it must stay first to head the text.
    sheet.sections.push_back(titled(text(kTitle), {}));
    sheet.sections.push_back(inputsSection(input, sep));
    sheet.sections.push_back(resultSection(input, sep));
    sheet.sections.push_back(strengthSection(input, sep));
    sheet.sections.push_back(diagramSection(input, sep));
    sheet.sections.push_back(workingSection(input, sep));
    sheet.sections.push_back(checkSection(input, sep));
    sheet.sections.push_back(assumptionsSection(sep));
    return sheet;
}

// Columns of indent in the plain text: headings and decisions at the margin, formulas and
// sentences at 2, and numbers and results at 6, under the formula they belong to. A new role gets
// 2 until it is listed.
int indentOf(LineRole role) {
    switch (role) {
    case LineRole::Step:
    case LineRole::Decision:
        return 0;
    case LineRole::Numbers:
    case LineRole::Result:
        return 6;
    default:
        return 2;
    }
}

// The header, then each section after a blank line. The drawing itself has no place in plain text;
// its section is represented by the sentences that diagramSection() wrote for it.
std::string sheetText(const Sheet& sheet) {
    std::string out = sheet.header + "\n";
    for (const SheetSection& section : sheet.sections) {
        out += "\n" + section.title + "\n";
        for (const SheetLine& line : section.lines) {
            out +=
                std::string(static_cast<std::size_t>(indentOf(line.role)), ' ') + line.text + "\n";
        }
    }
    return out;
}
