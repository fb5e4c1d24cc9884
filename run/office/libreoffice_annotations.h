// The comments of a Writer document through UNO, apart from the connection
// that LibreOffice keeps: also for a document loaded without a view (tests
// on an office that cannot show comments).
#ifndef LUMEK_RUN_OFFICE_LIBREOFFICE_ANNOTATIONS_H_
#define LUMEK_RUN_OFFICE_LIBREOFFICE_ANNOTATIONS_H_

#include <vector>

#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>

#include "run/office_app.h"
#include "support/status.h"

namespace lumek::office_annotations {

using ParagraphRanges = std::vector<::com::sun::star::uno::Reference<::com::sun::star::text::XTextRange>>;

// The paragraphs of `text` in the order the open-document source reads
// them (tables cell by cell, nested tables in place). Throws as UNO does.
void WalkParagraphs(const ::com::sun::star::uno::Reference<::com::sun::star::text::XText>& text,
                    ParagraphRanges* out);

// Adds `annotations` to `document` (paragraph numbers index `paragraphs`
// from 1) as the program's own: author and initials "ЛУМЕК". Each
// paragraph's from its end backwards. Given the office's context, the
// insertion runs inside the office when it can (far fewer calls over the
// pipe); otherwise, or with none, call by call from here (*in_office tells
// which, when given). Throws as UNO does.
Status Add(const ::com::sun::star::uno::Reference<::com::sun::star::text::XTextDocument>& document,
           const ParagraphRanges& paragraphs, const std::vector<OfficeAnnotation>& annotations, int* added,
           const ::com::sun::star::uno::Reference<::com::sun::star::uno::XComponentContext>& office,
           bool* in_office = nullptr);

// Removes the program's own comments of `document`. Throws as UNO does.
void RemoveOwn(const ::com::sun::star::uno::Reference<::com::sun::star::text::XTextDocument>& document,
               int* removed);

}  // namespace lumek::office_annotations

#endif  // LUMEK_RUN_OFFICE_LIBREOFFICE_ANNOTATIONS_H_
