// The captions window's page: start-up, the settings in force applied to the page, and the table of handlers by
// kind that turns every `engine` event into changes of what the page holds and shows; the pure rules of both are
// pages/index/app-settings.js's and pages/index/app-events.js's. The caption area, the status row, the cards and the
// tools are their own scripts; this one wires them to the program and decides what happens when. Everything
// shown of a meeting lives in this page's memory only: a reload forgets it.
"use strict";

// startInputs: the start decision's inputs from what the page learnt at start-up.
function startInputs(waiting, modeState, kept, fresh) {
  const m = modeState && typeof modeState === "object" ? modeState : {};
  return { waiting: waiting === true, hold: m.hold === true, kept: kept || "", resume: m.resume === true, fresh: fresh === true };
}

// panelMarks: the panel's classes for what its cards show, given each card as {own, notice, say, shown, qr,
// talkAsk}, and whether the dot warns and the band's hint shows: the layout's rules hang on them.
function panelMarks(cards, warned, hinting) {
  const shown = (Array.isArray(cards) ? cards : []).filter((c) => c && c.shown);
  return {
    "card-shown": shown.length > 0,
    "own-shown": shown.some((c) => c.own && !c.say),
    "qr-shown": shown.some((c) => c.qr),
    "talk-asking": shown.some((c) => c.talkAsk),
    warned: !!warned,
    hinting: !!hinting,
  };
}

// appReload: loads the page again from scratch.
function appReload() {
  window.location.reload();
}

// appLineTime: when a kept line was said, as 24-hour "HH:MM" in the interface language; "" for a line gone.
function appLineTime(line, locale) {
  if (!line || !Number.isFinite(line.at)) return "";
  try {
    return new Intl.DateTimeFormat(locale || "en", { hour: "2-digit", minute: "2-digit", hourCycle: "h23" }).format(new Date(line.at));
  } catch (e) {
    return "";
  }
}

// The page itself: wired only in the real document.
if (document.getElementById("cur")) {
  (function captionsPage() {
    const doc = document;
    const root = doc.documentElement;
    const el = (id) => doc.getElementById(id);
    // mount: a part of the page of its own; one that fails to mount is reported and the page goes on without it.
    const mount = (part, ...args) => {
      try {
        return part(...args);
      } catch (err) {
        console.error("captions: " + part.name + " failed", err && err.stack ? err.stack : err);
        return undefined;
      }
    };
    const quiet = (p) => Promise.resolve(p).catch(() => {});
    const tt = t;
    const store = (() => {
      try {
        return window.sessionStorage;
      } catch (e) {
        return null;
      }
    })();
    const langName = (code) => (typeof code === "string" ? languageName(code, root.lang, true) : "");
    const follow = (name, handler) => quiet(listen(name, handler));
    const report = (err, e) => console.error("captions: an event failed", e && e.kind, err && err.stack ? err.stack : err);

    const page = {
      settings: {},
      engineState: "",
      idleNow: "",
      endedLoad: false,
      loadedAtEnd: false,
      sawRun: false,
      reloadingAtEnd: false,
      warm: "cold",
      pair: { source: "en", target: "ko" },
      failedShown: false,
      modeAction: null,
      shownMode: null,
      untranslated: false,
      unheard: null,
      recognitionDevice: "",
      notesSlow: false,
      mac: false,
      platform: "", // the ending of this desktop's text variants: "mac", "linux" or none
      meanings: {},
      sampleSaved: null,
      videoLanguage: null,
      tellOffered: false,
      linesSeen: 0,
      notesModel: "",
      earphoneNote: null,
    };

    // Loading.
    page.endedLoad = store ? takeEnded(store) : false;
    page.loadedAtEnd = page.endedLoad;
    const personal = personalView(tt, esc);
    const masked = (text) => (personal.on ? personal.hide(text) : text);

    const glow = mount(edgeGlow, { glow: () => el("m-glow"), dots: () => [el("wave")] }) || null;

    const area = mountCaptionArea(doc, {
      t: tt,
      esc,
      langName,
      mask: masked,
      locale: () => root.lang || "en",
      settings: () => page.settings,
      untranslated: () => page.untranslated,
      meanings: () => page.meanings,
      warmGone: () => ready && ready.warmGone(),
      lineCame: () => {
        page.linesSeen += 1;
      },
      mineShown: () => ready && ready.mineShown(),
      chip: (speaker) => showChip(speaker),
      participants: () => drawParticipants(0),
      reminderState: () => ({ viewing: page.settings.profile === "viewing" }),
      historyRow: (line) => captionHistory && captionHistory.addHistory(line),
      historyRedraw: (line) => captionHistory && captionHistory.redrawRow(line),
      historyChip: (line) => captionHistory && captionHistory.redrawRow(line),
      historyNames: () => captionHistory && captionHistory.redrawAll(),
      openFix: (id, anchor) => openFixFor(id, anchor),
      keywordList: () => (cards ? cards.keywords() : []),
      keywordAlert: (line) => alerts && page.settings.profile !== "viewing" && alerts.keywordCame(line),
      calledCheck: () => alerts && alerts.callInView(),
      afterMerge: (merged, names) => speakers && speakers.afterMerge(merged, names),
      star: (item) =>
        marking && item && !item.mine && Number.isInteger(item.id) && marking.has(item.id) ? starBadge(tt, esc, STAR_SVG) : "",
    });
    // The participants row: the speakers heard this meeting; a rename or a merge goes to the session.
    const nameOf = (n) => (area ? speakerName(area.model.names, n, tt) : tt("captions.speakers.label", { n }));
    const participants = mount(mountParticipants, el("ppl"), {
      t: tt,
      esc,
      nameOf,
      colourOf: (n) => speakerColour(n),
      rename: (speaker, name) => {
        if (!area) return;
        if (name) area.model.names.set(speaker, name);
        else area.model.names.delete(speaker);
        quiet(invoke("name_speaker", { speaker, name: name || null }));
        if (speakers) speakers.closeSuggestion(speaker);
        showName(speaker, name || "");
      },
      merge: (retired, kept) => {
        quiet(invoke("merge_speakers", { retired, kept }));
        areaCall("labelled", { kind: "labelled", lines: [], merged: [[retired, kept]] });
      },
      ask: (request) => appAsk(request),
    }) || null;
    let participantsDrawn = "";
    // showName: a speaker's name (or none, for "") in the history's chips, the header and the bubbles.
    function showName(speaker, name) {
      if (!area) return;
      if (name) area.model.names.set(speaker, name);
      else area.model.names.delete(speaker);
      for (const chip of doc.querySelectorAll('#hist .chip[data-s="' + speaker + '"]')) {
        const icon = chip.querySelector("i");
        chip.textContent = nameOf(speaker);
        if (icon) chip.prepend(icon);
      }
      const chip = el("chip");
      showChip(chip.hidden ? 0 : Number(chip.dataset.s) || 0);
      areaCall("redrawBubbleSpeakers", area.model.lines.filter((l) => l.speaker === speaker), !!area.model.draft && area.model.draft.speaker === speaker, false);
    }
    // showChip: the speaker heard now in the header's chip and the participants row; hidden for 0.
    function showChip(n) {
      const chip = el("chip");
      const on = Number.isInteger(n) && n > 0 && page.settings.profile !== "viewing";
      chip.hidden = !on;
      if (on) {
        chip.dataset.s = String(n);
        chip.style.setProperty("--sc", speakerColour(n));
        chip.querySelector("span").textContent = nameOf(n);
        if (speakers) speakers.applyChip(chip);
      }
      drawParticipants(on ? n : 0);
    }
    // forgetVoices: voices turned off: the window drops every name, voice and speaker it holds.
    function forgetVoices() {
      if (!area) return;
      const m = area.model;
      m.names.clear();
      m.voicesHeard.clear();
      m.retiredVoices.clear();
      for (const line of m.lines) delete line.speaker;
      if (m.draft) delete m.draft.speaker;
      for (const chip of doc.querySelectorAll("#hist .chip")) chip.remove();
      areaCall("checkGroup");
      participantsDrawn = "";
      if (participants) participants.render({ list: [], talking: 0 });
      areaCall("redrawBubbleSpeakers", m.lines.slice(), true, true);
    }
    const speakers = mount(mountSpeakers, doc, { t: tt, invoke, nameOf, showName, forget: forgetVoices }) || null;
    // drawParticipants: draws the row again only when who is heard, their names or who talks changed, since
    // every draft of a speaker asks for it.
    function drawParticipants(talking) {
      if (!participants || !area || page.settings.profile === "viewing" || participants.editing()) return;
      const list = participantsOrder(area.model.voicesHeard, area.model.retiredVoices);
      const drawn = JSON.stringify([list, talking, list.map(nameOf)]);
      if (drawn === participantsDrawn) return;
      participantsDrawn = drawn;
      participants.render({ list, talking });
    }
    // The history, its following of the newest line and the jump-back of a history a link opened.
    const panel = el("panel");
    const historyOpen = () => panel.classList.contains("open");
    const followList = mount(mountFollowLatest, el("hist"), el("new-lines"), {
      back: () => historyOpen() && el("history").click(),
      shown: historyOpen,
      show: () => !historyOpen() && !root.classList.contains("mini") && el("history").click(),
      captions: () => !panel.classList.contains("view-notes") && !panel.classList.contains("view-ask"),
      doc,
      host: window,
    }) || null;
    const jump = mount(mountJumpBack, { close: () => historyOpen() && el("history").click(), list: el("hist"), doc }) || null;
    const tabs = mount(mountViewTabs, doc, {
      closedByUser: () => notesPanel && (notesPanel.state.notesClosed = true),
      redrawNotes: () => notesPanel && notesPanel.drawNotes(),
      notesNew: () => el("notes-tool").classList.contains("new"),
    }) || null;
    const syncView = (ask, notes) => tabs && tabs.sync(ask, notes);
    // Asking: the box in the ask view, and the floating field that only opens it.
    let askBox = null;
    let askBar = null;
    const askHint = (key) => {
      if (askBox) askBox.hint(key);
      if (askBar) askBar.hint(key);
    };
    function openAskView() {
      if (notesPanel) notesPanel.reopen();
      if (tabs && tabs.tabbed()) tabs.pick("ask");
      else if (el("notes") && el("notes").hidden) {
        if (notesPanel) notesPanel.showNotesPanel(true, true, false);
        else if (tabs) tabs.pick("ask");
        else setHidden("notes", false);
      }
    }
    // menuWhere: the window settings the ⋯ menu's View rows read and save.
    function menuWhere() {
      const o = () => page.settings;
      const watching = () => o().profile === "viewing";
      return {
        offered: () => !watching(),
        position: () => o().caption_position || "floating",
        snap: () => o().caption_snap !== false,
        onTop: () => (watching() ? o().viewing_on_top !== false : o().caption_on_top === true),
        onTopKey: () => (watching() ? "viewing_on_top" : "caption_on_top"),
        room: () => o().profile === "meeting" && o().mode === "room",
        set: (patch) =>
          Promise.resolve()
            .then(() => invoke("save_settings", { patch }))
            .catch((err) => flash(appText(err && err.message ? err.message : err))),
      };
    }
    function askFromBar(question) {
      if (page.settings.profile === "viewing") return;
      openAskView();
      if (askBox) askBox.ask(question);
    }
    const keptLines = () => (area ? area.model.lines.filter((l) => !l.mine) : []);
    const keptOf = (id) => (area ? keptLine(area.model, id) : null);
    const fixOptions = (answers) => ({
      invoke,
      t: tt,
      esc,
      name: langName,
      mine: () => page.pair.target || (keptLines().at(-1) || {}).target_lang || "ko",
      rest: () => pinnable(page.settings) === true,
      improve: () => page.settings.improve === true,
      said: (text) => flash(text),
      pinned: (language) => flash(tt("captions.heard_language.pinned", { language: langName(language) })),
      retranslating: answers ? answers.retranslating : () => {},
      failed: answers ? answers.failed : () => {},
    });
    const captionHistory = mount(mountHistory, doc, {
      t: tt,
      esc,
      invoke,
      flash: (text) => flash(text),
      locale: () => I18N.lang,
      mask: masked,
      captionHtml: (line) => (area ? area.captionHtml(captionText(line) || "", line) : esc(line.target || line.source)),
      marksHtml: (line) => (area ? area.marksAfter(line) : ""),
      heardHidden: (line) => sameAsHeard(line) === true,
      chipOf: (line) => (Number.isInteger(line.speaker) && line.speaker > 0 && page.settings.profile !== "viewing" ? { n: line.speaker, name: nameOf(line.speaker), colour: speakerColour(line.speaker) } : null),
      langTagHtml: (line) => (tagShown(line, page.pair) ? langTagHtml(line, tt, esc, langName, { click: true }) || "" : ""),
      kept: keptOf,
      keptLines,
      topics: () => page.topics || [],
      lineFix: (anchor, line, answers) => openLineFix(anchor, line, fixOptions(answers)),
      captionsTab: () => tabs && tabs.tabbed() && tabs.view() !== "captions" && tabs.pick("captions"),
      follow: followList,
      jump,
      markRow: (row, line) => {
        const mark = marking ? (marking.list() || []).find((m) => m && m.id === line.id) : null;
        markRow(row, mark || null, tt);
      },
    }) || null;
    function openFixFor(id, anchor) {
      const line = keptOf(id);
      if (line && anchor) openLineFix(anchor, line, fixOptions(null));
    }
    if (captionHistory && page.settings.profile !== "viewing") watchTermFix(el("hist"), keptOf, { t: tt, esc, invoke, flash: (text) => flash(text) });
    el("recall").addEventListener("click", () => captionHistory && captionHistory.recall());
    // The header's alerts: the user's name and the alert words.
    const lineOnScreen = (id) => !!doc.querySelector('#cur .row[data-id="' + id + '"], #prev .row[data-id="' + id + '"]');
    const alerts =
      mount(mountAlerts, doc, {
        t: tt,
        lineOf: keptOf,
        timeOf: (line) => appLineTime(line || { at: Date.now() }, I18N.lang),
        history: (line) => captionHistory && captionHistory.called(line),
        relayout: (line) => {
          if (area && root.classList.contains("bubbles") && area.model.lines.slice(-4).includes(line)) areaCall("relayout");
        },
        inView: lineOnScreen,
        bubbles: () => root.classList.contains("bubbles"),
        open: (ids) => captionHistory && captionHistory.openHistoryAt(ids),
        wake: () => areaCall("wake"),
      }) || null;
    // The cards: the keyword editor, the say card and the notice cards with a fix.
    let phrases = null;
    const cards =
      mount(mountCards, doc, {
        t: tt,
        invoke,
        flash: (text) => flash(text),
        settings: () => page.settings,
        keywordsSaved: (words) => {
          page.settings = Object.assign({}, page.settings, { keywords: words.join(", ") });
        },
        unheard: () => page.unheard,
        clearUnheard: () => {
          page.unheard = null;
        },
        mac: () => page.mac,
        langName,
        pair: () => page.pair,
        phrases: () => phrases,
        viewing: () => page.settings.profile === "viewing",
        clearNotice: (key) => status && typeof status.clearNotice === "function" && status.clearNotice(key),
      }) || null;
    // The notes, the slide and the marks.
    const notesPanel =
      mount(mountNotesPanel, doc, {
        t: tt,
        esc,
        invoke,
        emitTo: (label, event, payload) => tavro.emitTo(label, event, payload),
        settings: () => page.settings,
        tabs,
        relayout: () => areaCall("relayout"),
        mask: masked,
        notesSlow: () => page.notesSlow,
        mac: page.mac,
        openHistoryAt: (ids) => captionHistory && captionHistory.openHistoryAt(ids),
        askFocus: () => askBox && askBox.focus(),
        wake: () => areaCall("wake"),
        linesOnScreen: () => Array.from(doc.querySelectorAll("#cur .row[data-id], #prev .row[data-id]"), (n) => Number(n.getAttribute("data-id"))),
      }) || null;
    const marking =
      mount(mountMarks, el("marks"), {
        t: tt,
        esc,
        invoke,
        listen,
        flash: (text) => flash(text),
        openHistory: (ids) => (captionHistory && Array.isArray(ids) ? captionHistory.openHistoryAt(ids) : el("history").click()),
        changed: (marks) => notesPanel && notesPanel.marksChanged(marks),
        mask: masked,
      }) || null;
    // markNow: the line the mark tool marks: the other side's draft on screen, else their newest line.
    function markNow() {
      if (!marking || !area || page.settings.profile === "viewing") return;
      const d = area.model.draft;
      const newest = keptLines().at(-1);
      const id = d && !d.mine && Number.isInteger(d.id) ? d.id : newest ? newest.id : null;
      if (Number.isInteger(id)) marking.mark(id);
    }
    el("mark-tool").addEventListener("click", markNow);
    el("english").addEventListener("click", () => {
      page.settings = Object.assign({}, page.settings, { show_english: !showEnglishFor(page.settings), show_english_chosen: true });
      applySettings(page.settings);
      quiet(invoke("save_settings", { patch: { show_english: page.settings.show_english } }));
    });
    // A wheel turn upwards over the captions opens the history, except in mini captions.
    doc.querySelector(".body").addEventListener("wheel", (e) => {
      if (e.deltaY < 0 && !historyOpen() && !root.classList.contains("mini")) el("history").click();
    });
    // The narrow row's width classes, as the container rules would give them.
    if (typeof ResizeObserver === "function") {
      const widths = ["w900", "w820", "w740", "w620", "w480", "w300"];
      new ResizeObserver(() => {
        const on = narrowClasses(panel.clientWidth);
        for (const w of widths) panel.classList.toggle(w, on.includes(w));
        fitHead(doc);
      }).observe(panel);
    }
    // The header's labels are fitted again whenever the pill group changes, once the fonts load, and on
    // every view synchronisation.
    const headFit = () => fitHead(doc);
    if (typeof MutationObserver === "function") {
      new MutationObserver(headFit).observe(el("pill-group"), { subtree: true, childList: true, characterData: true, attributes: true, attributeFilter: ["hidden", "class"] });
    }
    if (doc.fonts && doc.fonts.ready) quiet(doc.fonts.ready.then(headFit));
    window.addEventListener("resize", () => {
      syncView();
      areaCall("resized");
    });
    const docking = () => (root.classList.contains("viewing") || root.classList.contains("dock-bottom") ? "bottom" : root.classList.contains("top") ? "top" : null);
    const strip = () => root.classList.contains("top") || root.classList.contains("dock-bottom");
    const undocks = () => strip() && root.classList.contains("bubbles") && !root.classList.contains("viewing");
    const grip = mount(mountGrip, {
      edges: () => edgesFor(docking(), false),
      moves: () => !undocks() && movesFor(docking(), false) !== false,
      undocks,
      undock: captionUndock(invoke),
      grip: el("grip"),
      handle: el("dock-handle"),
    });
    // The panel's marks of what its cards show, and each card's own: drawn on every change of a card.
    function markPanel() {
      const cards = Array.from(panel.children).filter((n) => n.tagName === "SECTION" && n.classList.contains("card"));
      const described = cards.map((c) => {
        const d = { own: c.classList.contains("own"), notice: c.classList.contains("notice"), say: c.classList.contains("say"), shown: !c.hidden, qr: !!c.querySelector(".qr"), talkAsk: c.classList.contains("talk-ask") };
        if (c.classList.contains("txt-card") !== !!c.querySelector(":scope > .txt")) c.classList.toggle("txt-card");
        if (c.classList.contains("qr-card") !== (d.shown && d.qr)) c.classList.toggle("qr-card");
        return d;
      });
      const hint = el("band-hint");
      const marks = panelMarks(described, !!doc.querySelector("#dot.warn"), !!hint && !hint.hidden);
      const now = el("now-card");
      marks["now-shown"] = !!now && !now.hidden && now.childElementCount > 0;
      for (const [name, on] of Object.entries(marks)) if (panel.classList.contains(name) !== on) panel.classList.toggle(name, on);
    }
    if (typeof MutationObserver === "function") {
      new MutationObserver(markPanel).observe(panel, { subtree: true, childList: true, attributes: true, attributeFilter: ["hidden", "class"] });
    }
    markPanel();
    let wasDocked = strip();
    // Docking the window while a history a link opened shows closes it: the strip's few lines would sit on it.
    new MutationObserver(() => {
      const docked = strip();
      if (docked && !wasDocked && jump) jump.docked();
      wasDocked = docked;
      if (followList) followList.stick();
    }).observe(root, { attributes: true, attributeFilter: ["class"] });

    const areaCall = (name, ...args) => (area && typeof area[name] === "function" ? area[name](...args) : undefined);
    const lineSeen = () => page.linesSeen > 0 || (!!area && area.model.lastId >= 0);

    let status = null;
    let sharing = null;
    let ready = null;
    let live = null;
    let modeSwitch = null;

    const flash = (text) => (status && typeof status.flash === "function" ? status.flash(text) : undefined);

    // The failed and other action lines: a message and one or two buttons in `cur`.
    function showAction(message, buttons) {
      const cur = el("cur");
      cur.className = "cur pending";
      cur.textContent = "";
      const msg = doc.createElement("span");
      msg.className = "msg";
      msg.textContent = message;
      msg.title = message;
      cur.appendChild(msg);
      buttons.forEach((b, i) => {
        const button = doc.createElement("button");
        button.type = "button";
        button.className = i === 0 ? "act" : "act other";
        button.textContent = tt(b.key);
        button.addEventListener("click", b.run);
        cur.appendChild(button);
      });
      if (ready) ready.warmGone();
      page.modeAction = null;
    }
    function clearAction() {
      const cur = el("cur");
      if (!cur.classList.contains("pending")) return;
      cur.className = "cur";
      cur.textContent = "";
    }

    function startAgain() {
      if (store && markNewMeeting(store)) {
        appReload();
        return;
      }
      quiet(invoke("start"));
    }

    const actionRuns = {
      setup: () => quiet(invoke("open_window", { label: "setup" })),
      english: () => quiet(invoke("save_settings", { patch: englishPatch(page.settings) }).then(() => invoke("start"))),
      retry: startAgain,
      settings: () => quiet(invoke("open_window", { label: "settings" })),
      models: () => quiet(invoke("open_setup_models")),
      speech: () => quiet(invoke("open_speech_settings")),
    };

    function showFailed(code) {
      page.failedShown = true;
      const a = failedAction(code, page.settings);
      const buttons = [a.first, a.second].filter(Boolean).map((b) => ({ key: b.key, run: actionRuns[b.does] }));
      showAction(tt(a.message), buttons);
    }

    function showWhisperAction(note) {
      const a = whisperAction(note);
      if (!a) return false;
      const text = tt(note.tip, note.vars);
      showAction(text, a.buttons.map((b) => ({ key: b.key, run: actionRuns[b.does] })));
      return true;
    }

    function startLine() {
      if (lineSeen()) return;
      if (page.earphoneNote && showWhisperAction(page.earphoneNote)) return;
      areaCall("showStartLine");
    }

    // showPair: the language pair heard and shown, in the live chip, the EN tool and the reply's words.
    function showPair(p) {
      if (!p || !appText(p.source) || !appText(p.target)) return;
      page.pair = { source: p.source, target: p.target };
      if (live) live.draw(page.settings, page.pair);
      const en = el("english");
      const theirs = langName(p.source);
      const mine = langName(p.target);
      en.textContent = p.source.toUpperCase();
      en.title = tt("captions.english", { language: theirs });
      en.setAttribute("aria-label", en.title);
      el("reply-tool").title = tt("captions.reply.tool", { mine, theirs });
      el("reply-in").placeholder = tt("captions.reply.placeholder", { mine });
    }

    // The video language pill.
    function drawVideoPill() {
      const pill = el("video-lang");
      const viewing = page.settings.profile === "viewing";
      const shown = viewing && page.engineState === "listening" ? videoPill(page.videoLanguage, tt, langName) : null;
      pill.hidden = !shown;
      pill.textContent = shown ? shown.text : "";
      pill.title = shown ? shown.tip : "";
    }
    el("video-lang").addEventListener("click", () => {
      const pill = el("video-lang");
      pill.disabled = true;
      invoke("correct_video_language").catch((err) => {
        pill.disabled = false;
        flash(appText(err) || String(err));
      });
    });

    // The caption sample.
    function sampleStart() {
      if (page.sampleSaved) return;
      const keep = (id) => ({ cls: el(id).className, html: el(id).innerHTML });
      page.sampleSaved = { state: el("state").textContent, cur: keep("cur"), prev: keep("prev"), live: keep("en-live") };
      el("state").textContent = tt("captions.sample");
      const s = sampleFor(page.settings);
      if (!s) return;
      const put = (id, text, lang) => {
        const box = el(id);
        box.textContent = "";
        const line = doc.createElement("div");
        line.className = "row now";
        line.lang = lang;
        line.textContent = text;
        box.appendChild(line);
      };
      put("cur", s.cur, s.lang);
      put("prev", s.prev, s.lang);
      put("en-live", s.source, s.source_lang);
      areaCall("wake");
    }
    function sampleEnd() {
      const saved = page.sampleSaved;
      if (!saved) return;
      page.sampleSaved = null;
      el("state").textContent = saved.state;
      for (const [id, v] of [["cur", saved.cur], ["prev", saved.prev], ["en-live", saved.live]]) {
        el(id).className = v.cls;
        el(id).innerHTML = v.html;
      }
    }

    // The offer to tell participants, once each time listening starts in a meeting.
    function offerTell() {
      const card = el("tell-ask");
      if (page.tellOffered || page.settings.profile === "viewing" || page.settings.participant_reminder !== true) return;
      page.tellOffered = true;
      card.hidden = false;
    }

    function setHidden(id, hidden) {
      const node = el(id);
      if (node) node.hidden = hidden;
    }

    // applySettings: the settings record in force, applied to the whole page.
    function applySettings(s) {
      const before = page.settings;
      page.settings = appObject(s) || {};
      const o = page.settings;
      applyMotion(o, doc);
      if (status) status.settings(o);
      if (modeSwitch && typeof modeSwitch.update === "function") modeSwitch.update(o);
      if (live) live.draw(o, page.pair);
      if (before.mask_personal !== o.mask_personal && personal) personal.on = o.mask_personal === true;
      if (!o.whisper) page.earphoneNote = null;
      root.style.setProperty("--cap", (Number.isFinite(o.caption_size) ? o.caption_size : CAPTION_PX) + "px");
      applyBackdrop(o, root);
      const classes = rootClasses(o);
      const hadBubbles = root.classList.contains("bubbles");
      for (const [name, on] of Object.entries(classes)) root.classList.toggle(name, on);
      // A new shape draws the lines on screen in its own form (bubbles or plain lines).
      if (area && hadBubbles !== classes.bubbles) areaCall("bubblesChanged", classes.bubbles);
      const english = showEnglishFor(o);
      if (area && area.model.showEnglish !== english) areaCall("setShowEnglish", english);
      applyLook(o, root);
      setHidden("en-live", !english);
      doc.body.classList.toggle("english", english);
      const en = el("english");
      en.classList.toggle("on", english);
      en.setAttribute("aria-pressed", String(english));
      const words = el("my-words-tool");
      words.classList.toggle("on", o.my_words !== false);
      words.setAttribute("aria-pressed", String(o.my_words !== false));
      if (o.translation === "cloud" && status && typeof status.redraw === "function") status.redraw();
      if (classes.viewing) {
        page.unheard = null;
        setHidden("unheard", true);
      }
      const mode = appModeOf(o);
      el("end-label").textContent = tt(endLabelKey(mode));
      el("end-label").dataset.i18n = endLabelKey(mode);
      if (page.shownMode !== null && mode !== page.shownMode) modeChanged(mode);
      page.shownMode = mode;
      for (const [id, on] of Object.entries(toolsShown(o))) setHidden(id, !on);
      el("mini-tool").dataset.i18nTitle = o.caption_position === "mini" ? "captions.mini.off" : "captions.mini.on";
      el("mini-tool").title = tt(el("mini-tool").dataset.i18nTitle);
      if (!classes.viewing) {
        setHidden("subtitles-card", true);
        setHidden("file-card", true);
      } else setHidden("notes", true);
      if (classes.viewing) {
        for (const id of ["replying", "call", "kw-call", "keywords", "consent", "naming", "voices", "chip", "sharing", "sharing-pill", "tell-ask"]) setHidden(id, true);
      }
      if (o.participant_reminder !== true) setHidden("tell-ask", true);
      if (!lineSeen() && page.engineState === "listening" && !el("cur").classList.contains("pending")) startLine();
      drawVideoPill();
      const replyTab = doc.querySelector('#say-tabs [data-tab="reply"]');
      if (replyTab) replyTab.hidden = classes.same;
      phonesMode(o);
      if (sharing) sharing.mode();
      if (notesPanel) {
        notesPanel.slideMode();
        if (!classes.viewing) {
          const docked = notesDocked(o);
          if ((notesPanel.state.dockOpen && !docked) || (docked && !el("notes").hidden)) notesPanel.showNotesPanel(true, false, false);
        }
      }
      syncView();
    }

    // modeChanged: the window shows another mode without a new run.
    function modeChanged(mode) {
      if (status && typeof status.mode === "function") status.mode(mode);
      if (mode === "watching") {
        page.unheard = null;
        setHidden("unheard", true);
      }
      if (page.modeAction && page.modeAction !== mode) {
        clearAction();
        if (page.engineState === "listening" && !lineSeen()) startLine();
      }
      if (page.modeAction !== mode) page.modeAction = null;
    }

    // setState: the engine's state word.
    function setState(e) {
      page.engineState = appText(e.state);
      if (page.engineState === "stopped") {
        if (!reloadAtStop(page.loadedAtEnd, page.sawRun) || page.reloadingAtEnd) return;
        if (store) {
          markEnded(store);
          keepOnReload(store, "hold");
        }
        page.reloadingAtEnd = true;
        appReload();
        return;
      }
      page.sawRun = true;
      if (page.engineState !== "failed" && page.failedShown) {
        page.failedShown = false;
        clearAction();
      }
      if (page.engineState === "listening") {
        if (e.video_language) page.videoLanguage = e.video_language;
        if (appObject(e.languages) && appText(e.languages.source)) {
          showPair({ source: e.languages.source, target: appText(e.languages.target) });
        }
      }
      drawVideoPill();
      if (page.engineState !== "listening") setHidden("no-sound", true);
      const startsNew = page.engineState === "loading" && startsRun(e.what);
      if (startsNew) {
        if (askBox) askBox.reset();
        page.notesModel = "";
        if (notesPanel) notesPanel.model(null);
        page.recognitionDevice = "";
        page.unheard = null;
        page.tellOffered = false;
        if (speakers) speakers.voiceButtons(false);
        setHidden("cpu-slow", true);
        setHidden("unheard", true);
      }
      if (startsNew || page.engineState === "failed") setHidden("cloud-heard", true);
      if (ready) {
        if (page.engineState === "loading") ready.gettingReady(e.what);
        else ready.readyGone(page.engineState === "listening");
      }
      askHint(page.engineState === "loading" ? "ask.placeholder_warm" : null);
      if (page.engineState === "listening") {
        page.recognitionDevice = appText(e.device);
        if (!lineSeen()) startLine();
        offerTell();
      }
      if (live) live.state(page.engineState);
      if (glow) glow.listening(page.engineState === "listening");
      if (page.engineState === "failed") showFailed(appText(e.code));
    }

    function onNotice(e) {
      const n = appText(e.notice);
      if (n === "speakers-unavailable") el("voices").title = tt("captions.speakers.unavailable");
      else if (n === "reverse-unheard") {
        page.unheard = { reason: appText(e.reason), language: appText(e.language) };
        if (cards) cards.drawUnheard();
      } else if (n === "file-captions-busy") flash(tt("captions.file.busy"));
      else if (APP_CARD_NOTICES[n]) setHidden(APP_CARD_NOTICES[n], false);
      else if (n === "no-microphone") flash(tt("setup.sound.no_mic", { device: tt(page.mac ? "common.this_mac" : "common.this_pc") }));
      else if (n === "mode-refused") flash(tt("captions.mode_refused"));
      else if (n === "korean-offer" && !lineSeen()) {
        showAction(tt("captions.korean_offer"), [{ key: "captions.get_korean", run: actionRuns.setup }]);
        page.modeAction = "watching";
      } else if (n === "language-detected") {
        page.videoLanguage = videoAfterDetected(page.videoLanguage, appText(e.language));
        drawVideoPill();
      } else if (n === "video-language" && e.video_language) {
        page.videoLanguage = e.video_language;
        drawVideoPill();
      } else if (n === "translation-unavailable") page.untranslated = true;
      else if (n === "translation-restored") page.untranslated = false;
    }

    // What each kind of engine event does once the steps every event takes are done (onEngine).
    const handlers = {
      "partial": (e) => areaCall("partial", e),
      "draft": (e) => areaCall("draft", e),
      "offer-whisper": () => setHidden("whisper-tool", false),
      "offer-speakers": () => {
        if (speakers) speakers.offer();
      },
      "speakers-agreed": () => {
        if (speakers) speakers.agreed();
      },
      "speaker-name": (e) => {
        if (speakers) speakers.suggest(e);
      },
      "offer-speaker-voices": () => {
        if (speakers) speakers.voiceButtons(true);
      },
      "name-called": (e) => {
        if (alerts) alerts.nameCalled(e);
      },
      "reply": (e) => {
        if (cards) cards.replied(e);
      },
      "labelled": (e) => areaCall("labelled", e),
      "music": (e) => areaCall("music", e),
      "discard": (e) => areaCall("discard", e),
      "not-retranslated": (e) => {
        if (captionHistory && Number.isInteger(e.id)) captionHistory.retranslated(e.id, retranslateWhy(e.why));
      },
      "recall": (e) => {
        if (captionHistory) captionHistory.recallAnswer(e);
      },
      "answer": (e) => {
        if (askBox) askBox.answer(e);
      },
      "notes": (e) => {
        page.topics = topicsOf(e);
        if (notesPanel) notesPanel.notesCame(e);
        if (captionHistory) captionHistory.placeTopics();
      },
      "slide": (e) => {
        if (notesPanel) notesPanel.slideCame(e);
      },
      "line": (e) => {
        areaCall("line", e);
        if (captionHistory && e.via === "retranslated" && Number.isInteger(e.id)) {
          const before = captionHistory.fixing(e.id);
          if (before) quiet(improveFixed(invoke, page.settings.improve === true, new Map([[e.id, before]]), e));
          captionHistory.retranslated(e.id);
        }
      },
    };

    // onEngine: one engine event, handled in the steps below; a step's `return` ends its handling.
    function onEngine(e) {
      const after = afterEnd(page.endedLoad, e);
      page.endedLoad = after.ended;
      if (after.drop) return;
      page.idleNow = idleAfter(page.idleNow, e);
      if (page.settings.profile === "viewing") {
        if (APP_MEETING_ONLY.includes(e.kind)) return;
        if ("speaker" in e) {
          e = Object.assign({}, e);
          delete e.speaker;
        }
      }
      if (area && Number.isInteger(e.speaker) && e.speaker > 0 && appText(e.device)) area.model.names.set(e.speaker, e.device);
      if (e.kind === "state") setState(e);
      if (page.reloadingAtEnd) return;
      if (status) status.event(e);
      if (e.kind === "warm") {
        page.warm = appText(e.state) || page.warm;
        return;
      }
      if (e.kind === "notice") {
        const n = appText(e.notice);
        if (APP_NOTES_MODEL[n]) {
          page.notesModel = APP_NOTES_MODEL[n];
          if (notesPanel) notesPanel.model(page.notesModel);
          return;
        }
        onNotice(e);
        return;
      }
      if (Object.hasOwn(handlers, e.kind)) handlers[e.kind](e);
    }

    function onMyLine(e) {
      if (page.settings.profile === "viewing" || !doc.documentElement.classList.contains("bubbles")) return;
      areaCall("myLine", e);
    }

    // The dispatcher's entry: each event on its own, so one that throws stops nothing that comes after it.
    function engineEvent(payload) {
      const e = eventOf(payload);
      if (!e) return;
      safely(onEngine, e, report);
    }

    function onSettings(payload) {
      const next = appObject(payload) || {};
      const lang = next.ui_language == null ? "auto" : next.ui_language;
      const was = page.settings.ui_language == null ? "auto" : page.settings.ui_language;
      if (lang !== was) {
        if (store) keepOnReload(store, page.idleNow);
        appReload();
        return;
      }
      applySettings(next);
      quiet(
        invoke("get_settings").then((answer) => {
          const slow = !!(answer && answer.notes_slow);
          if (slow !== page.notesSlow) {
            page.notesSlow = slow;
            applySettings(page.settings);
          }
        })
      );
    }

    function onResume() {
      if (page.reloadingAtEnd) return;
      if (page.engineState === "failed") {
        startAgain();
        return;
      }
      remindAtStart(el("remind"), page.settings, tt);
      quiet(invoke("start"));
    }

    // Start-up.
    async function startUp() {
      let answer = null;
      let uiLanguage = "auto";
      try {
        answer = await invoke("get_settings");
        const s = appObject(answer && answer.settings) || {};
        uiLanguage = s.ui_language == null ? "auto" : s.ui_language;
        page.notesSlow = answer.notes_slow === true;
        page.mac = answer.platform === "macos";
        page.platform = page.mac ? "mac" : answer.platform === "linux" ? "linux" : "";
        if (Number.isFinite(answer.max_listeners)) {
          I18N.known = Object.assign({}, I18N.known, { max_listeners: answer.max_listeners });
        }
        await initI18nFrom(answer);
      } catch (err) {
        answer = null;
        await quiet(initI18n("en", uiLanguage));
      }
      status = mount(mountStatusRow, doc, {
        t: tt,
        has,
        invoke,
        name: langName,
        newestId: () => (area ? Math.max(area.model.lastId, area.model.partialId) : -1),
        onWhisperNote: (note) => {
          page.earphoneNote = note;
          if (note && !lineSeen() && page.engineState === "listening") showWhisperAction(note);
        },
      });
      ready = mount(
        mountGettingReady,
        { bar: el("ready-bar"), warmup: el("warmup"), state: el("state") },
        {
          t: tt,
          escape: esc,
          uiLanguage: () => (I18N.lang),
          target: () => page.pair.target,
          seen: lineSeen,
          translates: () => !sameLanguage(page.settings),
          input: () => (page.settings.source === "mic" ? "mic" : "sound"),
          showListening: () => status && status.showListening && status.showListening(),
        }
      );
      if (answer) {
        const head = doc.querySelector("header.head");
        modeSwitch = mount(mountModeSwitch, head, { t: tt, esc, invoke, listen, mac: page.mac, say: flash }) || null;
        live = mount(mountLiveStatus, el("live-chip"), {
          t: tt,
          name: langName,
          videoPill: true,
          loading: true,
          onPair: () => quiet(invoke("open_window", { label: "settings", page: "general" })),
        });
        quiet(
          invoke("term_meanings", { lang: I18N.lang }).then((m) => {
            page.meanings = appObject(m) || {};
          })
        );
        if (appObject(answer.pair)) showPair({ source: appText(answer.pair.source), target: appText(answer.pair.target) });
        applySettings(answer.settings);
        root.classList.toggle("solid", answer.solid === true);
      }
      if (live) live.draw(page.settings, page.pair);

      let sample = "";
      try {
        sample = await invoke("caption_sample");
      } catch (err) {
        sample = "";
      }
      if (sample === "show") sampleStart();
      else if (sample !== "idle" && ready) ready.gettingReady("");

      follow("settings", (ev) => safely(onSettings, ev && ev.payload, report));
      followSystemContrast(() => applyLook(page.settings, root));
      mount(mountSaving, el("notes-save"), el("save-state"), { changed: () => areaCall("startChanged") });
      mount(mountSubtitles, el("subtitles-card"), el("subtitles-tool"), {});
      mount(mountFileCaptions, el("file-card"), el("file-tool"), {});
      askBox =
        mount(mountAsk, el("ask"), {
          t: tt,
          esc,
          invoke,
          listen,
          mac: page.mac,
          chips: true,
          showLines: (ids) => captionHistory && captionHistory.openHistoryAt(ids),
          timeOf: (id) => appLineTime(keptOf(id), I18N.lang),
          text: (s) => esc(masked(s)),
        }) || null;
      askBar = mount(mountAskBar, el("ask-bar"), { t: tt, esc, ask: askFromBar }) || null;
      if (askBar) setHidden("ask-bar", false);
      follow("ask-meeting", () => (notesPanel ? notesPanel.askNow() : openAskView()));
      follow("mark-moment", markNow);
      follow("notes-window", (ev) => notesPanel && notesPanel.windowSaid(!!(appObject(ev && ev.payload) || {}).open));
      follow("notes-window-closed", () => notesPanel && notesPanel.windowClosed());
      follow("notes-wanted", () => notesPanel && notesPanel.wanted());
      follow("notes-show-lines", (ev) => {
        const ids = Array.isArray(ev && ev.payload) ? ev.payload.filter((n) => Number.isInteger(n)) : [];
        if (ids.length && captionHistory) captionHistory.openHistoryAt(ids);
      });
      mount(wireToolClicks, doc, { invoke, settings: () => page.settings, say: flash, t: tt });
      phrases =
        mount(mountPhrases, el("phrases"), { voice: el("phrase-voice"), edit: el("phrase-edit"), reset: el("phrase-reset"), done: el("phrase-done") }, {
          t: tt,
          esc,
          invoke,
          toast: (text) => flash(text),
          languageName: langName,
          settings: () => page.settings,
          uiLanguage: I18N.lang,
          loadPack: (code) => loadPack(code),
          platform: page.platform,
        }) || null;
      el("tell-copy").addEventListener("click", () => {
        setHidden("tell-ask", true);
        el("tell").click();
      });
      el("tell-dismiss").addEventListener("click", () => setHidden("tell-ask", true));
      mount(mountPillGroup, doc, {
        invoke,
        listen,
        t: tt,
        ask: (request) => appAsk(request),
        state: () => page.engineState,
        profile: () => page.settings.profile,
        sample: () => !!page.sampleSaved,
        pauseAsked: (on) => status && typeof status.pauseAsked === "function" && status.pauseAsked(on),
      });
      mount(mountMore, el("more-tool"), el("more-menu"), {
        t: tt,
        esc,
        invoke,
        listen,
        grip,
        mac: page.mac,
        say: flash,
        where: menuWhere(),
        grows: () => !root.classList.contains("viewing") && !root.classList.contains("mini"),
      });
      follow("engine", (ev) => engineEvent(ev && ev.payload));
      follow("my-line", (ev) => safely(onMyLine, appObject(ev && ev.payload) || {}, report));
      follow("level", (ev) => glow && typeof glow.level === "function" && glow.level(Number(ev && ev.payload) || 0));
      follow("caption-sample", (ev) => {
        const p = appObject(ev && ev.payload) || {};
        if (p.on === false) sampleEnd();
        else if (p.on === true && p.window === "captions") sampleStart();
      });
      follow("resume", onResume);
      follow("toggle-history", () => el("history").click());
      follow("participant-notice", (ev) => flash(tt(ev && ev.payload === true ? "captions.tell.copied" : "captions.tell.failed")));
      follow("notes-expired", (ev) => {
        const p = appObject(ev && ev.payload) || {};
        flash(tt("notes.keep.deleted", { count: p.count, days: p.days }));
      });

      sharing =
        mount(mountSharing, doc, {
          t: tt,
          has,
          invoke,
          listen,
          flash: (text) => flash(text),
          settings: () => page.settings,
          save: (patch) => quiet(invoke("save_settings", { patch }).catch((err) => flash(appText(err && err.message ? err.message : err)))),
          closeOthers: () => closeOtherCards(doc, "sharing"),
          uiLanguage: () => (I18N.lang),
          packs: () => loadEveryPack(),
          tIn: (code) => tIn(code),
          autonym: (code) => {
            const list = I18N.list;
            const entry = list.find((e) => e && e.code === code);
            return entry && typeof entry.name === "string" ? entry.name : null;
          },
        }) || null;
      quiet(
        invoke("nearby_status").then((n) => {
          if (n && n.on === true && sharing) sharing.showSharing(true, n);
        })
      );

      if (sample !== "show" && sample !== "idle") {
        let waiting = false;
        try {
          waiting = (await invoke("wait_for_speech")) === true;
        } catch (err) {
          waiting = false;
        }
        let modeState = null;
        try {
          modeState = await (modeSwitch && modeSwitch.state ? modeSwitch.state : invoke("mode_state"));
        } catch (err) {
          modeState = null;
        }
        const kept = store ? keptOnReload(store) : "";
        const fresh = store ? takeNewMeeting(store) : false;
        const decision = startOnLoad(startInputs(waiting, modeState, kept, fresh));
        if (decision !== "start") page.idleNow = decision;
        if (decision === "start") {
          remindAtStart(el("remind"), page.settings, tt);
          quiet(invoke("start"));
        } else {
          // An idle page shows no warm-up: nothing is getting ready until a run starts.
          if (ready) ready.readyGone(false);
          if (status) quiet(status.idle(decision === "wait"));
        }
      }

      quiet(
        invoke("system_check", { dir: null }).then((r) => {
          if (status && r && Array.isArray(r.warnings)) status.systemCheck(r.warnings);
        })
      );
      root.dataset.ready = "1";
    }

    window.tavroCaptions = { page, onEngine: engineEvent, applySettings, linesKept: () => (area ? area.model.lines.length : 0) };
    startUp().catch((err) => console.error("captions: start-up failed", err && err.stack ? err.stack : err));
  })();
}
