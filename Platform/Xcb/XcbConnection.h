#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct xcb_connection_t;

namespace zandle {

// A connection to the X server: Qt's own when the application runs on xcb, otherwise one opened
// for Zandle and closed with this object.
class XcbConnection {
public:
    // Qt's connection, or a new one to $DISPLAY; null without an X server.
    static std::unique_ptr<XcbConnection> open();
    // Always a new connection (for a watcher that reads its own events).
    static std::unique_ptr<XcbConnection> openOwn();
    ~XcbConnection();
    XcbConnection(const XcbConnection&) = delete;
    XcbConnection& operator=(const XcbConnection&) = delete;

    xcb_connection_t* get() const { return connection_; }
    std::uint32_t root() const { return root_; }
    bool isOwned() const { return owned_; }
    // The atom of `name` (0 when the server does not answer).
    std::uint32_t atom(const std::string& name) const;
    // The atoms of `names`, in their order, in one round trip.
    std::vector<std::uint32_t> atoms(const std::vector<std::string>& names) const;

private:
    XcbConnection(xcb_connection_t* connection, std::uint32_t root, bool owned);

    xcb_connection_t* connection_;
    std::uint32_t root_;
    bool owned_;
};

}  // namespace zandle
