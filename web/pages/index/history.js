// The captions window's history: this meeting's earlier lines of the other side, one row a line, opened over
// the caption area. Each row holds the caption with its marks, the words as heard, the speaker, the time since
// it was said, the language label with its fix, the star and, in cloud mode, the stronger model's button.
// Topic titles stand above the lines where a topic starts; the recall summary sits above the lines it sums up.
// Every text in a row is meeting or engine text: it reaches the page as text or escaped, never as markup.
"use strict";

const HISTORY_KEEP = 500; // rows and topic titles held besides the recall summary
const HISTORY_TICK_MS = 1000; // the times while the history is open
const HISTORY_RECALL_MS = 30000; // the lines the recall sums up
const HISTORY_RETRANSLATE_WHY = ["no-stronger-model", "forgotten", "same", "failed"];

// retranslateWhy: the answer to a retranslation request the engine turned down.
function retranslateWhy(why) {
  return HISTORY_RETRANSLATE_WHY.includes(why) ? why : "failed";
}

// historyTime: the time since a line came, in the UI language: "time.just_now" under 5 s; under a minute the
// seconds rounded down to a multiple of 5, under an hour whole minutes, else whole hours.
function historyTime(ms, t, locale) {
  const s = Math.max(0, Math.floor((Number(ms) || 0) / 1000));
  if (s < 5) return t("time.just_now");
  let value;
  let unit;
  if (s < 60) [value, unit] = [Math.floor(s / 5) * 5, "second"];
  else if (s < 3600) [value, unit] = [Math.floor(s / 60), "minute"];
  else [value, unit] = [Math.floor(s / 3600), "hour"];
  let format;
  try {
    format = new Intl.RelativeTimeFormat(locale || "en", { numeric: "always", style: "short" });
  } catch (e) {
    format = new Intl.RelativeTimeFormat("en", { numeric: "always", style: "short" });
  }
  return format.format(-value, unit);
}

// historyAnswerKey: the flash for a retranslation's answer (`why` absent on success), a line fix's or the
// stronger model's button's.
function historyAnswerKey(why, lineFix) {
  if (lineFix) {
    return fixAnswerKey(why);
  }
  if (!why) return "captions.retranslate.done";
  return "captions.retranslate." + retranslateWhy(why);
}

// mountHistory: the history on `doc` (ids hist, summary, history, panel). `api` gives t, esc, mask(text) (text to
// text with its details as tokens), html(escaped) (the tokens drawn), keptLines(), topics() ([{line, title}]),
// and those of HISTORY_OPTIONAL: locale(), invoke, flash(text), line helpers captionHtml(line), heardHtml(line),
// heardHidden(line), marksHtml(line), chipOf(line) ({n, name, colour} or null), langTagHtml(line) ("" when the
// line has no label), kept(id) (the kept line or null), markRow(row, line), lineFix(anchor, line, answers),
// captionsTab() (a tabbed window shows the captions); and the objects follow (the list's following) and jump
// (the jump-back). `clock` gives now(), setInterval and clearInterval. Its answer's called(line) tags the row of
// a line the user's name was said in.
// A history of its own in a test leaves out what it does not look at: the captions window gives every hook.
const HISTORY_OPTIONAL = ["locale", "invoke", "flash", "captionHtml", "heardHtml", "heardHidden", "marksHtml", "chipOf",
  "langTagHtml", "kept", "markRow", "lineFix", "captionsTab"];

function mountHistory(doc, api, clock = {}) {
  needHooks(api, ["t", "esc", "mask", "html", "keptLines", "topics"], "mountHistory", HISTORY_OPTIONAL);
  const el = (id) => doc.getElementById(id);
  const hist = el("hist");
  const summary = el("summary");
  const tool = el("history");
  const panel = el("panel");
  const t = api.t;
  const esc = api.esc;
  const now = clock.now || (() => Date.now());
  const every = clock.setInterval || ((f, ms) => setInterval(f, ms));
  const stopEvery = clock.clearInterval || ((id) => clearInterval(id));
  // has: whether the caller gives that optional hook.
  const has = (name) => !!api[name];
  const ask = has("invoke") ? sender(api.invoke) : () => Promise.resolve(null);
  const flash = (text) => has("flash") && api.flash(text);
  const locale = () => (has("locale") ? api.locale() : "en");
  const fixes = lineFixes();
  let ticker = null;

  const isOpen = () => !!panel && panel.classList.contains("open");
  const rowOf = (id) => (Number.isInteger(id) && id >= 0 ? el("l" + id) : null);
  const helper = (name, line, fallback = "") => (has(name) ? String(api[name](line) || "") : fallback);
  const mask = (text) => String(api.mask(text));
  // pii: escaped HTML with the details' tokens drawn as the page's elements.
  const pii = (html) => String(api.html(html));
  const heardHtml = (line) => pii(helper("heardHtml", line, esc(mask(String(line.source || "")))));

  function chipHtml(line) {
    const chip = has("chipOf") ? api.chipOf(line) : null;
    if (!chip || !Number.isInteger(chip.n)) return "";
    const colour = String(chip.colour || "").replace(/[^#A-Za-z0-9(),.% -]/g, "");
    return `<span class="chip" data-s="${chip.n}" style="--sc:${colour}"><i></i>${esc(chip.name)}</span>`;
  }

  function captionInner(line) {
    const kw = Array.isArray(line.keywords) && line.keywords.length ? `<span class="tag kw">${esc(t("captions.keywords.tag"))}</span>` : "";
    const said = helper("captionHtml", line, esc(mask(String(line.target || line.source || ""))));
    return pii(chipHtml(line) + said + kw + helper("marksHtml", line));
  }

  function calledTag(row, line) {
    if (line.called !== "addressed" && line.called !== "mentioned") return;
    const said = row.children[1 + (row.querySelector(".r-label") ? 1 : 0)];
    const cap = row.querySelector(":scope > .txt");
    const box = cap || said;
    if (!box || box.querySelector(":scope > .tag.called")) return;
    const tag = doc.createElement("span");
    tag.className = "tag called";
    tag.textContent = t(line.called === "addressed" ? "captions.called.tag_addressed" : "captions.called.tag_mentioned");
    box.appendChild(tag);
    row.classList.add("called");
  }

  function buildRow(line) {
    const row = doc.createElement("div");
    row.className = "r";
    row.id = "l" + line.id;
    const star = doc.createElement("button");
    star.type = "button";
    star.className = "star";
    star.dataset.star = String(line.id);
    star.title = t("marks.star");
    star.setAttribute("aria-label", t("marks.star"));
    const cap = doc.createElement("div");
    cap.className = "txt" + (line.target ? "" : " orig");
    cap.innerHTML = captionInner(line);
    const time = doc.createElement("span");
    time.className = "time";
    time.dataset.at = String(line.at);
    cap.appendChild(time);
    const heard = doc.createElement("div");
    heard.className = "en";
    heard.innerHTML = heardHtml(line);
    heard.hidden = has("heardHidden") ? !!api.heardHidden(line) : false;
    row.append(star, cap, heard);
    const tag = helper("langTagHtml", line);
    if (tag) row.insertAdjacentHTML("beforeend", tag);
    if (line.lang && line.lang.source && line.lang.target && line.lang.source !== line.lang.target) {
      const again = doc.createElement("button");
      again.type = "button";
      again.className = "again";
      again.dataset.line = String(line.id);
      again.textContent = t("captions.retranslate.button");
      again.title = t("captions.retranslate.button");
      row.appendChild(again);
    }
    return row;
  }

  // trim: the oldest rows and titles go once more than the limit are held; the summary stays. Walked from the
  // oldest, so that a line costs the rows it removes, not a copy of every row held.
  function trim() {
    let held = hist.childElementCount - (summary && summary.parentNode === hist ? 1 : 0);
    for (let node = hist.firstElementChild; node && held > HISTORY_KEEP; ) {
      const next = node.nextElementSibling;
      if (node !== summary) {
        node.remove();
        held -= 1;
      }
      node = next;
    }
  }

  // markShownBelow: the rows of the lines the caption area's bubble shows under the open history step aside
  // while they show there, so that no line is read twice. The caption area changes at every draft: only the rows
  // of the lines that came into it or left it are looked up, not every row of the history.
  const cur = el("cur");
  let shownBelow = new Set();
  const historyRow = (key) => {
    const row = doc.getElementById(key);
    return row && row.parentNode === hist && row.classList.contains("r") ? row : null;
  };
  function markShownBelow() {
    if (!hist) return;
    // Asked of the caption area itself: a class asked of the whole page walks every row of the history too.
    const area = cur || el("cur");
    const rows = area ? area.querySelectorAll(".row[data-id]") : [];
    const below = new Set(Array.from(rows, (n) => "l" + n.getAttribute("data-id")));
    for (const key of shownBelow) {
      const row = below.has(key) ? null : historyRow(key);
      if (row) row.classList.toggle("below", false);
    }
    for (const key of below) {
      const row = historyRow(key);
      if (row) row.classList.toggle("below", true);
    }
    shownBelow = below;
  }
  if (cur && typeof MutationObserver === "function") {
    new MutationObserver(markShownBelow).observe(cur, { childList: true, subtree: true, attributes: true, attributeFilter: ["data-id"] });
  }

  function addHistory(line) {
    if (!hist || !line || !Number.isInteger(line.id) || line.mine || rowOf(line.id)) return;
    const row = buildRow(line);
    hist.appendChild(row);
    markShownBelow();
    calledTag(row, line);
    if (has("markRow")) api.markRow(row, line);
    if (api.topics().some((x) => x && x.line === line.id)) placeTopics();
    trim();
    if (api.follow) api.follow.added();
    if (isOpen()) refreshTimes();
  }

  function redrawRow(line) {
    const row = line ? rowOf(line.id) : null;
    if (!row) return;
    const cap = row.querySelector(":scope > .txt");
    if (cap) {
      const time = cap.querySelector(":scope > .time");
      const called = cap.querySelector(":scope > .tag.called");
      cap.innerHTML = captionInner(line);
      if (time) cap.appendChild(time);
      if (called) cap.appendChild(called);
      cap.classList.toggle("orig", !line.target);
    }
    const heard = row.querySelector(":scope > .en");
    if (heard) {
      heard.innerHTML = heardHtml(line);
      heard.hidden = has("heardHidden") ? !!api.heardHidden(line) : false;
    }
    const old = row.querySelector(":scope > .p-tag");
    const tag = helper("langTagHtml", line);
    if (old && tag) old.outerHTML = tag;
    else if (old) old.remove();
    else if (tag && heard) heard.insertAdjacentHTML("afterend", tag);
  }

  // called: the row of a line the user's name was said in takes its tag, once.
  function called(line) {
    const row = line ? rowOf(line.id) : null;
    if (row) calledTag(row, line);
  }

  function redrawAll() {
    for (const line of api.keptLines()) redrawRow(line);
  }

  function placeTopics() {
    if (!hist) return;
    for (const n of hist.querySelectorAll(":scope > .topic")) n.remove();
    for (const x of api.topics()) {
      const row = x ? rowOf(x.line) : null;
      if (!row) continue;
      const title = doc.createElement("div");
      title.className = "topic";
      title.innerHTML = pii(esc(mask(String(x.title || ""))));
      row.before(title);
    }
    if (api.follow) api.follow.stick();
  }

  // refreshTimes: each time label whose text changes gets the time since its line came.
  function refreshTimes() {
    if (!hist) return;
    const at = now();
    for (const time of hist.querySelectorAll(".time[data-at]")) {
      const text = historyTime(at - Number(time.dataset.at), t, locale());
      if (time.textContent !== text) time.textContent = text;
    }
  }

  function ticking(on) {
    if (on && ticker === null) ticker = every(refreshTimes, HISTORY_TICK_MS);
    if (!on && ticker !== null) {
      stopEvery(ticker);
      ticker = null;
    }
  }

  function setOpen(open) {
    if (!panel || !hist) return;
    panel.classList.toggle("open", open);
    if (tool) tool.classList.toggle("on", open);
    hist.hidden = !open;
    ticking(open);
    if (open) refreshTimes();
  }

  // The history tool: its click ends the jump-back, toggles the history and follows the newest line again.
  function toggle() {
    if (api.jump) api.jump.end();
    setOpen(!isOpen());
    if (api.follow) api.follow.follow();
  }
  if (tool) tool.addEventListener("click", toggle);

  const highlight = (row) => {
    row.classList.remove("hl");
    void row.offsetWidth; // a reflow, so the highlight runs again
    row.classList.add("hl");
  };

  // openHistoryAt: opens the history at the first of `ids` still held and highlights each; trimmed lines
  // and unknown ids change nothing.
  function openHistoryAt(ids) {
    const rows = (Array.isArray(ids) ? ids : []).map(rowOf).filter(Boolean);
    if (!rows.length) return false;
    if (has("captionsTab")) api.captionsTab();
    if (!isOpen()) setOpen(true);
    if (api.follow) api.follow.stop();
    if (api.jump) api.jump.start();
    refreshTimes();
    const first = rows[0];
    const above = first.previousElementSibling;
    const top = above && (above.classList.contains("topic") || above === summary) ? above : first;
    hist.scrollTop = top.offsetTop - hist.offsetTop;
    for (const row of rows) highlight(row);
    return true;
  }

  function busy(id, on) {
    const row = rowOf(id);
    if (!row) return;
    row.classList.toggle("busy", on);
    const again = row.querySelector(":scope > .again");
    if (again && !on) again.disabled = false;
  }

  // retranslated: the engine's answer for a line translated again (`why` absent when it was).
  function retranslated(id, why) {
    const fix = fixes.end(id);
    const row = rowOf(id);
    if (row) {
      busy(id, false);
      if (!why) highlight(row);
    }
    flash(t(historyAnswerKey(why, fix)));
  }

  function lineFixAnswers(line) {
    return {
      retranslating(id) {
        fixes.start(line);
        busy(id, true);
        flash(t("room.live.fix_working"));
      },
      failed: (id) => retranslated(id, "failed"),
      said: (text) => flash(text),
    };
  }

  if (hist) {
    hist.addEventListener("click", (e) => {
      const target = e.target && e.target.closest ? e.target : null;
      if (!target) return;
      const fix = target.closest("[data-fix]");
      if (fix) {
        const line = has("kept") ? api.kept(Number(fix.getAttribute("data-fix"))) : null;
        if (line && has("lineFix")) api.lineFix(fix, line, lineFixAnswers(line));
        return;
      }
      const again = target.closest("button.again");
      if (again && !again.disabled) {
        const id = Number(again.dataset.line);
        if (!Number.isInteger(id)) return;
        again.disabled = true;
        busy(id, true);
        flash(t("captions.retranslate.working"));
        ask("retranslate", { id }).catch(() => retranslated(id, "failed"));
      }
    });
  }

  // The recall: what did they just say? The recent lines open the history with the summary above them.
  function recall() {
    if (!summary || !hist) return;
    const lines = api.keptLines().filter((l) => now() - l.at < HISTORY_RECALL_MS && rowOf(l.id));
    summary.hidden = false;
    summary.className = "card summary";
    delete summary.dataset.withheld;
    summary.textContent = t(lines.length ? "captions.recall.working" : "captions.recall.none");
    if (!lines.length) {
      if (!isOpen()) setOpen(true);
      hist.scrollTop = 0;
      return;
    }
    rowOf(lines[0].id).before(summary);
    openHistoryAt(lines.map((l) => l.id));
    hist.scrollTop = summary.offsetTop - hist.offsetTop;
    ask("recall", { seconds: 30 }).catch(() => {});
  }

  // recallAnswer: the engine's "recall" event; a withheld summary's text is kept only in a data attribute.
  function recallAnswer(e) {
    if (!summary || summary.hidden || !e || e.first_line == null) return;
    const small = (text) => {
      const s = doc.createElement("span");
      s.className = "small";
      s.textContent = text;
      return s;
    };
    const text = typeof e.summary === "string" ? e.summary : "";
    if (text && !e.withheld) {
      const title = doc.createElement("b");
      title.textContent = t("captions.recall.title");
      const said = doc.createElement("span");
      said.innerHTML = pii(esc(mask(text)));
      summary.replaceChildren(title, " ", said, " ", small(t("captions.recall.note")));
      delete summary.dataset.withheld;
      return;
    }
    const error = typeof e.error === "string" ? e.error : "";
    summary.replaceChildren(e.withheld ? t("captions.recall.withheld") : t("captions.recall.failed", { error }));
    const words = Array.isArray(e.unsupported) ? e.unsupported.filter((w) => typeof w === "string" && w) : [];
    if (e.withheld && words.length) summary.append(" ", t("captions.recall.not_said"), " ", small(words.join(", ")));
    if (e.withheld && text) summary.dataset.withheld = text;
    else delete summary.dataset.withheld;
  }

  return {
    addHistory,
    redrawRow,
    called,
    redrawAll,
    openHistoryAt,
    placeTopics,
    refreshTimes,
    retranslated,
    recall,
    recallAnswer,
    toggle,
    isOpen,
    fixes,
  };
}
