// The captions window's engine events: the table of handlers by kind that turns every `engine` event into
// changes of what the page holds and shows, the steps every event takes before its handler, and the program's
// other events that the page follows (the settings in force, a resume). The pure rules are
// pages/index/app-events.js's; start-up (pages/index/app.js) follows the events.
"use strict";

// askHint: the placeholder of the ask box and of the floating field that opens it (null: the usual one).
const askHint = (key) => {
  if (askBox) askBox.hint(key);
  if (askBar) askBar.hint(key);
};

// The offer to tell participants, once each time listening starts in a meeting.
function offerTell() {
  const card = el("tell-ask");
  if (page.tellOffered || page.settings.profile === "viewing" || page.settings.participant_reminder !== true) return;
  page.tellOffered = true;
  card.hidden = false;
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
    if (appObject(e.languages)) showPair(e.languages);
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
      quiet(captionHistory.fixes.improve(invoke, page.settings.improve === true, e));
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
    if (store) {
      keepOnReload(store, page.idleNow);
      // A meeting under way carries on in the page that loads: its lines and its clock.
      keepMeetingOnReload(store, live ? live.started() : 0);
    }
    appReload();
    return;
  }
  applySettings(next);
  // The quick phrases follow a language, phrase or voice change made elsewhere while their card is open.
  if (phrases && page.settings.profile !== "viewing") phrases.refresh();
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
