// The listener page of a talk: the listener picks a caption language, the page asks the PC about once a second
// for the latest captions in it and shows them in large type; where the PC voices that language, Listen plays
// each new line as a clip, skipping the oldest when they pile up so the voice stays close to the speaker; a
// listener may raise a hand. Every text goes in as text, never as markup; looks change through classes only
// (the server's policy forbids inline styles). Clips play from blob: addresses made here, the only media the
// policy admits. Only the listener id is stored, in the tab's session storage.
// Plain ECMAScript 5; PageWords, PageTheme and PagePoll stand before it in the served file.
var Listener = (function () {
  "use strict";

  var SHOWN = 3;
  var GIVE_UP_MS = 30000;
  var GIVE_UP_MIN = 3;
  var WAIT_MS = 5000;
  var QUEUED = 2;
  var CLIP_MS = 8000;
  var HAND_MS = 5000;
  var AFTER_ANSWER_MS = 800;
  var AFTER_FULL_MS = 5000;
  var AFTER_FAILURE_MS = 2000;
  var SHORTEST_MS = 1000;
  var ID_KEY = "tavro-listener";
  var ID_PATTERN = /^[a-z0-9]{1,32}$/;
  // The page's own words, each from the root's data-<name> and replaced by a spoken pack's.
  var WORDS = ["waiting", "ended", "offline", "full", "listen", "mute", "hand", "lower", "raised", "taken"];

  function isText(v) {
    return typeof v === "string";
  }

  function isArray(v) {
    return Object.prototype.toString.call(v) === "[object Array]";
  }

  // listenerId: the id stored in `storage` when it is 1 to 32 of a-z and 0-9, else a new one (at most ten
  // base-36 characters of `random()`, or "l"), stored where the storage lets it.
  function listenerId(storage, random) {
    var stored = null;
    try {
      stored = storage ? storage.getItem(ID_KEY) : null;
    } catch (e) {
      stored = null;
    }
    if (isText(stored) && ID_PATTERN.test(stored)) return stored;
    var id = random().toString(36).slice(2, 12) || "l";
    try {
      if (storage) storage.setItem(ID_KEY, id);
    } catch (e) {
      // Refused: a new id at every load.
    }
    return id;
  }

  // listenerChoose: the language of the tapped element `from`, found on it or the nearest element above it
  // that carries data-lang (not above `list`): {lang, name, speech}, or null.
  function listenerChoose(from, list) {
    for (var el = from; el && el !== list && el.getAttribute; el = el.parentNode) {
      var lang = el.getAttribute("data-lang");
      if (lang !== null) {
        return { lang: lang, name: el.getAttribute("data-name") || lang, speech: el.getAttribute("data-speech") === "1" };
      }
    }
    return null;
  }

  function isLine(line) {
    return line && typeof line === "object" && isText(line.text);
  }

  function shownLine(line, speaking, draft) {
    var classes = [];
    if (draft) classes.push("draft");
    if (line.wait === true) classes.push("wait");
    if (speaking !== null && speaking !== undefined && line.id === speaking) classes.push("speaking");
    return { text: line.text, lang: isText(line.lang) && line.lang ? line.lang : null, className: classes.join(" ") };
  }

  // listenerDraw: what an answer shows: the last SHOWN earlier lines and the current line (the draft or the
  // last line; null when there is none, for the waiting note), each {text, lang, className}, the line whose
  // id is `speaking` marked.
  function listenerDraw(data, speaking) {
    var lines = [];
    var all = data && isArray(data.lines) ? data.lines : [];
    for (var i = 0; i < all.length; i++) {
      if (isLine(all[i])) lines.push(all[i]);
    }
    var draft = data && isLine(data.draft) ? data.draft : null;
    var earlier = draft ? lines : lines.slice(0, Math.max(0, lines.length - 1));
    earlier = earlier.slice(Math.max(0, earlier.length - SHOWN));
    var out = { earlier: [], current: null };
    for (var k = 0; k < earlier.length; k++) out.earlier.push(shownLine(earlier[k], speaking, false));
    var current = draft || (lines.length ? lines[lines.length - 1] : null);
    if (current) out.current = shownLine(current, speaking, !!draft);
    return out;
  }

  // clipsHeard: every line of `lines`, in order, with a clip and an id above the highest seen raises it and,
  // while `clips.listening`, joins the queue; the queue keeps its QUEUED newest. Returns the queue.
  function clipsHeard(clips, lines) {
    for (var i = 0; i < (lines || []).length; i++) {
      var line = lines[i];
      if (!line || typeof line.audio !== "number" || typeof line.id !== "number" || line.id <= clips.highest) continue;
      clips.highest = line.id;
      if (clips.listening) clips.queue.push(line.id);
    }
    while (clips.queue.length > QUEUED) clips.queue.shift();
    return clips.queue;
  }

  // clipPlayNext: the line whose clip to fetch now, marked as playing, or null when not listening, when a clip
  // is being fetched or played, or when none waits.
  function clipPlayNext(clips) {
    if (!clips.listening || clips.playing !== null || !clips.queue.length) return null;
    clips.playing = clips.queue.shift();
    return clips.playing;
  }

  // handState: how the hand state `state` shows in `words` ("down" for anything but "raised" and "taken").
  function handState(state, words) {
    if (state !== "raised" && state !== "taken") {
      return { state: "down", button: words.hand, buttonClass: "", note: null, noteClass: "" };
    }
    var taken = state === "taken";
    return {
      state: state,
      button: words.lower,
      buttonClass: "on",
      note: taken ? words.taken : words.raised,
      noteClass: taken ? "taken" : "",
    };
  }

  // silentClip: a WAV of one silent sample (46 bytes: 16 kHz mono 16-bit PCM), played in the tap that turns
  // listening on, since phones let a page play sound only after a tap.
  function silentClip() {
    var bytes = new Uint8Array(46);
    var at = 0;
    function text(s) {
      for (var i = 0; i < s.length; i++) bytes[at++] = s.charCodeAt(i);
    }
    function number(v, size) {
      for (var i = 0; i < size; i++) bytes[at++] = (v >> (8 * i)) & 255;
    }
    text("RIFF");
    number(38, 4);
    text("WAVEfmt ");
    number(16, 4);
    number(1, 2);
    number(1, 2);
    number(16000, 4);
    number(32000, 4);
    number(2, 2);
    number(16, 2);
    text("data");
    number(2, 4);
    return bytes;
  }

  function sessionStore(win) {
    try {
      return win.sessionStorage;
    } catch (e) {
      return null;
    }
  }

  function start(win) {
    var doc = win.document;
    var root = doc.documentElement;
    var URLS = win.URL;
    function el(id) {
      return doc.getElementById(id);
    }
    var dot = el("dot");
    var status = el("status");
    var change = el("change");
    var chosen = el("chosen");
    var made = el("made");
    var pick = el("pick");
    var langs = el("langs");
    var pageLang = el("page-lang");
    var select = el("words");
    var captions = el("captions");
    var prev = el("prev");
    var cur = el("cur");
    var handNote = el("hand-note");
    var keep = el("keep");
    var tools = el("tools");
    var listenButton = el("listen");
    var handButton = el("hand");

    var words = {};
    for (var w = 0; w < WORDS.length; w++) words[WORDS[w]] = root.getAttribute("data-" + WORDS[w]) || "";
    var madeTexts = { local: root.getAttribute("data-made-local") || "", server: root.getAttribute("data-made-server") || "" };
    var onServer = root.getAttribute("data-on-server") === "1";
    var folded = false;
    var foldedOnce = false;
    var base = root.getAttribute("data-base") || "";
    var title = status ? status.textContent : "";
    var warn = false;

    var id = listenerId(sessionStore(win), Math.random);
    var lang = null;
    var shown = -1;
    var failures = 0;
    var lastAnswer = Date.now();
    var ended = false;
    var choice = 0;
    var note = "waiting";
    var hand = "down";
    var lastDrawn = null;
    var speaking = null;
    var clips = { listening: false, playing: null, queue: [], highest: 0 };
    var player = null;
    var source = null;
    var onDone = null;

    function setText(e, text) {
      if (e) e.textContent = text;
    }

    function setHidden(e, hidden) {
      if (e) e.hidden = hidden;
    }

    function parse(body) {
      try {
        var data = JSON.parse(body);
        return data && typeof data === "object" ? data : null;
      } catch (e) {
        return null;
      }
    }

    // Status dot and line.
    function live() {
      warn = false;
      if (dot) dot.className = "dot on";
      setText(status, title);
    }

    function reconnecting() {
      warn = true;
      if (dot) dot.className = "dot warn";
      setText(status, words.offline);
    }

    // Made line: whole until the first answer with lines, then folded; taps open and fold it after that.
    function showMade() {
      var text = onServer ? madeTexts.server : madeTexts.local;
      if (made && text && made.textContent !== text) made.textContent = text;
      if (made) made.className = folded ? "folded" : "";
    }

    function fold() {
      if (foldedOnce) return;
      foldedOnce = true;
      folded = true;
      showMade();
    }

    // Captions.
    function showNote(name) {
      note = name;
      if (!cur) return;
      cur.className = "note";
      cur.removeAttribute("lang");
      cur.textContent = words[name];
    }

    function putLine(e, line) {
      e.textContent = line.text;
      e.className = line.className;
      if (line.lang) e.setAttribute("lang", line.lang);
      else e.removeAttribute("lang");
    }

    function paint() {
      if (!lastDrawn) return;
      var view = listenerDraw(lastDrawn, speaking);
      if (prev) {
        prev.textContent = "";
        for (var i = 0; i < view.earlier.length; i++) {
          var block = doc.createElement("div");
          putLine(block, view.earlier[i]);
          prev.appendChild(block);
        }
      }
      if (view.current) {
        note = null;
        if (cur) putLine(cur, view.current);
      } else {
        showNote("waiting");
      }
    }

    // Hand.
    function showHand(state) {
      var view = handState(state, words);
      hand = view.state;
      if (handButton) {
        handButton.textContent = view.button;
        handButton.className = view.buttonClass;
      }
      if (handNote) {
        handNote.textContent = view.note || "";
        handNote.className = view.noteClass;
        handNote.hidden = view.note === null;
      }
    }

    // Clips: one source in the player at a time, its blob: address revoked as soon as it is done with.
    function makeSource(bytes) {
      try {
        var blob = bytes instanceof win.Blob ? bytes : new win.Blob([bytes], { type: "audio/wav" });
        return URLS.createObjectURL(blob);
      } catch (e) {
        return null;
      }
    }

    function dropSource() {
      if (source === null) return;
      try {
        URLS.revokeObjectURL(source);
      } catch (e) {
        // Nothing more to free.
      }
      source = null;
    }

    // playSource: plays `url` in the player, calling `done` once when it ends, fails or is refused.
    function playSource(url, done) {
      dropSource();
      source = url;
      onDone = done;
      var result;
      try {
        player.src = url;
        result = player.play();
      } catch (e) {
        finished();
        return;
      }
      if (result && typeof result.then === "function") {
        result.then(null, function () {
          if (onDone === done) finished();
        });
      }
    }

    function finished() {
      var done = onDone;
      onDone = null;
      if (done) done();
    }

    function makePlayer() {
      if (player) return;
      try {
        player = new win.Audio();
      } catch (e) {
        player = null;
        return;
      }
      player.onended = finished;
      player.onerror = finished;
    }

    function stopPlayer() {
      onDone = null;
      if (player) {
        try {
          player.pause();
        } catch (e) {
          // A player that will not pause is left to end.
        }
      }
      dropSource();
    }

    function playNext() {
      var line = clipPlayNext(clips);
      if (line === null) return;
      var my = choice;
      var xhr = new XMLHttpRequest();
      var done = false;
      function settle(ok) {
        if (done) return;
        done = true;
        if (clips.playing !== line) return; // Listening stopped meanwhile.
        var url = ok && clips.listening && my === choice && player ? makeSource(xhr.response) : null;
        if (url === null) {
          clips.playing = null;
          playNext();
          return;
        }
        speaking = line;
        paint();
        playSource(url, function () {
          dropSource();
          if (clips.playing !== line) return;
          clips.playing = null;
          speaking = null;
          paint();
          playNext();
        });
      }
      xhr.open("GET", base + "audio?v=" + id + "&lang=" + encodeURIComponent(lang) + "&line=" + line, true);
      xhr.responseType = "blob";
      xhr.timeout = CLIP_MS;
      xhr.onreadystatechange = function () {
        if (xhr.readyState === 4) settle(xhr.status === 200 && !!xhr.response);
      };
      xhr.ontimeout = function () {
        settle(false);
      };
      xhr.onerror = function () {
        settle(false);
      };
      try {
        xhr.send();
      } catch (e) {
        settle(false);
      }
    }

    function setListening(on) {
      clips.listening = on;
      clips.queue = [];
      if (listenButton) {
        listenButton.textContent = on ? words.mute : words.listen;
        listenButton.className = on ? "on" : "";
      }
      setHidden(keep, !on);
      if (on) return;
      stopPlayer();
      clips.playing = null;
      if (speaking !== null) {
        speaking = null;
        paint();
      }
    }

    function listenTap() {
      if (ended) return;
      if (clips.listening) {
        setListening(false);
        return;
      }
      makePlayer();
      var silence = player ? makeSource(silentClip()) : null;
      if (silence !== null) playSource(silence, dropSource);
      var drawn = lastDrawn && isArray(lastDrawn.lines) ? lastDrawn.lines : [];
      var last = drawn.length ? drawn[drawn.length - 1] : null;
      if (last && typeof last.id === "number" && last.id > clips.highest) clips.highest = last.id;
      setListening(true);
      shown = -1;
    }

    // Polls.
    function answered(body) {
      failures = 0;
      lastAnswer = Date.now();
      live();
      var data = parse(body);
      if (data && data.full === true) {
        shown = -1;
        lastDrawn = null;
        setText(prev, "");
        showNote("full");
        setHidden(tools, true);
        return AFTER_FULL_MS;
      }
      setHidden(tools, false);
      if (!data) return AFTER_ANSWER_MS;
      showHand(data.hand);
      if (data.server === true || data.server === false) {
        onServer = data.server;
        showMade();
      }
      PageTheme.look(root, data.look);
      if (data.rev !== shown && isArray(data.lines)) {
        shown = data.rev;
        lastDrawn = data;
        paint();
        clipsHeard(clips, data.lines);
        playNext();
      }
      if (isArray(data.lines) && data.lines.length) fold();
      return AFTER_ANSWER_MS;
    }

    // failed: counts a failure; false when the page gave up.
    function failed() {
      failures++;
      if (PagePoll.pollGiveUp(failures, Date.now() - lastAnswer, GIVE_UP_MIN, GIVE_UP_MS)) {
        end();
        return false;
      }
      if (failures >= GIVE_UP_MIN) reconnecting();
      return true;
    }

    function poll(my) {
      if (ended || my !== choice) return;
      var xhr = new XMLHttpRequest();
      var done = false;
      function next(ms) {
        if (!ended && my === choice) {
          setTimeout(function () {
            poll(my);
          }, ms);
        }
      }
      function settle(code, body) {
        if (done) return;
        done = true;
        if (ended || my !== choice) return; // An answer to an earlier choice.
        if (code === 200) {
          next(answered(body));
        } else if (code === 404) {
          end();
        } else if (code === 429) {
          lastAnswer = Date.now();
          next(AFTER_FAILURE_MS);
        } else if (failed()) {
          next(AFTER_FAILURE_MS);
        }
      }
      var rev = typeof shown === "number" || isText(shown) ? String(shown) : "-1";
      xhr.open(
        "GET",
        base + "captions?v=" + id + "&lang=" + encodeURIComponent(lang) + "&rev=" + encodeURIComponent(rev) +
          (clips.listening ? "&audio=1" : ""),
        true
      );
      xhr.timeout = PagePoll.pollTimeout(Date.now() - lastAnswer, WAIT_MS, GIVE_UP_MS, SHORTEST_MS);
      xhr.onreadystatechange = function () {
        if (xhr.readyState === 4) settle(xhr.status, xhr.responseText);
      };
      xhr.ontimeout = function () {
        settle(0, "");
      };
      xhr.send();
    }

    // Choosing, going back and the end.
    function choose(picked) {
      if (ended) return;
      lang = picked.lang;
      setText(chosen, picked.name);
      shown = -1;
      failures = 0;
      lastAnswer = Date.now();
      clips.highest = 0;
      lastDrawn = null;
      choice++;
      setListening(false);
      setHidden(listenButton, !picked.speech);
      setHidden(pick, true);
      setHidden(captions, false);
      setHidden(change, false);
      setText(prev, "");
      showNote("waiting");
      poll(choice);
    }

    function back() {
      if (ended) return;
      choice++;
      lang = null;
      setListening(false);
      setHidden(captions, true);
      setHidden(change, true);
      setHidden(tools, true);
      setHidden(handNote, true);
      setHidden(pick, false);
    }

    function end() {
      ended = true;
      setListening(false);
      warn = false;
      if (dot) dot.className = "dot";
      setText(status, title);
      setHidden(pick, true);
      setHidden(change, true);
      setHidden(tools, true);
      setHidden(handNote, true);
      setHidden(captions, false);
      setText(prev, "");
      showNote("ended");
    }

    function handTap() {
      if (ended) return;
      var xhr = new XMLHttpRequest();
      xhr.open("POST", base + "hand?v=" + id + "&up=" + (hand === "down" ? "1" : "0"), true);
      xhr.timeout = HAND_MS;
      xhr.onreadystatechange = function () {
        if (xhr.readyState !== 4 || xhr.status !== 200 || ended) return;
        var data = parse(xhr.responseText);
        if (data) showHand(data.hand);
      };
      xhr.send();
    }

    // Words: the page in the listener's language; what it shows stays as it is.
    function speak(pack) {
      for (var i = 0; i < WORDS.length; i++) {
        if (isText(pack[WORDS[i]]) && pack[WORDS[i]]) words[WORDS[i]] = pack[WORDS[i]];
      }
      if (isText(pack.made) && pack.made) madeTexts.local = pack.made;
      if (isText(pack.made_server) && pack.made_server) madeTexts.server = pack.made_server;
      PageWords.show(doc, pack, select);
      if (isText(pack.title) && pack.title) title = pack.title;
      setText(status, warn ? words.offline : title);
      showMade();
      if (listenButton) listenButton.textContent = clips.listening ? words.mute : words.listen;
      showHand(hand);
      if (note) showNote(note);
    }

    PageTheme.apply(root, root.getAttribute("data-theme"), root.getAttribute("data-contrast"));
    var packs = PageWords.packs(root);
    if (packs.length) {
      var pack = PageWords.choose(packs, PageWords.preferred(win.navigator));
      PageWords.picker(select, packs, pack, speak);
      setHidden(pageLang, packs.length < 2);
      speak(pack);
    }
    if (langs) {
      langs.onclick = function (e) {
        var picked = listenerChoose(e.target, langs);
        if (picked) choose(picked);
      };
    }
    if (change) change.onclick = back;
    if (listenButton) listenButton.onclick = listenTap;
    if (handButton) handButton.onclick = handTap;
    if (made) {
      made.onclick = function () {
        if (!foldedOnce) return;
        folded = !folded;
        showMade();
      };
    }
  }

  return {
    listenerId: listenerId,
    listenerChoose: listenerChoose,
    listenerDraw: listenerDraw,
    clipsHeard: clipsHeard,
    clipPlayNext: clipPlayNext,
    handState: handState,
    silentClip: silentClip,
    start: start,
  };
})();

if (typeof window !== "undefined" && window.document && window.document.getElementById("langs")) Listener.start(window);
