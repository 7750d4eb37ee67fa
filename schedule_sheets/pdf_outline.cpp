#include "pdf_outline.h"

#include <qpdf/Pl_Function.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>
#include <string_view>

namespace {

// Pieces of about this size go to the sink: qpdf writes a PDF in many small ones.
constexpr std::size_t kPiece = std::size_t{64} << 10;

// Thrown out of qpdf's writing where the sink failed, to end it there.
struct SinkFailed {
    std::string reason;
};

QPDFObjectHandle outlineOf(QPDF& pdf, const std::vector<OutlineEntry>& entries,
                           const std::vector<QPDFPageObjectHelper>& pages) {
    QPDFObjectHandle outlines = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
    outlines.replaceKey("/Type", QPDFObjectHandle::newName("/Outlines"));
    QPDFObjectHandle previous;
    for (const OutlineEntry& entry : entries) {
        QPDFObjectHandle item = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
        item.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(entry.title));
        item.replaceKey("/Parent", outlines);
        item.replaceKey("/Dest", QPDFObjectHandle::newArray({pages.at(entry.page).getObjectHandle(),
                                                             QPDFObjectHandle::newName("/Fit")}));
        if (previous.isInitialized()) {
            item.replaceKey("/Prev", previous);
            previous.replaceKey("/Next", item);
        } else {
            outlines.replaceKey("/First", item);
        }
        previous = item;
    }
    if (previous.isInitialized()) {
        outlines.replaceKey("/Last", previous);
    }
    outlines.replaceKey("/Count",
                        QPDFObjectHandle::newInteger(static_cast<long long>(entries.size())));
    return outlines;
}

} // namespace

std::optional<std::string>
writeWithOutline(std::FILE* pdf, const std::vector<OutlineEntry>& entries, const ByteSink& sink) {
    std::string piece;
    const auto handOn = [&] {
        if (const auto failure = sink(piece)) {
            throw SinkFailed{*failure};
        }
        piece.clear();
    };
    try {
        std::rewind(pdf);
        QPDF document;
        document.setSuppressWarnings(true);
        document.processFile("the PDF drawn", pdf, false);
        const std::vector<QPDFPageObjectHelper> pages =
            QPDFPageDocumentHelper(document).getAllPages();
        for (const OutlineEntry& entry : entries) {
            if (entry.page >= pages.size()) {
                return "the PDF drawn has fewer pages than its outline names";
            }
        }
        QPDFObjectHandle root = document.getRoot();
        root.replaceKey("/Outlines", outlineOf(document, entries, pages));
        root.replaceKey("/PageMode", QPDFObjectHandle::newName("/UseOutlines"));

        piece.reserve(kPiece);
        Pl_Function out("package", nullptr, [&](unsigned char const* data, std::size_t size) {
            piece.append(reinterpret_cast<const char*>(data), size);
            if (piece.size() >= kPiece) {
                handOn();
            }
        });
        QPDFWriter writer(document);
        writer.setOutputPipeline(&out);
        writer.write();
        handOn();
    } catch (const SinkFailed& failure) {
        return failure.reason;
    } catch (const std::exception& failure) {
        return std::string("the PDF could not be made: ") + failure.what();
    }
    return std::nullopt;
}
