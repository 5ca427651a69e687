#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ZandleCore/Model/DocumentJson.h"
#include "ZandleCore/Runtime/IsoDate.h"

namespace zandle {
namespace {

using namespace std::chrono_literals;

Uuid uuid(const char* text) {
    return *Uuid::fromString(text);
}

const char* const fenceA = "11111111-1111-4111-8111-111111111111";
const char* const fenceB = "22222222-2222-4222-8222-222222222222";

FenceDocument richDocument() {
    FenceDocument d;
    d.version = 7;
    Fence collection;
    collection.id = uuid(fenceA);
    collection.title = "工作 \"quotes\" \\ and\nnewline";
    collection.frame = {100.5, -20, 300, 200};
    collection.collapsed = true;
    collection.expandedHeight = 240;
    collection.tint = FenceTint::graphite;
    collection.sortOrder = FenceSortOrder::dateAdded;
    collection.iconSize = 48;
    collection.opacity = 0.82;
    collection.cornerRadius = 4;
    collection.clearGlass = true;
    collection.zIndex = -3;
    FenceItem item;
    item.id = uuid("33333333-3333-4333-8333-333333333333");
    item.bookmark = {0, 1, 2, 250, 255};
    item.fallbackName = "report.pdf";
    item.addedAt = *parseIsoDate("2024-05-01T08:30:00Z");
    item.managed = true;
    collection.source = FenceSource::items({item, FenceItem{}});

    Fence portal;
    portal.id = uuid(fenceB);
    portal.title = "";
    portal.frame = {0, 0, 400, 300};
    portal.source = FenceSource::folder({{9, 8, 7}, "/home/user/Desktop"});
    d.fences = {collection, portal};

    AppSettings& s = d.settings;
    s.launchAtLogin = true;
    s.globalIconSize = 80;
    s.fencesHidden = true;
    s.hideRealDesktopIcons = true;
    s.showFenceShadows = false;
    s.hotKey = {XK_n, KeyModifiers::control | KeyModifiers::shift | KeyModifiers::alt | KeyModifiers::super};
    s.storedHotKey = StoredKeyCombination{45, 4294967295u};
    s.hasCompletedFirstRun = true;
    s.cleanModeActive = true;
    s.realIconsHiddenByClean = true;
    s.doubleClickToggle = false;
    LayoutSnapshot snapshot;
    snapshot.id = uuid("44444444-4444-4444-8444-444444444444");
    snapshot.name = "快照 03-03 09:05";
    snapshot.date = *parseIsoDate("2025-03-03T09:05:00Z");
    snapshot.frames = {{uuid(fenceA), {1, 2, 3, 4}}, {uuid(fenceB), {5, 6, 7, 8}}};
    snapshot.collapsed = {{uuid(fenceA), true}};
    snapshot.zIndexes = {{uuid(fenceB), 12}};
    s.layoutSnapshots = {snapshot, LayoutSnapshot{}};
    return d;
}

FenceDocument decodeOrFail(const std::string& json) {
    auto result = decodeDocument(json);
    EXPECT_TRUE(result.document) << result.error.describe();
    return result.document.value_or(FenceDocument{});
}

TEST(DocumentJson, WrittenDocumentReadsBackEqualAndWritesTheSameText) {
    const FenceDocument original = richDocument();
    const auto text = encodeDocument(original);
    ASSERT_TRUE(text);
    const FenceDocument decoded = decodeOrFail(*text);
    EXPECT_EQ(decoded, original);
    EXPECT_EQ(encodeDocument(decoded), text);
}

TEST(DocumentJson, OnlyRequiredKeysReadWithEveryDefault) {
    const FenceDocument d = decodeOrFail(R"({
        "version": 1, "settings": {},
        "fences": [{"id": "11111111-1111-4111-8111-111111111111", "title": "t",
                    "frame": {"x": 1, "y": 2, "width": 3, "height": 4}, "collapsed": false,
                    "source": {"kind": "items",
                               "items": [{"id": "33333333-3333-4333-8333-333333333333",
                                          "bookmark": "", "fallbackName": "a"}]}}]})");
    ASSERT_EQ(d.fences.size(), 1u);
    Fence expected;
    expected.id = uuid(fenceA);
    expected.title = "t";
    expected.frame = {1, 2, 3, 4};
    FenceItem item;
    item.id = uuid("33333333-3333-4333-8333-333333333333");
    item.fallbackName = "a";
    expected.source = FenceSource::items({item});
    EXPECT_EQ(d.fences[0], expected);
    EXPECT_EQ(d.fences[0].tint, FenceTint::neutral);
    EXPECT_FALSE(d.fences[0].iconSize);
    EXPECT_EQ(d.fences[0].opacity, 1.0);
    EXPECT_EQ(d.fences[0].cornerRadius, 18.0);
    EXPECT_EQ(d.fences[0].source.itemList()->at(0).addedAt, Date{});
    EXPECT_EQ(d.settings, AppSettings{});
    EXPECT_EQ(d.settings.globalIconSize, 64.0);
    EXPECT_EQ(d.settings.hotKey, (KeyCombination{XK_f, KeyModifiers::control | KeyModifiers::alt}));
    EXPECT_EQ(storedHotKey(d.settings), (StoredKeyCombination{3, 6144}));
    EXPECT_TRUE(d.settings.showFenceShadows);
    EXPECT_TRUE(d.settings.doubleClickToggle);
}

TEST(DocumentJson, NullOptionalKeysTakeTheirDefaults) {
    const FenceDocument d =
        decodeOrFail(R"({"version": 3, "fences": [{"id": "11111111-1111-4111-8111-111111111111",
        "title": "", "frame": {"x": 0, "y": 0, "width": 1, "height": 1}, "collapsed": true,
        "source": {"kind": "items", "items": []}, "tint": null, "iconSize": null, "opacity": null, "zIndex": null}],
        "settings": {"globalIconSize": null, "layoutSnapshots": null}})");
    ASSERT_EQ(d.fences.size(), 1u);
    EXPECT_EQ(d.version, 3);
    EXPECT_EQ(d.fences[0].tint, FenceTint::neutral);
    EXPECT_FALSE(d.fences[0].iconSize);
    EXPECT_EQ(d.fences[0].opacity, 1.0);
    EXPECT_EQ(d.settings.globalIconSize, 64.0);
}

// The hot key's stored numbers become a combination where the document is read, and the same
// numbers are written back wherever the combination cannot say all they say.
TEST(DocumentJson, TheStoredHotKeyReadsAsACombinationAndWritesBackItsOwnNumbers) {
    constexpr KeyModifiers ctrlAlt = KeyModifiers::control | KeyModifiers::alt;
    constexpr KeyModifiers all = ctrlAlt | KeyModifiers::shift | KeyModifiers::super;
    struct Case {
        const char* name;
        StoredKeyCombination stored;
        KeyCombination read;
        StoredKeyCombination written;
    };
    const Case cases[] = {
        {"the default Ctrl+Alt+F", {3, 6144}, {XK_f, ctrlAlt}, {3, 6144}},
        {"every mask bit set", {45, 4294967295u}, {XK_n, all}, {45, 4294967295u}},
        {"a key code no key has", {0x34, 6144}, {keysyms::noSymbol, ctrlAlt}, {0x34, 6144}},
        {"the largest key code",
         {4294967295u, 256},
         {keysyms::noSymbol, KeyModifiers::super},
         {4294967295u, 256}},
        {"right-hand modifiers",
         {0x7A, 8192 | 32768},
         {XK_F1, KeyModifiers::control | KeyModifiers::shift},
         {0x7A, 8192 | 32768}},
        {"Caps Lock beside Control", {0, 1024 | 4096}, {XK_a, KeyModifiers::control}, {0, 1024 | 4096}},
        {"no modifiers", {0x31, 0}, {XK_space, KeyModifiers::none}, {0x31, 0}},
        {"the early Option+Caps Lock default", {17, 3072}, {XK_t, ctrlAlt}, {17, 6144}},
        {"the early default on a key code no key has",
         {0x34, 3072},
         {keysyms::noSymbol, ctrlAlt},
         {0x34, 6144}},
    };
    for (const Case& c : cases) {
        const std::string json = R"({"version": 1, "fences": [], "settings": {"hotkeyKeyCode": )" +
                                 std::to_string(c.stored.keyCode) + R"(, "hotkeyModifiers": )" +
                                 std::to_string(c.stored.modifiers) + "}}";
        // The fast reader leaves a text with a byte order mark to the checked reader: both are read.
        for (const std::string& text : {json, "\xEF\xBB\xBF" + json}) {
            SCOPED_TRACE(std::string(c.name) + (text == json ? "" : ", checked reader"));
            const FenceDocument read = decodeOrFail(text);
            EXPECT_EQ(read.settings.hotKey, c.read);
            const std::optional<std::string> written = encodeDocument(read);
            ASSERT_TRUE(written);
            EXPECT_NE(written->find("\"hotkeyKeyCode\": " + std::to_string(c.written.keyCode) + ",\n"),
                      std::string::npos)
                << *written;
            EXPECT_NE(written->find("\"hotkeyModifiers\": " + std::to_string(c.written.modifiers) + ",\n"),
                      std::string::npos)
                << *written;
            const FenceDocument again = decodeOrFail(*written);
            EXPECT_EQ(again, read);
            EXPECT_EQ(encodeDocument(again), written);
        }
    }
}

TEST(DocumentJson, WriterSortsKeysOmitsAbsentIconSizeAndWritesOnePayload) {
    FenceDocument d = richDocument();
    d.fences[0].iconSize.reset();
    const std::string text = *encodeDocument(d);
    EXPECT_EQ(text.find("\"iconSize\""), std::string::npos);
    // Sorted keys: within a fence "clearGlass" < "collapsed" < "cornerRadius" < "expandedHeight" < "frame".
    const auto at = [&](const char* key) { return text.find(key); };
    EXPECT_LT(at("\"clearGlass\""), at("\"collapsed\""));
    EXPECT_LT(at("\"collapsed\""), at("\"cornerRadius\""));
    EXPECT_LT(at("\"fences\""), at("\"settings\""));
    EXPECT_LT(at("\"settings\""), at("\"version\""));
    EXPECT_NE(text.find('\n'), std::string::npos);  // indented
    // The portal's source holds "folder" and never "items".
    const auto portalSource = text.find("\"kind\": \"folder\"");
    ASSERT_NE(portalSource, std::string::npos);
    EXPECT_EQ(decodeOrFail(text).fences[0].iconSize, std::nullopt);
}

TEST(DocumentJson, FolderKindIgnoresAnItemsKeyAndUnknownKeysAreDropped) {
    const std::string json = R"({"version": 1, "settings": {"future": [1, 2]}, "extra": {"x": 1},
        "fences": [{"id": "22222222-2222-4222-8222-222222222222", "title": "p", "somethingNew": true,
                    "frame": {"x": 0, "y": 0, "width": 1, "height": 1, "z": 9}, "collapsed": false,
                    "source": {"kind": "folder", "folder": {"bookmark": "CQgH", "fallbackPath": "/tmp/a"},
                               "items": "not even an array"}}]})";
    const FenceDocument d = decodeOrFail(json);
    ASSERT_TRUE(d.fences.at(0).source.isFolder());
    EXPECT_EQ(d.fences[0].source.folderRef()->bookmark, (Bytes{9, 8, 7}));
    const std::string written = *encodeDocument(d);
    for (const char* dropped : {"future", "extra", "somethingNew", "\"z\"", "not even"})
        EXPECT_EQ(written.find(dropped), std::string::npos) << dropped;
}

TEST(DocumentJson, FractionsOfASecondAreNotWritten) {
    FenceDocument d = richDocument();
    auto* items = d.fences[0].source.itemList();
    (*items)[0].addedAt = *parseIsoDate("2024-05-01T08:30:00Z") + 250ms;
    const std::string text = *encodeDocument(d);
    EXPECT_NE(text.find("\"2024-05-01T08:30:00Z\""), std::string::npos);
    EXPECT_EQ(decodeOrFail(text).fences[0].source.itemList()->at(0).addedAt,
              *parseIsoDate("2024-05-01T08:30:00Z"));
}

TEST(DocumentJson, NonFiniteNumbersMakeEncodingFailAsAWhole) {
    const double bad[] = {std::nan(""), std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity()};
    for (double value : bad) {
        FenceDocument a = richDocument();
        a.fences[1].frame.width = value;
        EXPECT_FALSE(encodeDocument(a));
        FenceDocument b = richDocument();
        b.settings.layoutSnapshots[0].frames.begin()->second.y = value;
        EXPECT_FALSE(encodeDocument(b));
        FenceDocument c = richDocument();
        c.fences[0].iconSize = value;
        EXPECT_FALSE(encodeDocument(c));
    }
}

TEST(DocumentJson, InvalidUtf8InANameDoesNotStopTheWrite) {
    FenceDocument d = richDocument();
    d.fences[0].source.itemList()->at(0).fallbackName = std::string("caf\xE9.txt");
    const auto text = encodeDocument(d);
    ASSERT_TRUE(text);
    EXPECT_EQ(decodeOrFail(*text).fences[0].source.itemList()->at(0).fallbackName, "caf\xEF\xBF\xBD.txt");
}

// A document whose parts can be broken one at a time.
std::string documentWith(const std::string& fenceExtra, const std::string& source,
                         const std::string& settings = "{}",
                         const std::string& item = R"("bookmark": "AAEC", "fallbackName": "a")") {
    return R"({"version": 1, "settings": )" + settings + R"(, "fences": [
        {"id": "11111111-1111-4111-8111-111111111111", "title": "ok",
         "frame": {"x": 0, "y": 0, "width": 1, "height": 1}, "collapsed": false,
         "source": {"kind": "items", "items": []}},
        {"id": "22222222-2222-4222-8222-222222222222", "title": "t",
         "frame": {"x": 0, "y": 0, "width": 1, "height": 1}, "collapsed": false)" +
           fenceExtra + R"(, "source": )" + source + R"(},
        {"id": "33333333-3333-4333-8333-333333333333", "title": "i",
         "frame": {"x": 0, "y": 0, "width": 1, "height": 1}, "collapsed": false,
         "source": {"kind": "items", "items": [{"id": "55555555-5555-4555-8555-555555555555", )" +
           item + R"(}]}}]})";
}
const std::string okSource = R"({"kind": "items", "items": []})";

TEST(DocumentJson, EveryKindOfErrorMakesTheWholeDocumentUnreadableAndSaysWhere) {
    ASSERT_TRUE(decodeDocument(documentWith("", okSource)).document);
    const struct {
        const char* what;
        std::string json;
        std::string path;
    } cases[] = {
        {"malformed JSON", R"({"version": 1, "fences": [)", ""},
        {"not an object", "[1, 2]", ""},
        {"missing required key at depth", documentWith("", okSource, "{}", R"("bookmark": "AAEC")"),
         "fences[2].source.items[0].fallbackName"},
        {"missing top-level key", R"({"version": 1, "fences": []})", "settings"},
        {"required key null", documentWith("", R"({"kind": "folder", "folder": null})"),
         "fences[1].source.folder"},
        {"wrong type for an optional key", documentWith(R"(, "opacity": "0.5")", okSource),
         "fences[1].opacity"},
        {"wrong type for an optional setting", documentWith("", okSource, R"({"doubleClickToggle": 1})"),
         "settings.doubleClickToggle"},
        {"tint red", documentWith(R"(, "tint": "red")", okSource), "fences[1].tint"},
        {"unknown sort order", documentWith(R"(, "sortOrder": "size")", okSource), "fences[1].sortOrder"},
        {"kind list", documentWith("", R"({"kind": "list", "items": []})"), "fences[1].source.kind"},
        {"date with a fraction",
         documentWith("", okSource, "{}",
                      R"("bookmark": "", "fallbackName": "a", "addedAt": "2024-05-01T08:30:00.5Z")"),
         "fences[2].source.items[0].addedAt"},
        {"invalid Base64", documentWith("", okSource, "{}", R"("bookmark": "AAE", "fallbackName": "a")"),
         "fences[2].source.items[0].bookmark"},
        {"bad UUID",
         documentWith(R"(, "zIndex": 1)", okSource, "{}", R"("bookmark": "", "fallbackName": "a", "id": 5)"),
         "fences[2].source.items[0].id"},
        {"fractional zIndex", documentWith(R"(, "zIndex": 1.5)", okSource), "fences[1].zIndex"},
        {"number too large for a double", documentWith(R"(, "opacity": 1e400)", okSource), ""},
        {"negative key code", documentWith("", okSource, R"({"hotkeyKeyCode": -1})"),
         "settings.hotkeyKeyCode"},
        {"snapshot keyed by a non-UUID",
         documentWith("", okSource,
                      R"({"layoutSnapshots": [{"id": "44444444-4444-4444-8444-444444444444", "name": "n",
                           "date": "2024-05-01T08:30:00Z", "frames": {"nope": {"x": 0, "y": 0, "width": 1, "height": 1}},
                           "collapsed": {}, "zIndexes": {}}]})"),
         "settings.layoutSnapshots[0].frames.nope"},
    };
    for (const auto& c : cases) {
        const auto result = decodeDocument(c.json);
        EXPECT_FALSE(result.document) << c.what;
        EXPECT_EQ(result.error.path, c.path) << c.what << ": " << result.error.describe();
        EXPECT_FALSE(result.error.message.empty()) << c.what;
    }
}

}  // namespace
}  // namespace zandle
