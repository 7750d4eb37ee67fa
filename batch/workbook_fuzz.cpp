// Feeds arbitrary bytes to the workbook reader: as the XML of an .xlsx worksheet and its shared
// strings, as the content of an .ods, or as a whole archive. Besides crashes and sanitizer
// reports it looks for a row wider than a worksheet or holding more text than a record may, and
// for a cell taken as a stored number whose text is not the shortest form of a double, which the
// schedule's number rule would not read back bit for bit.

#include "field_value.h"
#include "shortest_number.h"
#include "workbook_reader.h"

#include <zip.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include <unistd.h>

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "workbook fuzz: %s\n", what);
    std::abort();
}

constexpr std::string_view kPackageRels =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
    "relationships/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
constexpr std::string_view kWorkbook =
    "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
    "<sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
constexpr std::string_view kWorkbookRels =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
    "relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
    "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
    "relationships/sharedStrings\" Target=\"/xl/sharedStrings.xml\"/></Relationships>";

const std::string& scratchFile(const char* ending) {
    static const std::string base = "/tmp/rcbeam-workbook-fuzz-" + std::to_string(::getpid());
    static std::string name;
    name = base + ending;
    return name;
}

void add(zip_t* archive, const char* name, std::string_view text) {
    zip_source_t* source = zip_source_buffer(archive, text.data(), text.size(), 0);
    if (source == nullptr || zip_file_add(archive, name, source, ZIP_FL_OVERWRITE) < 0) {
        fail("the package could not be made");
    }
}

void check(const ScheduleRecord& row) {
    if (row.fieldCount() > kWorksheetColumnLimit || row.keptCount() > row.fieldCount()) {
        fail("a row wider than a worksheet");
    }
    std::size_t text = 0;
    for (std::size_t i = 0; i < row.keptCount(); ++i) {
        text += row.field(i).size();
        if (!row.numeric(i)) {
            continue;
        }
        const auto value = fieldValue(row.field(i));
        if (!std::holds_alternative<double>(value)) {
            fail("a stored number that the number rule does not read");
        }
        std::string shortest;
        appendNumber(shortest, std::get<double>(value));
        if (shortest != row.field(i)) {
            fail("a stored number not in its shortest form");
        }
    }
    if (text > kRecordLimit) {
        fail("a row with more text than a record may hold");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const int form = data[0] % 3;
    const WorkbookFormat format = form == 1 ? WorkbookFormat::Ods : WorkbookFormat::Xlsx;
    const std::string& path = scratchFile(form == 1 ? ".ods" : ".xlsx");
    if (form == 2) {
        // The whole archive as given.
        FILE* out = std::fopen(path.c_str(), "wb");
        if (out == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) {
            fail("the archive could not be written");
        }
        std::fclose(out);
    } else {
        int error = 0;
        zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        if (archive == nullptr) {
            fail("the package could not be opened");
        }
        if (form == 0) {
            // The shared strings, then the worksheet, split at the first byte 1.
            const std::size_t split = bytes.find('\x01');
            const std::string_view strings =
                split == std::string_view::npos ? std::string_view() : bytes.substr(0, split);
            const std::string_view sheet =
                split == std::string_view::npos ? bytes : bytes.substr(split + 1);
            add(archive, "_rels/.rels", kPackageRels);
            add(archive, "xl/workbook.xml", kWorkbook);
            add(archive, "xl/_rels/workbook.xml.rels", kWorkbookRels);
            add(archive, "xl/sharedStrings.xml", strings);
            add(archive, "xl/worksheets/sheet1.xml", sheet);
        } else {
            add(archive, "content.xml", bytes);
        }
        if (zip_close(archive) < 0) {
            fail("the package could not be written");
        }
    }
    std::size_t rows = 0;
    (void)readWorksheet(path, format, {},
                        {[&rows](const ScheduleRecord& row) {
                             check(row);
                             return ++rows < 2000;
                         },
                         [] { return kWorksheetColumnLimit; }});
    ::unlink(path.c_str());
    return 0;
}
