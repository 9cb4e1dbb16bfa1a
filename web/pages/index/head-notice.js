// The notice row of the captions window's header: which card's notice takes its turn, and the row's tooltip.
// Drawing the row itself is not built yet: the cards show where they are.
"use strict";

// rowNotice: none while a card the user opened shows (notices wait), else the first shown notice's id.
function rowNotice(cards) {
  const list = Array.isArray(cards) ? cards : [];
  if (list.some((c) => c && c.own && c.shown)) return null;
  const first = list.find((c) => c && c.notice && c.shown);
  return first ? first.id : null;
}

// rowNoticeTip: the texts with their white space collapsed, the empty ones left out, one a line.
function rowNoticeTip(texts) {
  return (Array.isArray(texts) ? texts : [])
    .map((s) => (typeof s === "string" ? s.replace(/\s+/g, " ").trim() : ""))
    .filter(Boolean)
    .join("\n");
}

// mountRowNotice: keeps the row showing the notice in turn; returns `redraw`.
function mountRowNotice(panel, row) {
  const redraw = () => {};
  return Object.assign(redraw, { redraw }); // callable, or through its name
}

if (typeof document === "object" && document.getElementById("row-notice") && document.getElementById("panel")) {
  mountRowNotice(document.getElementById("panel"), document.getElementById("row-notice"));
}

if (typeof module === "object" && module.exports) {
  module.exports = { rowNotice, rowNoticeTip, mountRowNotice };
}
