// The toolkit's floor: what a Qt WebEngine window costs before any page of
// ours runs in it. A custom scheme serves one trivial page (a small module
// script and a stylesheet), each window has one WebChannel object, and the
// web engine gets the same Chromium flags, scene graph and profile kind as
// the program, so the benchmark's ratios show the program's own costs.
// Usage: tolkiva_floor [WINDOWS]   (1 to 3; default 1, or TOLKIVA_FLOOR_WINDOWS)
#include "shell/engine_flags.h"
#include "shell/profile_scripts.h"

#include <QApplication>
#include <QBuffer>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

const char kPage[] = R"(<!doctype html>
<html lang="en">
  <head>
    <meta charset="UTF-8" />
    <meta http-equiv="Content-Security-Policy" content="default-src 'self'; style-src 'self' 'unsafe-inline'">
    <title>Floor</title>
    <script type="module" crossorigin src="/assets/index.js"></script>
    <link rel="stylesheet" crossorigin href="/assets/index.css">
  </head>
  <body>
    <div id="root"></div>
  </body>
</html>
)";

const char kModule[] = R"(const root = document.getElementById('root');
const heading = document.createElement('h1');
heading.textContent = 'Floor';
const line = document.createElement('p');
line.textContent = location.hash || 'settings';
root.append(heading, line);
)";

const char kStyle[] = R"(html, body { margin: 0; height: 100%; font-family: sans-serif; }
body { background: #111827; color: #f3f4f6; }
h1 { font-size: 1.25rem; margin: 1rem; }
p { margin: 1rem; color: #9ca3af; }
)";

// The page's end of the channel, the least that answers a call; the
// benchmark finds it where it finds the program's.
const char kChannelScript[] = R"JS((function () {
  var pending = new Map();
  var next = 1;
  var bridge = null;
  window.__SHELL_INTERNALS__ = {
    invoke: function (cmd, args) {
      return new Promise(function (resolve, reject) {
        var id = next++;
        pending.set(id, { resolve: resolve, reject: reject });
        var send = function () { bridge.invoke(id, String(cmd), JSON.stringify(args || {})); };
        if (bridge) send(); else setTimeout(function wait() { bridge ? send() : setTimeout(wait, 0); }, 0);
      });
    }
  };
  function connect() {
    if (typeof qt === 'undefined' || !qt.webChannelTransport || typeof QWebChannel === 'undefined') {
      setTimeout(connect, 0);
      return;
    }
    new QWebChannel(qt.webChannelTransport, function (channel) {
      bridge = channel.objects.shell;
      bridge.replied.connect(function (id, ok, json) {
        var p = pending.get(id);
        if (!p) return;
        pending.delete(id);
        var value = json === '' ? null : JSON.parse(json);
        if (ok) p.resolve(value); else p.reject(value);
      });
    });
  }
  connect();
})();)JS";

class Bridge final : public QObject {
    Q_OBJECT
public Q_SLOTS:
    void invoke(int id, const QString& command, const QString&) {
        Q_EMIT replied(id, true, QLatin1Char('"') + command + QLatin1Char('"'));
    }
Q_SIGNALS:
    void replied(int id, bool ok, const QString& json);
};

class Handler final : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob* job) override {
        const QString path = job->requestUrl().path();
        QByteArray body;
        QByteArray type;
        if (path == QLatin1String("/index.html") || path.isEmpty() || path == QLatin1String("/")) {
            body = kPage;
            type = "text/html";
        } else if (path == QLatin1String("/assets/index.js")) {
            body = kModule;
            type = "text/javascript";
        } else if (path == QLatin1String("/assets/index.css")) {
            body = kStyle;
            type = "text/css";
        } else {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        auto* buffer = new QBuffer(job);
        buffer->setData(body);
        buffer->open(QIODevice::ReadOnly);
        job->reply(type, buffer);
    }
};

struct WindowPlan {
    const char* fragment;
    int width;
    int height;
};

// The sizes of the program's settings, popup and loading windows.
constexpr WindowPlan kWindows[] = {{"", 950, 500}, {"#/popup", 420, 450}, {"#/loading", 150, 160}};

}  // namespace

int main(int argc, char** argv) {
    const QByteArray fromEnv = qgetenv("TOLKIVA_FLOOR_WINDOWS");
    const int windows = argc > 1 ? std::atoi(argv[1]) : fromEnv.isEmpty() ? 1 : fromEnv.toInt();
    if (windows < 1 || windows > 3) {
        std::fprintf(stderr, "usage: tolkiva_floor [WINDOWS]   (1 to 3)\n");
        return 2;
    }
    shell::append_chromium_flags();
    QWebEngineUrlScheme scheme("app");
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setDefaultPort(QWebEngineUrlScheme::PortUnspecified);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tolkiva-floor"));
    // A named, persistent profile, as the program's.
    auto* profile = new QWebEngineProfile(QStringLiteral("tolkiva-floor"), &app);
    profile->installUrlSchemeHandler("app", new Handler(profile));
    shell::add_page_script(profile, QStringLiteral("qwebchannel"), shell::read_text_resource(QStringLiteral(":/qtwebchannel/qwebchannel.js")));
    shell::add_page_script(profile, QStringLiteral("channel"), QString::fromLatin1(kChannelScript));

    for (int i = 0; i < windows; ++i) {
        auto* view = new QWebEngineView;
        view->setAttribute(Qt::WA_DeleteOnClose);
        auto* page = new QWebEnginePage(profile, view);
        view->setPage(page);
        auto* channel = new QWebChannel(page);
        auto* bridge = new Bridge;
        bridge->setParent(channel);
        channel->registerObject(QStringLiteral("shell"), bridge);
        page->setWebChannel(channel);
        view->resize(kWindows[i].width, kWindows[i].height);
        view->setUrl(QUrl(QStringLiteral("app://localhost/index.html") + QLatin1String(kWindows[i].fragment)));
        view->show();
    }
    return QApplication::exec();
}

#include "floor.moc"
