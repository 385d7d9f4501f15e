#pragma once
// Scripts that a web profile puts into every page it loads, before the
// page's own: the shell's page-side channel, and the benchmark's floor,
// which must inject the same way to stay a floor.

#include <QString>

class QWebEngineProfile;

namespace shell {

// The text of a compiled-in resource, or empty when there is none.
QString read_text_resource(const QString& path);

// Runs `source` in the main world of every top-level page, at document
// creation, ahead of anything the page runs itself.
void add_page_script(QWebEngineProfile* profile, const QString& name, const QString& source);

}  // namespace shell
