/*
 * Reads a program's desktop icons from AT-SPI with nothing but blocking GDBus calls.
 * readAccessibleDesktopItems picks the session bus address, asks org.a11y.Bus there for the
 * accessibility bus address, and connects to that bus. findProgram then picks the program's unique
 * connection by pid or by root name, and the search walks root → "window" children → item
 * children. Every call goes through one DeadlineCaller, so the whole read shares one time budget.
 * Variant and Connection release replies and connections on every return path.
 */
#include "Platform/DesktopShell/Backends/AccessibilityBusReader.h"

#include <gio/gio.h>
#include <sys/stat.h>

#include <cstdlib>
#include <memory>
#include <optional>

namespace zandle {

namespace {

constexpr const char* rootPath = "/org/a11y/atspi/accessible/root";
constexpr const char* accessibleInterface = "org.a11y.atspi.Accessible";
constexpr std::uint32_t screenCoordinates = 0;  // ATSPI_COORD_TYPE_SCREEN

struct VariantRelease {
    void operator()(GVariant* value) const { g_variant_unref(value); }
};
using Variant = std::unique_ptr<GVariant, VariantRelease>;

struct ConnectionRelease {
    void operator()(GDBusConnection* connection) const {
        // The connections are private ones made for this read, so they are closed here as well as
        // unreferenced.
        g_dbus_connection_close_sync(connection, nullptr, nullptr);
        g_object_unref(connection);
    }
};
using Connection = std::unique_ptr<GDBusConnection, ConnectionRelease>;

std::optional<std::string_view> environment(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string_view(value);
}

bool isSocket(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISSOCK(status.st_mode);
}

Connection connect(const std::string& address) {
    GError* error = nullptr;
    GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (error) g_error_free(error);
    // A failed connect returns a null Connection. The caller checks it, and the error text is
    // dropped.
    return Connection(connection);
}

// Calls on one connection that share a deadline; a call after it has passed fails at once.
class DeadlineCaller {
public:
    DeadlineCaller(GDBusConnection* connection, std::chrono::steady_clock::time_point deadline)
        : connection_(connection), deadline_(deadline) {}

    Variant call(const char* bus, const char* path, const char* interface, const char* method,
                 GVariant* arguments, const char* replyType) const {
        // The time left is recomputed for each call, so a slow early call shortens every call
        // after it.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline_ - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            // Arguments built with g_variant_new are floating, and g_dbus_connection_call_sync
            // would consume them. Sinking and then unreferencing them frees them the same way when
            // the call is skipped.
            if (arguments) g_variant_unref(g_variant_ref_sink(arguments));
            return nullptr;
        }
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_sync(
            connection_, bus, path, interface, method, arguments, G_VARIANT_TYPE(replyType),
            G_DBUS_CALL_FLAGS_NO_AUTO_START, static_cast<int>(left.count()), nullptr, &error);
        if (error) g_error_free(error);
        return Variant(reply);
    }

    std::optional<std::string> text(const char* bus, const char* path, const char* method) const {
        const Variant reply = call(bus, path, accessibleInterface, method, nullptr, "(s)");
        if (!reply) return std::nullopt;
        const char* value = nullptr;
        // "&s" borrows a pointer into the reply, so it is copied before the reply is released at
        // the end of the scope.
        g_variant_get(reply.get(), "(&s)", &value);
        return std::string(value);
    }

    std::optional<std::string> name(const char* bus, const char* path) const {
        const Variant reply = call(bus, path, "org.freedesktop.DBus.Properties", "Get",
                                   g_variant_new("(ss)", accessibleInterface, "Name"), "(v)");
        if (!reply) return std::nullopt;
        Variant value;
        {
            GVariant* inner = nullptr;
            // "(v)" hands back a new reference to the boxed value, which `value` then owns.
            g_variant_get(reply.get(), "(v)", &inner);
            value.reset(inner);
        }
        // A Name property that is not a string is treated like a missing one.
        if (!g_variant_is_of_type(value.get(), G_VARIANT_TYPE_STRING)) return std::nullopt;
        return std::string(g_variant_get_string(value.get(), nullptr));
    }

    // The children as (bus name, object path) pairs.
    std::vector<std::pair<std::string, std::string>> children(const char* bus, const char* path) const {
        std::vector<std::pair<std::string, std::string>> found;
        const Variant reply = call(bus, path, accessibleInterface, "GetChildren", nullptr, "(a(so))");
        if (!reply) return found;
        GVariantIter* iterator = nullptr;
        g_variant_get(reply.get(), "(a(so))", &iterator);
        const char* childBus = nullptr;
        const char* childPath = nullptr;
        // Each child's strings are borrowed for one iteration only, and emplace_back copies them.
        while (g_variant_iter_loop(iterator, "(&s&o)", &childBus, &childPath))
            found.emplace_back(childBus, childPath);
        // The iterator that g_variant_get allocates for "a(so)" must be freed separately from the
        // reply.
        g_variant_iter_free(iterator);
        return found;
    }

    std::optional<Rect> extents(const char* bus, const char* path) const {
        const Variant reply = call(bus, path, "org.a11y.atspi.Component", "GetExtents",
                                   g_variant_new("(u)", screenCoordinates), "((iiii))");
        if (!reply) return std::nullopt;
        gint32 x = 0, y = 0, width = 0, height = 0;
        g_variant_get(reply.get(), "((iiii))", &x, &y, &width, &height);
        // The replies are integers, and they are widened to double for Rect.
        return Rect{double(x), double(y), double(width), double(height)};
    }

    std::vector<std::string> busNames() const {
        std::vector<std::string> names;
        const Variant reply = call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                   "ListNames", nullptr, "(as)");
        if (!reply) return names;
        GVariantIter* iterator = nullptr;
        g_variant_get(reply.get(), "(as)", &iterator);
        const char* name = nullptr;
        while (g_variant_iter_loop(iterator, "&s", &name))
            if (name[0] == ':') names.emplace_back(name);
        g_variant_iter_free(iterator);
        return names;
    }

    std::optional<std::uint32_t> processOf(const std::string& busName) const {
        const Variant reply =
            call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                 "GetConnectionUnixProcessID", g_variant_new("(s)", busName.c_str()), "(u)");
        if (!reply) return std::nullopt;
        guint32 pid = 0;
        g_variant_get(reply.get(), "(u)", &pid);
        return pid;
    }

    std::string ownName() const {
        const char* name = g_dbus_connection_get_unique_name(connection_);
        // A connection without a unique name gives "", which matches no ":" name, so findProgram
        // then skips nothing.
        return name ? name : "";
    }

private:
    GDBusConnection* connection_;
    std::chrono::steady_clock::time_point deadline_;
};

// The program's connection on the accessibility bus.
std::optional<std::string> findProgram(const DeadlineCaller& bus, std::uint32_t pid,
                                       const std::string& applicationName) {
    for (const std::string& name : bus.busNames()) {
        // Skips this process's own connection on the accessibility bus.
        if (name == bus.ownName()) continue;
        const bool matches =
            pid != 0 ? bus.processOf(name) == pid : bus.name(name.c_str(), rootPath) == applicationName;
        if (matches) return name;
    }
    return std::nullopt;
}

}  // namespace

std::vector<AccessibleItem> readAccessibleDesktopItems(std::uint32_t pid, const std::string& applicationName,
                                                       std::chrono::milliseconds timeout) {
    // The deadline is fixed once here. Every call below, on both buses, draws on the same
    // `timeout`.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::vector<AccessibleItem> items;
    const std::optional<std::string> sessionAddress =
        sessionBusAddress(environment("DBUS_SESSION_BUS_ADDRESS"), environment("XDG_RUNTIME_DIR"), isSocket);
    // A disabled or autolaunch-only session bus means giving up before any connection is made.
    if (!sessionAddress) return items;
    const Connection session = connect(*sessionAddress);
    if (!session) return items;
    // Asked without starting it: an accessibility bus that nobody runs has no desktop on it.
    const Variant reply =
        DeadlineCaller(session.get(), deadline)
            .call("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", nullptr, "(s)");
    // There is no reply when no accessibility bus is running, because the call does not start one,
    // and none when the deadline has already passed.
    if (!reply) return items;
    const char* address = nullptr;
    g_variant_get(reply.get(), "(&s)", &address);
    // `address` points into `reply`, which stays alive until the function returns.
    const Connection accessibility = connect(address);
    if (!accessibility) return items;

    const DeadlineCaller bus(accessibility.get(), deadline);
    const std::optional<std::string> program = findProgram(bus, pid, applicationName);
    if (!program) return items;
    // The desktop windows are the application's top-level "window"s (a file window is a "frame").
    for (const auto& [windowBus, window] : bus.children(program->c_str(), rootPath)) {
        // A failed role lookup gives nullopt, which is not "window", so that child is skipped like
        // any other role.
        if (bus.text(windowBus.c_str(), window.c_str(), "GetRoleName") != "window") continue;
        for (const auto& [itemBus, item] : bus.children(windowBus.c_str(), window.c_str())) {
            const std::optional<std::string> role = bus.text(itemBus.c_str(), item.c_str(), "GetRoleName");
            if (!role || !isDesktopItemRole(*role)) continue;
            const std::optional<std::string> name = bus.name(itemBus.c_str(), item.c_str());
            const std::optional<Rect> extents = bus.extents(itemBus.c_str(), item.c_str());
            // An item whose name or extents could not be read, for example because the deadline
            // ran out mid-walk, is dropped.
            if (name && extents) items.push_back({*name, *role, *extents});
        }
    }
    return items;
}

}  // namespace zandle
