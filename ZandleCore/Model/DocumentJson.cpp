#include "ZandleCore/Model/DocumentJson.h"

#include "ZandleCore/Model/DocumentJsonDetail.h"

namespace zandle {

std::string DocumentDecodeError::describe() const {
    return path.empty() ? message : path + ": " + message;
}

DocumentDecodeResult decodeDocument(std::string_view text) {
    // Most documents are fine and are read fast; anything else is read again by the checked
    // reader, which names the error.
    if (auto document = documentjson::readFast(text)) return {std::move(document), {}};
    return documentjson::readChecked(text);
}

std::optional<std::string> encodeDocument(const FenceDocument& document) {
    return documentjson::write(document);
}

}  // namespace zandle
