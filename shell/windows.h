#pragma once
// Windows addressed by label. Every function may be called from any thread;
// requests are queued to the main thread in call order, and success means
// the request was accepted.

#include "shell/context.h"
#include "shell/result.h"

#include <QString>

class QWidget;

namespace shell {

bool window_exists(const QString& label);
Status create_window(const WindowSpec& spec);
Status show_window(const QString& label);
Status hide_window(const QString& label);
Status focus_window(const QString& label);
Status unminimize_window(const QString& label);
Status set_window_position(const QString& label, int physical_x, int physical_y);
Status set_always_on_top(const QString& label, bool on_top);
Status close_window(const QString& label);  // a close request, as the user's

// Main thread only: the native window, or nullptr (tests, tray).
QWidget* find_window_widget(const QString& label);

enum class WindowEventKind { CloseRequested, Destroyed, Focused, Unfocused };

class WindowEvent {
public:
    WindowEvent(QString label, WindowEventKind kind) : label_(std::move(label)), kind_(kind) {}
    const QString& label() const { return label_; }
    WindowEventKind kind() const { return kind_; }
    void prevent_close() { close_prevented_ = true; }
    bool close_prevented() const { return close_prevented_; }

private:
    QString label_;
    WindowEventKind kind_;
    bool close_prevented_ = false;
};

}  // namespace shell
