// The settings window's own dialogs (reports, licences, erase, own voice, contributions): a modal drawn in the
// window that keeps the focus inside, closes on Escape and on a click beside it, and tells how it closed.
//
//   const d = settingsDialog(document, { id: "report-dialog", title: t("settings.report.title"),
//     onClose: (how) => { ... } });   // how: "escape", "outside", "button" or what close(how) was given
//   d.body.append(...); d.foot.append(...); d.show(); ... d.close("done");
//
// One dialog of an id is open at a time: `settingsDialogOpen(id)` tells whether it is.
"use strict";

const SETTINGS_DIALOGS = new Map();

// settingsFocusable: the elements of `root` the Tab key stops at, in order.
function settingsFocusable(root) {
  const all = root.querySelectorAll("button, input, textarea, select, a[href], [tabindex]:not([tabindex='-1'])");
  return Array.from(all).filter((el) => !el.disabled && !el.hidden && !el.closest("[hidden]"));
}

function settingsDialogOpen(id) {
  return SETTINGS_DIALOGS.has(id);
}

function settingsDialog(doc, { id, title, className = "", onClose }) {
  const dialog = doc.createElement("dialog");
  dialog.className = "app-modal settings-dialog" + (className ? " " + className : "");
  dialog.id = id;
  dialog.setAttribute("aria-labelledby", id + "-title");
  const head = doc.createElement("h2");
  head.className = "app-modal-title";
  head.id = id + "-title";
  head.textContent = title || "";
  const body = doc.createElement("div");
  body.className = "settings-dialog-body";
  const foot = doc.createElement("div");
  foot.className = "app-modal-btns";
  dialog.append(head, body, foot);
  let closed = false;
  const returnTo = doc.activeElement;

  function close(how = "button") {
    if (closed) return;
    closed = true;
    SETTINGS_DIALOGS.delete(id);
    try {
      if (dialog.open && typeof dialog.close === "function") dialog.close();
    } catch (e) {
      // already closed
    }
    dialog.remove();
    if (returnTo && returnTo.isConnected && typeof returnTo.focus === "function") returnTo.focus();
    if (typeof onClose === "function") onClose(how);
  }

  dialog.addEventListener("cancel", (e) => {
    e.preventDefault();
    close("escape");
  });
  dialog.addEventListener("close", () => close("escape"));
  // A click on the dialog element itself lands on its padding or on the backdrop: only the backdrop closes.
  dialog.addEventListener("click", (e) => {
    if (e.target !== dialog) return;
    const r = dialog.getBoundingClientRect();
    if (e.clientX < r.left || e.clientX > r.right || e.clientY < r.top || e.clientY > r.bottom) close("outside");
  });
  dialog.addEventListener("keydown", (e) => {
    if (e.key === "Escape") {
      e.preventDefault();
      close("escape");
    } else if (e.key === "Tab") {
      const list = settingsFocusable(dialog);
      if (!list.length) return e.preventDefault();
      const at = list.indexOf(doc.activeElement);
      const next = at < 0 ? 0 : (at + (e.shiftKey ? -1 : 1) + list.length) % list.length;
      e.preventDefault();
      list[next].focus();
    }
  });

  function show() {
    if (closed) return;
    const before = SETTINGS_DIALOGS.get(id);
    if (before && before !== handle) before.close("replaced");
    SETTINGS_DIALOGS.set(id, handle);
    doc.body.append(dialog);
    if (typeof dialog.showModal === "function") {
      try {
        dialog.showModal();
      } catch (e) {
        dialog.setAttribute("open", "");
      }
    } else dialog.setAttribute("open", "");
    focus();
  }

  // focus: the first usable button of the foot, else the first usable control, else the dialog itself.
  function focus() {
    const list = settingsFocusable(dialog);
    const first = list.find((el) => foot.contains(el)) || list[0] || null;
    if (first) first.focus();
    else {
      dialog.tabIndex = -1;
      dialog.focus();
    }
  }

  // button: a button of the foot (or `into`), its text, style and action.
  function button(label, { style = "", id: bid, into, action } = {}) {
    const b = doc.createElement("button");
    b.type = "button";
    b.className = "app-modal-btn" + (style ? " " + style : "");
    if (bid) b.id = bid;
    b.textContent = label;
    if (action) b.addEventListener("click", action);
    (into || foot).append(b);
    return b;
  }

  const handle = { dialog, body, foot, show, close, focus, button, isOpen: () => !closed };
  return handle;
}
