// The caption area of the captions window on the page: the words being heard, the draft that grows while a
// sentence goes on, the finished line page by page, the earlier lines above it, and every caption event that
// changes them. The rules live in caption-model.js, caption-paging.js and caption-marks.js; this file draws.
// Every field of an event is outside input: texts reach the page as text or escaped, a malformed event is
// dropped.
"use strict";

// mountCaptionArea: the caption area on `doc` (ids cur, prev, en-live, warmup, save-state inside the panel).
// `page` gives the page's side: t, mask (text to text with its details as tokens), html (escaped HTML to HTML
// with its tokens drawn), settings(), and the hooks the area tells: lineCame(id), chip(speaker), participants(),
// calledCheck(line), historyRow(line), historyRedraw(line), historyChip(line), historyNames(kept labels),
// keywordAlert(line), mineShown(), afterMerge(merged, names), openFix(id, el), warmGone() and reminderState().
// Those of CAPTION_AREA_OPTIONAL a caller may leave out: langName, locale(), bubbles(), mini(), viewing(),
// untranslated(), keywordList(), meanings(), star(line or draft), and the area's own rules a test replaces.
// `clock` gives now(), setTimeout and clearTimeout, so tests turn pages without waiting. The page loads
// caption-model.js, caption-paging.js and caption-marks.js before calling it. Its answer takes the dispatcher's
// events (partial, draft, line, discard, music, labelled, myLine) and the page's calls (showPending, showLine,
// relayout, resized, setPrev, fitPrev, wake, warmGone, reminder, showStartLine, startChanged, drawSaveState,
// clearPending, bubblesChanged, setShowEnglish, checkGroup, captionHtml, heardHtml, marksAfter).
// The hooks the area's rules need (needHooks). A caption area of its own, without the page's warm-up or
// reminder, gives null for warmGone and reminderState.
const CAPTION_AREA_HOOKS = ["t", "settings", "warmGone?", "lineCame", "mineShown", "chip", "participants", "reminderState?",
  "calledCheck", "keywordAlert", "historyRow", "historyRedraw", "historyChip", "historyNames", "afterMerge", "openFix", "mask",
  "html"];
// What a caller may leave out: the area then does without (no star, no keywords, no meanings) or reads the root's
// classes and its own rules.
const CAPTION_AREA_OPTIONAL = ["langName", "locale", "bubbles", "mini", "viewing", "untranslated", "keywordList", "meanings",
  "star", "findKeywords", "langTagHtml", "lineEntered", "reminderKey", "sweepDelay", "markKeywords", "withTerms", "termMarks"];

function mountCaptionArea(doc, page = {}, clock = {}) {
  needHooks(page, CAPTION_AREA_HOOKS, "mountCaptionArea", CAPTION_AREA_OPTIONAL);
  const RESIZE_MS = 120; // the layout follows a resize this long after its last event
  const EARLIER_NEWEST = 4; // a change among the newest four lines redraws the earlier lines

  // may: a hook a caller may leave out, called when given.
  const may = (name, ...args) => (page[name] ? page[name](...args) : undefined);
  // own: the caller's own function of that name when it gives one, else the page script's.
  const own = (name, fn) => page[name] || fn;

  const t = page.t;
  const mask = (s) => String(page.mask(String(s == null ? "" : s)));
  // pii: caption HTML with the details' tokens drawn as the page's elements.
  const pii = (html) => String(page.html(html));
  // writeSaid: masked words as `box`'s content. Words with no detail's token and nothing the HTML parser would
  // change (a carriage return, a NUL) are set as text, the node their escaped markup parses to, without the
  // parser: every word heard comes this way.
  const writeSaid = (box, said) => {
    if (/[\uE000\uE001\r\0]/.test(said)) box.innerHTML = pii(esc(said));
    else box.textContent = said;
  };
  const langName = page.langName || ((code) => String(code == null ? "" : code));
  const now = () => (typeof clock.now === "function" ? clock.now() : Date.now());
  const later = (fn, ms) => (clock.setTimeout || setTimeout)(fn, ms);
  const cancel = (id) => {
    if (id != null) (clock.clearTimeout || clearTimeout)(id);
  };
  const flag = (name) => !!may(name);
  const settings = () => page.settings() || {};
  const root = doc.documentElement;
  const bubbles = () => (page.bubbles ? !!page.bubbles() : root.classList.contains("bubbles"));
  const mini = () => (page.mini ? !!page.mini() : root.classList.contains("mini"));
  const el = (id) => doc.getElementById(id);

  const m = captionModel(page.showEnglish !== false);
  const prevWritten = new WeakMap(); // an earlier line's element to what it was written from: {line, html}
  let timer = null; // the page timer
  let idleTimer = null;
  let resizeTimer = null;
  let shown = null; // what cur shows: {kind: "line"|"draft"|"music"|"pending"|"start"|"empty", line, text}
  let startText = null; // the start line as last drawn

  const group = () => groupMeeting(m.voicesHeard, m.retiredVoices);
  const ctx = () => ({
    t,
    esc,
    mask,
    langName,
    meanings: may("meanings") || {},
    bubbles: bubbles(),
    group: group(),
    markKeywords: page.markKeywords,
    withTerms: page.withTerms,
    termMarks: page.termMarks,
    numberChipsHtml: numberChipsHtml,
    doubtfulHtml: doubtfulHtml,
  });
  const star = (item) => String(may("star", item) || "");
  const isLineId = (v) => typeof v === "number" && Number.isInteger(v) && v >= 0;
  const isSpeaker = (v) => typeof v === "number" && Number.isInteger(v) && v > 0;

  function stopPaging() {
    cancel(timer);
    timer = null;
    m.paging = false;
  }

  // ---- HTML of a line ----

  function lineHtml(text, line) {
    return captionHtml(text, line, ctx());
  }

  function lineMarks(line) {
    return marksAfter(line, ctx());
  }

  const nameOf = (n) => speakerName(m.names, n, t);
  const colourOf = (n) => speakerColour(n);
  const timeOf = (at) => lineTime(at, may("locale"));
  const shownSpeakers = () => speakersShown(voicesShown());

  // voicesShown: the voices heard without the labels a merge retired.
  function voicesShown() {
    const out = new Set();
    for (const v of m.voicesHeard) if (!m.retiredVoices.has(v)) out.add(v);
    return out;
  }

  function avatarOf(speaker) {
    if (!isSpeaker(speaker) || !shownSpeakers()) return "";
    const name = m.names.get(speaker);
    const initial = name ? Array.from(String(name))[0].toUpperCase() : String(speaker);
    return avatarHtml(initial, colourOf(speaker), esc);
  }

  function lineChip(line) {
    if (line.called === "addressed") return nameChipHtml(t("captions.called.tag_addressed"), esc);
    if (line.called === "mentioned") return nameChipHtml(t("captions.called.tag_mentioned"), esc);
    if (Array.isArray(line.keywords) && line.keywords.length) return nameChipHtml(t("captions.keywords.tag"), esc);
    return "";
  }

  function reactionsOf(line) {
    const said = (r) => lineHtml(mask(captionText(r)), r);
    return reactionsHtml(line.reactions, nameOf, colourOf, said, esc);
  }

  // lineBubble: a kept line as a bubble row with `said` as its caption HTML.
  function lineBubble(line, cls, said) {
    const place = m.lines.indexOf(line);
    const classes = [cls];
    if (continuesTurn(m.lines, place < 0 ? m.lines.length : place, line, m.voicesHeard, m.retiredVoices)) {
      classes.push("cont");
    }
    const attrs = { "data-id": String(line.id) };
    if (line.mine) return mineBubbleHtml(classes, attrs, said, timeOf(line.at), reactionsOf(line), t, esc);
    const who = isSpeaker(line.speaker) && shownSpeakers() ? nameOf(line.speaker) : "";
    if (line.brief) return briefHtml(classes, attrs, esc(who), said, avatarOf(line.speaker));
    if (!line.target) classes.push("orig");
    if (m.peeked.has(line.id)) classes.push("open");
    if (isSpeaker(line.speaker)) attrs.style = "--sc: " + colourOf(line.speaker);
    const heard = m.showEnglish && line.target && !sameAsHeard(line) ? sourceHtml(line, ctx()) : "";
    const tag = own("langTagHtml", langTagHtml)(line, t, esc, langName, { click: true });
    const label = bubbleLabelHtml(who, tag, timeOf(line.at), lineChip(line), esc);
    return bubbleHtml(classes, attrs, label, heard, said, avatarOf(line.speaker), reactionsOf(line));
  }

  // draftBubble: the draft as the newest bubble, `said` its sweeping text.
  function draftBubble(d, said) {
    const classes = ["now", "draft"];
    const attrs = { "data-tail": String(d.id) };
    if (d.mine) return mineBubbleHtml(classes, attrs, said, timeOf(d.at), "", t, esc);
    if (continuesTurn(m.lines, m.lines.length, d, m.voicesHeard, m.retiredVoices)) classes.push("cont");
    if (isSpeaker(d.speaker)) attrs.style = "--sc: " + colourOf(d.speaker);
    const lang = d.lang && typeof d.lang === "object" ? d.lang : null;
    const same = lang && lang.source && lang.source === lang.target;
    const heard = m.showEnglish && d.heard && !same ? esc(d.heard) : "";
    const who = isSpeaker(d.speaker) && shownSpeakers() ? nameOf(d.speaker) : "";
    const label = bubbleLabelHtml(who, draftTagHtml(lang, esc, langName), timeOf(d.at), "", esc);
    return bubbleHtml(classes, attrs, label, heard, said, avatarOf(d.speaker), "");
  }

  function curClasses(...cls) {
    const cur = el("cur");
    if (cur) cur.className = ["cur", ...cls].filter(Boolean).join(" ");
    return cur;
  }

  // ---- the warm-up, idle and the start line ----

  function warmGone() {
    if (page.warmGone) return !!page.warmGone();
    const warm = el("warmup");
    return !!hideWarmup(warm);
  }

  function idle() {
    const panel = el("panel");
    if (panel) panel.classList.add("idle");
  }

  function wake() {
    const panel = el("panel");
    if (panel) panel.classList.remove("idle");
    cancel(idleTimer);
    idleTimer = later(idle, IDLE_MS);
  }


  function showPending(text) {
    const cur = curClasses("pending");
    if (!cur) return;
    cur.textContent = String(text == null ? "" : text);
    shown = { kind: "pending", text: cur.textContent };
  }

  function emptyCur() {
    const cur = curClasses();
    if (cur) cur.replaceChildren();
    shown = { kind: "empty" };
  }

  // clearPending: a run getting ready takes away what `cur` says while no caption has come (the start line, an
  // action line of the run before).
  function clearPending() {
    if (m.lines.length || m.draft) return false;
    emptyCur();
    return true;
  }

  function reminder() {
    const state = (page.reminderState && page.reminderState()) || {};
    const key = own("reminderKey", reminderKey)({
      viewing: !!state.viewing,
      saving: !!state.saving,
      transcript: !!state.transcript,
      captionsOnly: !!state.captionsOnly,
      keeping: !!state.keeping,
    });
    return t(key);
  }

  // showStartLine: the start line, when listening starts and no line has come.
  function showStartLine() {
    if (m.lines.length) return false;
    showPending(reminder());
    startText = shown.text;
    shown.kind = "start";
    return true;
  }

  // startChanged: the saving or keeping changed before the first line; a start line still as drawn follows.
  function startChanged() {
    const cur = el("cur");
    if (m.lines.length || !shown || shown.kind !== "start" || !cur || cur.textContent !== startText) return false;
    return showStartLine();
  }

  function drawSaveState(loading, saved, viewing) {
    const box = el("save-state");
    if (!box) return;
    const state = saveState(!!loading, !!saved, !!viewing);
    box.hidden = !state;
    if (!state) return;
    box.textContent = t(state.key);
    box.title = box.textContent;
    box.classList.toggle("on", state.cls === "on");
  }

  // ---- the earlier lines ----

  function earlierNow() {
    const lineCurrent = !(m.draft || (shown && shown.kind === "music"));
    return earlierLines(m.lines, lineCurrent);
  }

  // setPrev: the earlier lines of `list` in the box above the current line, each its own element. Every draft
  // and every line asks for them again, and they mostly stay or move up by one: an element whose line and
  // markup are the same stays where it is, only the others are written, and whatever else is in the box (the
  // caption sample, an element written from other markup) goes.
  function setPrev(list) {
    const prev = el("prev");
    const drawn = prevToDraw(m, list);
    if (!prev) return;
    const inBubbles = bubbles();
    const kept = new Map(); // a line to its element in the box
    for (const child of prev.children) {
      const written = prevWritten.get(child);
      if (written) kept.set(written.line, child);
    }
    const elements = drawn.map((line) => {
      const said = lineHtml(mask(captionText(line)), line);
      const html = pii(
        inBubbles ? lineBubble(line, "old", said + lineMarks(line)) : "<div" + (line.target ? "" : ' class="orig"') + ">" + said + "</div>"
      );
      const old = kept.get(line);
      if (old && prevWritten.get(old).html === html) return old;
      const holder = doc.createElement("div");
      holder.innerHTML = html;
      const made = holder.firstElementChild;
      if (made) prevWritten.set(made, { line, html });
      return made;
    });
    const wanted = new Set(elements);
    for (const child of Array.from(prev.childNodes)) if (!wanted.has(child)) child.remove();
    let next = prev.firstChild;
    for (const element of elements) {
      if (!element) continue;
      if (element === next) next = next.nextSibling;
      else prev.insertBefore(element, next);
    }
    fitEarlier();
  }

  function fitEarlier() {
    fitPrev(el("prev"), m, (child) => (prevWritten.has(child) ? prevWritten.get(child).line : null));
  }

  // ---- drafts ----

  function renderDraft() {
    const d = m.draft;
    const cur = el("cur");
    if (!d || !cur) return;
    const warm = warmGone();
    curClasses("draft");
    const sweep =
      '<span class="m-sweep" style="animation-delay: ' + esc(own("sweepDelay", sweepDelay)(now())) + '">' +
      esc(d.visible) + "</span>";
    if (bubbles()) cur.innerHTML = pii(draftBubble(d, sweep + star(d)));
    else cur.innerHTML = pii(sweep + ' <span class="mask">…</span>' + star(d));
    shown = { kind: "draft", line: d };
    if (warm) own("lineEntered", lineEntered)(cur);
    setPrev(earlierLines(m.lines, false));
  }

  function checkGroup() {
    const g = group();
    const was = root.classList.contains("group-meeting");
    root.classList.toggle("group-meeting", g);
    peekRule();
    return g !== was;
  }

  // peekRule: in a group meeting the words as heard show on hover, focus or a tap, unless shown always.
  function peekRule() {
    const body = doc.body;
    const on = group() && m.showEnglish && !settings().original_always;
    if (body) body.classList.toggle("original-peek", on);
    if (!on && m.peeked.size) {
      m.peeked.clear();
      for (const row of doc.querySelectorAll(".row.open")) row.classList.remove("open");
    }
  }

  function speakerSeen(speaker) {
    if (hearVoice(m, speaker)) checkGroup();
  }

  function partial(e) {
    if (!e || typeof e !== "object" || !isLineId(e.id)) return;
    m.partialId = e.id;
    const live = el("en-live");
    if (live) {
      writeSaid(live, mask(typeof e.source === "string" ? e.source : ""));
      if (typeof e.tail === "string" && e.tail) {
        const tail = doc.createElement("span");
        tail.className = "tail";
        writeSaid(tail, mask(e.tail));
        live.append(" ", tail);
      }
    }
    if (bubbles()) fitEarlier();
    if (isSpeaker(e.speaker)) page.chip(e.speaker);
    wake();
  }

  function draft(e) {
    if (!e || typeof e !== "object") return;
    if (isSpeaker(e.speaker)) speakerSeen(e.speaker);
    const record = draftRecord(m, e, now(), mask);
    if (!record) return;
    stopPaging();
    m.draft = record;
    renderDraft();
    if (isSpeaker(e.speaker)) page.chip(e.speaker);
    wake();
  }

  // ---- lines ----

  function keywordsOf(line) {
    if (flag("viewing")) return [];
    const list = may("keywordList");
    if (!Array.isArray(list) || !list.length) return [];
    const words = own("findKeywords", findKeywords)(list, [line.source, line.target]);
    return Array.isArray(words) ? words : [];
  }

  // showLine: the line as the current one, page by page; `quiet` lays the page out again without motion.
  function showLine(line, quiet) {
    const cur = el("cur");
    if (!line || !cur) return;
    stopPaging();
    warmGone();
    const text = mask(captionText(line));
    const pending = !line.target && !line.mine ? "pending" : "";
    const inBubbles = bubbles();
    let list;
    curClasses(pending); // measured in the look the page will have
    if (inBubbles) {
      cur.innerHTML = pii(lineBubble(line, "now", lineHtml(text, line) + lineMarks(line) + star(line)));
      const room = bubbleRoom(cur);
      list = room ? bubblePages(text, room.lines, room.fit) : [text];
    } else {
      list = pages(text, capacity(cur, mini()));
    }
    if (!list.length) list = [text];
    const start = showStart(m, line, !!quiet, list.length);
    const drawPage = (i) => {
      line.page = i;
      const first = i === start.first;
      const body = list[i];
      let html;
      if (first && quiet) html = lineHtml(body, line);
      else if (first && start.ledIn) html = settle(body, start.ledIn, line, ctx());
      else html = '<span class="fresh">' + lineHtml(body, line) + "</span>";
      if (i === list.length - 1) html += lineMarks(line) + star(line);
      curClasses(pending);
      cur.innerHTML = pii(inBubbles ? lineBubble(line, "now", html) : html);
      shown = { kind: "line", line, text: body };
      if (first && !start.ledIn && !quiet) own("lineEntered", lineEntered)(cur);
      m.paging = i < list.length - 1;
      timer = m.paging ? later(() => drawPage(i + 1), pageMs(body, settings().reading_speed)) : null;
    };
    drawPage(start.first);
    setPrev(earlierLines(m.lines, true));
  }

  // reacted: a back-channel folded onto `to`; the bubble it answers is drawn again.
  function reacted(line, to) {
    if (m.draft && !m.draft.mine && m.draft.id === line.id) m.draft = null;
    const newest = m.lines[m.lines.length - 1];
    if (!m.draft && to === newest) {
      showLine(to, true); // quiet: a long line goes on from the page it shows
      return;
    }
    if (m.lines.slice(-EARLIER_NEWEST).includes(to)) setPrev(earlierNow());
  }

  function newLine(e) {
    if (!e || typeof e !== "object" || !isLineId(e.id)) return;
    page.lineCame(e.id);
    const line = lineRecord(e, now(), flag("untranslated"));
    if (!line) return;
    if (isSpeaker(line.speaker)) speakerSeen(line.speaker);
    line.keywords = keywordsOf(line);
    const to = bubbles() ? foldReaction(m.lines, line, m.voicesHeard, m.retiredVoices) : null;
    if (!to) keepLine(m, line);
    noteLineId(m, line.id);
    const live = el("en-live");
    if (live && !liveWordsKept(m, line.id)) live.replaceChildren();
    if (to) reacted(line, to);
    else {
      showLine(line, false);
      page.calledCheck(line);
    }
    if (isSpeaker(line.speaker)) page.chip(line.speaker);
    page.historyRow(line);
    if (line.keywords.length) page.keywordAlert(line);
    wake();
  }

  // parentOf: the kept line a reaction is folded onto, or null.
  function parentOf(r) {
    return m.lines.find((l) => Array.isArray(l.reactions) && l.reactions.includes(r)) || null;
  }

  function refined(e) {
    if (!e || typeof e !== "object" || !isLineId(e.id)) return;
    const before = keptLine(m, e.id);
    if (!before) return;
    const textBefore = shown && shown.kind === "line" && shown.line === before ? shown.text : mask(captionText(before));
    const hadKeywords = Array.isArray(before.keywords) && before.keywords.length > 0;
    const line = refineLine(m, e);
    if (!line) return;
    line.keywords = keywordsOf(line);
    if (!hadKeywords && line.keywords.length) page.keywordAlert(line);
    page.historyRedraw(line);
    const parent = parentOf(line);
    if (parent) {
      reacted(line, parent);
      return;
    }
    const cur = el("cur");
    if (line === m.lines[m.lines.length - 1] && !m.paging && !m.draft && cur && shown && shown.kind === "line") {
      const text = mask(captionText(line));
      const html = settle(text, textBefore, line, ctx()) + lineMarks(line) + star(line);
      curClasses(line.target || line.mine ? "" : "pending");
      cur.innerHTML = pii(bubbles() ? lineBubble(line, "now", html) : html);
      shown = { kind: "line", line, text };
    } else if (bubbles() && m.lines.slice(-EARLIER_NEWEST).includes(line)) {
      setPrev(earlierNow());
    }
  }

  function line(e) {
    if (!e || typeof e !== "object") return;
    if (e.via === "refined" || e.via === "retranslated") refined(e);
    else newLine(e);
  }

  function newestAgain() {
    const newest = m.lines[m.lines.length - 1];
    if (newest) showLine(newest, true);
    else emptyCur();
  }

  function discard(e) {
    if (!e || typeof e !== "object") return;
    const gone = discardSentence(m, e.id);
    if (gone.live) {
      const live = el("en-live");
      if (live) live.replaceChildren();
    }
    if (gone.draft) newestAgain();
  }

  function music() {
    if (!musicShown(m, now())) return;
    const cur = el("cur");
    if (!cur) return;
    warmGone();
    curClasses("music");
    const note = doc.createElement("span");
    note.className = "note";
    note.textContent = t("captions.music");
    cur.replaceChildren("♪ ", note);
    shown = { kind: "music" };
    setPrev(earlierLines(m.lines, false));
    wake();
  }

  // myLine: one of the user's own sentences, shown only in the bubbles and outside viewing.
  function myLine(e) {
    if (!e || typeof e !== "object" || !bubbles() || flag("viewing")) return;
    const step = mineStep(m, e, now());
    if (step.shown) page.mineShown();
    if (step.act === "draft") renderDraft();
    else if (step.act === "line") showLine(step.line, false);
    else if (step.act === "newest") newestAgain();
    else if (step.act === "empty") emptyCur();
  }

  // bubblesChanged: the bubbles came or went; the user's own lines go with them.
  function bubblesChanged(on) {
    if (!on) {
      const hadMine = !!(m.draft && m.draft.mine);
      dropMine(m);
      if (hadMine) stopPaging();
    }
    setPrev(earlierNow());
    relayout();
  }

  // ---- speakers ----

  function labelled(e) {
    if (!e || typeof e !== "object") return;
    const res = relabelSpeakers(m, e);
    const merged = Array.isArray(e.merged) ? e.merged.filter((p) => Array.isArray(p) && isSpeaker(p[0]) && isSpeaker(p[1])) : [];
    if (merged.length) {
      page.afterMerge(merged, m.names);
      page.historyNames(merged.map((p) => p[1]));
    }
    for (const changed of res.changed) page.historyChip(changed);
    const newest = theirLast(m.lines);
    if (newest && isSpeaker(newest.speaker)) page.chip(newest.speaker);
    else page.participants();
    checkGroup();
    redrawBubbleSpeakers(res.changed, res.draft, res.wasGroup !== res.isGroup);
  }

  function redrawBubbleSpeakers(changed, draftChanged, lookChanged) {
    if (!bubbles()) return;
    const what = speakerRedraw(m, changed, draftChanged, lookChanged);
    if (what === "prev") setPrev(earlierNow());
    else if (what === "relayout") {
      setPrev(earlierNow());
      relayout();
    }
  }

  // ---- layout ----

  function relayout() {
    if (m.draft) {
      renderDraft();
      return;
    }
    // An action line or the start line the page put there stays.
    const cur = el("cur");
    const caption = shown && ["line", "music", "draft"].includes(shown.kind);
    if (!caption || (cur && cur.querySelector(":scope > .msg"))) return;
    const newest = m.lines[m.lines.length - 1];
    if (newest && !m.paging) showLine(newest, true);
    else if (!newest) emptyCur();
  }

  // resized: a new size may hold the earlier lines again; the layout follows once the resizing stops.
  function resized() {
    cancel(resizeTimer);
    resizeTimer = later(() => {
      resizeTimer = null;
      m.prevGone.clear();
      if (m.paging) setPrev(earlierNow());
      else relayout();
    }, RESIZE_MS);
  }

  // setShowEnglish: the words as heard on or off, in every bubble on screen.
  function setShowEnglish(on) {
    m.showEnglish = !!on;
    peekRule();
    if (!bubbles()) return;
    setPrev(earlierNow());
    relayout();
  }

  // A click on a language label opens its fix; any other click on a bubble's body is a tap that peeks.
  function clicked(ev) {
    const target = ev.target && ev.target.closest ? ev.target : null;
    if (!target) return;
    const fix = target.closest("[data-fix]");
    if (fix) {
      const id = Number(fix.getAttribute("data-fix"));
      if (isLineId(id)) page.openFix(id, fix);
      return;
    }
    if (!doc.body || !doc.body.classList.contains("original-peek")) return;
    if (target.closest("button, a, [tabindex], .nuance, .mask")) return;
    const row = target.closest(".row[data-id]");
    if (!row || !row.querySelector(".en")) return;
    const id = Number(row.getAttribute("data-id"));
    if (!isLineId(id)) return;
    if (m.peeked.has(id)) m.peeked.delete(id);
    else m.peeked.add(id);
    row.classList.toggle("open", m.peeked.has(id));
  }

  const cur = el("cur");
  const area = cur && cur.parentElement;
  if (area) area.addEventListener("click", clicked);

  return {
    model: m,
    partial,
    draft,
    line,
    discard,
    music,
    labelled,
    myLine,
    showPending,
    clearPending,
    showLine,
    renderDraft,
    relayout,
    resized,
    setPrev,
    fitPrev: fitEarlier,
    earlierNow,
    reacted,
    redrawBubbleSpeakers,
    bubblesChanged,
    setShowEnglish,
    checkGroup,
    captionHtml: lineHtml,
    heardHtml: (line) => sourceHtml(line, ctx()),
    marksAfter: lineMarks,
    wake,
    idle,
    warmGone,
    reminder,
    showStartLine,
    startChanged,
    drawSaveState,
    emptyCur,
    shownKind: () => (shown ? shown.kind : "empty"),
  };
}
