#include "ZandleCore/Files/NameOrder.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/stringpiece.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>

#include <memory>
#include <mutex>
#include <vector>

namespace zandle::NameOrder {
namespace {

// ICU takes the default locale from LC_ALL / LC_COLLATE / LANG when it is first asked. The C and
// POSIX locales (en_US_POSIX to ICU) collate by code point, which would put every capital letter
// before every small one; a file manager uses the root collation there.
icu::Locale collationLocale() {
    const icu::Locale& locale = icu::Locale::getDefault();
    if (std::string_view(locale.getVariant()) == "POSIX" || std::string_view(locale.getLanguage()).empty())
        return icu::Locale::getRoot();
    return locale;
}

std::unique_ptr<icu::Collator> makeCollator(bool numeric) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(collationLocale(), status));
    if (U_FAILURE(status) || !collator) {
        status = U_ZERO_ERROR;
        collator.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status)) return nullptr;
    }
    status = U_ZERO_ERROR;
    collator->setStrength(icu::Collator::TERTIARY);  // case and width break ties only
    collator->setAttribute(UCOL_NUMERIC_COLLATION, numeric ? UCOL_ON : UCOL_OFF, status);
    return collator;
}

// Collators are cheap to clone and clones are independent, so each thread keeps its own.
icu::Collator* collator(bool numeric) {
    static std::once_flag once;
    static std::unique_ptr<icu::Collator> prototypes[2];
    std::call_once(once, [] {
        prototypes[0] = makeCollator(false);
        prototypes[1] = makeCollator(true);
    });
    thread_local std::unique_ptr<icu::Collator> clones[2];
    auto& clone = clones[numeric ? 1 : 0];
    if (!clone && prototypes[numeric ? 1 : 0]) clone.reset(prototypes[numeric ? 1 : 0]->clone());
    return clone.get();
}

int compareWith(icu::Collator* c, std::string_view a, std::string_view b) {
    if (!c) return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult result =
        c->compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                       icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
    if (U_FAILURE(status)) return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
    return result == UCOL_LESS ? -1 : (result == UCOL_EQUAL ? 0 : 1);
}

// The key of `name` in a buffer of this thread, valid until its next call: no allocation once the
// buffers have grown to the longest name seen.
std::string_view sortKeyView(icu::Collator* c, std::string_view name) {
    if (!c) return name;
    thread_local std::vector<char16_t> text;
    thread_local std::string key;
    // UTF-16 never takes more units than UTF-8 takes bytes; invalid bytes become U+FFFD, as
    // UnicodeString::fromUTF8 makes them.
    if (text.size() < name.size() + 1) text.resize(name.size() + 1);
    int32_t textLength = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(text.data(), static_cast<int32_t>(text.size()), &textLength, name.data(),
                         static_cast<int32_t>(name.size()), 0xFFFD, nullptr, &status);
    if (U_FAILURE(status)) textLength = 0;
    if (key.size() < 64) key.resize(64);
    int32_t length = c->getSortKey(text.data(), textLength, reinterpret_cast<uint8_t*>(key.data()),
                                   static_cast<int32_t>(key.size()));
    if (length > static_cast<int32_t>(key.size())) {
        key.resize(static_cast<std::size_t>(length));
        length = c->getSortKey(text.data(), textLength, reinterpret_cast<uint8_t*>(key.data()),
                               static_cast<int32_t>(key.size()));
    }
    // Without the terminating zero.
    return std::string_view(key.data(), length > 0 ? static_cast<std::size_t>(length - 1) : 0);
}

}  // namespace

int compareStandard(std::string_view a, std::string_view b) {
    return compareWith(collator(true), a, b);
}
int compareLocalized(std::string_view a, std::string_view b) {
    return compareWith(collator(false), a, b);
}
std::string standardSortKey(std::string_view name) {
    return std::string(sortKeyView(collator(true), name));
}
std::string localizedSortKey(std::string_view name) {
    return std::string(sortKeyView(collator(false), name));
}
void appendStandardSortKey(std::string_view name, std::string& keys) {
    keys.append(sortKeyView(collator(true), name));
}

}  // namespace zandle::NameOrder
