/*
 * Writes one value at a time as a CSV field and decides when a whole record may be copied out as
 * read, both resting on the same test for blanks at a field's ends.
 */
#include "csv_cells.h"

#include "csv_bytes.h"

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

bool blankAtAnEnd(std::string_view text) {
    return !text.empty() && (isBlank(text.front()) || isBlank(text.back()));
}

bool needsQuotes(std::string_view text, char delimiter) {
    return blankAtAnEnd(text) || csv_bytes::holdsSpecial(text, delimiter);
}

} // namespace

void appendCsvField(std::string& out, std::string_view text, char delimiter) {
    if (!needsQuotes(text, delimiter)) {
        out += text;
        return;
    }
    out += '"';
    // Copies up to and including each quote, then adds a second one: a"b comes out as "a""b".
    for (std::size_t quote = text.find('"'); quote != std::string_view::npos;
         quote = text.find('"')) {
        out += text.substr(0, quote + 1);
        out += '"';
        text.remove_prefix(quote + 1);
    }
    out += text;
    out += '"';
}

std::optional<std::string_view> textWrittenAsItStood(const ScheduleRecord& row,
                                                     std::size_t columnCount) {
    const auto text = row.plainText();
    // A field count other than columnCount needs padding or cutting, which a copy cannot do.
    if (!text || row.fieldCount() != columnCount) {
        return std::nullopt;
    }
    for (std::size_t column = 0; column < columnCount; ++column) {
        if (blankAtAnEnd(row.field(column))) {
            return std::nullopt;
        }
    }
    return text;
}
