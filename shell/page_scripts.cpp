#include "shell/context.h"

namespace shell {

// The global page-side object and one interface per service. Pages of our
// own reach the shell through __SHELL_INTERNALS__; these are for scripts
// that prefer a ready-made object.
QStringList page_side_scripts() {
    return {
        QStringLiteral(R"JS((function () {
  if (window.__SHELL__ || !window.__SHELL_INTERNALS__) return;
  var i = window.__SHELL_INTERNALS__;
  function listen(event, handler) {
    var id = i.transformCallback(handler);
    return i.invoke('shell.event.listen', { event: event, handler: id }).then(function (eventId) {
      return function () { i.unregisterCallback(id); return i.invoke('shell.event.unlisten', { event: event, eventId: eventId }); };
    });
  }
  window.__SHELL__ = {
    core: { invoke: i.invoke },
    app: { getName: function () { return i.invoke('shell.app.name'); }, getVersion: function () { return i.invoke('shell.app.version'); } },
    event: { listen: listen, emit: function (event, payload) { return i.invoke('shell.event.emit', { event: event, payload: payload === undefined ? null : payload }); } }
  };
})();)JS"),
        QStringLiteral(R"JS((function () {
  var s = window.__SHELL__; if (!s) return;
  var i = window.__SHELL_INTERNALS__;
  s.autostart = {
    enable: function () { return i.invoke('shell.autostart.enable'); },
    disable: function () { return i.invoke('shell.autostart.disable'); },
    isEnabled: function () { return i.invoke('shell.autostart.is_enabled'); }
  };
})();)JS"),
        QStringLiteral(R"JS((function () {
  var s = window.__SHELL__; if (!s) return;
  var i = window.__SHELL_INTERNALS__;
  s.clipboard = {
    readText: function () { return i.invoke('shell.clipboard.read_text'); },
    writeText: function (text) { return i.invoke('shell.clipboard.write_text', { text: text }); }
  };
})();)JS"),
        QStringLiteral(R"JS((function () {
  var s = window.__SHELL__; if (!s) return;
  var i = window.__SHELL_INTERNALS__;
  s.globalShortcut = {
    register: function (shortcuts, handler) {
      return i.invoke('shell.shortcut.register', { shortcuts: [].concat(shortcuts), handler: i.transformCallback(handler) });
    },
    unregister: function (shortcuts) { return i.invoke('shell.shortcut.unregister', { shortcuts: [].concat(shortcuts) }); },
    unregisterAll: function () { return i.invoke('shell.shortcut.unregister_all'); },
    isRegistered: function (shortcut) { return i.invoke('shell.shortcut.is_registered', { shortcut: shortcut }); }
  };
})();)JS"),
        QStringLiteral(R"JS((function () {
  var s = window.__SHELL__; if (!s) return;
  var i = window.__SHELL_INTERNALS__;
  s.notification = {
    isPermissionGranted: function () { return i.invoke('shell.notification.is_permission_granted'); },
    requestPermission: function () { return i.invoke('shell.notification.request_permission'); },
    notify: function (n) { return i.invoke('shell.notification.notify', { title: n.title, body: n.body === undefined ? null : n.body }); }
  };
})();)JS"),
        QStringLiteral(R"JS((function () {
  var s = window.__SHELL__; if (!s) return;
  var i = window.__SHELL_INTERNALS__;
  s.opener = { open: function (path, withApp) { return i.invoke('shell.opener.open', { path: path, with: withApp === undefined ? null : withApp }); } };
})();)JS"),
        QStringLiteral(R"JS((function () {
  var s = window.__SHELL__; if (!s) return;
  var i = window.__SHELL_INTERNALS__;
  function Store(rid) { this.rid = rid; }
  ['get', 'set', 'has', 'delete', 'clear', 'reset', 'keys', 'values', 'entries', 'length', 'reload', 'save'].forEach(function (word) {
    Store.prototype[word] = function (key, value) {
      var args = { rid: this.rid };
      if (key !== undefined) args.key = key;
      if (value !== undefined) args.value = value;
      return i.invoke('shell.store.' + word, args);
    };
  });
  s.store = {
    load: function (path) { return i.invoke('shell.store.load', { path: path }).then(function (rid) { return new Store(rid); }); },
    getStore: function (path) { return i.invoke('shell.store.get_store', { path: path }).then(function (rid) { return rid === null ? null : new Store(rid); }); }
  };
})();)JS"),
    };
}

}  // namespace shell
