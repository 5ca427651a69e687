/*
 * Builds the AppleScript request for Finder's desktop items and turns the printed reply into icon
 * positions. SourceFormReader parses the reply text into a tree of strings, numbers, lists and
 * opaque values. parseFinderDesktopReply then walks the two top-level lists side by side and keeps
 * only entries that have a file URL and a two-number position. The reader keeps a cursor into a
 * borrowed view, so the reply text must outlive the parse.
 */
#include "ZandleCore/Desktop/FinderDesktopReply.h"

#include <charconv>
#include <memory>
#include <optional>
#include <variant>

#include "ZandleCore/Desktop/FileUrl.h"

namespace zandle {

namespace {

// One value of AppleScript's source form, as far as the reply needs it.
struct Value;
using List = std::vector<Value>;
struct Other {};  // any value the reply does not use (missing value, a record, an alias, …)
struct Value {
    std::variant<Other, std::string, double, List> content;
};

class SourceFormReader {
public:
    explicit SourceFormReader(std::string_view text) : text_(text) {}

    // The whole text must be a single value with nothing but whitespace after it. Trailing text,
    // as in "{1} 2", makes the whole result nothing.
    std::optional<Value> readDocument() {
        std::optional<Value> value = readValue(0);
        skipSpace();
        if (!value || pos_ != text_.size()) return std::nullopt;
        return value;
    }

private:
    static constexpr int maxDepth = 16;  // the reply nests three deep; deeper input is not Finder's

    void skipSpace() {
        while (pos_ < text_.size() &&
               (text_[pos_] == ' ' || text_[pos_] == '\n' || text_[pos_] == '\r' || text_[pos_] == '\t'))
            ++pos_;
    }

    // The first character picks the reader: '{' starts a list, '"' a string, '-' or a digit a
    // number. Anything else is skipped as Other. Nesting deeper than maxDepth fails the whole
    // parse instead of recursing further.
    std::optional<Value> readValue(int depth) {
        skipSpace();
        if (pos_ >= text_.size() || depth > maxDepth) return std::nullopt;
        const char c = text_[pos_];
        if (c == '{') return readList(depth);
        if (c == '"') return readString();
        if (c == '-' || (c >= '0' && c <= '9')) return readNumber();
        return readOther(depth);
    }

    // Each item is read one level deeper. "{}" gives an empty list. With a trailing comma, as in
    // "{1,}", readOther stops at once at the '}' and adds an Other item, so the list holds two
    // items.
    std::optional<Value> readList(int depth) {
        ++pos_;  // '{'
        List items;
        skipSpace();
        if (pos_ < text_.size() && text_[pos_] == '}') {
            ++pos_;
            return Value{std::move(items)};
        }
        for (;;) {
            std::optional<Value> item = readValue(depth + 1);
            if (!item) return std::nullopt;
            items.push_back(std::move(*item));
            skipSpace();
            if (pos_ >= text_.size()) return std::nullopt;
            if (text_[pos_] == '}') {
                ++pos_;
                return Value{std::move(items)};
            }
            if (text_[pos_] != ',') return std::nullopt;
            ++pos_;
        }
    }

    // Ends at the first unescaped quote; a string with no closing quote fails. \n, \r and \t
    // become control characters, and any other escaped character, such as \" or \\, is kept as
    // itself.
    std::optional<Value> readString() {
        ++pos_;  // opening quote
        std::string result;
        while (pos_ < text_.size()) {
            const char c = text_[pos_++];
            if (c == '"') return Value{std::move(result)};
            if (c != '\\') {
                result.push_back(c);
                continue;
            }
            if (pos_ >= text_.size()) return std::nullopt;
            const char escaped = text_[pos_++];
            switch (escaped) {
                case 'n':
                    result.push_back('\n');
                    break;
                case 'r':
                    result.push_back('\r');
                    break;
                case 't':
                    result.push_back('\t');
                    break;
                default:
                    result.push_back(escaped);
                    break;
            }
        }
        return std::nullopt;  // unterminated
    }

    std::optional<Value> readNumber() {
        const std::size_t start = pos_;
        // The leading minus is taken here because the loop accepts a sign only right after an
        // exponent mark.
        if (text_[pos_] == '-') ++pos_;
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            const bool exponentSign =
                (c == '+' || c == '-') && (text_[pos_ - 1] == 'E' || text_[pos_ - 1] == 'e');
            // The scan is loose, so from_chars has to consume the whole run. For example, "1.5e-3"
            // parses, but "1.2.3" fails because from_chars stops at the second dot.
            if ((c >= '0' && c <= '9') || c == '.' || c == 'E' || c == 'e' || exponentSign) {
                ++pos_;
            } else {
                break;
            }
        }
        double number = 0;
        const char* first = text_.data() + start;
        const char* last = text_.data() + pos_;
        const auto [end, error] = std::from_chars(first, last, number);
        if (error != std::errc() || end != last) return std::nullopt;
        return Value{number};
    }

    // Skips a value the reply does not use, up to the next separator at its own level.
    std::optional<Value> readOther(int depth) {
        // nesting counts braces opened inside the skipped value, so a record like {name:"a",
        // n:{1}} is skipped as a whole. Quoted text goes through readString, so braces or commas
        // inside it are not counted. A '}' or ',' at nesting zero is left unconsumed for readList.
        int nesting = 0;
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == '"') {
                if (!readString()) return std::nullopt;
                continue;
            }
            if (c == '{') ++nesting;
            if (c == '}' || c == ',') {
                if (nesting == 0) break;
                if (c == '}') --nesting;
            }
            ++pos_;
        }
        // Text that ends while a brace is still open is rejected.
        if (nesting != 0) return std::nullopt;
        return Value{Other{}};
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

// Gives nothing for an index past the end or for an item that is not a number.
std::optional<double> numberAt(const List& list, std::size_t index) {
    if (index >= list.size()) return std::nullopt;
    if (const double* number = std::get_if<double>(&list[index].content)) return *number;
    return std::nullopt;
}

}  // namespace

std::vector<std::string> finderDesktopScriptLines() {
    return {"tell application \"Finder\"", "    set _u to URL of every item of desktop",
            "    set _p to desktop position of every item of desktop", "    return {_u, _p}", "end tell"};
}

std::vector<DesktopIconPosition> parseFinderDesktopReply(std::string_view reply) {
    const std::optional<Value> document = SourceFormReader(reply).readDocument();
    if (!document) return {};
    const List* both = std::get_if<List>(&document->content);
    // Items after the first two are ignored.
    if (!both || both->size() < 2) return {};
    const List* urls = std::get_if<List>(&(*both)[0].content);
    const List* positions = std::get_if<List>(&(*both)[1].content);
    if (!urls || !positions) return {};

    std::vector<DesktopIconPosition> result;
    // Entries are indexed by URL. A URL without a matching position is skipped, rather than
    // failing the whole reply.
    for (std::size_t i = 0; i < urls->size(); ++i) {
        const std::string* text = std::get_if<std::string>(&(*urls)[i].content);
        if (!text) continue;
        const std::optional<Url> path = pathFromFileUrl(*text);
        if (!path) continue;
        if (i >= positions->size()) continue;
        const List* point = std::get_if<List>(&(*positions)[i].content);
        if (!point) continue;
        // Extra numbers after the first two are ignored, so {{12, 40, 7}} gives x 12 and y 40.
        const std::optional<double> x = numberAt(*point, 0);
        const std::optional<double> y = numberAt(*point, 1);
        if (!x || !y) continue;
        result.push_back({*path, *x, *y});
    }
    return result;
}

}  // namespace zandle
