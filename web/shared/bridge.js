// The page bridge: the page's interface to the program, over Qt's web channel.
//
// Every page loads "shared/qwebchannel.js" (Qt's own script, served by the program) and then this script,
// before the kit and its own scripts. It declares one global, `tavro`:
//
//   tavro.invoke(name, args)          a program command; a promise of its answer (parsed JSON), rejected with
//                                     the error's text. Bytes (a Uint8Array, another typed array's view or an
//                                     ArrayBuffer) go as a byte payload: Base64 over the channel, which the
//                                     program decodes before the command sees them
//   tavro.listen(event, handler)      handler({event, payload}) for each event of that name, the payload parsed;
//                                     a promise of the function that stops it
//   tavro.unlisten(event, handler)    stops one handler
//   tavro.emit(event, payload)        an event to every window's page; emitTo(label, event, payload) to one
//   tavro.window.close() .minimize() .isFullscreen() .setFullscreen(on) .setSize(width, height)
//                .setTitle(title) .startDragging() .startResizeDragging(edge)      the page's own window
//   tavro.dialog.open(options) .save(options)   the file dialogs: {title, multiple, directory, defaultPath,
//                                     filters: [{name, extensions}]}; a path, a list of paths, or null
//   tavro.opener.openUrl(url)         an https:, http:, mailto: or tel: address, opened by the desktop
//   tavro.operate(operation, args)    any operation of the page host by name ("window.set_title"); those outside
//                                     the page's capability are refused
//
// Calls made before the channel is up wait for it, in order. Each call is answered once. When the page has no
// channel (opened outside the program), every call is rejected with "the page bridge is not available".
"use strict";

// The bytes per call of the character conversion of bridgeBase64, far below its argument limit.
const BRIDGE_BASE64_SLICE = 32768;

// bridgeBytes: `value` as a Uint8Array over the same bytes when it is bytes (a typed array, a DataView or an
// ArrayBuffer), else null.
function bridgeBytes(value) {
  if (Object.prototype.toString.call(value) === "[object ArrayBuffer]") return new Uint8Array(value);
  if (ArrayBuffer.isView(value)) return new Uint8Array(value.buffer, value.byteOffset, value.byteLength);
  return null;
}

// bridgeBase64: the Base64 text of `bytes`.
function bridgeBase64(bytes) {
  const pieces = [];
  for (let at = 0; at < bytes.length; at += BRIDGE_BASE64_SLICE) {
    pieces.push(String.fromCharCode.apply(null, bytes.subarray(at, at + BRIDGE_BASE64_SLICE)));
  }
  return btoa(pieces.join(""));
}

// makeTavroBridge: the page interface over `connect(ready, failed)`, which hands `ready` the program's bridge
// object (its methods attach(), invoke(name, argsJson, id), invoke_bytes(name, base64, id), operate(operation,
// argsJson, id) and its signals answered(id, ok, value) and event(name, payloadJson)) or calls `failed` with a
// text.
function makeTavroBridge(connect) {
  let bridge = null; // the program's object, once attached
  let failure = null; // the text every call is rejected with when there is no bridge
  let nextId = 1;
  const waiting = []; // calls made before the bridge was attached, in order
  const pending = new Map(); // id -> {resolve, reject}
  const listeners = new Map(); // event -> {handlers: Set, ready: promise of the program's listen}

  function onAnswer(id, ok, value) {
    // Answers before attach() came back belong to an earlier page of this window.
    if (!bridge) return;
    const call = pending.get(id);
    if (!call) return;
    pending.delete(id);
    if (!ok) {
      call.reject(value);
      return;
    }
    let answer;
    try {
      answer = JSON.parse(value);
    } catch (e) {
      call.reject("the answer is not valid JSON");
      return;
    }
    call.resolve(answer);
  }

  function onEvent(name, payload) {
    if (!bridge) return;
    const entry = listeners.get(name);
    if (!entry) return;
    let parsed;
    try {
      parsed = JSON.parse(payload);
    } catch (e) {
      console.error("tavro: the event " + name + " carried a payload that is not JSON");
      return;
    }
    for (const handler of Array.from(entry.handlers)) {
      try {
        handler({ event: name, payload: parsed });
      } catch (e) {
        console.error("tavro: a handler of " + name + " failed: " + (e && e.message ? e.message : e));
      }
    }
  }

  function fail(text) {
    failure = text;
    for (const call of waiting.splice(0)) call.reject(text);
  }

  function send(kind, name, args) {
    return new Promise(function (resolve, reject) {
      const bytes = kind === "invoke" ? bridgeBytes(args) : null;
      if (bytes) kind = "invoke_bytes";
      let text;
      try {
        text = bytes ? bridgeBase64(bytes) : JSON.stringify(args === undefined ? {} : args);
      } catch (e) {
        reject("the arguments cannot be sent: " + (e && e.message ? e.message : e));
        return;
      }
      if (typeof text !== "string") {
        reject("the arguments cannot be sent");
        return;
      }
      if (failure) {
        reject(failure);
        return;
      }
      const go = function () {
        const id = nextId++;
        pending.set(id, { resolve: resolve, reject: reject });
        bridge[kind](name, text, id);
      };
      if (bridge) go();
      else waiting.push({ go: go, reject: reject });
    });
  }

  function operate(operation, args) {
    return send("operate", operation, args);
  }

  function unlisten(event, handler) {
    const entry = listeners.get(event);
    if (!entry || !entry.handlers.delete(handler)) return Promise.resolve();
    if (entry.handlers.size > 0) return Promise.resolve();
    listeners.delete(event);
    return entry.ready.then(
      function () {
        return operate("event.unlisten", { event: event });
      },
      function () {}
    );
  }

  function listen(event, handler) {
    if (typeof handler !== "function") return Promise.reject("the handler is not a function");
    let entry = listeners.get(event);
    if (!entry) {
      entry = { handlers: new Set(), ready: null };
      const made = entry;
      entry.ready = operate("event.listen", { event: event }).catch(function (error) {
        if (listeners.get(event) === made) listeners.delete(event);
        throw error;
      });
      listeners.set(event, entry);
    }
    entry.handlers.add(handler);
    return entry.ready.then(function () {
      return function () {
        return unlisten(event, handler);
      };
    });
  }

  connect(
    function (object) {
      object.answered.connect(onAnswer);
      object.event.connect(onEvent);
      Promise.resolve(object.attach()).then(
        function () {
          bridge = object;
          for (const call of waiting.splice(0)) call.go();
        },
        function () {
          fail("the page bridge is not available");
        }
      );
    },
    function (text) {
      fail(text || "the page bridge is not available");
    }
  );

  return {
    invoke: function (name, args) {
      return send("invoke", name, args);
    },
    listen: listen,
    unlisten: unlisten,
    emit: function (event, payload) {
      return operate("event.emit", { event: event, payload: payload === undefined ? null : payload });
    },
    emitTo: function (target, event, payload) {
      return operate("event.emit_to", { target: target, event: event, payload: payload === undefined ? null : payload });
    },
    window: {
      close: function () {
        return operate("window.close", {});
      },
      minimize: function () {
        return operate("window.minimize", {});
      },
      isFullscreen: function () {
        return operate("window.is_fullscreen", {});
      },
      setFullscreen: function (on) {
        return operate("window.set_fullscreen", { fullscreen: on });
      },
      setSize: function (width, height) {
        return operate("window.set_size", { width: width, height: height });
      },
      setTitle: function (title) {
        return operate("window.set_title", { title: title });
      },
      startDragging: function () {
        return operate("window.start_dragging", {});
      },
      startResizeDragging: function (edge) {
        return operate("window.start_resize_dragging", { edge: edge });
      },
    },
    dialog: {
      open: function (options) {
        return operate("dialog.open", options === undefined ? {} : options);
      },
      save: function (options) {
        return operate("dialog.save", options === undefined ? {} : options);
      },
    },
    opener: {
      openUrl: function (url) {
        return operate("opener.open_url", { url: url });
      },
    },
    operate: operate,
  };
}

// tavroChannelConnect: the program's bridge over Qt's web channel (qt.webChannelTransport and QWebChannel of
// qwebchannel.js), or `failed` when the page has none.
function tavroChannelConnect(ready, failed) {
  const transport = typeof qt === "object" && qt ? qt.webChannelTransport : undefined;
  if (!transport) {
    failed("the page bridge is not available");
    return;
  }
  new QWebChannel(transport, function (channel) {
    const object = channel.objects.tavro;
    if (object) ready(object);
    else failed("the page bridge is not available");
  });
}

const tavro = makeTavroBridge(tavroChannelConnect);
