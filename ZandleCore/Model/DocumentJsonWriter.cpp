/*
 * Serialises a FenceDocument to indented JSON by appending to one string instead of building an
 * nlohmann tree. The write* functions walk the document, its fences, sources, items, settings and
 * snapshots. Each opens a container on the shared Writer, emits its keys in alphabetical order
 * through key() followed by one value call, and closes it. Array members are preceded by element()
 * so that commas and indents come out right. A non-finite double throws NonFinite out of number(),
 * and write() turns that into an empty optional, so no partial text is ever returned.
 */
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <nlohmann/json.hpp>
#include <vector>

#include "ZandleCore/Model/DocumentJsonDetail.h"
#include "ZandleCore/Model/StoredKeyCombination.h"
#include "ZandleCore/Runtime/Base64.h"
#include "ZandleCore/Runtime/IsoDate.h"

namespace zandle::documentjson {
namespace {

using Json = nlohmann::json;

// Thrown only by Writer::number and caught only in write(), so a single NaN or infinity anywhere
// aborts the whole document.
struct NonFinite {};

// Writes the document the way nlohmann's dump(2) writes the equivalent tree: two-space indent,
// "key": value, empty containers as {} and [], the keys of each record in sorted order.
class Writer {
public:
    // The estimate only sizes the first allocation; longer output still grows the string.
    explicit Writer(std::size_t expectedSize) { out_.reserve(expectedSize); }
    std::string take() { return std::move(out_); }

    // One empty_ flag serves every depth: opening resets it for the new container, and close()
    // sets it false, which is right for the parent because the parent now holds this child.
    void open(char bracket) {
        out_.push_back(bracket);
        indent_ += 2;
        empty_ = true;
    }
    // An empty container closes on the same line, giving {} or []; otherwise the bracket goes on
    // its own line at the parent's indent. Example: open('{'), key("a").integer(1), close('}') at
    // depth 0 yields a brace, a newline, two spaces and "a": 1, then a newline and the closing
    // brace.
    void close(char bracket) {
        indent_ -= 2;
        if (!empty_) {
            out_.push_back('\n');
            out_.append(indent_, ' ');
        }
        out_.push_back(bracket);
        empty_ = false;  // the container holding this one has at least this member
    }
    // The first member of a container gets only a newline, later members get a comma and a
    // newline, and then the current indent follows.
    void element() {
        out_.append(empty_ ? "\n" : ",\n");
        empty_ = false;
        out_.append(indent_, ' ');
    }
    Writer& key(std::string_view name) {  // names are plain ASCII
        element();
        out_.push_back('"');
        out_.append(name);
        out_.append("\": ");
        return *this;
    }

    // Uses nlohmann's own double formatter, so numbers read as dump() would write them; it returns
    // the end of what it wrote.
    void number(double value) {
        if (!std::isfinite(value)) throw NonFinite{};
        char buffer[64];
        out_.append(buffer, nlohmann::detail::to_chars(buffer, buffer + sizeof buffer, value));
    }
    // 24 bytes hold any int64 with its sign (at most 20 characters), so to_chars cannot run out of
    // room.
    void integer(std::int64_t value) {
        char buffer[24];
        out_.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
    }
    void boolean(bool value) { out_.append(value ? "true" : "false"); }
    void plain(std::string_view ascii) {  // text that needs no escaping: UUIDs, dates, Base64, raw values
        out_.push_back('"');
        out_.append(ascii);
        out_.push_back('"');
    }
    void string(std::string_view text);

private:
    std::string out_;
    int indent_ = 0;
    bool empty_ = true;
};

// Copies runs of bytes that need no escape in one append, and escapes only the quote, the
// backslash and bytes below 0x20. Bytes of 0x80 and up pass unchanged when they form UTF-8. start
// marks where this string began so its output can be rolled back.
void Writer::string(std::string_view text) {
    const std::size_t start = out_.size();
    out_.push_back('"');
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    const auto* run = p;
    const auto flush = [&] {
        out_.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p - run));
    };
    while (p != end) {
        const unsigned char c = *p;
        if (c >= 0x80) {
            const std::size_t n = utf8Length(p, end);
            if (n == 0) {
                // Not UTF-8: let nlohmann write it, which puts U+FFFD for the bad bytes.
                out_.resize(start);
                // Resizing to start drops the bytes already copied, so the whole string is
                // rewritten. With pretty printing and ensure_ascii off, dump writes just the
                // quoted string.
                nlohmann::detail::serializer<Json> serializer(nlohmann::detail::output_adapter<char>(out_),
                                                              ' ', Json::error_handler_t::replace);
                serializer.dump(Json(std::string(text)), false, false, 0);
                return;
            }
            // The whole n-byte UTF-8 sequence joins the current run unescaped.
            p += n;
            continue;
        }
        if (c >= 0x20 && c != '"' && c != '\\') {
            ++p;
            continue;
        }
        flush();
        switch (c) {
            case '"':
                out_.append("\\\"");
                break;
            case '\\':
                out_.append("\\\\");
                break;
            case '\b':
                out_.append("\\b");
                break;
            case '\t':
                out_.append("\\t");
                break;
            case '\n':
                out_.append("\\n");
                break;
            case '\f':
                out_.append("\\f");
                break;
            case '\r':
                out_.append("\\r");
                break;
            default: {
                static const char hex[] = "0123456789abcdef";
                const char escaped[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]};
                out_.append(escaped, sizeof escaped);
            }
        }
        // Skips the escaped byte and starts the next run after it.
        run = ++p;
    }
    flush();
    out_.push_back('"');
}

void writeRect(Writer& w, const StoredRect& r) {
    w.open('{');
    w.key("height").number(r.height);
    w.key("width").number(r.width);
    w.key("x").number(r.x);
    w.key("y").number(r.y);
    w.close('}');
}

void writeItem(Writer& w, const FenceItem& item) {
    w.open('{');
    w.key("addedAt").plain(formatIsoDate(item.addedAt));
    w.key("bookmark").plain(base64Encode(item.bookmark));
    w.key("fallbackName").string(item.fallbackName);
    w.key("id").plain(item.id.toString());
    w.key("managed").boolean(item.managed);
    w.close('}');
}

// Holds exactly one of folder or items, each written under its own key before kind, which sorts
// after both.
void writeSource(Writer& w, const FenceSource& source) {
    w.open('{');
    if (const auto* folder = source.folderRef()) {
        w.key("folder").open('{');
        w.key("bookmark").plain(base64Encode(folder->bookmark));
        w.key("fallbackPath").string(folder->fallbackPath);
        w.close('}');
    } else {
        w.key("items").open('[');
        // Not null here, because a source that is not a folder holds the item list.
        for (const auto& item : *source.itemList()) {
            w.element();
            writeItem(w, item);
        }
        w.close(']');
    }
    w.key("kind").plain(rawValue(source.kind()));
    w.close('}');
}

void writeFence(Writer& w, const Fence& f) {
    w.open('{');
    w.key("clearGlass").boolean(f.clearGlass);
    w.key("collapsed").boolean(f.collapsed);
    w.key("cornerRadius").number(f.cornerRadius);
    w.key("expandedHeight").number(f.expandedHeight);
    w.key("frame");
    writeRect(w, f.frame);
    // Written only when set; it then sorts between frame and id.
    if (f.iconSize) w.key("iconSize").number(*f.iconSize);
    w.key("id").plain(f.id.toString());
    w.key("opacity").number(f.opacity);
    w.key("sortOrder").plain(rawValue(f.sortOrder));
    w.key("source");
    writeSource(w, f.source);
    w.key("tint").plain(rawValue(f.tint));
    w.key("title").string(f.title);
    w.key("zIndex").integer(f.zIndex);
    w.close('}');
}

template <class T, class F>
void writeUuidMap(Writer& w, const std::map<Uuid, T>& map, F write) {
    // Upper-case hexadecimal text sorts like the bytes, so the map's order is the sorted key order.
    w.open('{');
    for (const auto& [key, value] : map) {
        w.key(key.toString());
        write(value);
    }
    w.close('}');
}

// Each map becomes an object keyed by UUID text; an empty map comes out as {}.
void writeSnapshot(Writer& w, const LayoutSnapshot& s) {
    w.open('{');
    w.key("collapsed");
    writeUuidMap(w, s.collapsed, [&](bool b) { w.boolean(b); });
    w.key("date").plain(formatIsoDate(s.date));
    w.key("frames");
    writeUuidMap(w, s.frames, [&](const StoredRect& r) { writeRect(w, r); });
    w.key("id").plain(s.id.toString());
    w.key("name").string(s.name);
    w.key("zIndexes");
    writeUuidMap(w, s.zIndexes, [&](std::int64_t i) { w.integer(i); });
    w.close('}');
}

void writeSettings(Writer& w, const AppSettings& s) {
    w.open('{');
    w.key("cleanModeActive").boolean(s.cleanModeActive);
    w.key("doubleClickToggle").boolean(s.doubleClickToggle);
    w.key("fencesHidden").boolean(s.fencesHidden);
    w.key("globalIconSize").number(s.globalIconSize);
    w.key("hasCompletedFirstRun").boolean(s.hasCompletedFirstRun);
    w.key("hideRealDesktopIcons").boolean(s.hideRealDesktopIcons);
    // Goes through storedHotKey, so a key code and mask that were read earlier are written back
    // unchanged while they still mean the same combination.
    const StoredKeyCombination hotKey = storedHotKey(s);
    w.key("hotkeyKeyCode").integer(hotKey.keyCode);
    w.key("hotkeyModifiers").integer(hotKey.modifiers);
    w.key("launchAtLogin").boolean(s.launchAtLogin);
    w.key("layoutSnapshots").open('[');
    for (const auto& snapshot : s.layoutSnapshots) {
        w.element();
        writeSnapshot(w, snapshot);
    }
    w.close(']');
    w.key("realIconsHiddenByClean").boolean(s.realIconsHiddenByClean);
    w.key("showFenceShadows").boolean(s.showFenceShadows);
    w.close('}');
}

// A rough capacity guess: a fixed base, allowances per fence, item and snapshot, and Base64's 4/3
// growth for bookmarks. It affects only reallocations, never the output.
std::size_t expectedSize(const FenceDocument& document) {
    std::size_t size = 1024;
    for (const auto& fence : document.fences) {
        size += 600;
        if (const auto* items = fence.source.itemList())
            for (const auto& item : *items)
                size += 250 + item.bookmark.size() * 4 / 3 + item.fallbackName.size();
    }
    return size + document.settings.layoutSnapshots.size() * 1024;
}

}  // namespace

// The top-level keys fences, settings and version appear in sorted order, and the text ends with a
// newline. The result is nullopt only when some double is NaN or infinite.
std::optional<std::string> write(const FenceDocument& document) {
    try {
        Writer w(expectedSize(document));
        w.open('{');
        w.key("fences").open('[');
        for (const auto& fence : document.fences) {
            w.element();
            writeFence(w, fence);
        }
        w.close(']');
        w.key("settings");
        writeSettings(w, document.settings);
        w.key("version").integer(document.version);
        w.close('}');
        std::string text = w.take();
        text.push_back('\n');
        return text;
    } catch (const NonFinite&) {
        return std::nullopt;
    }
}

}  // namespace zandle::documentjson
