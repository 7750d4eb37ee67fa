#include "workbook_reader.h"

#include "shortest_number.h"
#include "zip_package.h"

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>

#include <charconv>
#include <cmath>
#include <map>
#include <utility>
#include <variant>
#include <vector>

namespace {

// What a part may inflate to. The sheet's data is read as it inflates, so its bound only keeps
// a zip bomb from running for hours; the shared strings are held, and so bound the memory.
constexpr std::size_t kSheetPartLimit = std::size_t{2} << 30;
constexpr std::size_t kSharedStringsLimit = std::size_t{256} << 20;
constexpr std::size_t kSmallPartLimit = std::size_t{16} << 20;
// An XML item of more than this, a text above all, is no beam schedule's; Qt holds an item
// whole until it ends, so this bounds what it holds.
constexpr std::size_t kItemLimit = std::size_t{16} << 20;
// The most shared strings taken: two texts for each row of a full worksheet, four times over.
// Each costs the place of its end besides its text, which a part of empty items would make many
// times the part's size.
constexpr std::size_t kSharedStringCountLimit = std::size_t{8} << 20;

bool isBlank(std::string_view text) {
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

void appendUtf8(std::string& out, QStringView text) {
    const QByteArray bytes = text.toUtf8();
    out.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// The row being read: its cells' texts one after another, where each ends, and which are
// stored numbers.
class CellRow {
public:
    void clear() {
        text_.clear();
        ends_.clear();
        numeric_.clear();
    }
    std::size_t cellCount() const { return ends_.size(); }
    // Puts the cell at column (from 0), after empty cells up to it. False where the row would
    // hold more text than a record may.
    bool put(std::size_t column, std::string_view text, bool numeric) {
        if (text_.size() + text.size() > kRecordLimit) {
            return false;
        }
        while (ends_.size() < column) {
            ends_.push_back(text_.size());
            numeric_.push_back(0);
        }
        text_ += text;
        ends_.push_back(text_.size());
        numeric_.push_back(numeric ? 1 : 0);
        return true;
    }
    // The row as a record, trailing empty cells left out; false for a row of nothing but
    // blanks, which is no record.
    bool makeRecord(ScheduleRecord& record, std::size_t keptFields) {
        std::size_t count = ends_.size();
        while (count > 0 && ends_[count - 1] == (count > 1 ? ends_[count - 2] : 0)) {
            --count;
        }
        if (isBlank(text_)) {
            return false;
        }
        views_.clear();
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
            views_.emplace_back(text_.data() + begin, ends_[i] - begin);
        }
        record.readCells(views_, std::span(numeric_.data(), count), keptFields);
        return true;
    }

private:
    std::string text_;
    std::vector<std::size_t> ends_;
    std::vector<unsigned char> numeric_;
    std::vector<std::string_view> views_;
};

// The text of a number that the workbook stored, as the shortest decimal-point form of the very
// double its digits denote (std::from_chars rounds correctly, whatever the locale); nothing
// where the text is not wholly a finite number.
std::optional<std::string> storedNumberText(std::string_view stored) {
    while (!stored.empty() && isBlank(stored.substr(0, 1))) {
        stored.remove_prefix(1);
    }
    while (!stored.empty() && isBlank(stored.substr(stored.size() - 1))) {
        stored.remove_suffix(1);
    }
    double value = 0;
    const char* const end = stored.data() + stored.size();
    const auto [at, error] = std::from_chars(stored.data(), end, value);
    if (stored.empty() || error != std::errc() || at != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    std::string text;
    appendNumber(text, value);
    return text;
}

// Reads a part as XML while it inflates, handing every item to `onItem`, which gives false to
// stop. The reason where the part cannot be read or is not well-formed.
std::optional<std::string> readXml(const ZipPackage& package, const std::string& part,
                                   std::size_t limit,
                                   const std::function<bool(QXmlStreamReader&)>& onItem) {
    QXmlStreamReader xml;
    bool stopped = false;
    std::size_t sinceItem = 0;
    std::optional<std::string> failure;
    auto failed = package.read(part, limit, [&](std::string_view bytes) {
        xml.addData(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
        sinceItem += bytes.size();
        while (!stopped && !xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::Invalid) {
                break;
            }
            sinceItem = 0;
            stopped = !onItem(xml);
        }
        if (!stopped && xml.hasError() &&
            xml.error() != QXmlStreamReader::PrematureEndOfDocumentError) {
            failure = "has a part " + quoted(part) + " that is not well-formed XML (line " +
                      std::to_string(xml.lineNumber()) + ": " + xml.errorString().toStdString() +
                      ")";
            return false;
        }
        if (sinceItem > kItemLimit) {
            failure = "has a part " + quoted(part) + " with an XML item of more than " +
                      std::to_string(kItemLimit >> 20) + " MiB, far more than a beam schedule";
            return false;
        }
        return !stopped;
    });
    if (failed) {
        return "it " + *failed;
    }
    if (failure) {
        return "it " + *failure;
    }
    if (!stopped && xml.hasError()) {
        return "it has a part " + quoted(part) + " that ends before its XML does";
    }
    return std::nullopt;
}

// The value of the attribute of that local name, whatever its namespace prefix. The list that
// attributes() gives shares its strings with the reader's own, so the view holds until the
// reader reads on.
QStringView attribute(const QXmlStreamReader& xml, QStringView name) {
    for (const QXmlStreamAttribute& item : xml.attributes()) {
        if (item.name() == name) {
            return item.value();
        }
    }
    return {};
}

bool isStart(const QXmlStreamReader& xml, QStringView name) {
    return xml.isStartElement() && xml.name() == name;
}

bool isEnd(const QXmlStreamReader& xml, QStringView name) {
    return xml.isEndElement() && xml.name() == name;
}

// A non-negative count from an attribute, 1 where it is missing, at most `cap`; nothing where it
// is not a count.
std::optional<std::size_t> countOf(QStringView text, std::size_t cap) {
    if (text.isEmpty()) {
        return 1;
    }
    bool ok = false;
    const qulonglong count = text.toULongLong(&ok);
    if (!ok) {
        return std::nullopt;
    }
    return count > cap ? cap : static_cast<std::size_t>(count);
}

// Hands rows on to the sink and counts them against the worksheet's bound.
class RowOutlet {
public:
    explicit RowOutlet(const WorksheetSink& sink) : sink_(sink) {}
    // False to stop: the sink's wish, or failure set.
    bool give(CellRow& row) {
        if (!row.makeRecord(record_, sink_.keptFields())) {
            return true;
        }
        if (++rows_ > kWorksheetRowLimit) {
            failure = "it holds more than " + std::to_string(kWorksheetRowLimit) +
                      " rows, more than a worksheet can";
            return false;
        }
        return sink_.take(record_);
    }
    std::optional<std::string> failure;

private:
    const WorksheetSink& sink_;
    ScheduleRecord record_;
    std::size_t rows_ = 0;
};

std::string tooMuchText(std::size_t row) {
    return "it holds more than " + std::to_string(kRecordLimit >> 20) + " MiB of text in row " +
           std::to_string(row) + ", far more than a beam schedule";
}

// ---------------------------------------------------------------------------------------------
// Office Open XML

struct Relationship {
    std::string type;
    std::string part; // resolved
};

// The relationships of a part, by id: those in the .rels part beside it. None where there is no
// such part, as a package may leave out one that would be empty.
std::variant<std::map<std::string, Relationship>, std::string>
relationshipsOf(const ZipPackage& package, const std::string& source) {
    const std::size_t slash = source.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : source.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? source : source.substr(slash + 1);
    const std::string rels = folder + "_rels/" + name + ".rels";
    std::map<std::string, Relationship> found;
    if (!package.has(rels)) {
        return found;
    }
    std::optional<std::string> absurd;
    auto failure = readXml(package, rels, kSmallPartLimit, [&](QXmlStreamReader& xml) {
        if (!isStart(xml, u"Relationship")) {
            return true;
        }
        if (attribute(xml, u"TargetMode") == u"External") {
            return true;
        }
        const std::string target = attribute(xml, u"Target").toString().toStdString();
        const auto part = partOfTarget(source, target);
        if (!part) {
            absurd =
                "it names a part " + quoted(target.substr(0, 60)) + " that no workbook can hold";
            return false;
        }
        found[attribute(xml, u"Id").toString().toStdString()] = {
            attribute(xml, u"Type").toString().toStdString(), *part};
        return true;
    });
    if (failure) {
        return *failure;
    }
    if (absurd) {
        return *absurd;
    }
    return found;
}

bool typeEndsWith(const std::string& type, std::string_view last) {
    return type.size() > last.size() && type.ends_with(last) &&
           type[type.size() - last.size() - 1] == '/';
}

// The shared strings, one after another, with where each ends.
struct SharedStrings {
    std::string text;
    std::vector<std::size_t> ends;
    std::string_view at(std::size_t index) const {
        const std::size_t begin = index == 0 ? 0 : ends[index - 1];
        return std::string_view(text).substr(begin, ends[index] - begin);
    }
};

std::optional<std::string> readSharedStrings(const ZipPackage& package, const std::string& part,
                                             SharedStrings& strings) {
    int phonetic = 0; // inside <rPh>, the reading aid of East Asian text, which is no text
    bool inText = false;
    std::optional<std::string> failure;
    auto unread = readXml(package, part, kSharedStringsLimit, [&](QXmlStreamReader& xml) {
        if (xml.isStartElement()) {
            phonetic += xml.name() == u"rPh" ? 1 : 0;
            inText = xml.name() == u"t" && phonetic == 0;
        } else if (xml.isEndElement()) {
            phonetic -= xml.name() == u"rPh" ? 1 : 0;
            inText = false;
            if (xml.name() == u"si") {
                if (strings.ends.size() == kSharedStringCountLimit) {
                    failure = "it holds more than " + std::to_string(kSharedStringCountLimit) +
                              " shared strings, far more than a beam schedule";
                    return false;
                }
                strings.ends.push_back(strings.text.size());
            }
        } else if (inText && xml.isCharacters()) {
            appendUtf8(strings.text, xml.text());
        }
        return true;
    });
    return unread ? unread : failure;
}

// The column of a cell reference such as "C12", from 0; nothing where it is none.
std::optional<std::size_t> columnOfReference(QStringView reference) {
    std::size_t column = 0;
    qsizetype letters = 0;
    while (letters < reference.size() && reference[letters] >= u'A' && reference[letters] <= u'Z') {
        column = column * 26 + static_cast<std::size_t>(reference[letters].unicode() - u'A' + 1);
        if (++letters > 3) {
            return std::nullopt;
        }
    }
    if (letters == 0 || column > kWorksheetColumnLimit) {
        return std::nullopt;
    }
    return column - 1;
}

// What the two worksheet readers share: the failure that stops them, the text of the cell being
// read, and the order in which the items of the stream reach them. A `Sheet` says whether it is
// within a cell's text (`takesText`) and in which row (`textRow`), and handles the starts and
// ends of elements.
template <typename Sheet>
class WorksheetReader {
public:
    bool onItem(QXmlStreamReader& xml) {
        Sheet& sheet = static_cast<Sheet&>(*this);
        if (xml.isCharacters()) {
            if (sheet.takesText()) {
                appendUtf8(text_, xml.text());
                if (text_.size() > kRecordLimit) {
                    return fail(tooMuchText(sheet.textRow()));
                }
            }
            return true;
        }
        if (xml.isStartElement()) {
            return sheet.onStart(xml);
        }
        if (xml.isEndElement()) {
            return sheet.onEnd(xml);
        }
        return true;
    }
    std::optional<std::string> failure;

protected:
    bool fail(std::string why) {
        failure = std::move(why);
        return false;
    }

    std::string text_;
};

class XlsxSheet : public WorksheetReader<XlsxSheet> {
public:
    XlsxSheet(const SharedStrings& strings, RowOutlet& outlet)
        : strings_(strings), outlet_(outlet) {}

private:
    friend WorksheetReader<XlsxSheet>;
    bool takesText() const { return inValue_ || (inInline_ && inText_ && phonetic_ == 0); }
    std::size_t textRow() const { return rowNumber_; }
    bool onStart(QXmlStreamReader& xml) {
        const QStringView name = xml.name();
        if (name == u"row") {
            row_.clear();
            ++rowNumber_;
            if (const QStringView r = attribute(xml, u"r"); !r.isEmpty()) {
                rowNumber_ = static_cast<std::size_t>(r.toULongLong());
            }
            nextColumn_ = 0;
        } else if (name == u"c") {
            text_.clear();
            type_ = attribute(xml, u"t").toString();
            std::size_t column = nextColumn_;
            if (const QStringView r = attribute(xml, u"r"); !r.isEmpty()) {
                const auto found = columnOfReference(r);
                if (!found) {
                    return fail("it has a cell " +
                                quoted(r.toString().toStdString().substr(0, 20)) +
                                " beyond the last column of a worksheet in row " +
                                std::to_string(rowNumber_));
                }
                if (*found < nextColumn_) {
                    return fail("it has a cell " +
                                quoted(r.toString().toStdString().substr(0, 20)) +
                                " out of its place in row " + std::to_string(rowNumber_));
                }
                column = *found;
            }
            if (column >= kWorksheetColumnLimit) {
                return fail("it has a cell beyond the last column of a worksheet in row " +
                            std::to_string(rowNumber_));
            }
            column_ = column;
            nextColumn_ = column + 1;
        } else if (name == u"v") {
            inValue_ = true;
        } else if (name == u"is") {
            inInline_ = true;
        } else if (name == u"t") {
            inText_ = true;
        } else if (name == u"rPh") {
            ++phonetic_;
        }
        return true;
    }

    bool onEnd(QXmlStreamReader& xml) {
        const QStringView name = xml.name();
        if (name == u"v") {
            inValue_ = false;
        } else if (name == u"is") {
            inInline_ = false;
        } else if (name == u"t") {
            inText_ = false;
        } else if (name == u"rPh") {
            --phonetic_;
        } else if (name == u"c") {
            return endCell();
        } else if (name == u"row") {
            return outlet_.give(row_);
        }
        return true;
    }

    // The cell's value by its type: a number (the default), a shared or inline string, a
    // formula's text, or a truth value, error or date, which are words and not numbers.
    bool endCell() {
        std::string_view text = text_;
        bool numeric = false;
        std::optional<std::string> number;
        if (type_.isEmpty() || type_ == u"n") {
            number = storedNumberText(text_);
            if (number) {
                text = *number;
                numeric = true;
            }
        } else if (type_ == u"s") {
            std::size_t at = 0;
            const auto [end, error] =
                std::from_chars(text_.data(), text_.data() + text_.size(), at);
            if (text_.empty() || error != std::errc() || end != text_.data() + text_.size() ||
                at >= strings_.ends.size()) {
                return fail("it has a cell in row " + std::to_string(rowNumber_) +
                            " that refers to a shared string it does not hold");
            }
            text = strings_.at(at);
        } else if (type_ == u"b") {
            text = text_ == "1" ? "TRUE" : text_ == "0" ? "FALSE" : text;
        }
        if (text.empty()) {
            return true;
        }
        if (!row_.put(column_, text, numeric)) {
            return fail(tooMuchText(rowNumber_));
        }
        return true;
    }

    const SharedStrings& strings_;
    RowOutlet& outlet_;
    CellRow row_;
    QString type_;
    std::size_t rowNumber_ = 0;
    std::size_t column_ = 0;
    std::size_t nextColumn_ = 0;
    bool inValue_ = false;
    bool inInline_ = false;
    bool inText_ = false;
    int phonetic_ = 0;
};

std::optional<std::string> readXlsx(const ZipPackage& package, const std::string& worksheet,
                                    const WorksheetSink& sink) {
    // The package's relationships lead to the workbook, the workbook's to its sheets.
    std::string workbook = "xl/workbook.xml";
    auto root = relationshipsOf(package, "");
    if (auto* failure = std::get_if<std::string>(&root)) {
        return *failure;
    }
    for (const auto& [id, relationship] : std::get<std::map<std::string, Relationship>>(root)) {
        if (typeEndsWith(relationship.type, "officeDocument")) {
            workbook = relationship.part;
        }
    }
    auto found = relationshipsOf(package, workbook);
    if (auto* failure = std::get_if<std::string>(&found)) {
        return *failure;
    }
    const auto& relationships = std::get<std::map<std::string, Relationship>>(found);

    struct Sheet {
        std::string name;
        std::string id;
        bool hidden;
    };
    std::vector<Sheet> sheets;
    if (auto failure = readXml(package, workbook, kSmallPartLimit, [&](QXmlStreamReader& xml) {
            if (isStart(xml, u"sheet")) {
                const QStringView state = attribute(xml, u"state");
                sheets.push_back({attribute(xml, u"name").toString().toStdString(),
                                  attribute(xml, u"id").toString().toStdString(),
                                  state == u"hidden" || state == u"veryHidden"});
            }
            return !isEnd(xml, u"sheets");
        })) {
        return failure;
    }
    const auto worksheetPart = [&](const Sheet& sheet) -> std::optional<std::string> {
        const auto relationship = relationships.find(sheet.id);
        if (relationship == relationships.end() ||
            !typeEndsWith(relationship->second.type, "worksheet")) {
            return std::nullopt;
        }
        return relationship->second.part;
    };
    std::optional<std::string> part;
    if (!worksheet.empty()) {
        std::string names;
        for (const Sheet& sheet : sheets) {
            if (const auto sheetPart = worksheetPart(sheet)) {
                if (sheet.name == worksheet) {
                    part = sheetPart;
                    break;
                }
                names += (names.empty() ? "" : ", ") + quoted(sheet.name);
            }
        }
        if (!part) {
            return "it has no worksheet named " + quoted(worksheet) +
                   (names.empty() ? std::string() : "; its worksheets are " + names);
        }
    } else {
        for (const bool hiddenToo : {false, true}) {
            for (const Sheet& sheet : sheets) {
                if (!part && (hiddenToo || !sheet.hidden)) {
                    part = worksheetPart(sheet);
                }
            }
        }
        if (!part) {
            return std::string("it holds no worksheet");
        }
    }

    SharedStrings strings;
    for (const auto& [id, relationship] : relationships) {
        if (typeEndsWith(relationship.type, "sharedStrings")) {
            if (auto failure = readSharedStrings(package, relationship.part, strings)) {
                return failure;
            }
        }
    }
    RowOutlet outlet(sink);
    XlsxSheet sheet(strings, outlet);
    if (auto failure = readXml(package, *part, kSheetPartLimit,
                               [&](QXmlStreamReader& xml) { return sheet.onItem(xml); })) {
        return failure;
    }
    return sheet.failure ? sheet.failure : outlet.failure;
}

// ---------------------------------------------------------------------------------------------
// OpenDocument

class OdsSheet : public WorksheetReader<OdsSheet> {
public:
    OdsSheet(const std::string& worksheet, RowOutlet& outlet)
        : worksheet_(worksheet), outlet_(outlet) {}

    bool onItem(QXmlStreamReader& xml) {
        if (skipping_ > 0) {
            skipping_ += xml.isStartElement() ? 1 : xml.isEndElement() ? -1 : 0;
            return true;
        }
        return WorksheetReader::onItem(xml);
    }
    bool found = false;
    std::string names; // of the tables passed over

private:
    friend WorksheetReader<OdsSheet>;
    bool takesText() const { return paragraphs_ > 0; }
    std::size_t textRow() const { return rows_ + 1; }
    bool onStart(QXmlStreamReader& xml) {
        const QStringView name = xml.name();
        if (!inTable_) {
            if (name == u"table") {
                const std::string tableName = attribute(xml, u"name").toString().toStdString();
                if (worksheet_.empty() || tableName == worksheet_) {
                    inTable_ = true;
                    found = true;
                } else {
                    names += (names.empty() ? "" : ", ") + quoted(tableName);
                    skipping_ = 1;
                }
            }
            return true;
        }
        if (name == u"table-row") {
            row_.clear();
            column_ = 0;
            const auto repeat =
                countOf(attribute(xml, u"number-rows-repeated"), kWorksheetRowLimit + 1);
            if (!repeat) {
                return fail("it has a row that repeats a number of times that is no number");
            }
            rowRepeat_ = *repeat;
        } else if (name == u"table-cell" || name == u"covered-table-cell") {
            return startCell(xml, name == u"covered-table-cell");
        } else if (inCell_ && (name == u"p" || name == u"h")) {
            if (paragraphs_++ == 0 && paragraphCount_++ > 0) {
                text_ += '\n';
            }
        } else if (inCell_ && paragraphs_ > 0 && name == u"s") {
            const auto spaces = countOf(attribute(xml, u"c"), kRecordLimit);
            text_.append(spaces ? *spaces : 1, ' ');
        } else if (inCell_ && paragraphs_ > 0 && name == u"tab") {
            text_ += '\t';
        } else if (inCell_ && paragraphs_ > 0 && name == u"line-break") {
            text_ += '\n';
        } else if (inCell_ && name != u"span" && name != u"a" && name != u"list" &&
                   name != u"list-item") {
            // A note, a drawing or a table within the cell: none of it is the cell's text.
            skipping_ = 1;
        } else if (!inCell_ && name == u"table") {
            skipping_ = 1;
        }
        if (text_.size() > kRecordLimit) {
            return fail(tooMuchText(rows_ + 1));
        }
        return true;
    }

    bool startCell(QXmlStreamReader& xml, bool covered) {
        const auto repeat =
            countOf(attribute(xml, u"number-columns-repeated"), kWorksheetColumnLimit + 1);
        if (!repeat) {
            return fail("it has a cell that repeats a number of times that is no number");
        }
        cellRepeat_ = *repeat;
        text_.clear();
        number_.reset();
        paragraphCount_ = 0;
        inCell_ = true;
        // A covered cell lies under a merged one: what it holds is hidden, and is not read.
        if (covered) {
            skipping_ = 1;
            inCell_ = false;
            column_ += cellRepeat_;
            return true;
        }
        const QStringView type = attribute(xml, u"value-type");
        if (type == u"float" || type == u"percentage" || type == u"currency") {
            const std::string stored = attribute(xml, u"value").toString().toStdString();
            number_ = storedNumberText(stored);
        } else if (type == u"string") {
            if (const QStringView value = attribute(xml, u"string-value"); !value.isNull()) {
                appendUtf8(text_, value);
                skipping_ = 1; // its paragraphs only show the same text
                return endCell();
            }
        }
        return true;
    }

    bool onEnd(QXmlStreamReader& xml) {
        const QStringView name = xml.name();
        if (!inTable_) {
            return true;
        }
        if ((name == u"p" || name == u"h") && paragraphs_ > 0) {
            --paragraphs_;
        } else if (name == u"table-cell") {
            return endCell();
        } else if (name == u"table-row") {
            for (std::size_t i = 0; i < rowRepeat_; ++i) {
                ++rows_;
                if (!outlet_.give(row_)) {
                    return false;
                }
                if (row_.cellCount() == 0) {
                    rows_ += rowRepeat_ - 1;
                    break;
                }
            }
        } else if (name == u"table") {
            return false; // the worksheet is read
        }
        return true;
    }

    bool endCell() {
        if (!inCell_) {
            return true;
        }
        inCell_ = false;
        const std::string_view text = number_ ? std::string_view(*number_) : text_;
        if (text.empty()) {
            column_ += cellRepeat_;
            return true;
        }
        if (column_ + cellRepeat_ > kWorksheetColumnLimit) {
            return fail("it has a cell beyond the last column of a worksheet in row " +
                        std::to_string(rows_ + 1));
        }
        for (std::size_t i = 0; i < cellRepeat_; ++i) {
            if (!row_.put(column_++, text, number_.has_value())) {
                return fail(tooMuchText(rows_ + 1));
            }
        }
        return true;
    }

    const std::string& worksheet_;
    RowOutlet& outlet_;
    CellRow row_;
    std::optional<std::string> number_;
    std::size_t rows_ = 0;
    std::size_t column_ = 0;
    std::size_t rowRepeat_ = 1;
    std::size_t cellRepeat_ = 1;
    int skipping_ = 0;   // depth inside an element whose content is not read
    int paragraphs_ = 0; // depth inside text:p
    int paragraphCount_ = 0;
    bool inTable_ = false;
    bool inCell_ = false;
};

std::optional<std::string> readOds(const ZipPackage& package, const std::string& worksheet,
                                   const WorksheetSink& sink) {
    RowOutlet outlet(sink);
    OdsSheet sheet(worksheet, outlet);
    if (auto failure = readXml(package, "content.xml", kSheetPartLimit,
                               [&](QXmlStreamReader& xml) { return sheet.onItem(xml); })) {
        return failure;
    }
    if (sheet.failure) {
        return sheet.failure;
    }
    if (outlet.failure) {
        return outlet.failure;
    }
    if (!sheet.found) {
        if (worksheet.empty()) {
            return std::string("it holds no worksheet");
        }
        return "it has no worksheet named " + quoted(worksheet) +
               (sheet.names.empty() ? std::string() : "; its worksheets are " + sheet.names);
    }
    return std::nullopt;
}

} // namespace

std::optional<WorkbookFormat> workbookFormatOf(std::string_view fileName) {
    const auto endsWith = [fileName](std::string_view ending) {
        if (fileName.size() <= ending.size()) {
            return false;
        }
        const std::string_view tail = fileName.substr(fileName.size() - ending.size());
        for (std::size_t i = 0; i < tail.size(); ++i) {
            const char c =
                tail[i] >= 'A' && tail[i] <= 'Z' ? static_cast<char>(tail[i] + 32) : tail[i];
            if (c != ending[i]) {
                return false;
            }
        }
        return true;
    };
    if (endsWith(".xlsx")) {
        return WorkbookFormat::Xlsx;
    }
    if (endsWith(".ods")) {
        return WorkbookFormat::Ods;
    }
    return std::nullopt;
}

std::optional<std::string> readWorksheet(const std::string& file, WorkbookFormat format,
                                         const std::string& worksheet, const WorksheetSink& sink) {
    auto opened = ZipPackage::open(file);
    if (auto* failure = std::get_if<std::string>(&opened)) {
        return "it " + *failure +
               (format == WorkbookFormat::Xlsx ? ", as an .xlsx workbook is"
                                               : ", as an .ods spreadsheet is");
    }
    const auto& package = std::get<ZipPackage>(opened);
    return format == WorkbookFormat::Xlsx ? readXlsx(package, worksheet, sink)
                                          : readOds(package, worksheet, sink);
}
