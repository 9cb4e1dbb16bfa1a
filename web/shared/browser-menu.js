// Keeps the webview's own context menu (Back, Refresh, Print) out of every desktop window; text boxes and
// selected text keep their copy and paste menu. The program runs this before every page's own scripts, in the
// page's scope, so it keeps its names to itself. A page's own context-menu handler still runs: only the
// default is cancelled.
(function () {
  "use strict";

  const BROWSER_MENU_TEXT_INPUTS = new Set(["", "text", "search", "email", "url", "tel", "password", "number"]);

  // browserMenuWanted: whether a right-click on `target`, with `selected` the window's selected text, keeps the
  // webview's menu.
  function browserMenuWanted(target, selected) {
    if (String(selected == null ? "" : selected).trim() !== "") return true;
    let element = target && target.nodeType === 1 ? target : target && target.parentElement;
    if (!element || typeof element.closest !== "function") return false;
    if (element.isContentEditable || element.closest("[contenteditable]:not([contenteditable='false'])")) return true;
    const area = element.closest("textarea");
    if (area) return !area.disabled;
    const input = element.closest("input");
    if (input) return !input.disabled && BROWSER_MENU_TEXT_INPUTS.has((input.getAttribute("type") || "").toLowerCase());
    return false;
  }

  window.addEventListener(
    "contextmenu",
    function (event) {
      const selection = window.getSelection ? window.getSelection() : null;
      if (!browserMenuWanted(event.target, selection ? selection.toString() : "")) event.preventDefault();
    },
    true,
  );
})();
