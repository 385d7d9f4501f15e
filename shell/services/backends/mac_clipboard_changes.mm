// The clipboard's changes on macOS: the general pasteboard keeps a change
// count of its own, raised by every program that writes to it.

#import <AppKit/AppKit.h>

#include "shell/services/backends/clipboard_changes.h"

namespace shell {

namespace {

class MacClipboardChanges final : public ClipboardChanges {
public:
    std::variant<quint64, QString> count() override {
        @autoreleasepool {
            return quint64([[NSPasteboard generalPasteboard] changeCount]);
        }
    }
};

}  // namespace

std::unique_ptr<ClipboardChanges> make_mac_clipboard_changes() { return std::make_unique<MacClipboardChanges>(); }

}  // namespace shell
