#include "section.h"

#include <cmath>

Beta1Range beta1Range(double fc) {
    if (fc <= kBeta1LowerBreak) {
        return Beta1Range::UpTo30;
    }
    if (fc > kBeta1UpperBreak) {
        return Beta1Range::Above58;
    }
    // A strength that is not a number fails both tests; the straight line then gives NaN.
    return Beta1Range::Between;
}

double Beta1(double fc) {
    switch (beta1Range(fc)) {
    case Beta1Range::UpTo30:
        return 0.85;
    case Beta1Range::Above58:
        return 0.65;
    case Beta1Range::Between:
        break;
    }
    return 0.85 - (((fc - 30) * 0.05) / 7);
}

const AnalysisStep* AnalysisWorking::step(int number) const {
    for (const AnalysisStep& ran : steps()) {
        if (ran.number == number) {
            return &ran;
        }
    }
    return nullptr;
}

bool AnalysisWorking::applied(int number) const {
    const AnalysisStep* const ran = step(number);
    return ran != nullptr && ran->applied;
}

namespace {

// Collects whether every step stayed within the range of a double. Only a division can turn a
// value that left the range back into a finite one (x / inf is 0), and only a comparison can
// let it steer the outcome, so every named quantity and every divisor passes through here.
// The first failure is kept with the step that was running, for the working.
class RangeCheck {
public:
    void step(int number) { step_ = number; }
    double operator()(double value) {
        if (!std::isfinite(value)) {
            fail(AnalysisFault::OutOfRange);
        }
        return value;
    }
    double quotient(double numerator, double divisor) {
        if (divisor == 0 || !std::isfinite(divisor)) {
            fail(AnalysisFault::ZeroDivisor);
        }
        return (*this)(numerator / divisor);
    }
    double root(double radicand) {
        if (!(radicand >= 0)) {
            fail(AnalysisFault::NegativeRoot);
        }
        return (*this)(std::sqrt(radicand));
    }
    bool ok() const { return failedStep_ < 0; }
    int failedStep() const { return failedStep_; }
    AnalysisFault fault() const { return fault_; }

private:
    void fail(AnalysisFault fault) {
        if (failedStep_ < 0) {
            failedStep_ = step_;
            fault_ = fault;
        }
    }
    int step_ = 0;
    int failedStep_ = -1;
    AnalysisFault fault_ = AnalysisFault::OutOfRange;
};

// Positive root of K a² + Bq a + Cq = 0; the other root is never formed.
double depthRoot(RangeCheck& check, double K, double Bq, double Cq) {
    const double radicand = check((Bq * Bq) - ((4 * K) * Cq));
    return check.quotient((-Bq) + check.root(radicand), 2 * K);
}

// Where the steps put what they set: nowhere for the window's recalculation, which must stay as
// cheap as it is, or into a working for the sheet and the batch mode. One body of arithmetic
// serves both, so the working can never tell a different story from the result.
struct NoWorking {
    template <class... Ignored>
    void set(Ignored&&...) {}
    void rangeOfBeta1(double) {}
    void step(int) {}
    void test(int, Comparison, double, double, bool) {}
    void condition(Condition) {}
    void fail(int, AnalysisFault) {}
};

// The path is kept in the order of the calls: a test opens its step, and the step's body, where
// it runs, marks the same step as applied.
struct IntoWorking {
    AnalysisWorking& working;
    void set(std::optional<double> AnalysisWorking::*field, double value) {
        working.*field = value;
    }
    void rangeOfBeta1(double fc) { working.beta1Range = beta1Range(fc); }
    void step(int number) {
        if (AnalysisStep* const last = lastStep(); last != nullptr && last->number == number) {
            last->applied = true;
            return;
        }
        if (AnalysisStep* const next = nextStep()) {
            next->number = number;
            next->applied = true;
        }
    }
    void test(int number, Comparison comparison, double left, double right, bool held) {
        if (AnalysisStep* const next = nextStep()) {
            next->number = number;
            next->test = AnalysisDecision{comparison, held, left, right};
        }
    }
    void condition(Condition condition) {
        if (AnalysisStep* const last = lastStep()) {
            last->condition = condition;
        }
    }
    void fail(int step, AnalysisFault fault) {
        working.failedStep = step;
        working.fault = fault;
    }

private:
    AnalysisStep* lastStep() {
        return working.pathLength == 0 ? nullptr : &working.path[working.pathLength - 1];
    }
    // Room for every path is checked by the tests; a longer one would keep its first steps.
    AnalysisStep* nextStep() {
        return working.pathLength == working.path.size() ? nullptr
                                                         : &working.path[working.pathLength++];
    }
};

template <class Recorder>
std::optional<AnalysisResult> analyse(const SectionParameters& section, Recorder record) {
    using W = AnalysisWorking;
    const auto [b, dPrime, d, AsPrime, As, fc, fy] = section;
    RangeCheck check; // step 0 stands for the inputs themselves
    for (const double input : {b, dPrime, d, AsPrime, As, fc, fy}) {
        check(input);
    }

    check.step(1);
    record.step(1);
    const double beta1 = Beta1(fc);
    record.rangeOfBeta1(fc);
    const double K = check((0.85 * fc) * b);
    record.set(&W::beta1, beta1);
    record.set(&W::K, K);

    check.step(2);
    record.step(2);
    double a = check.quotient(check((As - AsPrime) * fy), K);
    double Cs = check(AsPrime * fy);
    record.set(&W::a2, a);
    record.set(&W::Cs2, Cs);

    check.step(3);
    record.step(3);
    const double steelFactor = check(600 + fy);
    const double aLimComp = check.quotient(check(beta1 * (600 * dPrime)), steelFactor);
    const double aBal = check.quotient(check(beta1 * (600 * d)), steelFactor);
    record.set(&W::aLimComp, aLimComp);
    record.set(&W::aBal, aBal);

    // Step 4: the condition until a later step replaces it.
    record.step(4);
    Condition condition = Condition::UnderReinforced;
    record.condition(condition);
    double Mn = 0;

    const bool barsShortOfYield = a < aLimComp;
    record.test(5, Comparison::Less, a, aLimComp, barsShortOfYield);
    if (barsShortOfYield) {
        // Compression bars not yielding: their stress follows from the strain at the depth.
        check.step(5);
        record.step(5);
        const double Bq = check((600 * AsPrime) - (As * fy));
        const double Cq = check(((-600 * AsPrime) * beta1) * dPrime);
        a = depthRoot(check, K, Bq, Cq);
        Cs = check((600 * AsPrime) * (1 - check.quotient(beta1 * dPrime, a)));
        record.set(&W::Bq5, Bq);
        record.set(&W::Cq5, Cq);
        record.set(&W::a5, a);
        record.set(&W::Cs5, Cs);
    }

    const bool blockBelowBars = a > dPrime;
    record.test(6, Comparison::Greater, a, dPrime, blockBelowBars);
    if (blockBelowBars) {
        const bool overReinforced = a > aBal;
        record.test(7, Comparison::Greater, a, aBal, overReinforced);
        if (overReinforced) {
            check.step(7);
            record.step(7);
            const double Bq = check((AsPrime * fy) + (600 * As));
            const double Cq = check(((-600 * As) * beta1) * d);
            a = depthRoot(check, K, Bq, Cq);
            condition = Condition::OverReinforced;
            record.condition(condition);
            record.set(&W::Bq7, Bq);
            record.set(&W::Cq7, Cq);
            record.set(&W::a7, a);
        }
        check.step(8);
        record.step(8);
        const double Cc = check(K * a);
        Mn = check((Cc * (d - (a / 2))) + (Cs * (d - dPrime))) / 1000000;
        record.set(&W::Cc, Cc);
    } else {
        // The block stays above the compression bars, so both groups are in tension.
        check.step(9);
        record.step(9);
        const double F = check((AsPrime + As) * fy);
        a = check.quotient(F, K);
        Mn = check(F * (d - (a / 2))) / 1000000;
        condition = Condition::BothYielding;
        record.condition(condition);
        record.set(&W::a9, a);
        record.set(&W::F9, F);
        record.set(&W::Mn9, Mn);
        const bool freshBlockBelowBars = a > dPrime;
        record.test(10, Comparison::Greater, a, dPrime, freshBlockBelowBars);
        if (freshBlockBelowBars) {
            check.step(10);
            record.step(10);
            const double Bq = check((600 * AsPrime) - (As * fy));
            const double Cq = check(((-600 * AsPrime) * beta1) * dPrime);
            a = depthRoot(check, K, Bq, Cq);
            const double T = check(As * fy);
            const double Ts = check((600 * AsPrime) * (check.quotient(beta1 * dPrime, a) - 1));
            Mn = check((T * (d - (a / 2))) + (Ts * (dPrime - (a / 2)))) / 1000000;
            condition = Condition::OneYields;
            record.condition(condition);
            record.set(&W::Bq10, Bq);
            record.set(&W::Cq10, Cq);
            record.set(&W::a10, a);
            record.set(&W::T, T);
            record.set(&W::Ts, Ts);
        }
    }

    if (!check.ok()) {
        record.fail(check.failedStep(), check.fault());
        return std::nullopt;
    }
    record.set(&W::a, a);
    return AnalysisResult{Mn, condition, a};
}

} // namespace

std::optional<AnalysisResult> analyseSection(const SectionParameters& section) {
    return analyse(section, NoWorking{});
}

std::optional<AnalysisResult> analyseSection(const SectionParameters& section,
                                             AnalysisWorking& working) {
    working = AnalysisWorking{};
    return analyse(section, IntoWorking{working});
}

NoResultReason noResultReason(const SectionParameters& section, const AnalysisWorking& working) {
    using Cause = NoResultReason::Cause;
    NoResultReason reason{working.failedStep.value_or(0),
                          working.fault.value_or(AnalysisFault::OutOfRange), std::nullopt};
    // Past step 0, each cause is a divisor of the failed step that is zero. It is named whatever
    // fault came first in the step, as the step could not have given a result without that
    // fault either. Step 2 only fails with every input finite, so a zero b or fc has made K
    // exactly zero there.
    switch (reason.step) {
    case 0:
        reason.cause = Cause::InputNotFinite;
        break;
    case 2:
        if (section.b == 0 || section.fc == 0) {
            reason.cause = Cause::WidthOrStrengthZero;
        } else if (working.K == 0.0) {
            reason.cause = Cause::KUnderflows;
        }
        break;
    case 3:
        if (section.fy == -600) {
            reason.cause = Cause::FyMinus600;
        }
        break;
    case 5:
    case 10:
        if ((reason.step == 5 ? working.a5 : working.a10) == 0.0) {
            reason.cause = Cause::SolvedDepthZero;
        }
        break;
    default:
        break;
    }
    return reason;
}
