#include "shell/internal.h"

#include <QBuffer>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

namespace shell {

namespace {

QByteArray mime_type(const QString& path) {
    if (path.endsWith(QLatin1String(".html"))) return "text/html";
    if (path.endsWith(QLatin1String(".js")) || path.endsWith(QLatin1String(".mjs"))) return "text/javascript";
    if (path.endsWith(QLatin1String(".css"))) return "text/css";
    if (path.endsWith(QLatin1String(".svg"))) return "image/svg+xml";
    if (path.endsWith(QLatin1String(".png"))) return "image/png";
    if (path.endsWith(QLatin1String(".json"))) return "application/json";
    if (path.endsWith(QLatin1String(".woff2"))) return "font/woff2";
    return "application/octet-stream";
}

class AssetHandler final : public QWebEngineUrlSchemeHandler {
public:
    AssetHandler(const AppContext& context, QObject* parent)
        : QWebEngineUrlSchemeHandler(parent), context_(context), policy_(page_policy(context)) {}

    void requestStarted(QWebEngineUrlRequestJob* job) override {
        const QUrl url = job->requestUrl();
        if (url.host() != QLatin1String(kHost) || job->requestMethod() != "GET") {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        // The path as requested, never resolved against a file system.
        QString path = url.path(QUrl::FullyEncoded);
        if (path.isEmpty() || path == QLatin1String("/")) path = QStringLiteral("/index.html");
        std::optional<QByteArray> body = context_.assets.get(path);
        if (!body) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        if (path.endsWith(QLatin1String(".html"))) *body = insert_policy(*body, policy_);
        auto* buffer = new QBuffer(job);
        buffer->setData(*body);
        buffer->open(QIODevice::ReadOnly);
        job->reply(mime_type(path), buffer);
    }

private:
    const AppContext& context_;
    QString policy_;
};

}  // namespace

void register_scheme() {
    QWebEngineUrlScheme scheme(kScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setDefaultPort(QWebEngineUrlScheme::PortUnspecified);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
}

void install_scheme_handler(QWebEngineProfile* profile, const AppContext& context) {
    profile->installUrlSchemeHandler(kScheme, new AssetHandler(context, profile));
}

QString page_policy(const AppContext& context) {
    QString policy = context.manifest.content_policy;
    if (!context.manifest.content_policy_hashes) return policy;
    const QStringList hashes = context.assets.script_hashes();
    if (hashes.isEmpty()) return policy;
    // The script hashes join the sources of "script-src".
    QStringList directives = policy.split(QStringLiteral("; "));
    for (QString& d : directives)
        if (d == QLatin1String("script-src") || d.startsWith(QLatin1String("script-src ")))
            d += QLatin1Char(' ') + hashes.join(QLatin1Char(' '));
    return directives.join(QStringLiteral("; "));
}

QByteArray insert_policy(const QByteArray& html, const QString& policy) {
    // Before Qt 6.6 a scheme handler cannot send headers, so the policy goes
    // into the document itself, first thing in <head>.
    QByteArray escaped = policy.toUtf8();
    escaped.replace('&', "&amp;").replace('"', "&quot;");
    const QByteArray meta = "<meta http-equiv=\"Content-Security-Policy\" content=\"" + escaped + "\">";
    const qsizetype head = html.indexOf("<head");
    if (head >= 0) {
        const qsizetype close = html.indexOf('>', head);
        if (close >= 0) return html.left(close + 1) + meta + html.mid(close + 1);
    }
    return meta + html;
}

}  // namespace shell
