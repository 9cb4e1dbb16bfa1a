// The settings rows' plain controls: a switch, choices, a slider with its value, a text box, a drop-down, a
// check-box list, a device list and the update line, each wired to the frame's saving through `ctx` (see
// settings.js). Kinds with controls of their own replace these through SETTINGS_ROW_MOUNTS.
"use strict";

// How long a row's change waits before it is saved, by the kind of control.
const SAVE_DELAY = { click: 0, slider: 250, text: 600 };
// What the rows' own scripts, loaded after this one, add: a kind's mount in place of its plain control, the
// guard a switch asks before it turns on (a screen of another row's script that may take the click: the
// contribution consent), and what runs once the page is up.
const SETTINGS_ROW_MOUNTS = {};
const SETTINGS_SWITCH_GUARDS = {};
const SETTINGS_PAGE_STARTS = [];

// settingsText: the pack's string of a key, "" when the pack has none; `raw` gives the object itself.
function settingsText(key, raw) {
  const found = lookup(I18N.pack, key) ?? lookup(I18N.fallback, key);
  if (raw) return found;
  return typeof found === "string" ? found : "";
}

// settingsOptionLabel: a choice's words: its own text, a {key, vars} of the row's strings, or the row's
// options.<value> string (the value itself when the pack has none).
function settingsOptionLabel(row, value, label) {
  const base = "settings.fields." + row.key + ".";
  if (typeof label === "string") return label;
  if (label && typeof label === "object") return t(base + label.key, label.vars);
  const own = settingsText(base + "options." + value);
  return own || value;
}

// settingsRangeText: a slider's value as the row shows it.
function settingsRangeText(row, value) {
  if (row.format === "percent") return Math.round(Number(value) * 100) + "%";
  if (row.format === "times") return Number(value).toFixed(1) + "×";
  if (row.format === "value") {
    if (row.zero && Number(value) === 0) return t("settings.fields." + row.key + "." + row.zero);
    return t("settings.fields." + row.key + ".value", { minutes: value, cps: value, count: value });
  }
  return String(value);
}

// plainRowControl: the plain control of a row's kind, for the kinds with no control of their own.
function plainRowControl(ctx) {
  const doc = ctx.box.ownerDocument;
  const { row, box } = ctx;
  const s = ctx.settings();
  const off = ctx.locked;
  const value = rowValue(row, s, ctx.caps);
  const choose = (choice, delay) => ctx.patch(rowPatch(row, ctx.settings(), ctx.caps, choice), delay);
  if (row.kind === "toggle") {
    const b = doc.createElement("button");
    b.type = "button";
    b.className = "tog";
    b.setAttribute("role", "switch");
    b.setAttribute("aria-checked", String(toggleOn(row, s)));
    b.setAttribute("aria-labelledby", "label-" + row.key);
    b.disabled = off;
    if (off) b.tabIndex = -1;
    b.addEventListener("click", () => {
      if (b.disabled) return;
      const on = !toggleOn(row, ctx.settings());
      b.setAttribute("aria-checked", String(on));
      ctx.set(row.key, toggleValue(row, on));
    });
    box.append(b);
    return { update: () => b.setAttribute("aria-checked", String(toggleOn(row, ctx.settings()))) };
  }
  if (row.kind === "seg" || row.kind === "accent" || row.kind === "voice" || row.kind === "recognizer") {
    const seg = doc.createElement("div");
    seg.className = "seg" + (row.cards ? " cards" : "");
    seg.setAttribute("role", "radiogroup");
    seg.setAttribute("aria-labelledby", "label-" + row.key);
    for (const [v, label] of rowOptions(row, s, ctx.caps)) {
      const b = doc.createElement("button");
      b.type = "button";
      b.dataset.value = v;
      b.setAttribute("role", "radio");
      b.setAttribute("aria-checked", String(String(value) === v));
      b.disabled = off;
      if (row.cards && row.cards[v]) b.innerHTML = icon(row.cards[v]);
      const words = doc.createElement("span");
      words.textContent = settingsOptionLabel(row, v, label);
      b.append(words);
      b.addEventListener("click", () => {
        if (b.disabled || String(rowValue(row, ctx.settings(), ctx.caps)) === v) return;
        if (row.key === "profile") ctx.switchMode(v);
        else choose(v, SAVE_DELAY.click);
      });
      seg.append(b);
    }
    box.append(seg);
    return {
      update: () => {
        const now = String(rowValue(row, ctx.settings(), ctx.caps));
        for (const b of seg.children) b.setAttribute("aria-checked", String(b.dataset.value === now));
      },
    };
  }
  if (row.kind === "range") {
    const wrap = doc.createElement("span");
    wrap.className = "range-wrap";
    const input = doc.createElement("input");
    input.type = "range";
    const bound = (v) => (typeof v === "function" ? v(s, ctx.caps) : v);
    input.min = String(bound(row.min));
    input.max = String(bound(row.max));
    input.step = String(row.step || 1);
    input.value = String(value == null ? bound(row.min) : value);
    input.disabled = off;
    input.setAttribute("aria-labelledby", "label-" + row.key);
    const out = doc.createElement("output");
    out.textContent = settingsRangeText(row, input.value);
    paintRange(input);
    input.addEventListener("input", () => {
      out.textContent = settingsRangeText(row, input.value);
      paintRange(input);
      ctx.set(row.key, Number(input.value), SAVE_DELAY.slider);
    });
    wrap.append(input, out);
    box.append(wrap);
    return {};
  }
  if (row.kind === "text" || row.kind === "textarea") {
    const input = doc.createElement(row.kind === "text" ? "input" : "textarea");
    if (row.kind === "text") input.type = row.key === "cloud_api_key" ? "password" : "text";
    input.className = "input" + (row.wide ? " wide" : "");
    input.value = value == null ? "" : String(value);
    input.placeholder = settingsText("settings.fields." + row.key + ".placeholder");
    input.disabled = off;
    input.setAttribute("aria-labelledby", "label-" + row.key);
    input.addEventListener("input", () => ctx.set(row.key, input.value, SAVE_DELAY.text));
    box.append(input);
    return {};
  }
  if (row.kind === "select" || row.kind === "keep") {
    const select = doc.createElement("select");
    select.className = "input";
    select.disabled = off;
    select.setAttribute("aria-labelledby", "label-" + row.key);
    for (const [v, label] of rowOptions(row, s, ctx.caps)) {
      const o = doc.createElement("option");
      o.value = v;
      o.textContent = settingsOptionLabel(row, v, label);
      o.selected = String(value == null ? "" : value) === v;
      select.append(o);
    }
    select.addEventListener("change", () => {
      if (row.key === "notes_keep" || row.key === "ui_language") ctx.flush();
      choose(select.value, SAVE_DELAY.click);
    });
    box.append(select);
    return {};
  }
  if (row.kind === "languages") {
    const list = doc.createElement("div");
    list.className = "checks";
    const chosen = Array.isArray(s[row.key]) ? s[row.key] : [];
    for (const [code] of rowOptions(row, s, ctx.caps)) {
      const item = doc.createElement("button");
      item.type = "button";
      item.className = "check";
      item.setAttribute("role", "checkbox");
      item.dataset.value = code;
      item.setAttribute("aria-checked", String(chosen.includes(code)));
      item.disabled = off;
      item.textContent = languageName(code, I18N.lang);
      item.addEventListener("click", () => {
        const now = Array.isArray(ctx.settings()[row.key]) ? ctx.settings()[row.key].slice() : [];
        const next = now.includes(code) ? now.filter((c) => c !== code) : now.concat(code);
        item.setAttribute("aria-checked", String(next.includes(code)));
        ctx.set(row.key, next);
      });
      list.append(item);
    }
    box.append(list);
    return {};
  }
  if (row.kind === "device" || row.kind === "output") {
    const select = doc.createElement("select");
    select.className = "input";
    select.disabled = off;
    select.setAttribute("aria-labelledby", "label-" + row.key);
    const current = typeof value === "string" ? value : "";
    const o = doc.createElement("option");
    o.value = current;
    o.textContent = current || t("common.default_device");
    select.append(o);
    select.addEventListener("change", () => ctx.set(row.key, select.value));
    box.append(select);
    return {};
  }
  if (row.kind === "update") {
    const line = doc.createElement("span");
    line.className = "status";
    const seen = updateView(ctx.caps, ctx.updates, ctx.checked);
    line.textContent = t(seen.key, seen.vars);
    box.append(line);
    if (seen.button) {
      const b = doc.createElement("button");
      b.type = "button";
      b.className = "btn soft sm";
      b.textContent = t("settings.update." + seen.button);
      b.disabled = off;
      box.append(b);
    }
    return {};
  }
  return {};
}
