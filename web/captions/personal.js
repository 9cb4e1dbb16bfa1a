// Personal details in what was said (phone, card and identity numbers, e-mail addresses), found by their
// written shape with the same rules as the core (app/privacy/personal.h): both sides find the same details in
// every text (app/privacy/testdata/personal_cases.json holds the cases both tests read). Indexes count code
// points, never UTF-16 units. With masking on, a window's view writes each detail as one token that paging
// never splits (U+E000, the detail's number in decimal digits, U+E001), draws it as "••••", and a click shows
// it; what is shown stays in that window's memory only.
"use strict";

const PERSONAL_TOKEN = Object.freeze({ open: "\uE000", close: "\uE001" });
const PERSONAL_MASK = "\u2022\u2022\u2022\u2022";

// personalToken: the token of detail number `n`.
function personalToken(n) {
  return PERSONAL_TOKEN.open + String(Math.max(0, Math.trunc(Number(n)) || 0)) + PERSONAL_TOKEN.close;
}

// personalTokens: the detail numbers of the tokens in `text`, in order.
function personalTokens(text) {
  const out = [];
  for (const m of String(text == null ? "" : text).matchAll(/\uE000(\d+)\uE001/g)) out.push(Number(m[1]));
  return out;
}

// personalFind: the details of `text` (null and undefined read as ""), [{start, end, kind}] in code points,
// `end` exclusive, sorted and never overlapping; kind is "phone", "card", "email" or "id". Where an address and
// a number start at the same place, the address is taken.
function personalFind(text) {
  const c = Array.from(String(text == null ? "" : text));
  const size = c.length;
  const at = (k) => (k < size ? c[k] : ""); // past the end matches no class
  const digit = (x) => x.length === 1 && x >= "0" && x <= "9";
  const letter = (x) => x.length === 1 && ((x >= "A" && x <= "Z") || (x >= "a" && x <= "z"));
  const local = (x) => letter(x) || digit(x) || (x.length === 1 && "._%+-".includes(x));
  const domain = (x) => letter(x) || digit(x) || x === "." || x === "-";
  const currency = (x) => x === "$" || x === "£" || x === "¥" || x === "\u20A9" || x === "€";

  // The addresses, in the order of their at signs.
  const emails = [];
  for (let k = 0; k < size; k++) {
    if (c[k] !== "@") continue;
    let a = k;
    while (a > 0 && local(c[a - 1])) a--;
    while (a < k && c[a] === ".") a++; // leading dots are not part of the address
    if (a === k) continue;
    let b = k + 1;
    while (domain(at(b))) b++;
    while (b > k + 1 && (c[b - 1] === "." || c[b - 1] === "-")) b--;
    const labels = c.slice(k + 1, b).join("").split(".");
    const last = labels[labels.length - 1];
    if (labels.length < 2 || labels.some((l) => l === "") || last.length < 2 || !/^[A-Za-z]+$/.test(last)) continue;
    emails.push({ start: a, end: b, kind: "email" });
  }

  // The numbers: runs of digit groups, each tried in windows of at most 19 digits (no shape holds more), the
  // longest first, so that a long run costs linear time.
  const WINDOW_DIGITS_MAX = 19;
  const digitsOf = (g) => c.slice(g.start, g.end).join("");
  const luhn = (d) => {
    let total = 0;
    for (let k = d.length - 1, twice = false; k >= 0; k--, twice = !twice) {
      let v = d.charCodeAt(k) - 48;
      if (twice) v = v * 2 > 9 ? v * 2 - 9 : v * 2;
      total += v;
    }
    return total % 10 === 0;
  };
  const classify = (w, prefixed) => {
    const sizes = w.map((g) => g.end - g.start);
    const d = w.map(digitsOf).join("");
    const n = d.length;
    if (prefixed) return n >= 8 && n <= 15 ? "phone" : null;
    const seps = w.slice(1).map((g) => g.sep);
    const shape = (...want) => sizes.length === want.length && want.every((v, k) => sizes[k] === v);
    const years = w.every((g) => g.end - g.start === 4 && /^(19|20)/.test(digitsOf(g))); // a row of years can pass the Luhn check
    if (n >= 13 && n <= 19 && seps.every((s) => s === " " || s === "-") && luhn(d) && !years) return "card";
    if ((shape(3, 2, 4) || shape(6, 7)) && seps.every((s) => s === "-")) return "id";
    const amount = d.endsWith("000");
    const range = w.length === 2 && digitsOf(w[0]).endsWith("0") && digitsOf(w[1]).endsWith("00");
    const phone =
      (d[0] === "0" && (shape(2, 3, 4) || shape(2, 4, 4) || shape(3, 4, 4))) ||
      shape(3, 3, 4) ||
      (shape(1, 3, 3, 4) && d[0] === "1") ||
      (shape(10) && d[0] !== "0" && d[0] !== "1" && !amount) ||
      ((shape(10) || shape(11)) && d.startsWith("01")) ||
      (shape(11) && d[0] === "1" && !amount) ||
      (shape(3, 4) && seps[0] === "-" && !range);
    return phone ? "phone" : null;
  };
  // spanOf: the window's span with the "+" or "(" before it and a closing parenthesis that belongs to it.
  const spanOf = (groups, s, e, prefixed, kind) => {
    const first = groups[s];
    const open = first.sep.endsWith("(");
    let opens = open ? 1 : 0;
    let closes = 0;
    for (let k = s + 1; k < e; k++) {
      if (groups[k].sep.includes("(")) opens++;
      if (groups[k].sep.includes(")")) closes++;
    }
    const last = groups[e - 1];
    const closedAfter = e < groups.length ? groups[e].sep.startsWith(")") : at(last.end) === ")";
    return { start: first.start - (prefixed || open ? 1 : 0), end: last.end + (opens > closes && closedAfter ? 1 : 0), kind };
  };

  const numbers = [];
  let i = 0;
  while (i < size) {
    const ch = c[i];
    if (!digit(ch) && !((ch === "+" || ch === "(") && digit(at(i + 1)))) {
      i++;
      continue;
    }
    if (i > 0 && (letter(c[i - 1]) || digit(c[i - 1]))) {
      i++; // glued to a word
      while (i < size && digit(c[i])) i++;
      continue;
    }
    const groups = [];
    let sep = digit(ch) ? "" : ch;
    let pos = digit(ch) ? i : i + 1;
    for (;;) {
      const g = { start: pos, end: pos, sep };
      while (digit(at(g.end))) g.end++;
      groups.push(g);
      let k = g.end;
      sep = "";
      if (at(k) === ")") {
        sep = ")";
        k++;
        if (at(k) === " " || at(k) === "-") sep += c[k++];
      } else if (at(k) === " " || at(k) === "-" || at(k) === ".") {
        sep = c[k++];
        if (at(k) === "(") sep += c[k++];
      }
      if (sep === "" || !digit(at(k))) break;
      pos = k;
    }
    const runEnd = groups[groups.length - 1].end;
    const next = Math.max(runEnd, i + 1);
    let before = i;
    while (before > 0 && c[before - 1] === " ") before--;
    if ((before > 0 && currency(c[before - 1])) || at(runEnd) === "\uC6D0") {
      i = next; // money
      continue;
    }
    if (letter(at(runEnd))) groups.pop(); // the last group is glued to a word
    const plus = groups.length > 0 && groups[0].sep === "+";
    const n = groups.length;
    let eMax = 0; // the end of the longest window from s of at most WINDOW_DIGITS_MAX digits
    let digits = 0; // the digits of groups [s, eMax)
    for (let s = 0; s < n; ) {
      while (eMax < n && digits + groups[eMax].end - groups[eMax].start <= WINDOW_DIGITS_MAX) {
        digits += groups[eMax].end - groups[eMax].start;
        eMax++;
      }
      let nextS = s + 1;
      for (let e = eMax; e > s; e--) {
        const prefixed = s === 0 && plus;
        const kind = classify(groups.slice(s, e), prefixed);
        if (kind) {
          numbers.push(spanOf(groups, s, e, prefixed, kind));
          nextS = e;
          break;
        }
      }
      for (; s < nextS; s++) if (s < eMax) digits -= groups[s].end - groups[s].start;
      eMax = Math.max(eMax, s);
    }
    i = next;
  }

  // The addresses before the numbers, a stable sort by start, then each span taken only when it starts at or
  // after the end of the one taken last.
  const all = emails.concat(numbers).sort((a, b) => a.start - b.start);
  const out = [];
  for (const span of all) if (!out.length || span.start >= out[out.length - 1].end) out.push(span);
  return out;
}

// personalReplaced: `s` with each detail personalFind finds written as put(detail, span), the rest as it was.
function personalReplaced(s, put) {
  const spans = personalFind(s);
  if (!spans.length) return s;
  const chars = Array.from(s);
  let out = "";
  let k = 0;
  for (const span of spans) {
    out += chars.slice(k, span.start).join("") + put(chars.slice(span.start, span.end).join(""), span);
    k = span.end;
  }
  return out + chars.slice(k).join("");
}

// personalMask: `text` with each detail written "••••" and the rest as it was.
function personalMask(text) {
  return personalReplaced(String(text == null ? "" : text), () => PERSONAL_MASK);
}

// personalView: one window's view of the details of its lines. `t(key, values)` is the page's translation,
// `esc` its HTML escaping. `on` follows mask_personal (false at first). hide(text) writes each detail as its
// token (the same text always the same number in this view) and drops any token marker the text already
// held, so that no text can pass for a detail; html(escaped) draws the tokens of escaped text as span(n) and
// drops markers left over (a token cut by a page break shows only its number); text(s) does both for text
// that is not paged; toggle(n) flips whether detail n shows; bind(root) lets a click, Enter or Space on a
// detail under `root` show or hide it everywhere it is drawn there, the focus kept on the detail acted on.
function personalView(t, esc) {
  const details = []; // {text, kind} by number
  const numbers = new Map(); // a detail's text to its number
  const shown = new Set();
  const bound = new WeakSet();
  const known = (n) => Number.isInteger(n) && n >= 0 && n < details.length;

  const view = {
    on: false,
    hide(text) {
      const s = String(text == null ? "" : text).replace(/[\uE000\uE001]/g, "");
      if (!view.on) return s;
      return personalReplaced(s, (detail, span) => {
        let n = numbers.get(detail);
        if (n === undefined) {
          n = details.length;
          details.push({ text: detail, kind: span.kind });
          numbers.set(detail, n);
        }
        return personalToken(n);
      });
    },
    html(escaped) {
      return String(escaped == null ? "" : escaped)
        .replace(/\uE000(\d+)\uE001/g, (_, n) => view.span(Number(n)))
        .replace(/[\uE000\uE001]/g, "");
    },
    text(s) {
      return view.html(esc(view.hide(s)));
    },
    span(n) {
      if (!known(n)) return PERSONAL_MASK;
      const detail = details[n];
      const open = shown.has(n);
      const title = esc(t(open ? "personal.hide" : "personal.show", { what: t("personal.kinds." + detail.kind) }));
      return (
        '<span class="pii' + (open ? " shown" : "") + '" data-pii="' + n + '" role="button" tabindex="0" title="' +
        title + '" aria-label="' + title + '">' + (open ? esc(detail.text) : PERSONAL_MASK) + "</span>"
      );
    },
    toggle(n) {
      if (!known(n)) return;
      if (shown.has(n)) shown.delete(n);
      else shown.add(n);
    },
    bind(root) {
      if (!root || typeof root.addEventListener !== "function" || bound.has(root)) return;
      bound.add(root);
      const detailOf = (e) => {
        const target = e.target && e.target.nodeType === 1 ? e.target : e.target && e.target.parentElement;
        const el = target && typeof target.closest === "function" ? target.closest(".pii[data-pii]") : null;
        return el && root.contains(el) ? el : null;
      };
      const flip = (e, focus) => {
        const el = detailOf(e);
        if (!el) return false;
        e.stopPropagation();
        e.preventDefault();
        const n = Number(el.getAttribute("data-pii"));
        view.toggle(n);
        // Every element of that number is drawn anew; the focus goes back to the one that replaced the element
        // acted on (the first in the root's order can be in a hidden part of the window).
        let again = null;
        for (const each of Array.from(root.querySelectorAll('.pii[data-pii="' + n + '"]'))) {
          each.insertAdjacentHTML("afterend", view.span(n));
          if (each === el) again = each.nextElementSibling;
          each.remove();
        }
        if (focus && again && typeof again.focus === "function") again.focus();
        return true;
      };
      root.addEventListener("click", (e) => flip(e, false), true);
      root.addEventListener(
        "keydown",
        (e) => {
          if (e.key === "Enter" || e.key === " " || e.key === "Spacebar") flip(e, true);
        },
        true
      );
    },
  };
  return view;
}
