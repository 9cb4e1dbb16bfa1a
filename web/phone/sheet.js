// A modal bottom sheet over the page: `content` (an element) under a handle, labelled `label`. It takes the
// focus when it opens; Escape closes it, Tab stays inside it, and the focus goes back where it was when it
// closes.
//
//   const sheet = phoneSheet(body, "Speech and translation models");
//   sheet.open(); sheet.isOpen(); sheet.close(); sheet.el        // el's first child is the handle
"use strict";

const SHEET_FOCUSABLE = 'button:not([disabled]), [href], input:not([disabled]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

function phoneSheet(content, label, options = {}) {
  const doc = options.doc || content.ownerDocument || document;
  const scrim = doc.createElement("div");
  scrim.className = "sheet-scrim";
  scrim.hidden = true;
  const el = doc.createElement("div");
  el.className = "sheet";
  el.hidden = true;
  el.setAttribute("role", "dialog");
  el.setAttribute("aria-modal", "true");
  el.setAttribute("aria-label", label);
  el.tabIndex = -1;
  const handle = doc.createElement("div");
  handle.className = "sheet-handle";
  handle.setAttribute("aria-hidden", "true");
  el.append(handle, content);
  doc.body.append(scrim, el);
  let back = null;

  const focusables = () => Array.from(el.querySelectorAll(SHEET_FOCUSABLE)).filter((e) => !e.hidden && !e.closest("[hidden]"));

  function onKey(e) {
    if (e.key === "Escape") {
      e.preventDefault();
      close();
      return;
    }
    if (e.key !== "Tab") return;
    const list = focusables();
    if (!list.length) {
      e.preventDefault();
      el.focus();
      return;
    }
    const first = list[0];
    const last = list[list.length - 1];
    const at = doc.activeElement;
    if (at === el || !el.contains(at)) {
      e.preventDefault();
      (e.shiftKey ? last : first).focus();
    } else if (e.shiftKey && at === first) {
      e.preventDefault();
      last.focus();
    } else if (!e.shiftKey && at === last) {
      e.preventDefault();
      first.focus();
    }
  }

  function open() {
    if (!el.hidden) return;
    back = doc.activeElement;
    scrim.hidden = false;
    el.hidden = false;
    doc.addEventListener("keydown", onKey, true);
    // The sheet itself takes the focus, so that it opens at its top; Tab goes on to its first control.
    el.focus();
  }

  function close() {
    if (el.hidden) return;
    el.hidden = true;
    scrim.hidden = true;
    doc.removeEventListener("keydown", onKey, true);
    if (typeof options.onClose === "function") options.onClose();
    if (back && typeof back.focus === "function" && doc.contains(back)) back.focus();
    back = null;
  }

  scrim.addEventListener("click", close);
  return { open, close, isOpen: () => !el.hidden, el };
}
