/*
 * Runs the analysis and the strain check on one section, returned together.
 */
#include "section_analysis.h"

SectionAnalysis analysedSection(const SectionParameters& section) {
    SectionAnalysis analysis;
    analysis.section = section;
    analysis.result = analyseSection(section, analysis.working);
    // Runs even when the analysis gave no result.
    analysis.check = checkByStrainCompatibility(section);
    return analysis;
}
