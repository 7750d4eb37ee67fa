/*
 * Opens a PDF with qpdf, numbers its pages by position, and matches the destination page of each
 * top-level outline entry to them by object identity.
 */
#include "pdf_bookmarks.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFOutlineDocumentHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

Bookmarks bookmarksOf(const char* path) {
    QPDF pdf;
    pdf.setAttemptRecovery(false);
    pdf.processFile(path);
    const std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
    Bookmarks found;
    found.pages = static_cast<int>(pages.size());
    QPDFOutlineDocumentHelper outline(pdf);
    for (QPDFOutlineObjectHelper& entry : outline.getTopLevelOutlines()) {
        const QPDFObjGen target = entry.getDestPage().getObjGen();
        // Stays 0 for an entry whose destination is none of the document's pages.
        int number = 0;
        for (std::size_t i = 0; i < pages.size(); ++i) {
            if (pages[i].getObjectHandle().getObjGen() == target) {
                number = static_cast<int>(i) + 1;
            }
        }
        found.entries.emplace_back(entry.getTitle(), number);
    }
    return found;
}
