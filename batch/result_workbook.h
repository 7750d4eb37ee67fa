#pragma once

#include "schedule_reader.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

// The most rows, the header's included, that the results may have in an .xlsx workbook: the
// most that a worksheet holds.
inline constexpr std::size_t kResultWorkbookRowLimit = std::size_t{1} << 20;

// The results of a batch run as an .xlsx workbook: it takes the CSV that the run writes, piece
// by piece, and makes each row a row of one worksheet, "Results", in bounded memory. A field
// that is the shortest text of a number is a numeric cell of that very double, shown with 2
// decimals, or 4 in the columns of factors, ratios and strains; any other field is text. The
// header row is bold, frozen and has a filter; the columns are as wide as their texts; a row
// with no result, with a note or NOT OK is filled in a light colour. Numbers keep 16
// significant digits, as the library writes them.
class ResultWorkbook {
public:
    // A workbook to be written at path once close is called; the library's reason where it
    // cannot be begun.
    [[nodiscard]] static std::variant<std::unique_ptr<ResultWorkbook>, std::string>
    create(const std::string& path);
    ~ResultWorkbook();
    ResultWorkbook(const ResultWorkbook&) = delete;
    ResultWorkbook& operator=(const ResultWorkbook&) = delete;

    // More of the run's CSV, as a ScheduleRun's write takes it; why it cannot be written where
    // it cannot, past the row limit above all.
    [[nodiscard]] std::optional<std::string> write(std::string_view csv);
    // Writes the workbook to its path; the reason where it could not be written.
    [[nodiscard]] std::optional<std::string> close();

private:
    explicit ResultWorkbook(lxw_workbook* workbook);
    void onRecord(const ScheduleRecord& record);
    void onHeader(const ScheduleRecord& header);
    void onRow(const ScheduleRecord& row);
    void fit(std::size_t column, std::size_t width);

    lxw_workbook* workbook_;
    lxw_worksheet* sheet_;
    struct Formats {
        lxw_format* text;
        lxw_format* twoDecimals;
        lxw_format* fourDecimals;
    };
    Formats plain_{};
    Formats filled_{};
    lxw_format* header_ = nullptr;
    ScheduleReader reader_;
    std::size_t rows_ = 0;
    std::vector<bool> fourDecimals_;
    std::vector<std::size_t> widths_;
    std::optional<std::size_t> momentColumn_;
    std::optional<std::size_t> noteColumn_;
    std::optional<std::size_t> verdictColumn_;
    std::optional<std::string> failure_;
    bool closed_ = false;
};
