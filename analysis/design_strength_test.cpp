/*
 * Checks the design strength, the cautions and the verdict against values worked by hand, running
 * the real strain check rather than made-up check results. Most cases vary one 300 x 500 section
 * with 400 MPa steel, where the steel area alone moves it from tension-controlled through
 * transition to compression-controlled. The required steel is tested by a round trip: the area
 * found is put back into the section and must give the demand again.
 */
#include "design_strength.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <variant>

namespace {

// The arguments are all doubles and fy comes before fc, the reverse of the fields' order, so a
// swapped pair would compile unnoticed.
SectionParameters section(double b, double dPrime, double AsPrime, double d, double As, double fy,
                          double fc) {
    return SectionParameters{
        .b = b, .dPrime = dPrime, .d = d, .AsPrime = AsPrime, .As = As, .fc = fc, .fy = fy};
}

// EXPECT does not stop the function, and ASSERT cannot be used where a value is returned. If the
// check does not apply, std::get throws and the test fails there.
StrainCheck checkOf(const SectionParameters& s) {
    const StrainCheckOutcome outcome = checkByStrainCompatibility(s);
    EXPECT_TRUE(std::holds_alternative<StrainCheck>(outcome));
    return std::get<StrainCheck>(outcome);
}

// Singly reinforced sections in 25 MPa concrete (beta1 0.85 by any rule), worked by hand:
// with the steel yielding, a = As fy / (0.85 fc b); otherwise 0.85 fc b 0.85 c² = 600 As (d - c).
TEST(DesignStrength, GivesTheClassPhiAndPhiMnOfTable21_2_2) {
    struct Case {
        const char* name;
        SectionParameters section;
        double c;    // mm, by hand
        double epsT; // by hand
        StrainClass strainClass;
        double phi;   // by hand
        double phiMn; // kN-m, by hand
    };
    const Case cases[] = {
        // a = 1500 400 / 6375 = 94.118, c = 110.73; eps t = 0.003 (500 - 110.73) / 110.73;
        // Mn = 600000 (500 - 47.059) = 271.76 kN-m.
        {"tension-controlled", section(300, 50, 0, 500, 1500, 400, 25), 110.73, 0.010547,
         StrainClass::TensionControlled, 0.90, 244.59},
        // a = 3400 400 / 6375 = 213.33, c = 250.98; eps t = 0.0029766;
        // phi = 0.65 + 0.25 (0.0029766 - 0.002) / 0.003 = 0.73138; Mn = 1360000 (500 - 106.67).
        {"transition", section(300, 50, 0, 500, 3400, 400, 25), 250.98, 0.0029766,
         StrainClass::Transition, 0.73138, 391.24},
        // 5418.75 c² + 3.6e6 c - 1.8e9 = 0: c = 333.05, eps t = 0.0015039, elastic steel;
        // Mn = 5418.75 333.04 (500 - 0.85 333.04 / 2) = 646.91 kN-m.
        {"compression-controlled", section(300, 50, 0, 500, 6000, 400, 25), 333.05, 0.0015039,
         StrainClass::CompressionControlled, 0.65, 420.49},
    };
    for (const Case& c : cases) {
        // Adds the case's name to a failure, since every case shares the lines below.
        SCOPED_TRACE(c.name);
        const StrainCheck check = checkOf(c.section);
        // The hand values are rounded, so each tolerance follows the digits written in the table.
        EXPECT_NEAR(check.c, c.c, 0.01);
        const DesignStrength strength = designStrengthOf(c.section, check);
        EXPECT_NEAR(strength.epsT, c.epsT, 1e-6);
        // Exact equality holds because 400 and 200000 are exact doubles, and their rounded
        // quotient is the same double as the literal.
        EXPECT_EQ(strength.epsTy, 0.002);
        EXPECT_EQ(strength.strainClass, c.strainClass);
        EXPECT_NEAR(strength.phi, c.phi, 1e-5);
        EXPECT_NEAR(strength.phiMn, c.phiMn, 0.01);
        EXPECT_NEAR(strength.AsMin, 525, 1e-9); // 1.4 / 400 300 500: 1.4 above 0.25 sqrt(25)
    }
}

TEST(DesignStrength, PhiMeetsTheLimitsOfTheClasses) {
    // The same quotient as fy / Es for 400 MPa steel, so the limits below fall on exactly the
    // doubles that strainClassOf compares.
    const double epsTy = 400.0 / 200000;
    EXPECT_EQ(phiOf(epsTy, epsTy), 0.65);
    EXPECT_EQ(strainClassOf(epsTy, epsTy), StrainClass::CompressionControlled);
    EXPECT_EQ(phiOf(epsTy + 0.003, epsTy), 0.90);
    EXPECT_EQ(strainClassOf(epsTy + 0.003, epsTy), StrainClass::TensionControlled);
    // One double below the limit is already transition, yet phi must still be 0.90 to within
    // rounding: the class changes abruptly, phi does not.
    EXPECT_EQ(strainClassOf(std::nextafter(epsTy + 0.003, 0.0), epsTy), StrainClass::Transition);
    EXPECT_NEAR(phiOf(std::nextafter(epsTy + 0.003, 0.0), epsTy), 0.90, 1e-12);
    EXPECT_NEAR(phiOf(std::nextafter(epsTy, 1.0), epsTy), 0.65, 1e-12);
    // Halfway up the band: 0.65 + 0.25 / 2.
    EXPECT_NEAR(phiOf(epsTy + 0.0015, epsTy), 0.775, 1e-12);
}

TEST(DesignStrength, MinimumSteelTakesTheLargerOfItsTwoTerms) {
    // 0.25 sqrt(fc) passes 1.4 above fc = 31.36 MPa.
    EXPECT_NEAR(minimumTensionSteel(section(300, 50, 0, 500, 1000, 400, 25)), 525, 1e-9);
    // 0.25 sqrt(49) = 1.75, and 1.75 / 400 x 300 x 500 = 656.25.
    EXPECT_NEAR(minimumTensionSteel(section(300, 50, 0, 500, 1000, 400, 49)), 656.25, 1e-9);
}

// The one rule of the cautions, for the sections of each kind.
TEST(Cautions, NameEveryReasonToDistrustAMoment) {
    using Kinds = std::vector<CautionKind>;
    // Goes through analysedSection, so the design's moment and the check both take part. Comparing
    // the lists also fixes the order of the cautions.
    const auto kindsOf = [](const SectionParameters& s, std::optional<double> Mu = {}) {
        Kinds kinds;
        for (const Caution& caution : cautionsOf(analysedSection(s), Mu)) {
            kinds.push_back(caution.kind);
        }
        return kinds;
    };
    EXPECT_EQ(kindsOf(section(300, 50, 0, 500, 1500, 400, 25)), Kinds{});
    EXPECT_EQ(kindsOf(section(300, 50, 0, 500, 3400, 400, 25)),
              Kinds{CautionKind::NotTensionControlled});
    // The design's "Both rebar in tension & yielding!" at 41.5 % above the check.
    EXPECT_EQ(kindsOf(section(400, 60, 200, 450, 400, 240, 30)),
              (Kinds{CautionKind::AboveCheck, CautionKind::BelowMinimumSteel}));
    // Here d' 600 lies below d 500. The steel is not judged as well, because an unphysical section
    // ends the list at once.
    EXPECT_EQ(kindsOf(section(300, 600, 1000, 500, 2000, 400, 25)),
              Kinds{CautionKind::NotPhysical});
    EXPECT_EQ(kindsOf(section(0, 50, 600, 500, 2000, 400, 25)), Kinds{CautionKind::NotPhysical});

    // Below the minimum: told without a demand; with one, waived where As is a third more than
    // the analysis requires (9.6.1.3), and told with As,req where not.
    const SectionParameters light = section(300, 50, 0, 500, 400, 400, 25);
    EXPECT_EQ(kindsOf(light), Kinds{CautionKind::BelowMinimumSteel});
    // About 112 mm² carries 20 kN-m, and 4/3 of that is 149, below the 400 provided, so the
    // minimum is waived.
    EXPECT_EQ(kindsOf(light, 20.0), Kinds{});
    // 65 kN-m needs about 370 mm², and 4/3 of that is 493, above 400, so the caution stays
    // although the section carries the demand.
    const std::vector<Caution> tight = cautionsOf(analysedSection(light), 65.0);
    // ASSERT, because the lines below would read past the end of an empty list.
    ASSERT_EQ(tight.size(), 1U);
    EXPECT_NEAR(tight[0].value, 525, 1e-9);
    ASSERT_TRUE(tight[0].AsRequired.has_value());
    EXPECT_GT(*tight[0].AsRequired * 4 / 3, 400);
}

TEST(Cautions, TheRequiredSteelGivesTheDemandExactly) {
    const SectionParameters light = section(300, 50, 0, 500, 400, 400, 25);
    // 400 mm² gives about 70.2 kN-m, so the first three demands are found below the starting area,
    // while 150 first needs the area doubled twice.
    for (const double Mu : {10.0, 65.0, 70.0, 150.0}) {
        SCOPED_TRACE(Mu);
        const std::optional<double> required = requiredTensionSteel(light, Mu);
        ASSERT_TRUE(required.has_value());
        SectionParameters withRequired = light;
        withRequired.As = *required;
        const double phiMn = designStrengthOf(withRequired, checkOf(withRequired)).phiMn;
        // No tolerance below Mu: the search returns an area that passed this same comparison.
        EXPECT_GE(phiMn, Mu);
        EXPECT_NEAR(phiMn, Mu, Mu * 1e-9);
    }
    EXPECT_EQ(requiredTensionSteel(light, 0), 0.0);
}

TEST(Verdict, AsksForTheDemandAndATensionControlledSection) {
    const SectionParameters tension = section(300, 50, 0, 500, 1500, 400, 25);
    const DesignStrength strong = designStrengthOf(tension, checkOf(tension));
    EXPECT_EQ(verdictOf(strong, 200).verdict, Verdict::Ok);
    EXPECT_NEAR(verdictOf(strong, 200).utilisation, 200 / strong.phiMn, 1e-15);
    // A demand of exactly phi Mn still passes.
    EXPECT_EQ(verdictOf(strong, strong.phiMn).verdict, Verdict::Ok);
    // 300 is above the 244.59 kN-m of this section, so only the strength fails.
    const VerdictOf over = verdictOf(strong, 300);
    EXPECT_EQ(over.verdict, Verdict::NotOk);
    EXPECT_TRUE(over.shortOfDemand);
    EXPECT_FALSE(over.notTensionControlled);

    const SectionParameters transition = section(300, 50, 0, 500, 3400, 400, 25);
    // The strength of 391.24 kN-m is ample for 100, so the verdict fails on the strain class
    // alone.
    const VerdictOf strained = verdictOf(designStrengthOf(transition, checkOf(transition)), 100);
    EXPECT_EQ(strained.verdict, Verdict::NotOk);
    EXPECT_FALSE(strained.shortOfDemand);
    EXPECT_TRUE(strained.notTensionControlled);
}

} // namespace
