/*
 * Reads the fence document's JSON straight from the text in one pass, without building a tree. It
 * gives up (declines) on anything it is not sure of, so that readChecked can read the text again
 * and name the error. FastReader keeps a cursor into the caller's text and a nesting depth. read
 * walks the top object, and each per-type reader (readFence, readSource, readSettings and the
 * rest) parses one object, records the keys it knows as bits in a mask, then requires the needed
 * bits. Every failure throws Decline, which readFast alone catches and turns into an empty result.
 */
#include "ZandleCore/Model/DocumentJsonDetail.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <system_error>
#include <vector>

#include "ZandleCore/Model/StoredKeyCombination.h"
#include "ZandleCore/Runtime/Base64.h"
#include "ZandleCore/Runtime/IsoDate.h"

namespace zandle::documentjson {

// The length of the well-formed UTF-8 sequence at p (Unicode table 3-7), or 0.
std::size_t utf8Length(const unsigned char* p, const unsigned char* end) {
    // p must be before end. An ASCII lead byte also returns 0, so callers handle bytes below 0x80
    // first. The narrowed second-byte ranges after E0, ED, F0 and F4 reject overlong forms,
    // surrogate code points and values above U+10FFFF.
    const auto in = [](unsigned char c, unsigned char lo, unsigned char hi) { return c >= lo && c <= hi; };
    const std::size_t left = static_cast<std::size_t>(end - p);
    const unsigned char c = p[0];
    if (in(c, 0xC2, 0xDF)) return left >= 2 && in(p[1], 0x80, 0xBF) ? 2 : 0;
    if (in(c, 0xE0, 0xEF)) {
        if (left < 3) return 0;
        const unsigned char lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
        return in(p[1], lo, hi) && in(p[2], 0x80, 0xBF) ? 3 : 0;
    }
    if (in(c, 0xF0, 0xF4)) {
        if (left < 4) return 0;
        const unsigned char lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
        return in(p[1], lo, hi) && in(p[2], 0x80, 0xBF) && in(p[3], 0x80, 0xBF) ? 4 : 0;
    }
    return 0;
}

namespace {

// Reading a large document through a JSON tree costs a map node per key and a path string
// per field. Most documents are fine, so they are read straight from the text instead. The fast
// reader only ever accepts; at the first thing it is not sure of (any error, but also duplicate
// keys, escaped keys, a byte order mark or very deep nesting) it declines, and the checked
// reader reads the text again and names the error.

struct Decline {};

void appendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// A JSON number as the tree parser classifies it: integers without fraction or exponent as
// signed (negative) or unsigned, anything else, or an integer out of range, as a double.
struct Number {
    // Only the field that matches kind holds the value; the others stay zero.
    enum Kind { signedInt, unsignedInt, floating } kind;
    std::int64_t i = 0;
    std::uint64_t u = 0;
    double d = 0;
};

// Construct it on the text and call read once. The text must outlive the reader, because keys are
// views into it.
class FastReader {
public:
    explicit FastReader(std::string_view text)
        : p_(reinterpret_cast<const unsigned char*>(text.data())), end_(p_ + text.size()) {}

    FenceDocument read() {
        if (p_ != end_ && *p_ == 0xEF) decline();  // a byte order mark: left to the full reader
        FenceDocument document;
        // Bits for the three required top-level keys; a repeated key at this level declines in
        // take.
        enum { version = 1, fences = 2, settings = 4 };
        const unsigned seen = object([&](std::string_view key, unsigned& mask) {
            if (key == "version") {
                if (!take(mask, version)) document.version = readInt();
            } else if (key == "fences") {
                if (!take(mask, fences)) array([&] { document.fences.push_back(readFence()); });
            } else if (key == "settings") {
                if (!take(mask, settings)) document.settings = readSettings();
            } else {
                skipValue();
            }
        });
        // A null value counts as missing here too, so "version": null declines.
        require(seen, version | fences | settings);
        skipSpace();
        // Anything but whitespace after the top object declines, for example two documents back to
        // back.
        if (p_ != end_) decline();
        return document;
    }

private:
    // Every failure goes through here. The cursor and depth_ are left as they are, because the
    // reader is discarded after a decline.
    [[noreturn]] static void decline() { throw Decline{}; }

    // Only the four whitespace bytes that JSON allows.
    void skipSpace() {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    }
    bool consume(unsigned char c) {
        skipSpace();
        if (p_ == end_ || *p_ != c) return false;
        ++p_;
        return true;
    }
    void expect(unsigned char c) {
        if (!consume(c)) decline();
    }
    // Compares only the word's bytes. In "truex" it consumes true, and the stray x then fails the
    // next expect.
    bool consumeWord(std::string_view word) {
        skipSpace();
        if (static_cast<std::size_t>(end_ - p_) < word.size() ||
            std::memcmp(p_, word.data(), word.size()) != 0)
            return false;
        p_ += word.size();
        return true;
    }

    // Marks a key as seen; a key seen before declines. Returns true when the value is null, which
    // counts as missing: the caller then leaves the default (a required key stays unseen).
    bool take(unsigned& mask, unsigned bit) {
        if (mask & bit) decline();
        if (consumeWord("null")) return true;
        mask |= bit;
        return false;
    }
    static void require(unsigned seen, unsigned required) {
        if ((seen & required) != required) decline();
    }

    // Calls member(key, mask) for each member; member consumes the value and records the keys it
    // knows in mask, which object returns.
    template <class F>
    unsigned object(F&& member) {
        // Depth counts objects and arrays together. Beyond 256 levels the reader declines instead
        // of recursing further.
        if (++depth_ > maxDepth) decline();
        expect('{');
        unsigned mask = 0;
        // An empty object {} never calls member, so its mask is 0.
        if (!consume('}')) {
            do {
                skipSpace();
                const std::string_view key = readKey();
                expect(':');
                member(key, mask);
            } while (consume(','));
            expect('}');
        }
        --depth_;
        return mask;
    }
    template <class F>
    void array(F&& element) {
        if (++depth_ > maxDepth) decline();
        expect('[');
        if (!consume(']')) {
            // element consumes exactly one value; for an empty array [] it is never called.
            do element();
            while (consume(','));
            expect(']');
        }
        --depth_;
    }

    // A key without escapes, as a view into the text.
    std::string_view readKey() {
        // The caller has already skipped whitespace, so p_ sits on the opening quote.
        if (p_ == end_ || *p_ != '"') decline();
        const unsigned char* start = ++p_;
        while (p_ != end_ && *p_ != '"') {
            // An escaped key declines so that every key can be compared as raw bytes. A raw
            // control byte is invalid JSON in any case.
            if (*p_ == '\\' || *p_ < 0x20) decline();
            if (*p_ < 0x80) {
                ++p_;
            } else {
                const std::size_t n = utf8Length(p_, end_);
                if (n == 0) decline();
                p_ += n;
            }
        }
        if (p_ == end_) decline();
        // The view excludes both quotes, and p_++ steps past the closing one.
        return {reinterpret_cast<const char*>(start), static_cast<std::size_t>(p_++ - start)};
    }

    // Reads exactly four hex digits of either case; "00e9" gives 0xE9.
    unsigned hex4() {
        if (end_ - p_ < 4) decline();
        unsigned value = 0;
        for (int i = 0; i < 4; ++i, ++p_) {
            const unsigned char c = *p_;
            value <<= 4;
            if (c >= '0' && c <= '9')
                value |= c - '0';
            else if (c >= 'a' && c <= 'f')
                value |= c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                value |= c - 'A' + 10;
            else
                decline();
        }
        return value;
    }

    // Clears out and then appends the decoded string, so a reused buffer keeps its capacity.
    // Unescaped bytes are not copied one by one: run marks the start of the current stretch, and
    // flush appends that stretch whole before each escape and at the closing quote.
    void readString(std::string& out) {
        out.clear();
        skipSpace();
        if (p_ == end_ || *p_ != '"') decline();
        ++p_;
        const unsigned char* run = p_;
        const auto flush = [&] {
            out.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p_ - run));
        };
        while (true) {
            if (p_ == end_) decline();
            const unsigned char c = *p_;
            if (c == '"') break;
            if (c < 0x20) decline();
            // Plain ASCII stays in the run and is not copied yet.
            if (c < 0x80 && c != '\\') {
                ++p_;
                continue;
            }
            // Multi-byte UTF-8 is validated and also left in the run.
            if (c >= 0x80) {
                const std::size_t n = utf8Length(p_, end_);
                if (n == 0) decline();
                p_ += n;
                continue;
            }
            flush();
            // A backslash as the last byte of the text declines.
            if (++p_ == end_) decline();
            switch (*p_++) {
                case '"':
                    out.push_back('"');
                    break;
                case '\\':
                    out.push_back('\\');
                    break;
                case '/':
                    out.push_back('/');
                    break;
                case 'b':
                    out.push_back('\b');
                    break;
                case 'f':
                    out.push_back('\f');
                    break;
                case 'n':
                    out.push_back('\n');
                    break;
                case 'r':
                    out.push_back('\r');
                    break;
                case 't':
                    out.push_back('\t');
                    break;
                case 'u': {
                    std::uint32_t cp = hex4();
                    // A low surrogate with no high one before it declines.
                    if (cp >= 0xDC00 && cp <= 0xDFFF) decline();
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') decline();
                        p_ += 2;
                        const std::uint32_t low = hex4();
                        if (low < 0xDC00 || low > 0xDFFF) decline();
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    }
                    appendUtf8(out, cp);
                    break;
                }
                default:
                    decline();
            }
            // The next run starts just after the escape.
            run = p_;
        }
        flush();
        // Steps past the closing quote.
        ++p_;
    }
    std::string readString() {
        std::string out;
        readString(out);
        return out;
    }

    // Follows the JSON number grammar: an optional minus, then a lone 0 or a run of digits, then
    // an optional fraction and an optional exponent. In 01 the scan stops after the 0, and the
    // caller's next expect declines.
    Number readNumber() {
        skipSpace();
        const unsigned char* start = p_;
        const auto digits = [&] {
            const unsigned char* from = p_;
            while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
            return p_ != from;
        };
        if (p_ != end_ && *p_ == '-') ++p_;
        if (p_ == end_) decline();
        if (*p_ == '0')
            ++p_;
        else if (!digits())
            decline();
        bool integer = true;
        if (p_ != end_ && *p_ == '.') {
            ++p_;
            if (!digits()) decline();
            integer = false;
        }
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            ++p_;
            if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            if (!digits()) decline();
            integer = false;
        }
        const char* first = reinterpret_cast<const char*>(start);
        const char* last = reinterpret_cast<const char*>(p_);
        Number n{Number::floating};
        // An integer that overflows its type, such as 18446744073709551616, makes from_chars fail.
        // It then falls through and is read as a double, which matches the tree parser's
        // classification.
        if (integer) {
            if (*first == '-') {
                if (std::from_chars(first, last, n.i).ec == std::errc{}) {
                    n.kind = Number::signedInt;
                    return n;
                }
            } else if (std::from_chars(first, last, n.u).ec == std::errc{}) {
                n.kind = Number::unsignedInt;
                return n;
            }
        }
        // Correctly rounded like the tree parser's strtod, but independent of the C locale, whose
        // decimal separator the application's toolkit may have changed. Out of range (too large
        // for a double, or so small that it rounds to zero) is left to the tree parser.
        const auto [end, error] = std::from_chars(first, last, n.d);
        // end != last would mean from_chars stopped short of what the grammar scan accepted.
        if (error != std::errc{} || end != last || !std::isfinite(n.d)) decline();
        return n;
    }

    // Integers become doubles; values above 2^53 round to the nearest double.
    double readDouble() {
        const Number n = readNumber();
        switch (n.kind) {
            case Number::signedInt:
                return static_cast<double>(n.i);
            case Number::unsignedInt:
                return static_cast<double>(n.u);
            case Number::floating:
                break;
        }
        return n.d;
    }
    std::int64_t readInt() {
        const Number n = readNumber();
        switch (n.kind) {
            case Number::signedInt:
                return n.i;
            case Number::unsignedInt:
                if (n.u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) decline();
                return static_cast<std::int64_t>(n.u);
            case Number::floating:
                break;
        }
        // A floating value is accepted only when it is whole and within the int64 range, with the
        // lower bound inclusive and the upper bound exclusive. 3.0 gives 3, 1e3 gives 1000, and
        // 2.5 declines.
        if (std::trunc(n.d) == n.d && n.d >= -9.2233720368547758e18 && n.d < 9.2233720368547758e18)
            return static_cast<std::int64_t>(n.d);
        decline();
    }
    std::uint32_t readUInt32() {
        const std::int64_t i = readInt();
        // Accepts 0 to 4294967295; a negative or larger value declines.
        if (i < 0 || i > std::numeric_limits<std::uint32_t>::max()) decline();
        return static_cast<std::uint32_t>(i);
    }
    bool readBool() {
        if (consumeWord("true")) return true;
        if (consumeWord("false")) return false;
        decline();
    }
    // Strings that are parsed and then dropped go through scratch_, which reuses one buffer.
    Uuid readUuid() {
        readString(scratch_);
        const auto uuid = Uuid::fromString(scratch_);
        if (!uuid) decline();
        return *uuid;
    }
    Date readDate() {
        readString(scratch_);
        const auto date = parseIsoDate(scratch_);
        if (!date) decline();
        return *date;
    }
    Bytes readBytes() {
        readString(scratch_);
        auto bytes = base64Decode(scratch_);
        if (!bytes) decline();
        return std::move(*bytes);
    }
    template <class E>
    E readEnum() {
        readString(scratch_);
        // An unknown name declines, and the tree reader then reports it as an unknown value.
        const auto value = fromRaw<E>(scratch_);
        if (!value) decline();
        return *value;
    }

    // Consumes one value of any type for a key that no reader knows, and still validates it.
    // Strings, numbers and nesting depth follow the same rules as read values, so a malformed
    // ignored value also declines.
    void skipValue() {
        skipSpace();
        if (p_ == end_) decline();
        switch (*p_) {
            case '{':
                object([&](std::string_view, unsigned&) { skipValue(); });
                return;
            case '[':
                array([&] { skipValue(); });
                return;
            case '"':
                readString(scratch_);
                return;
            case 't':
            case 'f':
                readBool();
                return;
            case 'n':
                if (!consumeWord("null")) decline();
                return;
            // Any other first byte goes to readNumber, which declines unless it starts a valid
            // number.
            default:
                readNumber();
                return;
        }
    }

    // Mask 15 requires all four of x, y, width and height.
    StoredRect readRect() {
        StoredRect r;
        const unsigned seen = object([&](std::string_view key, unsigned& mask) {
            if (key == "x") {
                if (!take(mask, 1)) r.x = readDouble();
            } else if (key == "y") {
                if (!take(mask, 2)) r.y = readDouble();
            } else if (key == "width") {
                if (!take(mask, 4)) r.width = readDouble();
            } else if (key == "height") {
                if (!take(mask, 8)) r.height = readDouble();
            } else {
                skipValue();
            }
        });
        require(seen, 15);
        return r;
    }

    // Mask 7 requires id, bookmark and fallbackName. addedAt and managed keep FenceItem's defaults
    // when they are missing or null.
    FenceItem readItem() {
        FenceItem item;
        const unsigned seen = object([&](std::string_view key, unsigned& mask) {
            if (key == "id") {
                if (!take(mask, 1)) item.id = readUuid();
            } else if (key == "bookmark") {
                if (!take(mask, 2)) item.bookmark = readBytes();
            } else if (key == "fallbackName") {
                if (!take(mask, 4)) readString(item.fallbackName);
            } else if (key == "addedAt") {
                if (!take(mask, 8)) item.addedAt = readDate();
            } else if (key == "managed") {
                if (!take(mask, 16)) item.managed = readBool();
            } else {
                skipValue();
            }
        });
        require(seen, 7);
        return item;
    }

    // Both keys are required (mask 3).
    FenceFolderRef readFolderRef() {
        FenceFolderRef folder;
        const unsigned seen = object([&](std::string_view key, unsigned& mask) {
            if (key == "bookmark") {
                if (!take(mask, 1)) folder.bookmark = readBytes();
            } else if (key == "fallbackPath") {
                if (!take(mask, 2)) readString(folder.fallbackPath);
            } else {
                skipValue();
            }
        });
        require(seen, 3);
        return folder;
    }

    // Both payloads are read as they come (the kind may follow them); the one the kind does not
    // name must still be valid here, or the full reader takes over.
    FenceSource readSource() {
        std::string kind;
        std::vector<FenceItem> items;
        FenceFolderRef folder;
        enum { kindKey = 1, itemsKey = 2, folderKey = 4 };
        const unsigned seen = object([&](std::string_view key, unsigned& mask) {
            if (key == "kind") {
                if (!take(mask, kindKey)) readString(kind);
            } else if (key == "items") {
                if (!take(mask, itemsKey)) array([&] { items.push_back(readItem()); });
            } else if (key == "folder") {
                if (!take(mask, folderKey)) folder = readFolderRef();
            } else {
                skipValue();
            }
        });
        // Only kind is required at first. The payload it names is then required, so kind "items"
        // without an items key declines.
        require(seen, kindKey);
        if (kind == "items") {
            require(seen, itemsKey);
            return FenceSource::items(std::move(items));
        }
        if (kind == "folder") {
            require(seen, folderKey);
            return FenceSource::folder(std::move(folder));
        }
        // Any other kind declines.
        decline();
    }

    // The first five bits are required. The other keys keep Fence's defaults when they are missing
    // or null.
    Fence readFence() {
        Fence fence;
        enum : unsigned {
            id = 1 << 0,
            title = 1 << 1,
            frame = 1 << 2,
            collapsed = 1 << 3,
            source = 1 << 4,
            expandedHeight = 1 << 5,
            tint = 1 << 6,
            sortOrder = 1 << 7,
            iconSize = 1 << 8,
            opacity = 1 << 9,
            cornerRadius = 1 << 10,
            clearGlass = 1 << 11,
            zIndex = 1 << 12,
        };
        const unsigned seen = object([&](std::string_view key, unsigned& mask) {
            if (key == "id") {
                if (!take(mask, id)) fence.id = readUuid();
            } else if (key == "title") {
                if (!take(mask, title)) readString(fence.title);
            } else if (key == "frame") {
                if (!take(mask, frame)) fence.frame = readRect();
            } else if (key == "collapsed") {
                if (!take(mask, collapsed)) fence.collapsed = readBool();
            } else if (key == "source") {
                if (!take(mask, source)) fence.source = readSource();
            } else if (key == "expandedHeight") {
                if (!take(mask, expandedHeight)) fence.expandedHeight = readDouble();
            } else if (key == "tint") {
                if (!take(mask, tint)) fence.tint = readEnum<FenceTint>();
            } else if (key == "sortOrder") {
                if (!take(mask, sortOrder)) fence.sortOrder = readEnum<FenceSortOrder>();
            } else if (key == "iconSize") {
                if (!take(mask, iconSize)) fence.iconSize = readDouble();
            } else if (key == "opacity") {
                if (!take(mask, opacity)) fence.opacity = readDouble();
            } else if (key == "cornerRadius") {
                if (!take(mask, cornerRadius)) fence.cornerRadius = readDouble();
            } else if (key == "clearGlass") {
                if (!take(mask, clearGlass)) fence.clearGlass = readBool();
            } else if (key == "zIndex") {
                if (!take(mask, zIndex)) fence.zIndex = readInt();
            } else {
                skipValue();
            }
        });
        require(seen, id | title | frame | collapsed | source);
        return fence;
    }

    // Each key must parse as a UUID. The mask is unused, because any key is allowed.
    template <class T, class F>
    std::map<Uuid, T> readUuidMap(F readElement) {
        std::map<Uuid, T> out;
        object([&](std::string_view key, unsigned&) {
            const auto id = Uuid::fromString(key);
            if (!id) decline();
            // Two spellings of one UUID: which one wins is the full reader's business.
            if (!out.emplace(*id, readElement()).second) decline();
        });
        return out;
    }

    // All six keys are required (mask 63), and each of the three maps is keyed by UUID.
    LayoutSnapshot readSnapshot() {
        LayoutSnapshot snapshot;
        const unsigned seen = object([&](std::string_view key, unsigned& mask) {
            if (key == "id") {
                if (!take(mask, 1)) snapshot.id = readUuid();
            } else if (key == "name") {
                if (!take(mask, 2)) readString(snapshot.name);
            } else if (key == "date") {
                if (!take(mask, 4)) snapshot.date = readDate();
            } else if (key == "frames") {
                if (!take(mask, 8)) snapshot.frames = readUuidMap<StoredRect>([&] { return readRect(); });
            } else if (key == "collapsed") {
                if (!take(mask, 16)) snapshot.collapsed = readUuidMap<bool>([&] { return readBool(); });
            } else if (key == "zIndexes") {
                if (!take(mask, 32)) snapshot.zIndexes = readUuidMap<std::int64_t>([&] { return readInt(); });
            } else {
                skipValue();
            }
        });
        require(seen, 63);
        return snapshot;
    }

    // No key is required. The hot key's two numbers are gathered into hotKey as they come and
    // applied to s after the whole object is read, so their order in the text does not matter.
    AppSettings readSettings() {
        AppSettings s;
        StoredKeyCombination hotKey;
        object([&](std::string_view key, unsigned& mask) {
            if (key == "launchAtLogin") {
                if (!take(mask, 1 << 0)) s.launchAtLogin = readBool();
            } else if (key == "globalIconSize") {
                if (!take(mask, 1 << 1)) s.globalIconSize = readDouble();
            } else if (key == "fencesHidden") {
                if (!take(mask, 1 << 2)) s.fencesHidden = readBool();
            } else if (key == "hideRealDesktopIcons") {
                if (!take(mask, 1 << 3)) s.hideRealDesktopIcons = readBool();
            } else if (key == "showFenceShadows") {
                if (!take(mask, 1 << 4)) s.showFenceShadows = readBool();
            } else if (key == "hotkeyKeyCode") {
                if (!take(mask, 1 << 5)) hotKey.keyCode = readUInt32();
            } else if (key == "hotkeyModifiers") {
                if (!take(mask, 1 << 6)) hotKey.modifiers = readUInt32();
            } else if (key == "hasCompletedFirstRun") {
                if (!take(mask, 1 << 7)) s.hasCompletedFirstRun = readBool();
            } else if (key == "cleanModeActive") {
                if (!take(mask, 1 << 8)) s.cleanModeActive = readBool();
            } else if (key == "realIconsHiddenByClean") {
                if (!take(mask, 1 << 9)) s.realIconsHiddenByClean = readBool();
            } else if (key == "doubleClickToggle") {
                if (!take(mask, 1 << 10)) s.doubleClickToggle = readBool();
            } else if (key == "layoutSnapshots") {
                if (!take(mask, 1 << 11)) array([&] { s.layoutSnapshots.push_back(readSnapshot()); });
            } else {
                skipValue();
            }
        });
        setHotKeyFromStored(s, hotKey);
        return s;
    }

    // Caps the recursion through object, array and skipValue.
    static constexpr int maxDepth = 256;
    const unsigned char* p_;
    const unsigned char* end_;
    int depth_ = 0;
    // Reused buffer for strings that are checked and then discarded.
    std::string scratch_;
};

}  // namespace

// Only Decline is caught; any other exception propagates to the caller.
std::optional<FenceDocument> readFast(std::string_view text) {
    try {
        return FastReader(text).read();
    } catch (const Decline&) {
        return std::nullopt;
    }
}

}  // namespace zandle::documentjson
