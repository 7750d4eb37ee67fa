#include "result_workbook.h"

#include "batch_platform.h"
#include "output_columns.h"
#include "shortest_number.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

namespace {

// Light enough that black text on it reads as on white.
constexpr lxw_color_t kAttentionFill = 0xFFF2CC;
// Columns no narrower than a short number, no wider than a line of a note that fits a screen.
constexpr std::size_t kNarrowest = 8;
constexpr std::size_t kWidest = 60;

// The number that the field is the shortest text of: such a field is a number the run wrote, or
// one that the schedule gave in its shortest form. "007" and "1e3" stay text, as the schedule
// wrote them.
std::optional<double> numberOf(std::string_view field) {
    double value = 0;
    const char* const end = field.data() + field.size();
    const auto [at, error] = std::from_chars(field.data(), end, value);
    if (field.empty() || error != std::errc() || at != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    std::string shortest;
    appendNumber(shortest, value);
    if (shortest != field) {
        return std::nullopt;
    }
    return value;
}

// Characters of UTF-8 text, as a spreadsheet's column width counts them.
std::size_t charactersOf(std::string_view text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// The width of a number shown with that many decimals, its sign and integer digits counted.
std::size_t shownWidthOf(double value, int decimals) {
    std::size_t digits = 1;
    for (double whole = std::fabs(value); whole >= 10 && digits < 20; whole /= 10) {
        ++digits;
    }
    return digits + (value < 0 ? 1 : 0) + 1 + static_cast<std::size_t>(decimals);
}

std::string reasonOf(lxw_error error) {
    return lxw_strerror(error);
}

} // namespace

std::variant<std::unique_ptr<ResultWorkbook>, std::string>
ResultWorkbook::create(const std::string& path) {
    const batch_platform::ClassicNumbers classic;
    // Each row goes to a temporary file as soon as the next begins: the memory stays the same
    // for a million rows. Strings are then written in the cells, not in a shared table.
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* workbook = workbook_new_opt(path.c_str(), &options);
    if (workbook == nullptr) {
        return std::string("the workbook could not be begun");
    }
    return std::unique_ptr<ResultWorkbook>(new ResultWorkbook(workbook));
}

ResultWorkbook::ResultWorkbook(lxw_workbook* workbook)
    : workbook_(workbook), sheet_(workbook_add_worksheet(workbook, "Results")),
      reader_([this](const ScheduleRecord& record) { onRecord(record); }) {
    header_ = workbook_add_format(workbook_);
    format_set_bold(header_);
    for (Formats* formats : {&plain_, &filled_}) {
        formats->text = workbook_add_format(workbook_);
        formats->twoDecimals = workbook_add_format(workbook_);
        format_set_num_format(formats->twoDecimals, "0.00");
        formats->fourDecimals = workbook_add_format(workbook_);
        format_set_num_format(formats->fourDecimals, "0.0000");
    }
    for (lxw_format* format : {filled_.text, filled_.twoDecimals, filled_.fourDecimals}) {
        format_set_pattern(format, LXW_PATTERN_SOLID);
        format_set_bg_color(format, kAttentionFill);
    }
}

ResultWorkbook::~ResultWorkbook() {
    if (!closed_) {
        // A workbook that was not finished is not written at all.
        lxw_workbook_free(workbook_);
    }
}

std::optional<std::string> ResultWorkbook::write(std::string_view csv) {
    const batch_platform::ClassicNumbers classic;
    if (!failure_) {
        reader_.feed(csv);
    }
    return failure_;
}

void ResultWorkbook::fit(std::size_t column, std::size_t width) {
    if (column >= widths_.size()) {
        widths_.resize(column + 1, kNarrowest);
    }
    widths_[column] = std::max(widths_[column], std::min(width, kWidest));
}

void ResultWorkbook::onRecord(const ScheduleRecord& record) {
    if (failure_) {
        return;
    }
    if (rows_ >= kResultWorkbookRowLimit) {
        failure_ = "an .xlsx worksheet holds at most 1,048,576 rows, and the results have more; "
                   "write them as CSV instead";
        return;
    }
    if (rows_ == 0) {
        onHeader(record);
    } else {
        onRow(record);
    }
    ++rows_;
}

void ResultWorkbook::onHeader(const ScheduleRecord& header) {
    fourDecimals_.resize(header.keptCount());
    for (std::size_t column = 0; column < header.keptCount(); ++column) {
        const std::string name(header.field(column));
        fourDecimals_[column] = shownDecimals(name) == 4;
        // The added columns come after the schedule's own: the last of a name is the run's.
        if (name == kMomentHeader) {
            momentColumn_ = column;
        } else if (name == kNoteHeader) {
            noteColumn_ = column;
        } else if (name == kVerdictHeader) {
            verdictColumn_ = column;
        }
        // Room for the filter's button beside the name.
        fit(column, charactersOf(name) + 3);
        if (const lxw_error error = worksheet_write_string(
                sheet_, 0, static_cast<lxw_col_t>(column), name.c_str(), header_)) {
            failure_ = reasonOf(error);
            return;
        }
    }
    worksheet_freeze_panes(sheet_, 1, 0);
}

void ResultWorkbook::onRow(const ScheduleRecord& row) {
    const auto fieldAt = [&row](std::optional<std::size_t> column) {
        return column && *column < row.keptCount() ? row.field(*column) : std::string_view();
    };
    const bool attention = (momentColumn_ && fieldAt(momentColumn_).empty()) ||
                           !fieldAt(noteColumn_).empty() || fieldAt(verdictColumn_) == "NOT OK";
    const Formats& formats = attention ? filled_ : plain_;
    const auto rowIndex = static_cast<lxw_row_t>(rows_);
    const std::size_t columns = std::max(row.keptCount(), fourDecimals_.size());
    for (std::size_t column = 0; column < columns; ++column) {
        const std::string_view field = column < row.keptCount() ? row.field(column) : "";
        const bool four = column < fourDecimals_.size() && fourDecimals_[column];
        const auto col = static_cast<lxw_col_t>(column);
        lxw_error error = LXW_NO_ERROR;
        if (const auto number = numberOf(field)) {
            error = worksheet_write_number(sheet_, rowIndex, col, *number,
                                           four ? formats.fourDecimals : formats.twoDecimals);
            fit(column, shownWidthOf(*number, four ? 4 : 2));
        } else if (!field.empty()) {
            const std::string text(field);
            error = worksheet_write_string(sheet_, rowIndex, col, text.c_str(), formats.text);
            fit(column, charactersOf(field));
        } else if (attention) {
            error = worksheet_write_blank(sheet_, rowIndex, col, formats.text);
        }
        if (error != LXW_NO_ERROR) {
            failure_ = reasonOf(error);
            return;
        }
    }
}

std::optional<std::string> ResultWorkbook::close() {
    const batch_platform::ClassicNumbers classic;
    reader_.finish();
    if (failure_) {
        return failure_;
    }
    for (std::size_t column = 0; column < widths_.size(); ++column) {
        worksheet_set_column(sheet_, static_cast<lxw_col_t>(column), static_cast<lxw_col_t>(column),
                             static_cast<double>(widths_[column]), nullptr);
    }
    if (rows_ > 0 && !widths_.empty()) {
        worksheet_autofilter(sheet_, 0, 0, static_cast<lxw_row_t>(rows_ - 1),
                             static_cast<lxw_col_t>(widths_.size() - 1));
    }
    closed_ = true;
    if (const lxw_error error = workbook_close(workbook_)) {
        return reasonOf(error);
    }
    return std::nullopt;
}
