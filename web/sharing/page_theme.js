// PageTheme: shows the host's light or dark theme, or the device's own appearance on "system", and keeps the
// browser bar's colour in step. White and yellow captions are meant on black: they make the page dark.
// Plain ECMAScript 5.
var PageTheme = (function () {
  "use strict";

  var BAR = { dark: "#0e0f13", light: "#f4f5f8" };
  var LIGHT_QUERY = "(prefers-color-scheme: light)";
  var state = { choice: "system", contrast: "auto", root: null, win: null, following: false };

  // resolve: the theme to show for the host's theme word, the caption contrast and the device's appearance.
  function resolve(theme, captionContrast, light) {
    if (captionContrast === "white" || captionContrast === "yellow") return "dark";
    if (theme === "light" || theme === "dark") return theme;
    return light ? "light" : "dark";
  }

  function deviceLight(win) {
    try {
      return !!(win && win.matchMedia && win.matchMedia(LIGHT_QUERY).matches);
    } catch (e) {
      return false;
    }
  }

  function show() {
    var root = state.root;
    if (!root) return;
    var theme = resolve(state.choice, state.contrast, deviceLight(state.win));
    root.setAttribute("data-theme", theme);
    var doc = root.ownerDocument;
    var meta = doc && doc.querySelector('meta[name="theme-color"]');
    if (meta) meta.setAttribute("content", BAR[theme]);
  }

  // follow: once, shows again whenever the device turns light or dark.
  function follow(win) {
    if (state.following || !win || !win.matchMedia) return;
    state.following = true;
    try {
      var query = win.matchMedia(LIGHT_QUERY);
      if (query.addEventListener) query.addEventListener("change", show);
      else if (query.addListener) query.addListener(show);
    } catch (e) {
      // The page keeps the theme it shows.
    }
  }

  // apply: the host's theme and the caption contrast on the root `el`; a missing argument keeps what the page
  // has. Returns the theme shown.
  function apply(el, theme, captionContrast, win) {
    if (el) state.root = el;
    if (theme === "system" || theme === "dark" || theme === "light") state.choice = theme;
    if (typeof captionContrast === "string" && captionContrast !== "") state.contrast = captionContrast;
    var w = win || (typeof window !== "undefined" ? window : null);
    if (w) state.win = w;
    follow(w);
    show();
    return state.root ? state.root.getAttribute("data-theme") : null;
  }

  // look: a captions answer's look on the root `el`: each of its "font", "spacing" and "contrast" that is a
  // text replaces the root's, then its "theme" is applied with the root's contrast.
  function look(el, l) {
    if (!el || !l || typeof l !== "object") return;
    var names = ["font", "spacing", "contrast"];
    for (var i = 0; i < names.length; i++) {
      var v = l[names[i]];
      if (typeof v === "string" && v !== el.getAttribute("data-" + names[i])) el.setAttribute("data-" + names[i], v);
    }
    apply(el, l.theme, el.getAttribute("data-contrast"));
  }

  return { apply: apply, resolve: resolve, look: look };
})();
