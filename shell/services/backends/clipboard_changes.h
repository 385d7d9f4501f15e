#pragma once
// How many times the clipboard's content has changed since the program
// started. A copy that changed nothing leaves the count where it was, even
// when the text on the clipboard happens to equal the text just selected;
// comparing texts cannot tell those apart.

#include <QString>
#include <QtGlobal>
#include <memory>
#include <variant>

namespace shell {

class ClipboardChanges {
public:
    virtual ~ClipboardChanges() = default;
    // Every change made before the call, by this program or any other, is
    // counted by the time it returns; or why the count cannot be had.
    virtual std::variant<quint64, QString> count() = 0;
};

// The platform's own count where it keeps one (a new owner of the X11
// CLIPBOARD selection, the macOS pasteboard's change count); elsewhere the
// changes Qt reports. Needs the Qt application.
std::unique_ptr<ClipboardChanges> make_clipboard_changes();

}  // namespace shell
