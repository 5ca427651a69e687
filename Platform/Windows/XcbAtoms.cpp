#include "Platform/Windows/XcbAtoms.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "Platform/DesktopShell/XcbReply.h"

namespace zandle {
namespace {

using PropertyReply = XcbReply<xcb_get_property_reply_t>;

PropertyReply readProperty(xcb_connection_t* c, std::uint32_t window, std::uint32_t property,
                           std::uint32_t type) {
    return PropertyReply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 4096), nullptr));
}

}  // namespace

std::uint32_t XcbAtoms::operator()(const std::string& name) {
    if (auto it = atoms_.find(name); it != atoms_.end()) return it->second;
    const auto cookie = xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(name.size()), name.data());
    XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection_, cookie, nullptr));
    if (!reply) return XCB_ATOM_NONE;
    atoms_[name] = reply->atom;
    return reply->atom;
}

std::vector<std::uint32_t> XcbAtoms::values(std::uint32_t window, std::uint32_t property) {
    const PropertyReply reply = readProperty(connection_, window, property, XCB_GET_PROPERTY_TYPE_ANY);
    if (!reply || reply->format != 32) return {};
    const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    return std::vector<std::uint32_t>(data, data + count);
}

std::optional<std::string> XcbAtoms::utf8(std::uint32_t window, std::uint32_t property) {
    const PropertyReply reply = readProperty(connection_, window, property, XCB_GET_PROPERTY_TYPE_ANY);
    if (!reply || reply->format != 8) return std::nullopt;
    const auto* data = static_cast<const char*>(xcb_get_property_value(reply.get()));
    return std::string(data, static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
}

}  // namespace zandle
