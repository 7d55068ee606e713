// A hostile clipboard owner for the tests: takes the CLIPBOARD selection of $DISPLAY and then
// never answers anyone. Prints "ready" once it owns the selection, and "request <target>" for
// every request it leaves unanswered, so a test can see that it was asked. Runs until killed.

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
xcb_atom_t atom(xcb_connection_t* xcb, const char* name)
{
    auto* reply = xcb_intern_atom_reply(xcb, xcb_intern_atom(xcb, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_NONE);
    std::free(reply);
    return result;
}

std::string atomName(xcb_connection_t* xcb, xcb_atom_t atom)
{
    auto* reply = xcb_get_atom_name_reply(xcb, xcb_get_atom_name(xcb, atom), nullptr);
    std::string name = reply ? std::string(xcb_get_atom_name_name(reply), xcb_get_atom_name_name_length(reply)) : "?";
    std::free(reply);
    return name;
}
} // namespace

int main()
{
    xcb_connection_t* xcb = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(xcb))
        return 1;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(xcb)).data->root;
    const xcb_window_t window = xcb_generate_id(xcb);
    xcb_create_window(xcb, XCB_COPY_FROM_PARENT, window, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t clipboard = atom(xcb, "CLIPBOARD");
    xcb_set_selection_owner(xcb, window, clipboard, XCB_CURRENT_TIME);
    auto* owner = xcb_get_selection_owner_reply(xcb, xcb_get_selection_owner(xcb, clipboard), nullptr);
    const bool owns = owner && owner->owner == window;
    std::free(owner);
    if (!owns)
        return 1;
    std::puts("ready");
    std::fflush(stdout);
    while (xcb_generic_event_t* event = xcb_wait_for_event(xcb)) {
        if ((event->response_type & 0x7f) == XCB_SELECTION_REQUEST) {
            const auto* request = reinterpret_cast<const xcb_selection_request_event_t*>(event);
            std::printf("request %s\n", atomName(xcb, request->target).c_str());
            std::fflush(stdout);
        }
        std::free(event);
    }
    xcb_disconnect(xcb);
    return 0;
}
