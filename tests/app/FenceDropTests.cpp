/*
 * Tests FenceDrop, which turns a drop on a fence into calls on a FenceDropTarget, given the
 * dropped mime data, the fence and an optional item to land before. A drag started by this process
 * is recognised when its private payload names the same item as FenceDrag::current(), the
 * process-wide record that makeItemMimeData sets. Such a drag reorders within its fence or
 * transfers to another, and the record is cleared. Other drags fall back to their local file URLs:
 * one addItems call per file for a collection, one moveIntoPortal call for a portal.
 * RecordingTarget writes each call out as text, so tests compare the exact calls and their order.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QMimeData>
#include <QUrl>

#include "Zandle/DragDrop/FenceDrop.h"
#include "Zandle/DragDrop/FenceDropTarget.h"

namespace zandle {
namespace {

using Calls = std::vector<std::string>;
using Kind = FenceDropTarget::FenceKind;

// Fences by kind, and every store call made, written out.
class RecordingTarget final : public FenceDropTarget {
public:
    // Fence ids with their kinds; an id not in the map counts as a fence that no longer exists.
    std::map<Uuid, Kind> fences;
    Calls calls;

    std::optional<Kind> fenceKind(const Uuid& id) const override {
        const auto it = fences.find(id);
        return it == fences.end() ? std::nullopt : std::optional(it->second);
    }
    // Fixed so the test of the application's own files can name paths under it.
    Path dataDirectory() const override { return "/home/u/.local/share/Zandle"; }
    // One line per call, naming the method and its ids in order; "none" marks a move with no item
    // to land before.
    void moveItem(const Uuid& fenceID, const Uuid& itemID, std::optional<Uuid> before) override {
        calls.push_back("moveItem " + fenceID.toString() + " " + itemID.toString() + " before " +
                        (before ? before->toString() : "none"));
    }
    void transferItem(const Uuid& itemID, const Uuid& from, const Uuid& to) override {
        calls.push_back("transferItem " + itemID.toString() + " " + from.toString() + " " + to.toString());
    }
    void addItems(const std::vector<Path>& urls, const Uuid& fenceID, bool dedupe) override {
        calls.push_back("addItems " + join(urls) + " " + fenceID.toString() + (dedupe ? " dedupe" : ""));
    }
    void moveIntoPortal(const Uuid& fenceID, const std::vector<Path>& urls) override {
        calls.push_back("moveIntoPortal " + fenceID.toString() + " " + join(urls));
    }

private:
    // Comma-separated with no trailing comma; since each drop passes one path, one line shows one
    // file.
    static std::string join(const std::vector<Path>& urls) {
        std::string text;
        for (const auto& u : urls) text += (text.empty() ? "" : ",") + u.string();
        return text;
    }
};

// URLs are passed as written, so percent escapes and trailing slashes reach FenceDrop as a file
// manager would send them.
std::unique_ptr<QMimeData> filesDrag(const std::vector<QString>& urls) {
    auto mime = std::make_unique<QMimeData>();
    QList<QUrl> list;
    for (const auto& u : urls) list.push_back(QUrl(u));
    mime->setUrls(list);
    return mime;
}

class FenceDropTest : public ::testing::Test {
protected:
    std::shared_ptr<RecordingTarget> target = std::make_shared<RecordingTarget>();
    FenceDrop drop{target};
    Uuid collection = Uuid::random();
    Uuid other = Uuid::random();
    Uuid portal = Uuid::random();
    Uuid item = Uuid::random();
    // Text forms of the ids, used to spell out the expected calls.
    std::string C = collection.toString(), O = other.toString(), P = portal.toString(), I = item.toString();

    void SetUp() override {
        target->fences = {{collection, Kind::collection}, {other, Kind::collection}, {portal, Kind::portal}};
        // FenceDrag::current() is shared by the whole process, so it is cleared before and after
        // each test to keep one test's drag record from steering another's drops.
        FenceDrag::current().reset();
    }
    void TearDown() override { FenceDrag::current().reset(); }

    // A drag of `item` started in fence `from`, as the item view starts it.
    std::unique_ptr<QMimeData> itemDrag(const Uuid& from, std::optional<Path> file = std::nullopt) {
        // makeItemMimeData also records the drag as current, as starting a real drag would; the
        // caller owns the returned mime data.
        return std::unique_ptr<QMimeData>(FenceDrag::makeItemMimeData({from, item}, file, "report.pdf"));
    }
};

TEST_F(FenceDropTest, EachDroppedFileIsOneStoreCall) {
    const auto three = filesDrag({"file:///home/u/Desktop/a.txt", "file:///home/u/Desktop/b%20c.pdf",
                                  "file:///home/u/Desktop/Folder/"});
    const Uuid before = Uuid::random();
    EXPECT_TRUE(drop.handleDrop(*three, collection, before));  // the position is ignored for files
    EXPECT_TRUE(drop.handleDrop(*three, portal, std::nullopt));
    // One call per file in drop order, with %20 decoded to a space and the folder's trailing slash
    // dropped; a collection asks for duplicates to be skipped, and a portal has the files moved
    // in.
    EXPECT_EQ(target->calls, (Calls{
                                 "addItems /home/u/Desktop/a.txt " + C + " dedupe",
                                 "addItems /home/u/Desktop/b c.pdf " + C + " dedupe",
                                 "addItems /home/u/Desktop/Folder " + C + " dedupe",
                                 "moveIntoPortal " + P + " /home/u/Desktop/a.txt",
                                 "moveIntoPortal " + P + " /home/u/Desktop/b c.pdf",
                                 "moveIntoPortal " + P + " /home/u/Desktop/Folder",
                             }));
}

TEST_F(FenceDropTest, ItemDroppedInItsOwnFenceIsReordered) {
    const Uuid before = Uuid::random();
    EXPECT_TRUE(drop.handleDrop(*itemDrag(collection, "/d/report.pdf"), collection, before));
    // The drop used the record, so it is cleared; the next itemDrag records it again.
    EXPECT_FALSE(FenceDrag::current().has_value());
    EXPECT_TRUE(drop.handleDrop(*itemDrag(collection, "/d/report.pdf"), collection, std::nullopt));
    EXPECT_EQ(target->calls, (Calls{"moveItem " + C + " " + I + " before " + before.toString(),
                                    "moveItem " + C + " " + I + " before none"}));
}

TEST_F(FenceDropTest, ItemDroppedOnAnotherFenceIsTransferred) {
    // Dropped on another fence, collection or portal alike, the item is transferred from
    // collection, and the position given takes no part in the call.
    EXPECT_TRUE(drop.handleDrop(*itemDrag(collection, "/d/report.pdf"), other, Uuid::random()));
    EXPECT_TRUE(drop.handleDrop(*itemDrag(collection, "/d/report.pdf"), portal, std::nullopt));
    EXPECT_EQ(target->calls,
              (Calls{"transferItem " + I + " " + C + " " + O, "transferItem " + I + " " + C + " " + P}));
    EXPECT_FALSE(FenceDrag::current().has_value());
}

TEST_F(FenceDropTest, ItemOfAPortalIsAcceptedButNotTransferred) {
    // Accepted, yet an item from a portal is neither transferred nor added through its file URL,
    // and the record is still cleared.
    EXPECT_TRUE(drop.handleDrop(*itemDrag(portal, "/portal/x.txt"), collection, std::nullopt));
    EXPECT_TRUE(target->calls.empty());
    EXPECT_FALSE(FenceDrag::current().has_value());
}

// Without a drag of this process on record the private type is no use: the files decide.
TEST_F(FenceDropTest, PrivateTypeWithoutCurrentFallsThroughToFiles) {
    auto withFile = itemDrag(other, "/d/report.pdf");
    auto withoutFile = itemDrag(other);
    // Both payloads carry the private type, but with the record cleared only the one with a file
    // URL has anything usable; the other is refused.
    FenceDrag::current().reset();
    EXPECT_TRUE(drop.handleDrop(*withFile, collection, std::nullopt));
    EXPECT_FALSE(drop.handleDrop(*withoutFile, collection, std::nullopt));
    EXPECT_EQ(target->calls, (Calls{"addItems /d/report.pdf " + C + " dedupe"}));
}

// A stale record (an earlier drag that ended outside every fence) does not hijack a drag of
// another item, such as one from another Zandle process.
TEST_F(FenceDropTest, PayloadOfAnotherItemIsNotTheRecordedDrag) {
    auto foreign = itemDrag(other, "/elsewhere/notes.txt");
    const Uuid staleItem = Uuid::random();
    // The record names a different item than the payload, so the payload is treated as files and
    // the record is left as it was.
    FenceDrag::current() = FenceDrag::Ref{other, staleItem};
    EXPECT_TRUE(drop.handleDrop(*foreign, collection, std::nullopt));
    EXPECT_EQ(target->calls, (Calls{"addItems /elsewhere/notes.txt " + C + " dedupe"}));
    EXPECT_EQ(FenceDrag::current(), (FenceDrag::Ref{other, staleItem}));
}

TEST_F(FenceDropTest, DropsWithNothingUsableAreRefused) {
    QMimeData empty;
    QMimeData text;
    text.setText("/home/u/Desktop/a.txt");
    // A web URL and a file URL with a host are not local files, and plain text is not a URL at
    // all.
    const auto web = filesDrag({"https://example.org/a.txt", "file://otherhost/home/u/a.txt"});
    for (const QMimeData* mime : {static_cast<const QMimeData*>(&empty), static_cast<const QMimeData*>(&text),
                                  static_cast<const QMimeData*>(web.get())}) {
        // The type check made while dragging and the drop itself refuse alike.
        EXPECT_FALSE(FenceDrop::offersAcceptedType(*mime));
        EXPECT_FALSE(drop.handleDrop(*mime, collection, std::nullopt));
    }
    EXPECT_TRUE(target->calls.empty());
}

TEST_F(FenceDropTest, FilesOnAFenceThatIsGoneAreAcceptedAndIgnored) {
    // The fence id is unknown to the target: the drop is accepted but makes no call.
    EXPECT_TRUE(drop.handleDrop(*filesDrag({"file:///home/u/Desktop/a.txt"}), Uuid::random(), std::nullopt));
    EXPECT_TRUE(target->calls.empty());
}

TEST_F(FenceDropTest, ZandlesOwnFilesAreNotTaken) {
    const QString data = "file:///home/u/.local/share/Zandle";
    const auto mime =
        filesDrag({data, data + "/fences.json", data + "/FencedItems",
                   data + "/FencedItems/" + QString::fromStdString(O), "file:///home/u/.local", "file:///",
                   data + "/FencedItems/" + QString::fromStdString(O) + "/kept.txt"});
    // Refused: the data directory itself, fences.json, FencedItems, a fence's folder in it, and
    // the ancestors .local and root. Only a file inside a fence's folder is added, and the drop is
    // still accepted.
    EXPECT_TRUE(drop.handleDrop(*mime, collection, std::nullopt));
    EXPECT_EQ(target->calls, (Calls{"addItems /home/u/.local/share/Zandle/FencedItems/" + O + "/kept.txt " +
                                    C + " dedupe"}));
}

TEST(FenceDrag, ItemPayloadCarriesTheIdAndTheFile) {
    const FenceDrag::Ref ref{Uuid::random(), Uuid::random()};
    std::unique_ptr<QMimeData> mime(
        FenceDrag::makeItemMimeData(ref, Path("/data/A B/report.pdf"), "report.pdf"));
    // The private type's data is the item ID as text, and the file rides along as a local URL with
    // its space kept.
    EXPECT_TRUE(FenceDrag::mimeType().endsWith(".dragitem"));
    EXPECT_EQ(FenceDrag::current(), ref);
    EXPECT_EQ(mime->data(FenceDrag::mimeType()).toStdString(), ref.itemID.toString());
    ASSERT_EQ(mime->urls().size(), 1);
    EXPECT_EQ(mime->urls().front().toLocalFile().toStdString(), "/data/A B/report.pdf");
    EXPECT_TRUE(FenceDrop::offersAcceptedType(*mime));

    const FenceDrag::Ref missing{Uuid::random(), Uuid::random()};
    // Without a file the payload has no URLs, yet the private type alone is enough to offer the
    // drop, and the record still changes to the new drag.
    std::unique_ptr<QMimeData> bare(FenceDrag::makeItemMimeData(missing, std::nullopt, "gone.txt"));
    EXPECT_EQ(FenceDrag::current(), missing);
    EXPECT_FALSE(bare->hasUrls());
    EXPECT_TRUE(FenceDrop::offersAcceptedType(*bare));
    // Reset here because this test is outside the fixture whose TearDown clears the record.
    FenceDrag::current().reset();
}

}  // namespace
}  // namespace zandle
