#include "Platform/DesktopShell/Backends/AccessibilityBusReader.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <map>
#include <set>
#include <thread>

namespace zandle {
namespace {

using namespace std::chrono_literals;

// A session bus of the test's own, with the standard session services available for activation.
class PrivateBus {
public:
    PrivateBus() {
        FILE* output = popen("dbus-daemon --session --fork --print-address=1 --print-pid=1", "r");
        if (!output) return;
        char line[512];
        if (std::fgets(line, sizeof line, output)) address = std::string(line, std::strcspn(line, "\n"));
        if (std::fgets(line, sizeof line, output)) pid = std::atoi(line);
        pclose(output);
    }
    ~PrivateBus() {
        if (pid > 0) kill(pid, SIGTERM);
    }
    std::string address;
    int pid = 0;
};

constexpr const char* introspection = R"xml(<node>
  <interface name="org.a11y.Bus"><method name="GetAddress"><arg type="s" direction="out"/></method></interface>
  <interface name="org.a11y.atspi.Accessible">
    <property name="Name" type="s" access="read"/>
    <method name="GetChildren"><arg type="a(so)" direction="out"/></method>
    <method name="GetRoleName"><arg type="s" direction="out"/></method>
  </interface>
  <interface name="org.a11y.atspi.Component">
    <method name="GetExtents"><arg type="u" direction="in"/><arg type="(iiii)" direction="out"/></method>
  </interface>
</node>)xml";

// One accessible object as the fake program shows it.
struct FakeAccessible {
    std::string role;
    std::string name;
    std::vector<std::string> children;  // object paths on the same connection
    Rect extents;
    bool answersExtents = true;  // false: the call is never answered
};

// A program on the bus with an accessible tree, served from a thread of its own; it can also
// answer for org.a11y.Bus, pointing at the same bus.
class FakeProgram {
public:
    FakeProgram(const std::string& address, std::map<std::string, FakeAccessible> tree, bool ownA11yBus)
        : address_(address), tree_(std::move(tree)) {
        info_ = g_dbus_node_info_new_for_xml(introspection, nullptr);
        context_ = g_main_context_new();
        loop_ = g_main_loop_new(context_, false);
        std::promise<void> ready;
        auto started = ready.get_future();
        thread_ = std::thread([this, ownA11yBus, &ready] {
            g_main_context_push_thread_default(context_);
            connection_ = g_dbus_connection_new_for_address_sync(
                address_.c_str(),
                static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                  G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                nullptr, nullptr, nullptr);
            if (connection_) {
                uniqueName = g_dbus_connection_get_unique_name(connection_);
                for (const auto& [path, accessible] : tree_) {
                    (void)accessible;
                    for (int i = 1; i <= 2; ++i)
                        g_dbus_connection_register_object(connection_, path.c_str(), info_->interfaces[i],
                                                          &vtable, this, nullptr, nullptr);
                }
                if (ownA11yBus) {
                    g_dbus_connection_register_object(connection_, "/org/a11y/bus", info_->interfaces[0],
                                                      &vtable, this, nullptr, nullptr);
                    g_variant_unref(g_dbus_connection_call_sync(
                        connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                        "RequestName", g_variant_new("(su)", "org.a11y.Bus", 0u), nullptr,
                        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr));
                }
            }
            ready.set_value();
            g_main_loop_run(loop_);
            for (GDBusMethodInvocation* held : held_) g_object_unref(held);
            if (connection_) {
                g_dbus_connection_close_sync(connection_, nullptr, nullptr);
                g_object_unref(connection_);
            }
            g_main_context_pop_thread_default(context_);
        });
        started.wait();
    }
    ~FakeProgram() {
        g_main_context_invoke(
            context_,
            [](gpointer loop) -> gboolean {
                g_main_loop_quit(static_cast<GMainLoop*>(loop));
                return G_SOURCE_REMOVE;
            },
            loop_);
        thread_.join();
        g_main_loop_unref(loop_);
        g_main_context_unref(context_);
        g_dbus_node_info_unref(info_);
    }

    std::string uniqueName;

private:
    static void call(GDBusConnection*, const char*, const char* path, const char*, const char* method,
                     GVariant* arguments, GDBusMethodInvocation* invocation, gpointer self) {
        auto* program = static_cast<FakeProgram*>(self);
        const std::string name(method);
        if (name == "GetAddress") {
            g_dbus_method_invocation_return_value(invocation,
                                                  g_variant_new("(s)", program->address_.c_str()));
            return;
        }
        const FakeAccessible& accessible = program->tree_.at(path);
        if (name == "GetRoleName") {
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(s)", accessible.role.c_str()));
        } else if (name == "GetChildren") {
            GVariantBuilder children;
            g_variant_builder_init(&children, G_VARIANT_TYPE("a(so)"));
            for (const std::string& child : accessible.children)
                g_variant_builder_add(&children, "(so)", program->uniqueName.c_str(), child.c_str());
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(a(so))", &children));
        } else if (name == "GetExtents") {
            guint32 coordinates = 99;
            g_variant_get(arguments, "(u)", &coordinates);
            if (!accessible.answersExtents || coordinates != 0) {
                program->held_.push_back(G_DBUS_METHOD_INVOCATION(g_object_ref(invocation)));
                return;
            }
            const Rect& r = accessible.extents;
            g_dbus_method_invocation_return_value(
                invocation, g_variant_new("((iiii))", int(r.x), int(r.y), int(r.width), int(r.height)));
        }
    }
    static GVariant* property(GDBusConnection*, const char*, const char* path, const char*, const char*,
                              GError**, gpointer self) {
        return g_variant_new_string(static_cast<FakeProgram*>(self)->tree_.at(path).name.c_str());
    }
    static constexpr GDBusInterfaceVTable vtable = {call, property, nullptr, {}};

    std::string address_;
    std::map<std::string, FakeAccessible> tree_;
    GDBusNodeInfo* info_ = nullptr;
    GMainContext* context_ = nullptr;
    GMainLoop* loop_ = nullptr;
    GDBusConnection* connection_ = nullptr;
    std::vector<GDBusMethodInvocation*> held_;
    std::thread thread_;
};

const std::string root = "/org/a11y/atspi/accessible/root";

// A desktop window with two icons, a file window with an icon-like child, and a pop-up menu.
std::map<std::string, FakeAccessible> desktopTree() {
    return {
        {root, {"application", "pcmanfm", {"/w/desktop", "/w/files"}, {}}},
        {"/w/desktop", {"window", "Desktop", {"/i/report", "/i/menu", "/i/notes"}, {0, 0, 1280, 800}}},
        {"/i/report", {"unknown", "report.pdf", {}, {120, 100, 102, 80}}},
        {"/i/menu", {"menu", "Open", {}, {5, 5, 50, 20}}},
        {"/i/notes", {"icon", "My Notes.txt", {}, {2, 214, 98, 100}}},
        {"/w/files", {"frame", "Documents", {"/i/inside"}, {300, 300, 600, 400}}},
        {"/i/inside", {"unknown", "inside.txt", {}, {400, 400, 80, 80}}},
    };
}

class AccessibilityBusReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (bus.address.empty()) GTEST_SKIP() << "no dbus-daemon to run a bus of the test's own";
        setenv("DBUS_SESSION_BUS_ADDRESS", bus.address.c_str(), 1);
    }
    bool hasOwner(const char* name) {
        GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
            bus.address.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        GVariant* reply =
            g_dbus_connection_call_sync(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                        "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", name),
                                        G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
        gboolean owned = false;
        if (reply) g_variant_get(reply, "(b)", &owned);
        if (reply) g_variant_unref(reply);
        g_dbus_connection_close_sync(connection, nullptr, nullptr);
        g_object_unref(connection);
        return owned;
    }
    PrivateBus bus;
};

TEST_F(AccessibilityBusReaderTest, ReadsTheIconsOfTheDesktopWindowsOfTheProgramByItsProcess) {
    FakeProgram program(bus.address, desktopTree(), true);
    const std::vector<AccessibleItem> expected = {{"report.pdf", "unknown", {120, 100, 102, 80}},
                                                  {"My Notes.txt", "icon", {2, 214, 98, 100}}};
    EXPECT_EQ(readAccessibleDesktopItems(std::uint32_t(getpid()), "pcmanfm", 5s), expected);
    // Without a process id, by the application's name.
    EXPECT_EQ(readAccessibleDesktopItems(0, "pcmanfm", 5s), expected);
    EXPECT_TRUE(readAccessibleDesktopItems(0, "caja", 5s).empty());
    // Another process is not the program.
    EXPECT_TRUE(readAccessibleDesktopItems(std::uint32_t(getpid()) + 100000, "pcmanfm", 5s).empty());
}

TEST_F(AccessibilityBusReaderTest, ReturnsWhatItReadWhenTheDeadlinePasses) {
    auto tree = desktopTree();
    tree["/i/notes"].answersExtents = false;  // the program hangs on the second icon
    FakeProgram program(bus.address, tree, true);
    const auto start = std::chrono::steady_clock::now();
    const std::vector<AccessibleItem> items =
        readAccessibleDesktopItems(std::uint32_t(getpid()), "pcmanfm", 700ms);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(items, (std::vector<AccessibleItem>{{"report.pdf", "unknown", {120, 100, 102, 80}}}));
    EXPECT_GE(took, 600ms);
    EXPECT_LT(took, 3s) << "a program that does not answer holds the reading past its deadline";
}

TEST_F(AccessibilityBusReaderTest, NeverStartsTheAccessibilityBus) {
    // The bus could start the accessibility bus launcher on demand; a reading must not.
    FakeProgram program(bus.address, desktopTree(), false);
    EXPECT_TRUE(readAccessibleDesktopItems(std::uint32_t(getpid()), "pcmanfm", 2s).empty());
    EXPECT_FALSE(hasOwner("org.a11y.Bus"));
}

}  // namespace
}  // namespace zandle
