#pragma once
// The clipboard's changes on X11: every copy makes a new owner of the
// CLIPBOARD selection, and the XFixes extension reports each one. The
// program keeps its own connection for this, so that a count can end with
// a round trip of its own: whatever the server did before it has been seen.

#include <xcb/xcb.h>

#include <QSocketNotifier>
#include <memory>

#include "shell/services/backends/clipboard_changes.h"

namespace shell {

class X11ClipboardChanges final : public ClipboardChanges {
public:
    // Null when the display cannot be reached or lacks XFixes.
    static std::unique_ptr<X11ClipboardChanges> open();
    ~X11ClipboardChanges() override;

    std::variant<quint64, QString> count() override;

private:
    struct Disconnect {
        void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
    };
    X11ClipboardChanges(std::unique_ptr<xcb_connection_t, Disconnect> connection, uint8_t first_event);
    // Counts the events already received; false once the connection broke.
    bool drain();

    // The connection owns its socket; the notifier only watches it and goes first.
    std::unique_ptr<xcb_connection_t, Disconnect> connection_;
    std::unique_ptr<QSocketNotifier> readable_;
    uint8_t selection_notify_;
    quint64 changes_ = 0;
};

}  // namespace shell
