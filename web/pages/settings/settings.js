// The settings window's frame: the sidebar and its pages, navigation by the address's fragment, the search, the
// advanced rows, the rows' visibility, notes and administrator's locks, saving every change as a patch, the
// "settings" event, the caption preview card and the narrow layout. Loaded last, after the catalogue
// (settings-fields.js) and the kit, the translation runtime, the modes, the pairs, the look and the preview
// samples.
//
// A row draws its frame (label, hint, note) and its control. The control comes from the mount registered for
// the row's kind in SETTINGS_ROW_MOUNTS, which a row's own script fills before this one loads:
//
//   var SETTINGS_ROW_MOUNTS = Object.assign(globalThis.SETTINGS_ROW_MOUNTS || {}, { glossary: mountGlossaryRow });
//   function mountGlossaryRow(ctx) { ctx.box.append(...); return { update() {} }; }
//
// ctx: { row, box (the control's element), rowEl, settings() (the copy), caps, set(key, value, delay),
// patch(changes, delay), flush(), invoke, locked }. A kind with no mount gets the frame's plain control.
//
//   settingsPage({ invoke, listen, win, storage: sessionStorage, place: location, past: history });
"use strict";

const SAVE_DELAY = { click: 0, slider: 250, text: 600 };
const FLASH_MS = 1600;
const TOAST_FAILED_MS = 5000;
const PREVIEW_ON_SCREEN_MS = 6000;
const PREVIEW_SHOW_MS = 39000;
const STACK_MARGIN = 120;
const NARROW_QUERY = "(max-width: 700px)";

// fold: text as the search compares it: NFKC, lower case, markup replaced by a space, white space made one
// space, trimmed.
function fold(text) {
  return String(text == null ? "" : text)
    .normalize("NFKC")
    .toLowerCase()
    .replace(/<[^>]*>/g, " ")
    .replace(/\s+/g, " ")
    .trim();
}

// rowWords: the folded words a row is found by. `text(key)` is the pack's string of a key, or "" when absent.
function rowWords(row, groupId, pageId, text) {
  const base = "settings.fields." + row.key + ".";
  const words = ["label", "hint", "more", "for", "placeholder"].map((part) => text(base + part));
  if (row.kind !== "select") {
    const options = text(base + "options", true);
    if (options && typeof options === "object") for (const v of Object.values(options)) if (typeof v === "string") words.push(v);
  }
  if (row.cards) {
    const hints = text(base + "option_hints", true);
    if (hints && typeof hints === "object") for (const v of Object.values(hints)) if (typeof v === "string") words.push(v);
  }
  words.push(text("settings.groups." + groupId), text("settings.pages." + pageId + ".title"), row.key.replace(/_/g, " "));
  return fold(words.filter((w) => typeof w === "string" && w).join(" "));
}

// searchRows: the rows matching every word of the query, page by page: [{page, rows: [{row, group}]}].
// `usable(row)` says whether a row exists and applies now.
function searchRows(pages, query, usable, text) {
  const asked = fold(query);
  if (!asked) return [];
  const parts = asked.split(" ");
  const out = [];
  for (const pg of pages) {
    const found = [];
    for (const g of pg.groups) {
      for (const row of g.rows) {
        if (!usable(row)) continue;
        const words = rowWords(row, g.id, pg.id, text);
        if (parts.every((p) => words.includes(p))) found.push({ row, group: g });
      }
    }
    if (found.length) out.push({ page: pg, rows: found });
  }
  return out;
}

// showsHint: the rows whose hint line is drawn: the few that keep it and those that send something away.
function showsHint(row) {
  return KEEPS_HINT.includes(row.key) || row.sends === true;
}

// lockedKeys: the keys the machine policy forces.
function lockedKeys(caps) {
  const locked = caps && caps.policy && Array.isArray(caps.policy.locked) ? caps.policy.locked : [];
  return new Set(locked.filter((k) => typeof k === "string"));
}

// settingsText: the pack's string of a key, "" when the pack has none; `raw` gives the object itself.
function settingsText(key, raw) {
  if (typeof I18N !== "object" || !I18N) return "";
  const found = lookup(I18N.pack, key) ?? lookup(I18N.fallback, key);
  if (raw) return found;
  return typeof found === "string" ? found : "";
}

function settingsPage({ invoke, listen, win, storage, place, past, clock, doc = document, narrowQuery, reload }) {
  const timers = clock || { setTimeout: (f, ms) => setTimeout(f, ms), clearTimeout: (id) => clearTimeout(id) };
  const view = { page: null, query: "", drawnLanguage: "auto", openedOn: null, screen: "page", checked: false };
  const state = { settings: {}, caps: {}, pending: {}, timer: null, updates: null, shortcuts: [], mounts: new Map(), sample: false };
  const el = (id) => doc.getElementById(id);
  const narrow = narrowQuery || (typeof phoneQuery === "function" ? phoneQuery(doc.defaultView) : { matches: false, addEventListener() {} });
  let pages = [];
  let sampleTimer = null;
  let flashTimer = null;

  const exists = (row) => !isHidden(row, state.settings, state.caps);
  const usable = (row) => applies(row, state.settings, state.caps);
  const locked = () => lockedKeys(state.caps);
  const warn = (text, ms) => toast(icon("warn") + esc(text), ms);

  function rebuild() {
    pages = pagesOf(FIELDS, { keep: exists });
  }

  // --- saving ---

  function set(key, value, delay = SAVE_DELAY.click) {
    patch({ [key]: value }, delay);
  }

  function patch(changes, delay = SAVE_DELAY.click) {
    for (const [key, value] of Object.entries(changes)) {
      state.settings[key] = value;
      state.pending[key] = value;
    }
    afterChange(Object.keys(changes));
    timers.clearTimeout(state.timer);
    state.timer = delay > 0 ? timers.setTimeout(() => flush(), delay) : null;
    if (!(delay > 0)) flush();
  }

  // flush: sends what is pending as one patch, taken out of `pending` first so that later changes go into the
  // next one. A refused patch is shown, and the rows are drawn again from what the core holds.
  function flush() {
    timers.clearTimeout(state.timer);
    state.timer = null;
    const sent = state.pending;
    state.pending = {};
    if (!Object.keys(sent).length) return Promise.resolve(null);
    return invoke("save_settings", { patch: sent }).then(
      (reply) => {
        if (reply && reply.restarting === true) toast('<span class="dot"></span>' + th("settings.restarting"));
        return reply;
      },
      (error) => {
        toast(icon("warn") + th("common.save_failed", { error: String(error) }), TOAST_FAILED_MS);
        return resync();
      }
    );
  }

  // resync: the settings as the core holds them, with the changes made since laid over, drawn again.
  function resync() {
    return invoke("get_settings").then(
      (caps) => {
        if (!caps || typeof caps !== "object" || !caps.settings || typeof caps.settings !== "object") return null;
        state.caps = caps;
        state.settings = Object.assign({}, caps.settings, state.pending);
        rebuild();
        redrawAfterOutside();
        return null;
      },
      () => null
    );
  }

  // switchMode: the mode changes through set_mode once what is pending is saved; shown at once, and drawn
  // again from what is saved when the switch is refused.
  function switchMode(mode) {
    Object.assign(state.settings, modePatch(mode));
    afterChange(["profile", "mode"]);
    return flush()
      .then(() => invoke("set_mode", { mode, start: false }))
      .catch(() => {
        toast(icon("warn") + th("modes.failed"), TOAST_FAILED_MS);
        return resync();
      });
  }

  function afterChange(keys) {
    if (keys.includes("theme") && typeof applyTheme === "function") applyTheme(state.settings.theme);
    if (keys.includes("accent") && typeof applyAccent === "function") applyAccent(state.settings.accent);
    refreshRows();
    drawPreview();
  }

  // --- the rows ---

  function optionLabel(row, value, label) {
    const base = "settings.fields." + row.key + ".";
    if (typeof label === "string") return label;
    if (label && typeof label === "object") return t(base + label.key, label.vars);
    const own = settingsText(base + "options." + value);
    return own || value;
  }

  function rangeText(row, value) {
    if (row.format === "percent") return Math.round(Number(value) * 100) + "%";
    if (row.format === "times") return Number(value).toFixed(1) + "×";
    if (row.format === "value") {
      if (row.zero && Number(value) === 0) return t("settings.fields." + row.key + "." + row.zero);
      return t("settings.fields." + row.key + ".value", { minutes: value, cps: value, count: value });
    }
    return String(value);
  }

  // plainControl: the frame's own control for a row's kind.
  function plainControl(ctx) {
    const { row, box } = ctx;
    const s = ctx.settings();
    const off = ctx.locked;
    const value = rowValue(row, s, state.caps);
    const choose = (choice, delay) => ctx.patch(rowPatch(row, ctx.settings(), state.caps, choice), delay);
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
      for (const [v, label] of rowOptions(row, s, state.caps)) {
        const b = doc.createElement("button");
        b.type = "button";
        b.dataset.value = v;
        b.setAttribute("role", "radio");
        b.setAttribute("aria-checked", String(String(value) === v));
        b.disabled = off;
        if (row.cards && row.cards[v]) b.innerHTML = icon(row.cards[v]);
        const words = doc.createElement("span");
        words.textContent = optionLabel(row, v, label);
        b.append(words);
        b.addEventListener("click", () => {
          if (b.disabled || String(rowValue(row, ctx.settings(), state.caps)) === v) return;
          if (row.key === "profile") switchMode(v);
          else choose(v, SAVE_DELAY.click);
        });
        seg.append(b);
      }
      box.append(seg);
      return {
        update: () => {
          const now = String(rowValue(row, ctx.settings(), state.caps));
          for (const b of seg.children) b.setAttribute("aria-checked", String(b.dataset.value === now));
        },
      };
    }
    if (row.kind === "range") {
      const wrap = doc.createElement("span");
      wrap.className = "range-wrap";
      const input = doc.createElement("input");
      input.type = "range";
      const bound = (v) => (typeof v === "function" ? v(s, state.caps) : v);
      input.min = String(bound(row.min));
      input.max = String(bound(row.max));
      input.step = String(row.step || 1);
      input.value = String(value == null ? bound(row.min) : value);
      input.disabled = off;
      input.setAttribute("aria-labelledby", "label-" + row.key);
      const out = doc.createElement("output");
      out.textContent = rangeText(row, input.value);
      paintRange(input);
      input.addEventListener("input", () => {
        out.textContent = rangeText(row, input.value);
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
      for (const [v, label] of rowOptions(row, s, state.caps)) {
        const o = doc.createElement("option");
        o.value = v;
        o.textContent = optionLabel(row, v, label);
        o.selected = String(value == null ? "" : value) === v;
        select.append(o);
      }
      select.addEventListener("change", () => {
        if (row.key === "notes_keep" || row.key === "ui_language") flush();
        choose(select.value, SAVE_DELAY.click);
      });
      box.append(select);
      return {};
    }
    if (row.kind === "languages") {
      const list = doc.createElement("div");
      list.className = "checks";
      const chosen = Array.isArray(s[row.key]) ? s[row.key] : [];
      for (const [code] of rowOptions(row, s, state.caps)) {
        const item = doc.createElement("button");
        item.type = "button";
        item.className = "check";
        item.setAttribute("role", "checkbox");
        item.dataset.value = code;
        item.setAttribute("aria-checked", String(chosen.includes(code)));
        item.disabled = off;
        item.textContent = languageName(code, (typeof I18N === "object" && I18N.lang) || "en");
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
      const seen = updateView(state.caps, state.updates, view.checked);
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

  function mountFor(kind) {
    const mounts = typeof SETTINGS_ROW_MOUNTS === "object" && SETTINGS_ROW_MOUNTS ? SETTINGS_ROW_MOUNTS : {};
    return typeof mounts[kind] === "function" ? mounts[kind] : plainControl;
  }

  function drawRow(row) {
    const base = "settings.fields." + row.key + ".";
    const isLocked = locked().has(row.key);
    const rowEl = doc.createElement("div");
    rowEl.className = "row" + (row.col ? " col" : "") + (isLocked ? " locked" : "");
    rowEl.dataset.key = row.key;
    rowEl.id = "row-" + row.key;
    const words = doc.createElement("div");
    words.className = "row-words";
    const label = doc.createElement("div");
    label.className = "row-label";
    label.id = "label-" + row.key;
    label.textContent = settingsText(base + "label") || row.key;
    words.append(label);
    const hintText = isLocked ? t("settings.policy.locked") : showsHint(row) ? settingsText(base + "hint") : "";
    if (hintText) {
      const hint = doc.createElement("div");
      hint.className = "row-hint" + (isLocked ? " why" : "");
      hint.id = "why-" + row.key;
      hint.textContent = hintText;
      words.append(hint);
    }
    const box = doc.createElement("div");
    box.className = "row-control";
    const note = doc.createElement("div");
    note.className = "row-note";
    note.hidden = true;
    rowEl.append(words, box, note);
    if (isLocked) {
      rowEl.setAttribute("aria-disabled", "true");
      rowEl.setAttribute("aria-describedby", "why-" + row.key);
    }
    if (row.kind === "toggle" && !isLocked) {
      label.addEventListener("click", () => {
        const sw = box.querySelector('[role="switch"]');
        if (sw && !sw.disabled) sw.click();
      });
    }
    if (row.link) {
      const link = doc.createElement("a");
      link.className = "row-link";
      link.href = row.link;
      link.target = "_blank";
      link.rel = "noopener";
      link.textContent = settingsText(base + "link");
      words.append(link);
    }
    const ctx = {
      row, box, rowEl, caps: state.caps, locked: isLocked, invoke,
      settings: () => state.settings, set, patch, flush,
    };
    let mounted = {};
    try {
      mounted = mountFor(row.kind)(ctx) || {};
    } catch (e) {
      mounted = {};
    }
    state.mounts.set(row.key, mounted);
    return rowEl;
  }

  // refreshRows: each drawn row's hidden state and note, in place, so the control in use keeps the focus; then
  // the groups' visibility and the stacking.
  function refreshRows() {
    const fields = el("fields");
    for (const rowEl of fields.querySelectorAll(".row[data-key]")) {
      const row = FIELDS.find((r) => r.key === rowEl.dataset.key && r.kind !== "page" && r.kind !== "group");
      if (!row) continue;
      rowEl.hidden = !applies(row, state.settings, state.caps);
      const note = rule(row, "note", state.settings, state.caps);
      const noteEl = rowEl.querySelector(".row-note");
      if (note === true || typeof note === "string") {
        const key = "settings.fields." + row.key + "." + (note === true ? "note" : note);
        const vars = typeof row.noteVars === "function" ? row.noteVars(state.settings, state.caps) : undefined;
        noteEl.innerHTML = icon("info") + "<span>" + th(key, vars) + "</span>";
        noteEl.hidden = false;
      } else {
        noteEl.textContent = "";
        noteEl.hidden = true;
      }
      const mounted = state.mounts.get(row.key);
      if (mounted && typeof mounted.update === "function" && !rowEl.contains(doc.activeElement)) mounted.update();
    }
    for (const g of fields.querySelectorAll(".group")) {
      g.hidden = !Array.from(g.querySelectorAll(".row")).some((r) => !r.hidden);
    }
    measure();
  }

  // measure: a row whose control is wider than its width less the label's room is drawn stacked.
  function measure() {
    for (const rowEl of el("fields").querySelectorAll(".row")) {
      rowEl.classList.remove("stacked");
      const control = rowEl.querySelector(".row-control");
      const width = rowEl.clientWidth;
      if (width > 0 && control.scrollWidth > width - STACK_MARGIN) rowEl.classList.add("stacked");
    }
  }

  function groupEl(g, heading, titleHtml) {
    const wrap = doc.createElement("section");
    wrap.className = "group" + (g.advanced ? " advanced" : "");
    wrap.dataset.group = g.id;
    if (titleHtml) {
      const h = doc.createElement("h2");
      h.className = "group-title";
      h.innerHTML = titleHtml;
      wrap.append(h);
    } else if (heading) {
      const h = doc.createElement("h2");
      h.className = "group-title";
      h.textContent = t("settings.groups." + g.id);
      wrap.append(h);
    }
    const card = doc.createElement("div");
    card.className = "card rows";
    wrap.append(card);
    return [wrap, card];
  }

  // --- drawing ---

  function pageTitle(id) {
    return t("settings.pages." + id + ".title");
  }

  function drawNav() {
    const nav = el("nav");
    nav.textContent = "";
    const results = view.query ? searchRows(pages, view.query, usable, settingsText) : null;
    for (const pg of sidePages(pages)) {
      const a = doc.createElement("a");
      a.href = "#" + pg.id;
      a.className = "nav-link";
      a.dataset.page = pg.id;
      a.innerHTML = icon(pg.icon);
      const words = doc.createElement("span");
      words.textContent = pageTitle(pg.id);
      a.append(words);
      if (results) {
        const hit = results.find((r) => r.page.id === pg.id);
        const pill = doc.createElement("span");
        pill.className = "pill";
        pill.textContent = String(hit ? hit.rows.length : 0);
        a.append(pill);
        if (!hit) a.classList.add("dim");
      } else if (pg.id === view.page) a.setAttribute("aria-current", "page");
      nav.append(a);
    }
    const about = el("about-link");
    about.textContent = t("settings.about_version", { version: String(state.caps.version || "") });
    if (!results && view.page === "about") about.setAttribute("aria-current", "page");
    else about.removeAttribute("aria-current");
  }

  function draw() {
    const content = el("content");
    const fields = el("fields");
    const top = content.scrollTop;
    state.mounts.clear();
    fields.textContent = "";
    if (view.query) drawSearch(fields);
    else drawPage(fields);
    drawNav();
    refreshRows();
    drawPreview();
    content.scrollTop = top;
  }

  function drawPage(fields) {
    const pg = pages.find((p) => p.id === view.page) || pages[0];
    if (!pg) return;
    const head = doc.createElement("div");
    head.className = "page-head";
    const back = doc.createElement("button");
    back.type = "button";
    back.className = "back";
    back.id = "page-back";
    back.setAttribute("aria-label", t("settings.back"));
    back.innerHTML = icon("back");
    back.addEventListener("click", goBack);
    const title = doc.createElement("h1");
    title.id = "page-title";
    title.textContent = pageTitle(pg.id);
    head.append(back, title);
    fields.append(head);
    el("content").setAttribute("aria-labelledby", "page-title");
    const showAdvanced = state.settings.show_advanced === true;
    const everyday = pg.groups.filter((g) => !g.advanced);
    const many = pg.groups.filter((g) => !g.advanced || showAdvanced).length > 1;
    if (pg.id === "captions" && typeof showsPreview === "function" && showsPreview(view, state.caps)) fields.append(previewCard());
    for (const g of everyday) {
      const [wrap, card] = groupEl(g, many);
      for (const row of g.rows) card.append(drawRow(row));
      fields.append(wrap);
    }
    if (hasAdvanced(pg)) {
      const link = doc.createElement("button");
      link.type = "button";
      link.className = "adv-link";
      link.id = "advanced-link";
      link.setAttribute("aria-expanded", String(showAdvanced));
      link.innerHTML = icon("chev", "i chev");
      const words = doc.createElement("span");
      words.textContent = t("settings.advanced_link");
      link.append(words);
      link.addEventListener("click", () => {
        set("show_advanced", !(state.settings.show_advanced === true));
        draw();
        const again = el("advanced-link");
        if (again) again.focus();
      });
      fields.append(link);
      if (showAdvanced) {
        for (const g of pg.groups.filter((x) => x.advanced)) {
          const [wrap, card] = groupEl(g, many);
          for (const row of g.rows) card.append(drawRow(row));
          fields.append(wrap);
        }
      }
    }
  }

  function drawSearch(fields) {
    const results = searchRows(pages, view.query, usable, settingsText);
    const count = results.reduce((n, r) => n + r.rows.length, 0);
    const head = doc.createElement("div");
    head.className = "search-head";
    head.innerHTML = icon("search");
    const title = doc.createElement("h1");
    title.id = "page-title";
    title.textContent = t("settings.search.title");
    const line = doc.createElement("p");
    line.className = "search-line";
    line.id = "search-line";
    line.textContent = count ? t("settings.search.found", { count, query: view.query }) : t("settings.search.none", { query: view.query });
    head.append(title, line);
    fields.append(head);
    el("content").setAttribute("aria-labelledby", "page-title");
    for (const hit of results) {
      const titleHtml =
        '<a href="#' + esc(hit.page.id) + '" class="result-page">' + esc(pageTitle(hit.page.id)) + icon("chev", "i chev") + "</a>";
      const [wrap, card] = groupEl({ id: hit.page.id }, true, titleHtml);
      wrap.dataset.group = "search-" + hit.page.id;
      for (const { row } of hit.rows) card.append(drawRow(row));
      fields.append(wrap);
    }
    el("content").scrollTop = 0;
  }

  // --- navigation ---

  function openPage(id, key) {
    view.page = pages.some((p) => p.id === id) ? id : pages[0] && pages[0].id;
    if (key && isAdvancedKey(key, pages) && state.settings.show_advanced !== true) set("show_advanced", true);
    endSearch(false);
    replaceHash("#" + view.page);
    view.screen = "page";
    layout();
    draw();
    el("content").scrollTop = 0;
    if (key) flashRow(key);
  }

  function replaceHash(hash) {
    if (place.hash === hash) return;
    try {
      past.replaceState(past.state, "", hash);
    } catch (e) {
      place.hash = hash;
    }
  }

  function flashRow(key) {
    const rowEl = el("row-" + key);
    if (!rowEl) return;
    if (typeof rowEl.scrollIntoView === "function") rowEl.scrollIntoView({ block: "center" });
    rowEl.classList.add("flash");
    timers.clearTimeout(flashTimer);
    flashTimer = timers.setTimeout(() => rowEl.classList.remove("flash"), FLASH_MS);
  }

  function goBack() {
    if (view.openedOn && view.openedOn === view.page) {
      Promise.resolve(win.close()).catch(() => {});
      return;
    }
    view.screen = "list";
    layout();
  }

  function layout() {
    doc.body.classList.toggle("narrow", narrow.matches === true);
    doc.body.dataset.screen = view.screen;
  }

  // --- search ---

  function showSearch() {
    const box = el("search");
    el("search-box").hidden = false;
    box.focus();
    box.select();
  }

  function endSearch(redraw = true) {
    const box = el("search");
    box.value = "";
    el("search-box").hidden = true;
    const had = !!view.query;
    view.query = "";
    if (had && redraw) draw();
  }

  // --- the caption preview ---

  function previewCard() {
    const card = doc.createElement("section");
    card.className = "card preview";
    card.id = "preview";
    const head = doc.createElement("div");
    head.className = "preview-head";
    const label = doc.createElement("span");
    label.className = "preview-label";
    label.textContent = t("settings.preview.label");
    const shape = doc.createElement("span");
    shape.className = "preview-shape";
    shape.id = "preview-shape";
    const button = doc.createElement("button");
    button.type = "button";
    button.className = "btn soft sm";
    button.id = "preview-show";
    button.addEventListener("click", showSample);
    head.append(label, shape, button);
    const stage = doc.createElement("div");
    stage.className = "preview-stage";
    stage.id = "preview-stage";
    stage.setAttribute("role", "img");
    const hint = doc.createElement("p");
    hint.className = "preview-hint";
    hint.id = "preview-hint";
    hint.textContent = t("settings.preview.hint");
    card.append(head, stage, hint);
    return card;
  }

  function drawPreview() {
    const stage = el("preview-stage");
    if (!stage) return;
    const s = state.settings;
    const shapeId = previewShape(s);
    const shapeName = t("settings.preview.shapes." + shapeId);
    el("preview-shape").textContent = shapeName;
    stage.setAttribute("aria-label", t("settings.preview.aria", { shape: shapeName }));
    stage.dataset.shape = shapeId;
    const button = el("preview-show");
    button.disabled = state.sample;
    button.textContent = t(state.sample ? "settings.preview.showing" : "settings.preview.show");
    const sample = sampleFor(s);
    const size = (Number.isFinite(s.caption_size) ? s.caption_size : CAPTION_PX) * 0.62;
    stage.textContent = "";
    if (shapeId !== "room") {
      for (const n of [1, 2]) {
        const w = doc.createElement("span");
        w.className = "preview-window w" + n;
        stage.append(w);
      }
    }
    const cap = doc.createElement("div");
    cap.className = "preview-caption captext";
    cap.style.fontSize = size.toFixed(1) + "px";
    const bg = Number.isFinite(s.caption_bg) ? s.caption_bg : 0.58;
    cap.style.setProperty("--capbg", String(bg));
    cap.classList.toggle("halo", bg < HALO_BELOW);
    cap.classList.toggle("solid", s.window_effect === "solid");
    if (Number.isFinite(s.window_opacity)) cap.style.opacity = String(Math.max(WINDOW_OPACITY_MIN, Math.min(1, s.window_opacity)));
    const prev = doc.createElement("div");
    prev.className = "preview-prev";
    prev.textContent = sample.prev;
    prev.lang = sample.lang;
    const cur = doc.createElement("div");
    cur.className = "preview-cur";
    cur.textContent = sample.cur;
    cur.lang = sample.lang;
    cap.append(prev, cur);
    if (s.show_english && !sample.same) {
      const src = doc.createElement("div");
      src.className = "preview-src";
      src.textContent = sample.source;
      src.lang = sample.source_lang;
      cap.append(src);
    }
    stage.append(cap);
    if (typeof lookClasses === "function") {
      for (const c of Array.from(cap.classList)) if (/^(font|spacing|contrast)-/.test(c)) cap.classList.remove(c);
      for (const c of lookClasses(s)) cap.classList.add(c);
    }
  }

  function sampleShowing(on) {
    state.sample = on === true;
    timers.clearTimeout(sampleTimer);
    if (state.sample) sampleTimer = timers.setTimeout(() => sampleShowing(false), PREVIEW_SHOW_MS);
    drawPreview();
  }

  function showSample() {
    if (state.sample) return;
    sampleShowing(true);
    flush()
      .then(() => invoke("caption_sample_show"))
      .then(
        (answer) => {
          if (answer === "shown") return;
          sampleShowing(false);
          const hint = el("preview-hint");
          if (!hint) return;
          hint.textContent = t("settings.preview.on_screen");
          timers.setTimeout(() => {
            const again = el("preview-hint");
            if (again) again.textContent = t("settings.preview.hint");
          }, PREVIEW_ON_SCREEN_MS);
        },
        (error) => {
          sampleShowing(false);
          toast(icon("warn") + th("settings.preview.failed", { error: String(error) }), TOAST_FAILED_MS);
        }
      );
  }

  // --- the settings event ---

  function redrawAfterOutside() {
    const fields = el("fields");
    const focused = fields.contains(doc.activeElement) && doc.activeElement !== fields;
    if (focused) refreshRows();
    else draw();
    drawPreview();
  }

  function onSettings(event) {
    const payload = event && event.payload;
    if (!payload || typeof payload !== "object") return;
    const language = payload.ui_language == null ? "auto" : payload.ui_language;
    if (language !== view.drawnLanguage) {
      const again = reload || (() => place.reload());
      flush().then(again, again);
      return;
    }
    state.settings = Object.assign({}, payload, state.pending);
    rebuild();
    redrawAfterOutside();
  }

  // --- wiring ---

  function wire() {
    doc.addEventListener("keydown", (e) => {
      if ((e.ctrlKey || e.metaKey) && !e.altKey && (e.key === "f" || e.key === "F")) {
        e.preventDefault();
        showSearch();
      }
    });
    const box = el("search");
    box.addEventListener("input", () => {
      view.query = box.value.trim();
      draw();
    });
    box.addEventListener("keydown", (e) => {
      if (e.key === "Enter" && view.query) {
        e.preventDefault();
        const first = searchRows(pages, view.query, usable, settingsText)[0];
        if (first) openPage(first.page.id, first.rows[0].row.key);
      } else if (e.key === "Escape") {
        e.preventDefault();
        endSearch();
        el("content").focus();
      }
    });
    box.addEventListener("blur", () => {
      if (!box.value) el("search-box").hidden = true;
    });
    el("nav").addEventListener("click", (e) => {
      const a = e.target.closest("a[data-page]");
      if (!a) return;
      e.preventDefault();
      openPage(a.dataset.page);
    });
    el("about-link").addEventListener("click", (e) => {
      e.preventDefault();
      openPage("about");
    });
    el("nav").addEventListener("keydown", (e) => {
      if (e.key !== "ArrowDown" && e.key !== "ArrowUp") return;
      const list = sidePages(pages).map((p) => p.id);
      const at = list.indexOf(e.target.closest("a[data-page]") ? e.target.closest("a[data-page]").dataset.page : "");
      if (at < 0) return;
      e.preventDefault();
      const next = list[(at + (e.key === "ArrowDown" ? 1 : -1) + list.length) % list.length];
      openPage(next);
      const link = el("nav").querySelector('[data-page="' + next + '"]');
      if (link) link.focus();
    });
    el("fields").addEventListener("click", (e) => {
      const a = e.target.closest("a.result-page");
      if (!a) return;
      e.preventDefault();
      openPage(a.getAttribute("href").slice(1));
    });
    doc.defaultView.addEventListener("hashchange", () => {
      const id = pageFromHash(place.hash, pages);
      const key = keyFromHash(place.hash, pages);
      if (id === view.page && !key && !view.query) return;
      view.openedOn = id;
      openPage(id, key);
    });
    doc.defaultView.addEventListener("resize", measure);
    doc.defaultView.addEventListener("pagehide", () => flush());
    doc.defaultView.addEventListener("beforeunload", () => flush());
    if (typeof narrow.addEventListener === "function") narrow.addEventListener("change", layout);
    const drag = el("drag");
    if (drag) {
      drag.addEventListener("mousedown", (e) => {
        if (e.button === 0) Promise.resolve(win.startDragging()).catch(() => {});
      });
    }
  }

  if (typeof takeAskedPage === "function") takeAskedPage(storage, place, past);
  const named = place.hash && place.hash !== "#";

  return invoke("get_settings").then(
    async (caps) => {
      if (!caps || typeof caps !== "object" || !caps.settings || typeof caps.settings !== "object") return;
      view.drawnLanguage = caps.settings.ui_language == null ? "auto" : caps.settings.ui_language;
      try {
        await initI18n(caps.settings.ui_language);
      } catch (e) {
        // the keys' English stays
      }
      titlebar("settings.window");
      state.caps = caps;
      state.settings = Object.assign({}, caps.settings);
      state.updates = await invoke("update_status").catch(() => null);
      state.shortcuts = await invoke("shortcuts_status").catch(() => []);
      rebuild();
      view.page = pageFromHash(place.hash, pages);
      if (named) view.openedOn = view.page;
      view.screen = narrow.matches && !named ? "list" : "page";
      el("nav-title").textContent = t("settings.title");
      el("search").placeholder = t("settings.search.placeholder");
      if (typeof fillIcons === "function") fillIcons(doc);
      wire();
      listen("settings", onSettings).catch(() => {});
      listen("caption-sample", (event) => sampleShowing(!!(event && event.payload && event.payload.on))).catch(() => {});
      layout();
      draw();
      const key = keyFromHash(place.hash, pages);
      if (key) openPage(view.page, key);
      doc.documentElement.dataset.ready = "1";
    },
    () => {
      // nothing is drawn: the window stays empty
    }
  ).then(() => ({ state, view, flush, set, fold }));
}

if (typeof module === "object" && module.exports) {
  module.exports = { fold, rowWords, searchRows, showsHint, lockedKeys, SAVE_DELAY, settingsPage };
} else if (typeof document === "object" && document.documentElement.dataset.page === "settings") {
  settingsPage({
    invoke, listen,
    win: kitBridge ? kitBridge.window : { close() {}, minimize() {}, setTitle() {}, startDragging() {} },
    storage: sessionStorage, place: location, past: history,
  });
}
