#pragma once
// Pieces of the shell shared between its own files; not for the program.

#include "shell/app.h"
#include "shell/context.h"

#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

class QWebEngineProfile;
class QWebEngineView;
class QWebChannel;

namespace shell {

inline constexpr const char* kScheme = "app";
inline constexpr const char* kHost = "localhost";

// The page's end of the command channel, one per window.
class Bridge : public QObject {
    Q_OBJECT
public:
    Bridge(QString label, QWebEngineView* view, QObject* parent);
    const QString& label() const { return label_; }
    void fire_callback(qint64 handler, const QJsonValue& payload);
    void deliver_reply(int id, bool ok, const QJsonValue& value);

public Q_SLOTS:
    void invoke(int id, const QString& command, const QString& args_json);

Q_SIGNALS:
    void replied(int id, bool ok, const QString& json);
    void callbackFired(double handler, const QString& json);

private:
    QString label_;
    QWebEngineView* view_;
};

class PageWindow : public QWidget {
    Q_OBJECT
public:
    PageWindow(const WindowSpec& spec, QWebEngineProfile* profile);
    ~PageWindow() override;
    const QString& label() const { return label_; }
    Bridge* bridge() const { return bridge_; }
    QWebEngineView* view() const { return view_; }
    void set_always_on_top(bool on);
    void place_centered();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void apply_all_workspaces();
    QString label_;
    QWebEngineView* view_ = nullptr;
    QWebChannel* channel_ = nullptr;
    Bridge* bridge_ = nullptr;
};

// Application internals the windows and the bridge need.
struct ShellCore {
    static const AppContext& context();
    static QWebEngineProfile* profile();
    static void window_event(WindowEvent& e);
    static void route(const Call& call, bool local_page);
    static void window_gone(PageWindow* w);
};

// Registry (main thread): the widget of a label.
PageWindow* registered_window(const QString& label);
void register_window(PageWindow* w);
void forget_window(PageWindow* w);
QStringList window_labels();

// Serves the page files with the content policy.
void install_scheme_handler(QWebEngineProfile* profile, const AppContext& context);
void register_scheme();
QString page_policy(const AppContext& context);
QByteArray insert_policy(const QByteArray& html, const QString& policy);

}  // namespace shell
