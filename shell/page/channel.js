(function () {
  if (window.__SHELL_INTERNALS__) return;
  var pending = new Map();
  var callbacks = new Map();
  var nextCall = 1;
  var nextCallback = 1;
  var bridge = null;
  var queued = [];
  function send(id, cmd, args) {
    var text;
    try { text = JSON.stringify(args === undefined ? {} : args); }
    catch (e) { var p = pending.get(id); pending.delete(id); p.reject(String(e)); return; }
    bridge.invoke(id, String(cmd), text);
  }
  var internals = {
    invoke: function (cmd, args) {
      return new Promise(function (resolve, reject) {
        var id = nextCall++;
        pending.set(id, { resolve: resolve, reject: reject });
        if (bridge) send(id, cmd, args); else queued.push([id, cmd, args]);
      });
    },
    transformCallback: function (fn, once) {
      var id = nextCallback++;
      callbacks.set(id, { fn: fn, once: !!once });
      return id;
    },
    unregisterCallback: function (id) { callbacks.delete(id); }
  };
  Object.defineProperty(window, '__SHELL_INTERNALS__', { value: Object.freeze(internals) });

  // An element marked data-shell-drag-region stands in for the title bar:
  // a double press there maximises or restores the window, any other press
  // asks to start dragging it. Only the marked element itself counts, so
  // the buttons inside a marked bar stay buttons. Both requests are page
  // calls like any other and pass the permission table; a refused one
  // changes nothing and is not worth a line in the page's console.
  document.addEventListener('mousedown', function (e) {
    if (e.button !== 0 || !(e.target instanceof Element) || !e.target.hasAttribute('data-shell-drag-region')) return;
    var word = e.detail === 2 ? 'internal_toggle_maximize' : 'start_dragging';
    internals.invoke('shell.window.' + word).catch(function () {});
  });

  function connect() {
    if (typeof qt === 'undefined' || !qt.webChannelTransport || typeof QWebChannel === 'undefined') {
      setTimeout(connect, 0);
      return;
    }
    new QWebChannel(qt.webChannelTransport, function (channel) {
      var b = channel.objects.shell;
      b.replied.connect(function (id, ok, json) {
        var p = pending.get(id);
        if (!p) return;
        pending.delete(id);
        var value = json === '' ? null : JSON.parse(json);
        if (ok) p.resolve(value); else p.reject(value);
      });
      b.callbackFired.connect(function (id, json) {
        var c = callbacks.get(id);
        if (!c) return;
        if (c.once) callbacks.delete(id);
        try { c.fn(JSON.parse(json)); } catch (e) { setTimeout(function () { throw e; }); }
      });
      bridge = b;
      queued.splice(0).forEach(function (q) { send(q[0], q[1], q[2]); });
    });
  }
  connect();
})();
