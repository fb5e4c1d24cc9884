// The book readers behind ReadDocumentBytes: FictionBook (.fb2, .fb2.zip)
// and EPUB. Internal to the engine; see run/document_file.h.
#ifndef LUMEK_RUN_BOOK_FILE_H_
#define LUMEK_RUN_BOOK_FILE_H_

#include <string_view>

namespace lumek {

// The paragraphs a reader gives, defined in run/document_file.h, which
// includes nothing of this header's.
struct DocumentParagraphs;

DocumentParagraphs ReadFb2(std::string_view bytes, std::string_view name);
DocumentParagraphs ReadFb2Zip(std::string_view bytes, std::string_view name);
DocumentParagraphs ReadEpub(std::string_view bytes, std::string_view name);

}  // namespace lumek

#endif  // LUMEK_RUN_BOOK_FILE_H_
