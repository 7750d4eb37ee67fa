#include "pdf_outline.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <exception>
#include <string_view>

namespace {

// Pieces of about this size go to the sink.
constexpr std::size_t kPiece = std::size_t{64} << 10;

// The page objects in order. Qt's writer puts every page under the one page tree node, which is
// read without loading a page; any other tree is walked by qpdf.
std::vector<QPDFObjGen> pageObjectsOf(QPDF& pdf) {
    std::vector<QPDFObjGen> pages;
    QPDFObjectHandle tree = pdf.getRoot().getKey("/Pages");
    QPDFObjectHandle kids = tree.getKey("/Kids");
    QPDFObjectHandle count = tree.getKey("/Count");
    if (kids.isArray() && count.isInteger() && count.getIntValue() == kids.getArrayNItems()) {
        bool leaves = true;
        for (int i = 0; i < kids.getArrayNItems(); ++i) {
            QPDFObjectHandle kid = kids.getArrayItem(i);
            leaves = leaves && kid.isIndirect();
            pages.push_back(kid.getObjGen());
        }
        if (leaves) {
            return pages;
        }
        pages.clear();
    }
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
        pages.push_back(page.getObjectHandle().getObjGen());
    }
    return pages;
}

// Where the file's last cross-reference section begins, as its "startxref" says.
std::optional<std::int64_t> lastCrossReference(std::FILE* pdf, std::int64_t size) {
    const std::int64_t tail = std::min<std::int64_t>(size, 1024);
    std::string end(static_cast<std::size_t>(tail), '\0');
    if (std::fseek(pdf, static_cast<long>(size - tail), SEEK_SET) != 0 ||
        std::fread(end.data(), 1, end.size(), pdf) != end.size()) {
        return std::nullopt;
    }
    const std::size_t at = end.rfind("startxref");
    if (at == std::string::npos) {
        return std::nullopt;
    }
    try {
        return std::stoll(end.substr(at + 9));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The outline's root and its entries, numbered from firstId on, past every number of the drawn
// file: qpdf's own numbering of new objects would first load every object of the file.
std::vector<QPDFObjectHandle> outlineOf(QPDF& pdf, int firstId,
                                        const std::vector<OutlineEntry>& entries,
                                        const std::vector<QPDFObjGen>& pages) {
    const int count = static_cast<int>(entries.size());
    std::vector<QPDFObjectHandle> objects;
    for (int id = firstId; id <= firstId + count; ++id) {
        pdf.replaceObject(id, 0, QPDFObjectHandle::newDictionary());
        objects.push_back(pdf.getObject(id, 0));
    }
    QPDFObjectHandle& outlines = objects.front();
    outlines.replaceKey("/Type", QPDFObjectHandle::newName("/Outlines"));
    outlines.replaceKey("/Count", QPDFObjectHandle::newInteger(count));
    if (count > 0) {
        outlines.replaceKey("/First", objects[1]);
        outlines.replaceKey("/Last", objects.back());
    }
    for (int i = 1; i <= count; ++i) {
        const OutlineEntry& entry = entries[static_cast<std::size_t>(i - 1)];
        QPDFObjectHandle& item = objects[static_cast<std::size_t>(i)];
        item.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(entry.title));
        item.replaceKey("/Parent", outlines);
        item.replaceKey("/Dest", QPDFObjectHandle::newArray({pdf.getObject(pages.at(entry.page)),
                                                             QPDFObjectHandle::newName("/Fit")}));
        if (i > 1) {
            item.replaceKey("/Prev", objects[static_cast<std::size_t>(i - 1)]);
        }
        if (i < count) {
            item.replaceKey("/Next", objects[static_cast<std::size_t>(i + 1)]);
        }
    }
    return objects;
}

// Hands on bytes in pieces and counts them, for the offsets of the cross-reference section.
class Output {
public:
    explicit Output(const PdfSink& sink) : sink_(sink) { piece_.reserve(kPiece); }

    std::optional<std::string> add(std::string_view bytes) {
        piece_ += bytes;
        written_ += static_cast<std::int64_t>(bytes.size());
        return piece_.size() >= kPiece ? flush() : std::nullopt;
    }
    std::optional<std::string> flush() {
        auto failure = sink_(piece_);
        piece_.clear();
        return failure;
    }
    std::int64_t offset() const { return written_; }

private:
    const PdfSink& sink_;
    std::string piece_;
    std::int64_t written_ = 0;
};

} // namespace

// The outline goes on as an incremental update (ISO 32000-1, 7.5.6): the drawn PDF stays as it
// is, byte for byte, and a new catalog that names the outline, the outline's objects and their
// cross-reference section follow it. qpdf reads the drawn file's structure, makes the objects
// and writes their syntax; only the pages the outline names are looked up, so that memory stays
// the same however many pages the package has, which a rewrite of the whole file by qpdf would
// not (it holds every object).
std::optional<std::string>
writeWithOutline(std::FILE* pdf, const std::vector<OutlineEntry>& entries, const PdfSink& sink) {
    try {
        if (std::fflush(pdf) != 0 || std::fseek(pdf, 0, SEEK_END) != 0) {
            return "the PDF drawn cannot be read back";
        }
        const std::int64_t size = std::ftell(pdf);
        const std::optional<std::int64_t> previousSection = lastCrossReference(pdf, size);
        if (size <= 0 || !previousSection) {
            return "the PDF drawn has no cross-reference section";
        }
        std::rewind(pdf);
        QPDF document;
        document.setSuppressWarnings(true);
        document.setAttemptRecovery(false);
        document.processFile("the PDF drawn", pdf, false);
        const std::vector<QPDFObjGen> pages = pageObjectsOf(document);
        for (const OutlineEntry& entry : entries) {
            if (entry.page >= pages.size()) {
                return "the PDF drawn has fewer pages than its outline names";
            }
        }
        QPDFObjectHandle oldTrailer = document.getTrailer();
        QPDFObjectHandle oldSize = oldTrailer.getKey("/Size");
        if (!oldSize.isInteger()) {
            return "the PDF drawn has no size in its trailer";
        }
        const int firstId = static_cast<int>(oldSize.getIntValue());
        QPDFObjectHandle root = document.getRoot();
        // The changed catalog, then the new objects, by number.
        std::vector<QPDFObjectHandle> objects{root};
        for (QPDFObjectHandle& object : outlineOf(document, firstId, entries, pages)) {
            objects.push_back(object);
        }
        root.replaceKey("/Outlines", objects[1]);
        root.replaceKey("/PageMode", QPDFObjectHandle::newName("/UseOutlines"));

        Output out(sink);
        std::rewind(pdf);
        std::string piece(kPiece, '\0');
        char last = '\n';
        for (std::int64_t left = size; left > 0;) {
            const std::size_t want = static_cast<std::size_t>(
                std::min<std::int64_t>(left, static_cast<std::int64_t>(piece.size())));
            if (std::fread(piece.data(), 1, want, pdf) != want) {
                return "the PDF drawn cannot be read back";
            }
            last = piece[want - 1];
            if (auto failure = out.add(std::string_view(piece.data(), want))) {
                return failure;
            }
            left -= static_cast<std::int64_t>(want);
        }
        if (last != '\n' && last != '\r') {
            if (auto failure = out.add("\n")) {
                return failure;
            }
        }
        std::vector<std::int64_t> offsets;
        for (QPDFObjectHandle& object : objects) {
            offsets.push_back(out.offset());
            const std::string body = std::to_string(object.getObjectID()) + " " +
                                     std::to_string(object.getGeneration()) + " obj\n" +
                                     object.unparseResolved() + "\nendobj\n";
            if (auto failure = out.add(body)) {
                return failure;
            }
        }
        const std::int64_t section = out.offset();
        std::string xref = "xref\n";
        for (std::size_t i = 0; i < objects.size();) {
            std::size_t run = i + 1;
            while (run < objects.size() &&
                   objects[run].getObjectID() == objects[run - 1].getObjectID() + 1) {
                ++run;
            }
            xref += std::to_string(objects[i].getObjectID()) + " " + std::to_string(run - i) + "\n";
            for (; i < run; ++i) {
                char entry[32];
                std::snprintf(entry, sizeof entry, "%010" PRId64 " %05d n \n", offsets[i],
                              objects[i].getGeneration());
                xref += entry;
            }
        }
        QPDFObjectHandle trailer = QPDFObjectHandle::newDictionary();
        for (const char* key : {"/Root", "/Info", "/ID"}) {
            if (oldTrailer.hasKey(key)) {
                trailer.replaceKey(key, oldTrailer.getKey(key));
            }
        }
        trailer.replaceKey("/Size", QPDFObjectHandle::newInteger(objects.back().getObjectID() + 1));
        trailer.replaceKey("/Prev", QPDFObjectHandle::newInteger(*previousSection));
        xref += "trailer\n" + trailer.unparse() + "\nstartxref\n" + std::to_string(section) +
                "\n%%EOF\n";
        if (auto failure = out.add(xref)) {
            return failure;
        }
        return out.flush();
    } catch (const std::exception& failure) {
        return std::string("the PDF could not be made: ") + failure.what();
    }
}
