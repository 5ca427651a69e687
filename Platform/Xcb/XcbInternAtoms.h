#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Xcb/XcbReply.h"

namespace zandle {

// The atoms of `names`, in their order: every name is asked for before the first answer is read,
// so that all of them cost one round trip to the server. 0 for a name it did not answer.
inline std::vector<std::uint32_t> internAtoms(xcb_connection_t* connection, const std::vector<std::string>& names) {
    std::vector<xcb_intern_atom_cookie_t> cookies;
    cookies.reserve(names.size());
    for (const std::string& name : names)
        cookies.push_back(xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data()));
    std::vector<std::uint32_t> atoms;
    atoms.reserve(names.size());
    for (const xcb_intern_atom_cookie_t& cookie : cookies) {
        const XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookie, nullptr));
        atoms.push_back(reply ? reply->atom : 0);
    }
    return atoms;
}

}  // namespace zandle
