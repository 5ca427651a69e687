#include "Platform/Windows/XcbAtoms.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "Platform/Xcb/XcbInternAtoms.h"
#include "Platform/Xcb/XcbReply.h"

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
    intern({name});
    const auto it = atoms_.find(name);
    return it != atoms_.end() ? it->second : std::uint32_t(XCB_ATOM_NONE);
}

// Names the server did not answer are not kept, so that they are asked for again.
void XcbAtoms::intern(const std::vector<std::string>& names) {
    std::vector<std::string> asked;
    for (const std::string& name : names)
        if (!atoms_.count(name)) asked.push_back(name);
    const std::vector<std::uint32_t> atoms = internAtoms(connection_, asked);
    for (std::size_t i = 0; i < asked.size(); ++i)
        if (atoms[i] != XCB_ATOM_NONE) atoms_[asked[i]] = atoms[i];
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
