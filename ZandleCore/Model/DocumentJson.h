#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ZandleCore/Model/FenceDocument.h"

namespace zandle {

// Why a document could not be read: where (a JSON path such as "fences[2].source.kind", empty
// for the whole text) and what was wrong.
struct DocumentDecodeError {
    std::string path;
    std::string message;

    std::string describe() const;  // "fences[2].source.kind: unknown value \"list\""
};

struct DocumentDecodeResult {
    std::optional<FenceDocument> document;  // absent when the text is not a readable document
    DocumentDecodeError error;              // set when document is absent
};

// Strict reader: any error anywhere makes the whole document unreadable. Missing or null
// optional keys take their defaults; keys nobody knows are ignored.
DocumentDecodeResult decodeDocument(std::string_view json);

// Writer: every object's keys sorted, indented. Absent when the document cannot be written
// (a NaN or infinite number anywhere).
std::optional<std::string> encodeDocument(const FenceDocument& document);

}  // namespace zandle
