#pragma once

// The sentences of a row's note: why the row has no result, or why the check says nothing of it.
// Each is one sentence that ends in a full stop; a note may hold several.

#include "design_strength.h"
#include "schedule_layout.h"
#include "schedule_reader.h"
#include "section.h"
#include "strain_check.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The value as the notes name it: "value " and its symbol, by its place in the exchange order.
[[nodiscard]] std::string valueName(std::size_t value);

// Why a record could not be read whole; empty for RecordFault::None.
[[nodiscard]] std::string recordFaultNote(RecordFault fault);

// A row whose count of fields is not the header's, naming the first value it lacks.
[[nodiscard]] std::string fieldCountNote(const ScheduleRecord& row, const ScheduleLayout& layout);

// Why the analysis gave no result, from the working that its failure left.
[[nodiscard]] std::string noResultNote(const SectionParameters& section,
                                       const AnalysisWorking& working);

// Why the check by strain compatibility gives no moment for the row.
[[nodiscard]] std::string checkNotApplicableNote(CheckNotApplicable reason);

// A demand below zero, its cell's text as excerptOf gives it.
[[nodiscard]] std::string negativeDemandNote(const std::string& excerpt);

// A caution of the one rule, in the words of a note.
[[nodiscard]] std::string cautionNote(const Caution& caution, const SectionParameters& section,
                                      const StrainCheckOutcome& check);

// Why the verdict on the demand is NOT OK.
[[nodiscard]] std::string notOkNote(const VerdictOf& verdict, const DesignStrength& strength,
                                    double Mu);

// Adds a sentence to a note, a blank between sentences.
void addSentence(std::string& note, const std::string& sentence);
