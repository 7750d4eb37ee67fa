#include "section.h"

#include <cmath>

double Beta1(double fc) {
    if (fc <= 30) {
        return 0.85;
    }
    if (fc > 58) {
        return 0.65;
    }
    return 0.85 - (((fc - 30) * 0.05) / 7);
}

namespace {

// Collects whether every step stayed within the range of a double. Only a division can turn a
// value that left the range back into a finite one (x / inf is 0), and only a comparison can
// let it steer the outcome, so every named quantity and every divisor passes through here.
class RangeCheck {
public:
    double operator()(double value) {
        ok_ = ok_ && std::isfinite(value);
        return value;
    }
    double quotient(double numerator, double divisor) {
        ok_ = ok_ && divisor != 0 && std::isfinite(divisor);
        return (*this)(numerator / divisor);
    }
    double root(double radicand) {
        ok_ = ok_ && radicand >= 0;
        return (*this)(std::sqrt(radicand));
    }
    bool ok() const { return ok_; }

private:
    bool ok_ = true;
};

// Positive root of K a² + Bq a + Cq = 0; the other root is never formed.
double depthRoot(RangeCheck& check, double K, double Bq, double Cq) {
    const double radicand = check((Bq * Bq) - ((4 * K) * Cq));
    return check.quotient((-Bq) + check.root(radicand), 2 * K);
}

} // namespace

std::optional<AnalysisResult> analyseSection(const SectionParameters& section) {
    const auto [b, dPrime, d, AsPrime, As, fc, fy] = section;
    RangeCheck check;
    for (const double input : {b, dPrime, d, AsPrime, As, fc, fy}) {
        check(input);
    }

    const double beta1 = Beta1(fc);
    const double K = check((0.85 * fc) * b);

    double a = check.quotient(check((As - AsPrime) * fy), K);
    double Cs = check(AsPrime * fy);

    const double steelFactor = check(600 + fy);
    const double aLimComp = check.quotient(check(beta1 * (600 * dPrime)), steelFactor);
    const double aBal = check.quotient(check(beta1 * (600 * d)), steelFactor);

    std::string_view condition = kUnderReinforced;
    double Mn = 0;

    if (a < aLimComp) {
        // Compression bars not yielding: their stress follows from the strain at the depth.
        const double Bq = check((600 * AsPrime) - (As * fy));
        const double Cq = check(((-600 * AsPrime) * beta1) * dPrime);
        a = depthRoot(check, K, Bq, Cq);
        Cs = check((600 * AsPrime) * (1 - check.quotient(beta1 * dPrime, a)));
    }

    if (a > dPrime) {
        if (a > aBal) {
            const double Bq = check((AsPrime * fy) + (600 * As));
            const double Cq = check(((-600 * As) * beta1) * d);
            a = depthRoot(check, K, Bq, Cq);
            condition = kOverReinforced;
        }
        const double Cc = check(K * a);
        Mn = check((Cc * (d - (a / 2))) + (Cs * (d - dPrime))) / 1000000;
    } else {
        // The block stays above the compression bars, so both groups are in tension.
        a = check.quotient(check((AsPrime + As) * fy), K);
        Mn = check(((AsPrime + As) * fy) * (d - (a / 2))) / 1000000;
        condition = kBothYielding;
        if (a > dPrime) {
            const double Bq = check((600 * AsPrime) - (As * fy));
            const double Cq = check(((-600 * AsPrime) * beta1) * dPrime);
            a = depthRoot(check, K, Bq, Cq);
            const double T = check(As * fy);
            const double Ts = check((600 * AsPrime) * (check.quotient(beta1 * dPrime, a) - 1));
            Mn = check((T * (d - (a / 2))) + (Ts * (dPrime - (a / 2)))) / 1000000;
            condition = kOneYields;
        }
    }

    if (!check.ok()) {
        return std::nullopt;
    }
    return AnalysisResult{Mn, condition};
}
