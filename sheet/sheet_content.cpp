#include "sheet_content.h"

#include "design_strength.h"

#include "conversions.h"
#include "fixed_numbers.h"

#include <cmath>
#include <utility>
#include <variant>

namespace {

constexpr std::string_view kTitle = "Nominal moment of a doubly reinforced rectangular section";

std::string text(std::string_view view) {
    return std::string(view);
}

std::string quoted(std::string_view condition) {
    return "\"" + text(condition) + "\"";
}

// The unit inside a box's caption, "A's (mm2)" giving mm².
std::string unitOf(std::string_view label) {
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

SheetSection titled(std::string title, std::vector<SheetLine> lines) {
    SheetSection section;
    section.title = std::move(title);
    section.lines = std::move(lines);
    return section;
}

// The sheet's way of writing formulas and their numbers, in the precision it promises: the
// analysis' working and the check's use it alike.
class LineWriter {
protected:
    explicit LineWriter(std::string_view separator) : sep_(separator) {}

    void add(LineRole role, std::string line) { lines_.push_back({role, std::move(line)}); }
    void equation(const std::string& formula, const std::string& numbers,
                  const std::string& result) {
        add(LineRole::Formula, formula);
        add(LineRole::Numbers, "= " + numbers);
        add(LineRole::Result, "= " + result);
    }

    // Numbers as they stand in a formula; a negative one in brackets.
    std::string operand(std::string printed) const {
        return !printed.empty() && printed.front() == '-' ? "(" + printed + ")" : printed;
    }
    std::string in(double value) const { return operand(inputText(value, sep_)); }
    std::string num(double value) const { return operand(fixedText(value, 2, sep_)); }
    std::string kN(double newtons) const { return operand(fixedText(newtons / 1000, 2, sep_)); }
    std::string mm(double value) const { return millimetresText(value, sep_); }
    std::string force(double newtons) const { return kilonewtonsText(newtons / 1000, sep_); }
    std::string moment(double value) const { return formatMoment(value, sep_) + " kN-m"; }

    std::string_view sep_;
    std::vector<SheetLine> lines_;
};

// Writes the working of one analysis, step by step, in the precision the sheet promises.
class Working : LineWriter {
public:
    Working(const SheetInput& input, std::string_view separator)
        : LineWriter(separator), s_(input.section), w_(input.working), result_(input.result) {}

    // The steps as the analysis ran them. Where it gave no result, the failed step's test is
    // shown, as it ran before the step's arithmetic, but not the step itself, nor any after it:
    // they ran on values that lead nowhere.
    std::vector<SheetLine> lines() {
        const std::optional<int> failed =
            result_ ? std::nullopt : std::optional<int>(w_.failedStep.value_or(0));
        for (const AnalysisStep& ran : w_.steps()) {
            if (failed && ran.number > *failed) {
                break;
            }
            if (ran.test) {
                decide(ran.number, *ran.test);
            }
            if (failed && ran.number == *failed) {
                break;
            }
            if (ran.applied) {
                body(ran);
            }
        }
        if (!result_) {
            add(LineRole::Failure, failure());
        }
        return std::move(lines_);
    }

    // Why there is no result, naming the step.
    std::string failure() const {
        const NoResultReason why = noResultReason(s_, w_);
        if (why.cause == NoResultReason::Cause::InputNotFinite) {
            return "No result: an input is infinite or not a number.";
        }
        return "No result: step " + std::to_string(why.step) + " " + reason(why) + ".";
    }

private:
    static std::string reason(const NoResultReason& why) {
        using Cause = NoResultReason::Cause;
        switch (why.fault) {
        case AnalysisFault::ZeroDivisor:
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
        case AnalysisFault::OutOfRange:
            break;
        }
        return "gives a value beyond the range of a double";
    }

    void body(const AnalysisStep& ran) {
        switch (ran.number) {
        case 1:
            stepOne();
            break;
        case 2:
            stepTwo();
            break;
        case 3:
            stepThree();
            break;
        case 4:
            step(4, "condition = " + conditionSet(ran) + " unless step 7, 9 or 10 replaces it");
            break;
        case 5:
            stepFive();
            break;
        case 7:
            stepSeven(ran);
            break;
        case 8:
            stepEight();
            break;
        case 9:
            stepNine(ran);
            break;
        case 10:
            stepTen(ran);
            break;
        default:
            break;
        }
    }

    // The condition the step set, quoted.
    static std::string conditionSet(const AnalysisStep& ran) {
        return ran.condition ? quoted(conditionText(*ran.condition)) : std::string();
    }
    void conditionLine(const AnalysisStep& ran) {
        add(LineRole::Text, "condition = " + conditionSet(ran));
    }

    void step(int number, const std::string& title) {
        add(LineRole::Step, "Step " + std::to_string(number) + ": " + title);
    }
    // A test of the analysis: its two numbers, named, with the sign of the outcome, and where
    // it led.
    void decide(int step, const AnalysisDecision& test) {
        const TestWording wording = testWording(step);
        const char* const sign =
            test.comparison == Comparison::Less ? (test.held ? "<" : "≥") : (test.held ? ">" : "≤");
        add(LineRole::Decision, "Test of step " + std::to_string(step) + ": " +
                                    compared("a", test.left, wording.right, test.right, sign) +
                                    (test.held ? wording.held : wording.notHeld));
    }

    struct TestWording {
        const char* right;   // the name of the number a is compared with
        const char* held;    // where the test leads when it holds
        const char* notHeld; // and when not
    };
    static TestWording testWording(int step) {
        switch (step) {
        case 5:
            return {"aLimComp",
                    ", strictly less, so the compression bars do not yield; step 5 applies",
                    ", so the compression bars yield; step 5 does not apply (it needs a strictly "
                    "less than aLimComp)"};
        case 6:
            return {"d'",
                    ", strictly greater, so the block reaches below the compression bars; the "
                    "test of step 7 follows",
                    ", not strictly greater, so the block stays above the compression bars and "
                    "both groups are in tension; step 9 follows"};
        case 7:
            return {"aBal", ", strictly greater, so the section is over-reinforced; step 7 applies",
                    ", not strictly greater, so the tension bars yield; step 7 does not apply"};
        case 10:
            return {"d'",
                    ", strictly greater, so the fresh block reaches below the compression bars; "
                    "step 10 applies",
                    ", not strictly greater, so the results of step 9 stand; step 10 does not "
                    "apply"};
        default:
            return {"", "", ""};
        }
    }

    std::string beta() const { return operand(fixedText(*w_.beta1, 4, sep_)); }

    // Two depths a test compares, told apart where two decimals would print them equal.
    std::pair<std::string, std::string> depths(double left, double right) const {
        auto [l, r] = comparedTexts(left, right, 2, sep_);
        return {l + " mm", r + " mm"};
    }
    // A test and where it led: the left value against the right one, with the sign of the
    // outcome; equal values print with the equals sign whichever way the test went.
    std::string compared(const std::string& leftName, double left, const std::string& rightName,
                         double right, const char* sign) const {
        const auto [l, r] = depths(left, right);
        return leftName + " = " + l + " " + (left == right ? "=" : sign) + " " + rightName + " = " +
               r;
    }

    std::string depthRoot() const { return "a = ((−Bq) + √((Bq²) − ((4 · K) · Cq))) / (2 · K)"; }
    std::string depthRootNumbers(double Bq, double Cq) const {
        const std::string K = num(*w_.K);
        return "((−" + num(Bq) + ") + √((" + num(Bq) + "²) − ((4 · " + K + ") · " + num(Cq) +
               "))) / (2 · " + K + ")";
    }
    void strainedBarsDepth(double Bq, double Cq, double a) {
        equation("Bq = (600 · A's) − (As · fy)",
                 "(600 · " + in(s_.AsPrime) + ") − (" + in(s_.As) + " · " + in(s_.fy) + ")",
                 fixedText(Bq, 2, sep_) + " N");
        equation("Cq = ((−600 · A's) · β1) · d'",
                 "((−600 · " + in(s_.AsPrime) + ") · " + beta() + ") · " + in(s_.dPrime),
                 fixedText(Cq, 2, sep_) + " N·mm");
        equation(depthRoot(), depthRootNumbers(Bq, Cq), mm(a));
    }

    void stepOne() {
        step(1, "stress-block factor β1 and concrete force per mm of block depth K");
        const double fc = s_.fc;
        switch (w_.beta1Range.value_or(Beta1Range::Between)) {
        case Beta1Range::UpTo30: {
            const auto [value, limit] = comparedInputs(fc, kBeta1LowerBreak);
            add(LineRole::Formula, "β1 = 0.85, as fc = " + value + " MPa ≤ " + limit + " MPa");
            break;
        }
        case Beta1Range::Above58: {
            const auto [value, limit] = comparedInputs(fc, kBeta1UpperBreak);
            add(LineRole::Formula, "β1 = 0.65, as fc = " + value + " MPa > " + limit + " MPa");
            break;
        }
        case Beta1Range::Between:
            add(LineRole::Formula, "β1 = 0.85 − (((fc − 30) · 0.05) / 7), as 30 MPa < fc ≤ 58 MPa");
            add(LineRole::Numbers, "= 0.85 − (((" + in(fc) + " − 30) · 0.05) / 7)");
            break;
        }
        add(LineRole::Result, "= " + fixedText(*w_.beta1, 4, sep_));
        equation("K = (0.85 · fc) · b", "(0.85 · " + in(fc) + ") · " + in(s_.b),
                 fixedText(*w_.K, 2, sep_) + " N/mm");
    }

    // An input against a limit of the β1 rule, as the box shows it unless that hides a
    // difference.
    std::pair<std::string, std::string> comparedInputs(double value, double limit) const {
        std::string v = inputText(value, sep_);
        std::string l = inputText(limit, sep_);
        if (v != l || value == limit) {
            return {std::move(v), std::move(l)};
        }
        return comparedTexts(value, limit, 2, sep_);
    }

    void stepTwo() {
        step(2, "first estimate of the depth a, both groups of bars yielding");
        equation("a = ((As − A's) · fy) / K",
                 "((" + in(s_.As) + " − " + in(s_.AsPrime) + ") · " + in(s_.fy) + ") / " +
                     num(*w_.K),
                 mm(*w_.a2));
        equation("Cs = A's · fy", in(s_.AsPrime) + " · " + in(s_.fy), force(*w_.Cs2));
    }

    void stepThree() {
        step(3, "limit depth for yield of the compression bars, and the balanced depth");
        equation("aLimComp = (β1 · (600 · d')) / (600 + fy)",
                 "(" + beta() + " · (600 · " + in(s_.dPrime) + ")) / (600 + " + in(s_.fy) + ")",
                 mm(*w_.aLimComp));
        equation("aBal = (β1 · (600 · d)) / (600 + fy)",
                 "(" + beta() + " · (600 · " + in(s_.d) + ")) / (600 + " + in(s_.fy) + ")",
                 mm(*w_.aBal));
    }

    void stepFive() {
        step(5, "compression bars not yielding: the depth solved from K a² + Bq a + Cq = 0");
        strainedBarsDepth(*w_.Bq5, *w_.Cq5, *w_.a5);
        equation("Cs = (600 · A's) · (1 − ((β1 · d') / a))",
                 "(600 · " + in(s_.AsPrime) + ") · (1 − ((" + beta() + " · " + in(s_.dPrime) +
                     ") / " + num(*w_.a5) + "))",
                 force(*w_.Cs5));
    }

    void stepSeven(const AnalysisStep& ran) {
        step(7, "over-reinforced: the depth solved with the tension bars not yielding; Cs stays");
        equation("Bq = (A's · fy) + (600 · As)",
                 "(" + in(s_.AsPrime) + " · " + in(s_.fy) + ") + (600 · " + in(s_.As) + ")",
                 fixedText(*w_.Bq7, 2, sep_) + " N");
        equation("Cq = ((−600 · As) · β1) · d",
                 "((−600 · " + in(s_.As) + ") · " + beta() + ") · " + in(s_.d),
                 fixedText(*w_.Cq7, 2, sep_) + " N·mm");
        equation(depthRoot(), depthRootNumbers(*w_.Bq7, *w_.Cq7), mm(*w_.a7));
        conditionLine(ran);
    }

    void stepEight() {
        const double a = *w_.a;
        const double Cs = w_.applied(5) ? *w_.Cs5 : *w_.Cs2;
        step(8, "concrete force and nominal moment, about the tension bars");
        equation("Cc = K · a", num(*w_.K) + " · " + num(a), force(*w_.Cc));
        equation("Mn = ((Cc · (d − (a / 2))) + (Cs · (d − d'))) / 10⁶",
                 "((" + kN(*w_.Cc) + " kN · (" + in(s_.d) + " − (" + num(a) + " / 2)) mm) + (" +
                     kN(Cs) + " kN · (" + in(s_.d) + " − " + in(s_.dPrime) + ") mm)) / 1000",
                 moment(result_->Mn));
    }

    void stepNine(const AnalysisStep& ran) {
        step(9, "both groups of bars in tension and yielding: a fresh depth");
        equation("(A's + As) · fy", "(" + in(s_.AsPrime) + " + " + in(s_.As) + ") · " + in(s_.fy),
                 force(*w_.F9));
        equation("a = ((A's + As) · fy) / K", kN(*w_.F9) + " kN / " + num(*w_.K) + " N/mm",
                 mm(*w_.a9));
        equation("Mn = (((A's + As) · fy) · (d − (a / 2))) / 10⁶",
                 "(" + kN(*w_.F9) + " kN · (" + in(s_.d) + " − (" + num(*w_.a9) +
                     " / 2)) mm) / 1000",
                 moment(*w_.Mn9));
        conditionLine(ran);
    }

    void stepTen(const AnalysisStep& ran) {
        step(10, "only the tension bars yield: the depth solved again as in step 5");
        strainedBarsDepth(*w_.Bq10, *w_.Cq10, *w_.a10);
        equation("T = As · fy", in(s_.As) + " · " + in(s_.fy), force(*w_.T));
        equation("Ts = (600 · A's) · (((β1 · d') / a) − 1)",
                 "(600 · " + in(s_.AsPrime) + ") · (((" + beta() + " · " + in(s_.dPrime) + ") / " +
                     num(*w_.a10) + ") − 1)",
                 force(*w_.Ts));
        equation("Mn = ((T · (d − (a / 2))) + (Ts · (d' − (a / 2)))) / 10⁶",
                 "((" + kN(*w_.T) + " kN · (" + in(s_.d) + " − (" + num(*w_.a10) +
                     " / 2)) mm) + (" + kN(*w_.Ts) + " kN · (" + in(s_.dPrime) + " − (" +
                     num(*w_.a10) + " / 2)) mm)) / 1000",
                 moment(result_->Mn));
        conditionLine(ran);
    }

    const SectionParameters& s_;
    const AnalysisWorking& w_;
    const std::optional<AnalysisResult>& result_;
};

SheetSection inputsSection(const SheetInput& input, std::string_view separator) {
    SheetSection section = titled("Inputs", {});
    for (const SectionField& field : kExchangeOrder) {
        section.lines.push_back(
            {LineRole::Text, text(field.symbol) + " = " +
                                 inputText(input.section.*field.member, separator) + " " +
                                 unitOf(field.label)});
    }
    return section;
}

SheetSection diagramSection(const SheetInput& input, std::string_view separator) {
    const StrainCheck* check = input.check ? std::get_if<StrainCheck>(&*input.check) : nullptr;
    SheetSection section{"Diagram of the forces",
                         {},
                         true,
                         diagramGeometry(input.section, input.working, input.result, check)};
    for (std::string& line : diagramDescription(section.geometry, separator)) {
        section.lines.push_back({LineRole::Text, std::move(line)});
    }
    return section;
}

SheetSection workingSection(const SheetInput& input, std::string_view separator) {
    if (!input.notice.empty()) {
        return titled("Working", {{LineRole::Failure, "No working: " + input.notice + "."}});
    }
    return titled("Working", Working(input, separator).lines());
}

SheetSection resultSection(const SheetInput& input, std::string_view separator) {
    if (!input.notice.empty()) {
        return titled("Result", {{LineRole::Failure, "No result: " + input.notice + "."},
                                 {LineRole::Outcome, "Mn = --.--"}});
    }
    if (!input.result) {
        return titled("Result", {{LineRole::Failure, Working(input, separator).failure()},
                                 {LineRole::Outcome, "Mn = --.--"}});
    }
    return titled(
        "Result",
        {{LineRole::Outcome, "Condition: " + text(conditionText(input.result->condition))},
         {LineRole::Outcome, "Mn = " + formatMoment(input.result->Mn, separator) + " kN-m"},
         {LineRole::Text, "Final depth of the stress block: a = " +
                              fixedText(*input.working.a, 2, separator) + " mm"}});
}

// Writes the check by strain compatibility in the sheet's way: formula, numbers, result.
class CheckWorking : LineWriter {
public:
    CheckWorking(const SheetInput& input, const StrainCheck& check, std::string_view separator)
        : LineWriter(separator), s_(input.section), result_(input.result), check_(check) {}

    std::vector<SheetLine> lines() {
        add(LineRole::Text, "An independent check of Mn, not a step of the analysis above: the "
                            "depth c of the neutral axis at which the forces balance, each bar "
                            "group strained as plane sections give it (compression positive; "
                            "see the assumptions).");
        add(LineRole::Formula, "c, the smallest depth at which Cc + F' + F = 0");
        add(LineRole::Result, "= " + mm(check_.c));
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
        equation("Cc + F' + F",
                 kN(check_.Cc) + " + " + kN(check_.compressionBars.force) + " + " +
                     kN(check_.tensionBars.force),
                 force(forceSum(check_)) + ", in balance");
        equation("Mn check = ((Cc · (d − (a / 2))) + (F' · (d − d'))) / 10⁶",
                 "((" + kN(check_.Cc) + " kN · (" + in(s_.d) + " − (" + num(check_.a) +
                     " / 2)) mm) + (" + kN(check_.compressionBars.force) + " kN · (" + in(s_.d) +
                     " − " + in(s_.dPrime) + ") mm)) / 1000",
                 moment(check_.Mn));
        add(LineRole::Outcome, "Mn check = " + moment(check_.Mn));
        comparison();
        return std::move(lines_);
    }

private:
    std::string beta() const { return operand(fixedText(check_.beta1, 4, sep_)); }

    void barGroup(const std::string& title, const std::string& depthName,
                  const std::string& areaName, const std::string& forceName, double depth,
                  const BarGroupCheck& bars) {
        add(LineRole::Text, title + " = " + mm(depth) + ": " + text(barRegimeText(bars.regime)));
        equation("ε = 0.003 · (c − " + depthName + ") / c",
                 "0.003 · (" + num(check_.c) + " − " + in(depth) + ") / " + num(check_.c),
                 fixedText(bars.strain, 6, sep_));
        equation("fs = 200000 MPa · ε, within ±fy",
                 "200000 · " + operand(fixedText(bars.strain, 6, sep_)) + ", within ±" + in(s_.fy),
                 fixedText(bars.stress, 2, sep_) + " MPa");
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
        if (const auto above = checkCaution(result_->Mn, check_)) {
            add(LineRole::Caution, checkCautionText(*above, sep_));
            return;
        }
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
    StrengthWorking(const SheetInput& input, const StrainCheck& check, std::string_view separator)
        : LineWriter(separator), s_(input.section), check_(check), demand_(input.demand),
          strength_(designStrengthOf(input.section, check)) {}

    std::vector<SheetLine> lines() {
        add(LineRole::Text, "From the check's neutral axis c = " + mm(check_.c) +
                                ", whose β1 is that of ACI 318-19 Table 22.2.2.4.3 (the design "
                                "keeps its own). The strain of the tension steel is taken at d: "
                                "with several layers the extreme bars lie deeper and strain more, "
                                "so φ errs on the safe side.");
        equation("εt = (0.003 · (d − c)) / c",
                 "(0.003 · (" + in(s_.d) + " − " + num(check_.c) + ")) / " + num(check_.c),
                 strain(strength_.epsT));
        equation("εty = fy / Es", in(s_.fy) + " / " + in(kSteelModulus), strain(strength_.epsTy));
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
        equation("φ = 0.65 + ((0.25 · (εt − εty)) / 0.003)",
                 "0.65 + ((0.25 · (" + epsT + " − " + epsTy + ")) / 0.003)", ratio(strength_.phi));
    }

    void minimumSteel() {
        equation("As,min = ((max(0.25 · √fc, 1.4) / fy) · b) · d (ACI 318-19 9.6.1.2)",
                 "((max(0.25 · √" + in(s_.fc) + ", 1.4) / " + in(s_.fy) + ") · " + in(s_.b) +
                     ") · " + in(s_.d),
                 num(strength_.AsMin) + " mm²");
        if (s_.As >= strength_.AsMin) {
            add(LineRole::Decision, "As = " + in(s_.As) + " mm² ≥ As,min = " +
                                        num(strength_.AsMin) + " mm²: the minimum is met");
            return;
        }
        add(LineRole::Decision, "As = " + in(s_.As) + " mm² < As,min = " + num(strength_.AsMin) +
                                    " mm²: below the minimum");
        if (!demand_) {
            add(LineRole::Caution, "Caution: As is below As,min. ACI 318-19 9.6.1.3 waives the "
                                   "minimum where As is at least 4/3 of the As the analysis "
                                   "requires; give Mu to check it.");
            return;
        }
        const std::optional<double> required = requiredTensionSteel(s_, *demand_);
        if (!required) {
            add(LineRole::Caution, "Caution: As is below As,min, and no As gives φMn = Mu.");
            return;
        }
        const double waiving = (4.0 / 3.0) * *required;
        if (s_.As >= waiving) {
            add(LineRole::Decision, "As,req = " + num(*required) + " mm² for φMn = Mu; As = " +
                                        in(s_.As) + " mm² ≥ 4/3 · As,req = " + num(waiving) +
                                        " mm²: the minimum is waived (ACI 318-19 9.6.1.3)");
            return;
        }
        add(LineRole::Caution, "Caution: As,req = " + num(*required) + " mm² for φMn = Mu; As = " +
                                   in(s_.As) + " mm² < 4/3 · As,req = " + num(waiving) +
                                   " mm², so 9.6.1.3 does not waive the minimum.");
    }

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

SheetSection assumptionsSection() {
    return titled(
        "Assumptions",
        {{LineRole::Text, "Concrete: a uniform stress of 0.85 fc over the stress block of "
                          "depth a = β1 c from the compression face (c: neutral axis)."},
         {LineRole::Text, "Steel below yield: 600 MPa times the ratio of depths, 600 MPa "
                          "being Es times the concrete's crushing strain (200000 MPa · "
                          "0.003); both groups of bars yield at fy."},
         {LineRole::Text, "β1 = 0.85 for fc ≤ 30 MPa; 0.85 − (((fc − 30) · 0.05) / 7) for "
                          "30 MPa < fc ≤ 58 MPa; 0.65 for fc > 58 MPa."},
         {LineRole::Text, "The limit depth for yield of the compression bars, aLimComp, "
                          "divides by 600 + fy, as this program's analysis defines it."},
         {LineRole::Text, "No strength reduction factor: Mn is the nominal moment."},
         {LineRole::Text, "The check by strain compatibility, beside the analysis and not a "
                          "step of it: plane sections; the concrete crushes at a strain of "
                          "0.003; Es = 200000 MPa; the steel elastic-perfectly plastic at ±fy in "
                          "tension and compression; 0.85 fc over a = β1 c with no cap on its "
                          "depth, and none in tension; a bar group within the block (its depth "
                          "≤ a) takes the place of 0.85 fc of block stress; c is the smallest "
                          "depth at which the forces balance. A design's Mn above the check's is "
                          "on the unsafe side; more than 2 % above, the sheet cautions."},
         {LineRole::Text, "Depths in mm with 2 decimals, forces in kN with 2 decimals, K in "
                          "N/mm, β1 and ratios with 4 decimals, strains with 6; each number "
                          "is the analysis' or the check's own value, rounded for print only."}});
}

} // namespace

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
    if (input.notice.empty()) {
        input.working = analysis.working;
        input.result = analysis.result;
        input.check = analysis.check;
    }
    return input;
}

std::string checkCautionText(double percentAbove, std::string_view separator) {
    return "Caution: the design's Mn is " + fixedText(percentAbove, 1, separator) +
           " % above strain compatibility; see the assumptions.";
}

std::string sheetHeader(std::string_view version, std::string_view date,
                        std::string_view parameterFile) {
    return "rcbeam " + text(version) + " · calculation sheet · " + text(date) + " · " +
           text(parameterFile);
}

Sheet sheetOf(const SheetInput& input, std::string header, std::string separator) {
    Sheet sheet{std::move(header), std::move(separator), {}, input.title};
    const std::string_view sep = sheet.separator;
    sheet.sections = {
        titled(text(kTitle), {}),    inputsSection(input, sep), diagramSection(input, sep),
        workingSection(input, sep),  resultSection(input, sep), checkSection(input, sep),
        strengthSection(input, sep), assumptionsSection(),
    };
    return sheet;
}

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
