#include "shell/services/backends/x11_clipboard_changes.h"

#include <xcb/xfixes.h>

#include <cstdlib>
#include <cstring>

namespace shell {

std::unique_ptr<X11ClipboardChanges> X11ClipboardChanges::open() {
    std::unique_ptr<xcb_connection_t, Disconnect> c(xcb_connect(nullptr, nullptr));
    if (xcb_connection_has_error(c.get())) return nullptr;
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c.get(), &xcb_xfixes_id);
    if (!ext || !ext->present) return nullptr;
    // XFixes answers nothing until the client has said which version it speaks.
    auto* version = xcb_xfixes_query_version_reply(
        c.get(), xcb_xfixes_query_version(c.get(), XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION), nullptr);
    if (!version) return nullptr;
    std::free(version);

    static const char kClipboard[] = "CLIPBOARD";
    auto* atom = xcb_intern_atom_reply(
        c.get(), xcb_intern_atom(c.get(), 0, uint16_t(std::strlen(kClipboard)), kClipboard), nullptr);
    if (!atom) return nullptr;
    const xcb_atom_t clipboard = atom->atom;
    std::free(atom);

    // The events need a window to go to; one nobody sees.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c.get())).data;
    const xcb_window_t window = xcb_generate_id(c.get());
    xcb_create_window(c.get(), XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_void_cookie_t select = xcb_xfixes_select_selection_input_checked(
        c.get(), window, clipboard, XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER);
    if (xcb_generic_error_t* error = xcb_request_check(c.get(), select)) {
        std::free(error);
        return nullptr;
    }
    return std::unique_ptr<X11ClipboardChanges>(new X11ClipboardChanges(std::move(c), ext->first_event));
}

X11ClipboardChanges::X11ClipboardChanges(std::unique_ptr<xcb_connection_t, Disconnect> connection,
                                         uint8_t first_event)
    : connection_(std::move(connection)), selection_notify_(uint8_t(first_event + XCB_XFIXES_SELECTION_NOTIFY)) {
    // Events are taken as they come, so that none pile up between jobs.
    readable_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection_.get()), QSocketNotifier::Read);
    QObject::connect(readable_.get(), &QSocketNotifier::activated, [this] {
        if (!drain()) readable_->setEnabled(false);
    });
}

X11ClipboardChanges::~X11ClipboardChanges() {
    readable_.reset();
    connection_.reset();
}

bool X11ClipboardChanges::drain() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_.get())) {
        if ((event->response_type & 0x7f) == selection_notify_ &&
            reinterpret_cast<xcb_xfixes_selection_notify_event_t*>(event)->subtype ==
                XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER)
            ++changes_;
        std::free(event);
    }
    return !xcb_connection_has_error(connection_.get());
}

std::variant<quint64, QString> X11ClipboardChanges::count() {
    static const QString kLost = QStringLiteral("the connection to the X display was lost");
    if (xcb_connection_has_error(connection_.get())) return kLost;
    // The server answers in order: once this reply is in, every ownership
    // change it made before is among the events received.
    auto* focus = xcb_get_input_focus_reply(connection_.get(), xcb_get_input_focus(connection_.get()), nullptr);
    if (!focus) return kLost;
    std::free(focus);
    if (!drain()) return kLost;
    return changes_;
}

}  // namespace shell
