#pragma once

#include "section.h"
#include "section_analysis.h"
#include "section_diagram.h"
#include "strain_check.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The title block every page of a sheet carries, as the engineers fill it in; an empty field
// prints as a blank line to fill by hand. The date is the revision's; empty means today.
struct TitleBlock {
    std::string project;
    std::string member; // the beam's mark
    std::string designedBy;
    std::string checkedBy;
    std::string revision;
    std::string date;
};

// What a sheet is made from: the section, the analysis' working and result for it, and the
// window's notice where it has no value to analyse (a box out of range, an unreadable file).
struct SheetInput {
    SectionParameters section{};
    AnalysisWorking working;
    std::optional<AnalysisResult> result;
    std::optional<StrainCheckOutcome> check; // none with a notice
    std::string notice;
    std::optional<double> demand; // the factored moment Mu, kN-m, where one is given
    TitleBlock title;
};

// Runs the analysis, with its working, and the check by strain compatibility for the section;
// with a notice, runs nothing.
[[nodiscard]] SheetInput sheetInputOf(const SectionParameters& section, std::string notice = {});
// The same from a recalculation that has run them; with a notice, takes only the section.
[[nodiscard]] SheetInput sheetInputOf(const SectionAnalysis& analysis, std::string notice = {});

// What a line is, for the indentation and the type face of each way of showing the sheet.
enum class LineRole {
    Text,     // a plain statement
    Step,     // the heading of a step of the analysis
    Formula,  // a formula in symbols
    Numbers,  // the same formula with the numbers put in
    Result,   // what it comes to, with the unit
    Decision, // a test between two numbers and where it leads
    Outcome,  // the condition and the moment
    Failure,  // why there is no result
    Caution,  // the design's moment well above the check's
};

struct SheetLine {
    LineRole role;
    std::string text;
};

// One titled part of the sheet. The diagram section also carries what to draw, where the
// section can be drawn; its lines are the drawing's text equivalent.
struct SheetSection {
    std::string title;
    std::vector<SheetLine> lines;
    bool diagram = false;
    std::optional<DiagramGeometry> geometry;
};

struct Sheet {
    std::string header;    // program and version, date, the parameter file's path
    std::string separator; // the regional decimal separator every number uses
    std::vector<SheetSection> sections;
    TitleBlock title;
};

// The caution for a design's Mn that lies the given percentage above the check's.
[[nodiscard]] std::string checkCautionText(double percentAbove, std::string_view separator);

// The sheet's header line.
[[nodiscard]] std::string sheetHeader(std::string_view version, std::string_view date,
                                      std::string_view parameterFile);

// The whole sheet for the input; every number is the analysis' own value, printed.
[[nodiscard]] Sheet sheetOf(const SheetInput& input, std::string header, std::string separator);

// Spaces before a line of the role, in the plain text; the page indents by as many ens.
[[nodiscard]] int indentOf(LineRole role);

// The sheet as plain text, one line of the sheet a line, sections apart by a blank line.
[[nodiscard]] std::string sheetText(const Sheet& sheet);
