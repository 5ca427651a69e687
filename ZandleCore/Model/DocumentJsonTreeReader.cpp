/*
 * Reads the document the slow way. nlohmann::json parses the whole text into a tree, and
 * readDocument then walks it through per-type readers, each given the JSON path of its value. The
 * first mismatch throws DecodeFailure with that path and a message, and readChecked turns it, or a
 * parse error, into a DocumentDecodeResult. Required keys are read in a fixed order, so when
 * several are wrong the error names the first one in that order.
 */
#include <cmath>
#include <limits>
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

// Thrown inside this file only; decodeDocument turns it into a result.
struct DecodeFailure {
    // A dotted path built by join and readArray, such as fences[2].source.kind; empty for the
    // whole document.
    std::string path;
    std::string message;
};

// join("fences[2]", "source") gives "fences[2].source". At the root, where path is empty, the key
// stands alone, as in "version".
std::string join(const std::string& path, std::string_view key) {
    return path.empty() ? std::string(key) : path + "." + std::string(key);
}

// All three number kinds report as "number", so messages do not tell integers from floats.
std::string typeName(const Json& value) {
    return value.is_number() ? "number" : std::string(value.type_name());
}

// A view of one JSON object that knows where it is in the document.
class ObjectReader {
public:
    // Fails at once unless value is an object, so each per-type reader that starts with an
    // ObjectReader checks the shape first. It keeps a reference, so the Json must outlive it.
    ObjectReader(const Json& value, std::string path) : value_(value), path_(std::move(path)) {
        if (!value_.is_object()) fail(path_, "expected an object, found " + typeName(value_));
    }

    [[noreturn]] static void fail(const std::string& path, std::string message) {
        throw DecodeFailure{path, std::move(message)};
    }

    // The value of a key, or nullptr when the key is missing or null.
    const Json* optional(std::string_view key) const {
        const auto it = value_.find(key);
        if (it == value_.end() || it->is_null()) return nullptr;
        return &*it;
    }
    const Json& required(std::string_view key) const {
        const Json* value = optional(key);
        // The message tells a null value apart from an absent key, although both fail.
        if (!value)
            fail(join(path_, key),
                 value_.contains(key) ? "required value is null" : "required key is missing");
        return *value;
    }
    std::string pathOf(std::string_view key) const { return join(path_, key); }
    const std::string& path() const { return path_; }

private:
    const Json& value_;
    std::string path_;
};

// Any number kind is accepted; integers are converted to double.
double readDouble(const Json& v, const std::string& path) {
    if (!v.is_number()) ObjectReader::fail(path, "expected a number, found " + typeName(v));
    return v.get<double>();
}

std::int64_t readInt(const Json& v, const std::string& path) {
    // is_number_integer is also true for unsigned numbers, so those are excluded here and handled
    // below.
    if (v.is_number_integer() && !v.is_number_unsigned()) return v.get<std::int64_t>();
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return static_cast<std::int64_t>(u);
        ObjectReader::fail(path, "integer out of range");
    }
    // A float that is whole and within the int64 range is accepted. 7.0 gives 7, while 7.5 fails
    // with "expected an integer, found 7.5".
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (std::trunc(d) == d && d >= -9.2233720368547758e18 && d < 9.2233720368547758e18)
            return static_cast<std::int64_t>(d);
        ObjectReader::fail(path, "expected an integer, found " + v.dump());
    }
    ObjectReader::fail(path, "expected an integer, found " + typeName(v));
}

// The 0 to 4294967295 range is checked after readInt, so a value outside int64 fails there with
// readInt's message.
std::uint32_t readUInt32(const Json& v, const std::string& path) {
    const std::int64_t i = readInt(v, path);
    if (i < 0 || i > std::numeric_limits<std::uint32_t>::max())
        ObjectReader::fail(path, "integer out of range");
    return static_cast<std::uint32_t>(i);
}

bool readBool(const Json& v, const std::string& path) {
    if (!v.is_boolean()) ObjectReader::fail(path, "expected a boolean, found " + typeName(v));
    return v.get<bool>();
}

// Returns a reference into the tree, valid for as long as the parsed Json lives.
const std::string& readString(const Json& v, const std::string& path) {
    if (!v.is_string()) ObjectReader::fail(path, "expected a string, found " + typeName(v));
    return v.get_ref<const std::string&>();
}

Uuid readUuid(const Json& v, const std::string& path) {
    const auto uuid = Uuid::fromString(readString(v, path));
    // dump() shows the offending string with its quotes.
    if (!uuid) ObjectReader::fail(path, "not a UUID: " + v.dump());
    return *uuid;
}

Date readDate(const Json& v, const std::string& path) {
    const auto date = parseIsoDate(readString(v, path));
    if (!date) ObjectReader::fail(path, "not an ISO 8601 date in whole seconds: " + v.dump());
    return *date;
}

Bytes readBytes(const Json& v, const std::string& path) {
    auto bytes = base64Decode(readString(v, path));
    if (!bytes) ObjectReader::fail(path, "not valid Base64");
    return std::move(*bytes);
}

template <class E>
E readEnum(const Json& v, const std::string& path) {
    const auto value = fromRaw<E>(readString(v, path));
    if (!value) ObjectReader::fail(path, "unknown value " + v.dump());
    return *value;
}

template <class T, class F>
std::vector<T> readArray(const Json& v, const std::string& path, F readElement) {
    if (!v.is_array()) ObjectReader::fail(path, "expected an array, found " + typeName(v));
    std::vector<T> out;
    out.reserve(v.size());
    for (std::size_t i = 0; i < v.size(); ++i)
        out.push_back(readElement(v[i], path + "[" + std::to_string(i) + "]"));
    return out;
}

// Maps keyed by fence id are JSON objects keyed by the UUID strings.
template <class T, class F>
std::map<Uuid, T> readUuidMap(const Json& v, const std::string& path, F readElement) {
    if (!v.is_object()) ObjectReader::fail(path, "expected an object, found " + typeName(v));
    std::map<Uuid, T> out;
    // nlohmann::json iterates object keys in sorted order by default. With insert_or_assign, when
    // two key spellings name one UUID, the one iterated later wins.
    for (auto it = v.begin(); it != v.end(); ++it) {
        const std::string elementPath = path + "." + it.key();
        const auto key = Uuid::fromString(it.key());
        if (!key) ObjectReader::fail(elementPath, "key is not a UUID");
        out.insert_or_assign(*key, readElement(it.value(), elementPath));
    }
    return out;
}

// Leaves field untouched when the key is missing or null, so it keeps the default already in it.
template <class T, class Read>
void readOptional(const ObjectReader& o, std::string_view key, T& field, Read read) {
    if (const Json* v = o.optional(key)) field = read(*v, o.pathOf(key));
}

StoredRect readRect(const Json& v, const std::string& path) {
    const ObjectReader o(v, path);
    // Braced-initializer elements are evaluated left to right, so a bad x is reported before a bad
    // y.
    return {readDouble(o.required("x"), o.pathOf("x")), readDouble(o.required("y"), o.pathOf("y")),
            readDouble(o.required("width"), o.pathOf("width")),
            readDouble(o.required("height"), o.pathOf("height"))};
}

FenceItem readItem(const Json& v, const std::string& path) {
    const ObjectReader o(v, path);
    FenceItem item;
    // Required keys are checked in this order; addedAt and managed are optional.
    item.id = readUuid(o.required("id"), o.pathOf("id"));
    item.bookmark = readBytes(o.required("bookmark"), o.pathOf("bookmark"));
    item.fallbackName = readString(o.required("fallbackName"), o.pathOf("fallbackName"));
    readOptional(o, "addedAt", item.addedAt, readDate);
    readOptional(o, "managed", item.managed, readBool);
    return item;
}

FenceFolderRef readFolderRef(const Json& v, const std::string& path) {
    const ObjectReader o(v, path);
    return {readBytes(o.required("bookmark"), o.pathOf("bookmark")),
            readString(o.required("fallbackPath"), o.pathOf("fallbackPath"))};
}

FenceSource readSource(const Json& v, const std::string& path) {
    const ObjectReader o(v, path);
    // kind is checked before the payload, and only the payload it names is read; the other one is
    // never examined.
    const std::string& kind = readString(o.required("kind"), o.pathOf("kind"));
    if (kind == "items")
        return FenceSource::items(readArray<FenceItem>(o.required("items"), o.pathOf("items"), readItem));
    if (kind == "folder") return FenceSource::folder(readFolderRef(o.required("folder"), o.pathOf("folder")));
    // fail never returns, so no value is needed after it.
    ObjectReader::fail(o.pathOf("kind"), "unknown value \"" + kind + "\"");
}

Fence readFence(const Json& v, const std::string& path) {
    const ObjectReader o(v, path);
    Fence fence;
    // The five required fields are checked in this order, before any optional one.
    fence.id = readUuid(o.required("id"), o.pathOf("id"));
    fence.title = readString(o.required("title"), o.pathOf("title"));
    fence.frame = readRect(o.required("frame"), o.pathOf("frame"));
    fence.collapsed = readBool(o.required("collapsed"), o.pathOf("collapsed"));
    fence.source = readSource(o.required("source"), o.pathOf("source"));
    readOptional(o, "expandedHeight", fence.expandedHeight, readDouble);
    readOptional(o, "tint", fence.tint, readEnum<FenceTint>);
    readOptional(o, "sortOrder", fence.sortOrder, readEnum<FenceSortOrder>);
    if (const Json* size = o.optional("iconSize")) fence.iconSize = readDouble(*size, o.pathOf("iconSize"));
    readOptional(o, "opacity", fence.opacity, readDouble);
    readOptional(o, "cornerRadius", fence.cornerRadius, readDouble);
    readOptional(o, "clearGlass", fence.clearGlass, readBool);
    readOptional(o, "zIndex", fence.zIndex, readInt);
    return fence;
}

LayoutSnapshot readSnapshot(const Json& v, const std::string& path) {
    const ObjectReader o(v, path);
    LayoutSnapshot snapshot;
    // All six keys are required and checked in this order; every map key must be a UUID.
    snapshot.id = readUuid(o.required("id"), o.pathOf("id"));
    snapshot.name = readString(o.required("name"), o.pathOf("name"));
    snapshot.date = readDate(o.required("date"), o.pathOf("date"));
    snapshot.frames = readUuidMap<StoredRect>(o.required("frames"), o.pathOf("frames"), readRect);
    snapshot.collapsed = readUuidMap<bool>(o.required("collapsed"), o.pathOf("collapsed"), readBool);
    snapshot.zIndexes = readUuidMap<std::int64_t>(o.required("zIndexes"), o.pathOf("zIndexes"), readInt);
    return snapshot;
}

AppSettings readSettings(const Json& v, const std::string& path) {
    const ObjectReader o(v, path);
    AppSettings s;
    readOptional(o, "launchAtLogin", s.launchAtLogin, readBool);
    readOptional(o, "globalIconSize", s.globalIconSize, readDouble);
    readOptional(o, "fencesHidden", s.fencesHidden, readBool);
    readOptional(o, "hideRealDesktopIcons", s.hideRealDesktopIcons, readBool);
    readOptional(o, "showFenceShadows", s.showFenceShadows, readBool);
    // Both hot key numbers are read first and then applied to s together through
    // setHotKeyFromStored.
    StoredKeyCombination hotKey;
    readOptional(o, "hotkeyKeyCode", hotKey.keyCode, readUInt32);
    readOptional(o, "hotkeyModifiers", hotKey.modifiers, readUInt32);
    setHotKeyFromStored(s, hotKey);
    readOptional(o, "hasCompletedFirstRun", s.hasCompletedFirstRun, readBool);
    readOptional(o, "cleanModeActive", s.cleanModeActive, readBool);
    readOptional(o, "realIconsHiddenByClean", s.realIconsHiddenByClean, readBool);
    readOptional(o, "doubleClickToggle", s.doubleClickToggle, readBool);
    // A missing or null list leaves the default empty list.
    if (const Json* list = o.optional("layoutSnapshots"))
        s.layoutSnapshots = readArray<LayoutSnapshot>(*list, o.pathOf("layoutSnapshots"), readSnapshot);
    return s;
}

FenceDocument readDocument(const Json& v) {
    // The root path is empty, so top-level key errors read as "version: ..." and a non-object root
    // carries no path.
    const ObjectReader o(v, "");
    FenceDocument document;
    document.version = readInt(o.required("version"), o.pathOf("version"));
    document.fences = readArray<Fence>(o.required("fences"), o.pathOf("fences"), readFence);
    document.settings = readSettings(o.required("settings"), o.pathOf("settings"));
    return document;
}

}  // namespace

DocumentDecodeResult readChecked(std::string_view text) {
    DocumentDecodeResult result;
    Json json;
    try {
        // Parses the whole text at once; syntax errors throw here.
        json = Json::parse(text.begin(), text.end());
    } catch (const Json::exception& e) {
        // Besides syntax errors, a number too large for a double ("1e400") is reported here.
        result.error = {"", std::string("malformed JSON: ") + e.what()};
        return result;
    }
    try {
        result.document = readDocument(json);
    } catch (const DecodeFailure& failure) {
        result.error = {failure.path, failure.message};
    } catch (const Json::exception& e) {
        result.error = {"", e.what()};
    }
    // On success error stays default-constructed; on failure document stays absent.
    return result;
}

}  // namespace zandle::documentjson
