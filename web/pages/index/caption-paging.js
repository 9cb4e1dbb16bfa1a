// How a finished caption line is cut into pages and how long each page stays: the pages of a text for a
// number of characters, what fits in two lines of the current line outside the bubbles, the room the newest
// bubble has, and the time of a page at the user's reading speed.
"use strict";

const CPS = 12; // characters a second when the reading speed is unset or out of range
const PAGE_MS = 2200; // a page stays at least this long, however short
const FONT_PX = 28; // the font size when it cannot be read
const CHAR_EM = 0.98; // one character's width, in font sizes
const MINI_CHAR_EM = 1.1; // wider in mini captions, so a page never runs onto a third line

const pageChars = (s) => Array.from(String(s == null ? "" : s));

// cutPage: a page too long for its capacity as runs of at most n characters ending at white space or the
// end of the text, or hard at n where a run has no space; nothing but white space is dropped.
function cutPage(page, n) {
  const out = [];
  let rest = pageChars(page);
  while (rest.length > n) {
    let end = -1;
    for (let i = n; i > 0; i--) {
      if (/\s/.test(rest[i])) {
        end = i;
        break;
      }
    }
    if (end < 0) end = n;
    const run = rest.slice(0, end).join("").trim();
    if (run) out.push(run);
    rest = rest.slice(end);
  }
  const last = rest.join("").trim();
  if (last) out.push(last);
  return out;
}

// pages: the text gathered sentence by sentence into pages of at most n characters; a page still longer
// than 1.1 × n (one long sentence, a web address) is cut.
function pages(text, n) {
  const size = Math.max(1, Math.floor(Number(n) || 0));
  const pieces = String(text == null ? "" : text).split(/(?<=[.,?!])\s+/);
  const gathered = [];
  let page = "";
  for (const piece of pieces) {
    const joined = (page + " " + piece).trim();
    if (pageChars(joined).length <= size) {
      page = joined;
      continue;
    }
    if (page) gathered.push(page);
    page = piece.trim();
  }
  if (page) gathered.push(page);
  const out = [];
  for (const p of gathered) {
    if (pageChars(p).length > 1.1 * size) out.push(...cutPage(p, size));
    else out.push(p);
  }
  return out;
}

// pageMs: how long a page stays at `cps` characters a second (8 to 20, else the default).
function pageMs(text, cps) {
  const speed = typeof cps === "number" && cps >= 8 && cps <= 20 ? cps : CPS;
  return Math.max(PAGE_MS, Math.round((pageChars(text).length / speed) * 1000));
}

// capacity: the characters two lines of `el` hold outside the bubbles, never fewer than 16.
function capacity(el, mini) {
  const view = el && el.ownerDocument && el.ownerDocument.defaultView;
  let font = 0;
  if (view && view.getComputedStyle) font = parseFloat(view.getComputedStyle(el).fontSize);
  if (!(font > 0)) font = FONT_PX;
  const width = (el && (el.clientWidth || (el.getBoundingClientRect && el.getBoundingClientRect().width))) || 0;
  const perLine = Math.floor(width / (font * (mini ? MINI_CHAR_EM : CHAR_EM)));
  return Math.max(16, 2 * perLine);
}

// takesRoom: a shown element that is part of the flow.
function takesRoom(el, view) {
  const st = view.getComputedStyle(el);
  if (st.display === "none" || el.hidden) return false;
  return st.position !== "absolute" && st.position !== "fixed";
}

const cssPx = (v) => parseFloat(v) || 0;

function outerHeight(el, view) {
  const st = view.getComputedStyle(el);
  return el.getBoundingClientRect().height + cssPx(st.marginTop) + cssPx(st.marginBottom);
}

function outerMargins(el, view) {
  const st = view.getComputedStyle(el);
  return cssPx(st.marginTop) + cssPx(st.marginBottom);
}

// bubbleRoom: with the newest bubble drawn whole in `cur`, the line count of its translation and the lines
// that fit the panel below everything else; null when it cannot be measured.
function bubbleRoom(cur) {
  const view = cur && cur.ownerDocument && cur.ownerDocument.defaultView;
  const ko = cur && cur.querySelector(".ko");
  const area = cur && cur.parentElement;
  const panel = area && area.parentElement;
  if (!view || !ko || !area || !panel) return null;
  // The height first: a bubble not laid out yet is not measured further, and costs no style computation.
  const h = ko.getBoundingClientRect().height;
  if (!(h > 0)) return null;
  const lh = cssPx(view.getComputedStyle(ko).lineHeight);
  if (!(lh > 0)) return null;
  const pst = view.getComputedStyle(panel);
  let room = panel.clientHeight - cssPx(pst.paddingTop) - cssPx(pst.paddingBottom);
  for (const child of panel.children) {
    if (child === area || child.id === "hist" || !takesRoom(child, view)) continue;
    room -= outerHeight(child, view);
  }
  const ast = view.getComputedStyle(area);
  room -= cssPx(ast.paddingTop) + cssPx(ast.paddingBottom);
  for (const child of area.children) {
    if (child === cur || !takesRoom(child, view)) continue;
    // The earlier lines shrink to nothing for the newest bubble: only their margins count.
    room -= child.id === "prev" ? outerMargins(child, view) : outerHeight(child, view);
  }
  const furniture = cur.getBoundingClientRect().height - h;
  return { lines: Math.round(h / lh), fit: Math.max(1, Math.floor((room - furniture) / lh)) };
}

// bubblePages: the whole text when it takes no more lines than fit, or when the room is unknown; otherwise
// pages of about the characters that many lines hold.
function bubblePages(text, lines, fit) {
  const s = String(text == null ? "" : text);
  if (!(lines > 0) || !(fit > 0) || lines <= fit) return [s];
  return pages(s, Math.max(16, Math.floor((pageChars(s).length / lines) * fit)));
}
