#include "section_diagram.h"

#include "section_records.h"
#include "strain_check.h"
#include "worked_examples.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace {

struct Drawn {
    DiagramGeometry geometry;
    std::optional<StrainCheck> check;
};

Drawn drawnOf(const SectionParameters& section) {
    AnalysisWorking working;
    const auto result = analyseSection(section, working);
    const StrainCheckOutcome outcome = checkByStrainCompatibility(section);
    const StrainCheck* check = std::get_if<StrainCheck>(&outcome);
    const auto geometry = diagramGeometry(section, working, result, check);
    EXPECT_TRUE(geometry.has_value());
    return {*geometry, check ? std::optional<StrainCheck>(*check) : std::nullopt};
}

std::string names(const DiagramGeometry& g) {
    std::string text;
    for (const DiagramForce& force : g.forces) {
        text += force.name + " ";
    }
    return text + "| " + (g.balancing ? g.balancing->name + " = " + g.balancing->balances : "");
}

// The eight worked examples and sections at the ends of what an engineer may type: very
// shallow and very deep, tiny and huge forces, the check's axis below the tension bars, and
// sections the check or the analysis cannot take.
std::vector<Values> sectionsToDraw() {
    std::vector<Values> sections;
    for (const WorkedCase& example : kWorkedExamples) {
        const SectionParameters& s = example.section;
        sections.push_back({s.b, s.dPrime, s.AsPrime, s.d, s.As, s.fy, s.fc});
    }
    const std::vector<Values> extremes{
        {300, 5, 10, 20, 20, 400, 25},            // very shallow
        {300, 50, 600, 5000, 2000, 400, 25},      // very deep
        {250, 40, 0.001, 450, 0.002, 400, 25},    // tiny forces
        {2000, 80, 90000, 3000, 400000, 500, 60}, // huge forces
        {300, 50, 600, 500, 60000, 400, 25},      // the check's axis below the tension bars
        {5000, 50, 600, 500, 2000, 400, 25},      // very wide
        {50, 40, 600, 500, 3000, 400, 25},        // very narrow
        {300, 0, 600, 500, 2000, 400, 25},        // bars at the face
        {300, 480, 3000, 500, 3000, 400, 25},     // the compression bars nearly at d
        {300, 50, 600, 500, 2000, 400, 95},       // strong concrete, small β1
        {300, 520, 600, 500, 2000, 400, 25},      // d' below d: no check, so no strains
        {300, 50, 600, 500, 0, 400, 25},          // no tension bars: no check either
        {300, 50, 600, 500, 2000, 400, 0},        // no result and no check: the section alone
    };
    sections.insert(sections.end(), extremes.begin(), extremes.end());
    return sections;
}

std::string describe(const Values& v, const QRectF& area) {
    std::ostringstream text;
    text << "section";
    for (const double value : v) {
        text << " " << value;
    }
    text << " in " << area.width() << " x " << area.height();
    return text.str();
}

// The sizes the sheet's page and the working window give the diagram.
// The sizes the sheet's page and the working window give the diagram: the page's, the window's
// as it opens and at its narrowest, and a large window's.
const std::vector<QRectF> kAreas{QRectF(0, 0, 680, 300), QRectF(8, 8, 760, 244),
                                 QRectF(8, 8, 504, 244), QRectF(0, 0, 1200, 600)};

TEST(DiagramLabels, AreMeasuredInDejaVuSans) {
    EXPECT_EQ(QFontInfo(diagramFont()).family(), QStringLiteral("DejaVu Sans"));
}

// No text covers another text or a line, and every text is inside the area: measured on the
// boxes of the font that draws them.
TEST(DiagramLabels, NeverOverlapOneAnotherOrALine) {
    for (const QRectF& area : kAreas) {
        for (const Values& values : sectionsToDraw()) {
            const Drawn drawn = drawnOf(recordOf(values));
            const DiagramLayout layout = diagramLayout(drawn.geometry, area, ".");
            const std::string where = describe(values, area);
            ASSERT_FALSE(layout.labels.empty()) << where;
            for (std::size_t i = 0; i < layout.labels.size(); ++i) {
                const DiagramLabel& label = layout.labels[i];
                EXPECT_TRUE(area.contains(label.box)) << label.text << ", " << where;
                for (std::size_t j = i + 1; j < layout.labels.size(); ++j) {
                    EXPECT_FALSE(label.box.intersects(layout.labels[j].box))
                        << label.text << " over " << layout.labels[j].text << ", " << where;
                }
                for (const DiagramLine& line : layout.lines) {
                    const QRectF& box = label.box;
                    const QLineF& l = line.line;
                    // A line through a box enters it, ends in it, or crosses it side to side.
                    bool crosses = box.contains(l.p1()) || box.contains(l.p2());
                    for (const QLineF& edge : {QLineF(box.topLeft(), box.bottomLeft()),
                                               QLineF(box.topRight(), box.bottomRight()),
                                               QLineF(box.topLeft(), box.topRight()),
                                               QLineF(box.bottomLeft(), box.bottomRight())}) {
                        crosses =
                            crosses || l.intersects(edge, nullptr) == QLineF::BoundedIntersection;
                    }
                    EXPECT_FALSE(crosses)
                        << label.text << " on a line from " << l.p1().x() << "," << l.p1().y()
                        << " to " << l.p2().x() << "," << l.p2().y() << ", " << where;
                }
            }
        }
    }
}

// Each text's box is the font's own measure of it, with its separators and signs, whichever
// way the layout measured it: as wide as the text, a pixel to spare on each side, as tall as its
// lines. Single lines ending in a glyph that reaches past its advance (T, y, r) are a pixel
// wider.
TEST(DiagramLabels, AreBoxedAsTheFontMeasuresThem) {
    const std::vector<std::string> texts{"b = 300 mm",
                                         "εs' = −0.001234",
                                         "c (derived)",
                                         "d'",
                                         "T",
                                         "fy",
                                         "Wd.IBnAr",
                                         "F ≥ r",
                                         "√f'c · β1²",
                                         "1,5 kN",
                                         "1٫5 kN",
                                         "A & B",
                                         "blank at end ",
                                         "two\nlines",
                                         "",
                                         "Cc = 12 kN\n= T + Ts, by equilibrium"};
    for (const int pixels : {10, 9, 8}) {
        const QFontMetricsF metrics(diagramFont(pixels));
        for (const std::string& text : texts) {
            const QRectF measured = metrics.boundingRect(
                QRectF(0, 0, 1e6, 1e6), Qt::AlignLeft | Qt::AlignTop, QString::fromStdString(text));
            EXPECT_EQ(diagramTextSize(metrics, text),
                      QSizeF(std::ceil(measured.width()) + 2, std::ceil(measured.height())))
                << text << " at " << pixels << " px";
        }
    }
    for (const QRectF& area : kAreas) {
        for (const std::string_view separator : {".", ",", "٫"}) {
            for (const Values& values : sectionsToDraw()) {
                const Drawn drawn = drawnOf(recordOf(values));
                const DiagramLayout layout = diagramLayout(drawn.geometry, area, separator);
                const QFontMetricsF metrics(diagramFont(layout.fontPixels));
                for (const DiagramLabel& label : layout.labels) {
                    const QRectF measured =
                        metrics.boundingRect(QRectF(0, 0, 1e6, 1e6), Qt::AlignLeft | Qt::AlignTop,
                                             QString::fromStdString(label.text));
                    const QSizeF size(std::ceil(measured.width()) + 2,
                                      std::ceil(measured.height()));
                    EXPECT_EQ(label.box.size(), label.upright ? size.transposed() : size)
                        << label.text << ", " << describe(values, area);
                }
            }
        }
    }
}

// The texts drawn stay inside the boxes they were laid out in: the painter draws in the font
// that measured them, upright ones turned about their boxes' middles.
TEST(DiagramLabels, InkStaysInTheirBoxes) {
    for (const QRectF& area : kAreas) {
        for (const WorkedCase& example : kWorkedExamples) {
            Drawn drawn = drawnOf(example.section);
            DiagramLayout layout = diagramLayout(drawn.geometry, area, ".");
            // Only the texts: no lines, fills, arrows or bars.
            layout.lines.clear();
            layout.arrows.clear();
            layout.stressBlock.reset();
            layout.blockProfile.reset();
            layout.strainProfile.reset();
            drawn.geometry.AsPrime = 0;
            drawn.geometry.As = 0;
            QImage image(static_cast<int>(area.right()) + 1, static_cast<int>(area.bottom()) + 1,
                         QImage::Format_RGB32);
            image.fill(Qt::white);
            {
                QPainter painter(&image);
                drawDiagram(painter, drawn.geometry, layout);
            }
            int ink = 0;
            int stray = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    if (qGray(image.pixel(x, y)) > 160) {
                        continue;
                    }
                    ++ink;
                    const QRectF pixel(x, y, 1, 1);
                    bool inside = false;
                    for (const DiagramLabel& label : layout.labels) {
                        inside = inside || label.box.adjusted(-0.5, -0.5, 0.5, 0.5).contains(pixel);
                    }
                    stray += inside ? 0 : 1;
                }
            }
            EXPECT_GT(ink, 0) << example.name;
            EXPECT_EQ(stray, 0) << example.name << " in " << area.width() << " x " << area.height();
        }
    }
}

// Every force is drawn with its value, and the drawn forces balance: the one the design leaves
// out is the sum of the others, on every way through the analysis.
TEST(DiagramForces, AreDrawnInBalance) {
    const std::vector<std::string> expected{"Cc Cs | T = Cc + Cs",
                                            "Cc Cs | T = Cc + Cs",
                                            "Cc Cs | T = Cc + Cs",
                                            "Cc Cs | T = Cc + Cs",
                                            "(A's + As) fy | Cc = (A's + As) fy",
                                            "T Ts | Cc = T + Ts",
                                            "Cc Cs | T = Cc + Cs",
                                            "(A's + As) fy | Cc = (A's + As) fy"};
    for (std::size_t i = 0; i < kWorkedExamples.size(); ++i) {
        const Drawn drawn = drawnOf(kWorkedExamples[i].section);
        const DiagramGeometry& g = drawn.geometry;
        EXPECT_EQ(names(g), expected[i]) << kWorkedExamples[i].name;
        ASSERT_TRUE(g.balancing.has_value());
        double sum = 0;
        double largest = 0;
        for (const DiagramForce& force : g.forces) {
            sum += force.compressive ? force.kN : -force.kN;
            largest = std::max(largest, std::abs(force.kN));
        }
        sum += g.balancing->compressive ? g.balancing->kN : -g.balancing->kN;
        EXPECT_NEAR(sum, 0, 1e-9 * largest) << kWorkedExamples[i].name;

        // Drawn: an arrow at the balancing force's depth, its label saying where it comes from.
        const DiagramLayout layout = diagramLayout(g, kAreas[0], ".");
        ASSERT_EQ(layout.arrows.size(), g.forces.size() + 1);
        const DiagramArrow& arrow = layout.arrows.back();
        EXPECT_TRUE(arrow.balancing);
        EXPECT_NEAR(arrow.head.y() - layout.section.top(), g.balancing->depth * layout.scale, 1e-9);
        EXPECT_NE(arrow.label.find("= " + g.balancing->balances + ", by equilibrium"),
                  std::string::npos)
            << arrow.label;
        bool labelled = false;
        for (const DiagramLabel& label : layout.labels) {
            labelled = labelled || label.text == arrow.label;
        }
        EXPECT_TRUE(labelled) << arrow.label;
    }
    // Example 1's T is As fy, as equilibrium of its block depth says.
    const DiagramGeometry first = drawnOf(kWorkedExamples[0].section).geometry;
    EXPECT_NEAR(first.balancing->kN, 800, 1e-9);
}

// The strains are the check's: 0.003 at the face, εs' and εt at the bars, zero at its c; the
// profile is a straight line through them.
TEST(DiagramStrains, AreTheChecks) {
    for (const WorkedCase& example : kWorkedExamples) {
        const Drawn drawn = drawnOf(example.section);
        ASSERT_TRUE(drawn.check.has_value()) << example.name;
        const DiagramGeometry& g = drawn.geometry;
        ASSERT_TRUE(g.strains.has_value());
        EXPECT_EQ(g.strains->compression, drawn.check->compressionBars.strain);
        EXPECT_EQ(g.strains->tension, -drawn.check->tensionBars.strain);
        EXPECT_EQ(g.checkC, drawn.check->c);

        const DiagramLayout layout = diagramLayout(g, kAreas[0], ".");
        ASSERT_TRUE(layout.strainProfile.has_value());
        const QPolygonF& profile = *layout.strainProfile;
        ASSERT_EQ(profile.size(), 4);
        // The line from the face's strain to εt's crosses the zero line at the check's axis.
        const QLineF strains(profile[1], profile[2]);
        const double t = (profile[0].x() - strains.p1().x()) / (strains.dx());
        EXPECT_NEAR(strains.pointAt(t).y(), *layout.checkAxisY, 1e-6) << example.name;

        std::vector<std::string> texts;
        for (const DiagramLabel& label : layout.labels) {
            texts.push_back(label.text);
        }
        // εs' only where there are compression bars.
        for (const std::string_view wanted : {"0.003", "εs' = ", "εt = "}) {
            bool found = false;
            for (const std::string& text : texts) {
                found = found || text.rfind(wanted, 0) == 0;
            }
            EXPECT_EQ(found, wanted != "εs' = " || example.section.AsPrime != 0)
                << wanted << " in " << example.name;
        }
    }
}

// Labels follow the regional separator and write a negative number with a minus sign.
TEST(DiagramLabels, UseTheSeparatorAndTheMinusSign) {
    const Drawn oneYields = drawnOf(kWorkedExamples.at(5).section);
    const DiagramLayout layout = diagramLayout(oneYields.geometry, kAreas[0], ",");
    std::string all;
    for (const DiagramLabel& label : layout.labels) {
        all += label.text + "\n";
        EXPECT_EQ(label.text.find('-'), std::string::npos) << label.text;
    }
    for (const std::string_view wanted :
         {"Ts = −55,98 kN", "T = 480,00 kN", "Cc = 424,02 kN\n= T + Ts, by equilibrium", "0,003",
          "d' − a / 2 = 26,74 mm", "b = 300,00 mm"}) {
        EXPECT_NE(all.find(wanted), std::string::npos) << wanted << " in\n" << all;
    }
    const std::vector<std::string> description = diagramDescription(oneYields.geometry, ",");
    std::string text;
    for (const std::string& line : description) {
        text += line + "\n";
    }
    EXPECT_NE(text.find("Cc = T + Ts = 424,02 kN compression at 33,26 mm."), std::string::npos)
        << text;
    EXPECT_NE(text.find("0,003 at the compression face; εs' = 0,000"), std::string::npos) << text;
}

} // namespace
