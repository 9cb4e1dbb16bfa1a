// The listener page's script in the page the server builds, on a fake clock with a fake XMLHttpRequest, a fake
// Audio and counted blob: addresses: the listener id, choosing a language, the poll and its give-up rule, the
// clips heard, the hand, the made line and the page's words.
"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const { execFileSync } = require("node:child_process");
const { JSDOM } = require("jsdom");

const built = JSON.parse(execFileSync(process.env.TAVRO_SHARING_BUILT_PAGES, { encoding: "utf8" }));
const BASE = "/0123456789abcdef0123456789abcdef/";
const WORDS = { hand: "Raise hand", lower: "Lower hand", raised: "Hand raised", taken: "Your turn" };

// open: the listener page at time 0. `server(request)` answers each request ({method, url, at, timeout}) with
// {status, body, after} (after: ms until the answer) or null (it hangs until its time-out). Options: `stored`
// (the session storage's id; "throw" for a storage that refuses), `languages` (the browser's), `packs` (the
// root's data-packs), `play` ("refuse" makes every play() reject).
function open(server, options = {}) {
  const { window } = new JSDOM(built.listener, { runScripts: "outside-only", url: "http://127.0.0.1:5000" + BASE });
  const doc = window.document;
  const root = doc.documentElement;
  // The talk's languages as the server writes them, with two more the tests choose.
  doc.getElementById("langs").insertAdjacentHTML(
    "beforeend",
    '<button type="button" data-lang="ja" data-name="日本語" lang="ja">日本語</button>' +
      '<button type="button" data-lang="es" data-name="Español" data-speech="1" lang="es"><span class="n">Español</span></button>',
  );
  root.setAttribute("data-packs", typeof options.packs === "string" ? options.packs : JSON.stringify(options.packs || []));
  for (const [name, word] of Object.entries(WORDS)) root.setAttribute("data-" + name, word);
  let now = 0;
  const timers = [];
  const requests = [];
  window.Date.now = () => now;
  window.setTimeout = (fn, ms) => timers.push({ at: now + Math.max(0, ms || 0), fn });
  window.matchMedia = () => ({ matches: false, addEventListener() {} });
  Object.defineProperty(window.navigator, "languages", { get: () => options.languages || ["en-US", "en"] });
  if (options.stored === "throw") {
    Object.defineProperty(window, "sessionStorage", {
      get() {
        throw new Error("refused");
      },
    });
  } else if (options.stored !== undefined) {
    window.sessionStorage.setItem("tavro-listener", options.stored);
  }
  const urls = { made: [], revoked: [] };
  window.URL.createObjectURL = () => {
    const url = "blob:http://127.0.0.1:5000/" + urls.made.length;
    urls.made.push(url);
    return url;
  };
  window.URL.revokeObjectURL = (url) => urls.revoked.push(url);
  const players = [];
  const played = [];
  window.Audio = class {
    constructor() {
      players.push(this);
      this.paused = true;
    }
    play() {
      played.push(this.src);
      if (options.play === "refuse") return Promise.reject(new Error("not allowed"));
      this.paused = false;
      return Promise.resolve();
    }
    pause() {
      this.paused = true;
    }
  };
  class FakeRequest {
    open(method, url) {
      this.method = method;
      this.url = url;
      this.readyState = 1;
      this.status = 0;
      this.responseText = "";
      this.response = null;
    }
    send() {
      const request = { method: this.method, url: this.url, at: now, timeout: this.timeout };
      requests.push(request);
      const answer = server(request, now);
      const limit = this.timeout > 0 ? this.timeout : Infinity;
      if (answer && (answer.after || 0) < limit) {
        window.setTimeout(() => {
          this.readyState = 4;
          this.status = answer.status;
          this.responseText = answer.body === undefined ? "" : answer.body;
          this.response = answer.status === 200 && this.responseType === "blob" ? new window.Blob(["RIFF"]) : this.responseText;
          this.onreadystatechange();
        }, answer.after || 0);
      } else if (limit !== Infinity) {
        window.setTimeout(() => {
          this.readyState = 4;
          this.status = 0;
          this.onreadystatechange();
          if (this.ontimeout) this.ontimeout();
        }, limit);
      }
    }
  }
  window.XMLHttpRequest = FakeRequest;
  window.eval(built.served["listener.js"]);
  const el = (id) => doc.getElementById(id);
  const page = {
    window,
    doc,
    root,
    requests,
    urls,
    played,
    players,
    now: () => now,
    // run: every timer due up to `ms` from now, in time order.
    run(ms) {
      const until = now + ms;
      for (;;) {
        timers.sort((a, b) => a.at - b.at);
        if (!timers.length || timers[0].at > until) break;
        const t = timers.shift();
        now = t.at;
        t.fn();
      }
      now = until;
    },
    // settle: the promise callbacks of play() and everything they start.
    async settle() {
      for (let i = 0; i < 5; i++) await new Promise((resolve) => setImmediate(resolve));
      page.run(0);
    },
    tap: (target) => target.dispatchEvent(new window.MouseEvent("click", { bubbles: true })),
    choose: (lang) => page.tap(doc.querySelector(`#langs [data-lang="${lang}"]`)),
    // end: the clip now playing ends.
    ended: () => players[0].onended(),
    el,
    status: () => el("status").textContent,
    dot: () => el("dot").className,
    cur: () => el("cur"),
    prev: () => [...el("prev").children].map((d) => d.textContent),
    captions: () => requests.filter((r) => r.url.includes("captions?")),
    clips: () => requests.filter((r) => r.url.includes("audio?")).map((r) => Number(/&line=(\d+)/.exec(r.url)[1])),
    speaking: () => [...doc.querySelectorAll(".speaking")].map((e) => e.textContent),
  };
  return page;
}

// The page script's own functions, as a page that loads it holds them.
const Listener = open(() => null).window.Listener;
// inNode: a value the page's script made, copied out of the page's realm, so that the strict comparisons see
// its content rather than the page's own Object and Array.
const inNode = (value) => structuredClone(value);

const ok = (data) => ({ status: 200, body: JSON.stringify(data) });
const line = (id, audio = true) => ({ id, text: "línea " + id, lang: "es", ...(audio ? { audio: 1 } : {}) });
// talk: a server whose captions answer `state.lines` under a revision that grows with every change, whose
// clips answer 200 unless their line is in `state.missing`, and whose hand follows `state.hand`.
function talk(state) {
  state.rev = state.rev || 1;
  return (request) => {
    if (request.url.includes("audio?")) {
      const id = Number(/&line=(\d+)/.exec(request.url)[1]);
      return (state.missing || []).includes(id) ? { status: 404 } : { status: 200 };
    }
    if (request.url.includes("hand?")) {
      if (state.handAnswer) return state.handAnswer(request);
      state.hand = /&up=1/.test(request.url) ? "raised" : "down";
      return ok({ hand: state.hand });
    }
    return ok({ rev: state.rev, lines: state.lines || [], ...(state.hand && state.hand !== "down" ? { hand: state.hand } : {}) });
  };
}
function say(state, ...lines) {
  state.lines = [...(state.lines || []), ...lines];
  state.rev++;
}

test("the listener id: a stored one of 1 to 32 of a-z and 0-9 is kept, anything else is replaced and stored", () => {
  const store = (value, { getThrows = false, setThrows = false } = {}) => {
    const s = { value, set: [] };
    s.getItem = (key) => {
      if (getThrows) throw new Error("refused");
      return key === "tavro-listener" ? s.value : null;
    };
    s.setItem = (key, v) => {
      if (setThrows) throw new Error("refused");
      s.set.push([key, v]);
    };
    return s;
  };
  const random = () => 0.123456789;
  const fresh = (0.123456789).toString(36).slice(2, 12);
  const cases = [
    ["kept", store("abc123"), "abc123", []],
    ["32 characters kept", store("a".repeat(32)), "a".repeat(32), []],
    ["33 characters", store("a".repeat(33)), fresh, [["tavro-listener", fresh]]],
    ["upper case", store("ABC"), fresh, [["tavro-listener", fresh]]],
    ["a dash", store("a-b"), fresh, [["tavro-listener", fresh]]],
    ["empty", store(""), fresh, [["tavro-listener", fresh]]],
    ["none", store(null), fresh, [["tavro-listener", fresh]]],
    ["reading refused", store("abc", { getThrows: true }), fresh, [["tavro-listener", fresh]]],
    ["writing refused", store(null, { setThrows: true }), fresh, []],
  ];
  for (const [name, s, id, set] of cases) {
    assert.equal(Listener.listenerId(s, random), id, name);
    assert.deepEqual(s.set, set, name);
  }
  assert.equal(Listener.listenerId(null, random), fresh, "no storage at all");
  assert.equal(Listener.listenerId(null, () => 0), "l", "a random fraction that gives nothing");
});

test("the page polls with the stored id, replaces a malformed one, and makes one per load where storage throws", () => {
  const kept = open(talk({}), { stored: "phone7" });
  kept.choose("es");
  assert.match(kept.captions()[0].url, /^\/[0-9a-f]{32}\/captions\?v=phone7&lang=es&rev=-1$/);
  const replaced = open(talk({}), { stored: "Phone-7!" });
  replaced.choose("es");
  const id = /v=([^&]+)/.exec(replaced.captions()[0].url)[1];
  assert.match(id, /^[0-9a-z]{1,10}$/);
  assert.equal(replaced.window.sessionStorage.getItem("tavro-listener"), id);
  const refused = open(talk({}), { stored: "throw" });
  refused.choose("es");
  assert.match(refused.captions()[0].url, /v=[0-9a-z]{1,10}&/);
});

test("nothing is asked until a language is chosen; the header button names it; back shows the list", () => {
  const page = open(talk({ lines: [line(1, false)] }));
  page.run(10000);
  assert.equal(page.requests.length, 0);
  assert.equal(page.el("pick").hidden, false);
  assert.equal(page.el("captions").hidden, true);
  page.choose("ko");
  assert.equal(page.el("chosen").textContent, "한국어");
  assert.deepEqual([page.el("pick").hidden, page.el("captions").hidden, page.el("change").hidden], [true, false, false]);
  assert.equal(page.el("listen").hidden, true, "Korean is not voiced");
  assert.match(page.captions()[0].url, /&lang=ko&rev=-1$/);
  page.run(0);
  assert.equal(page.cur().textContent, "línea 1");
  assert.equal(page.el("tools").hidden, false);
  page.tap(page.el("change"));
  assert.deepEqual([page.el("pick").hidden, page.el("captions").hidden, page.el("tools").hidden], [false, true, true]);
  const asked = page.requests.length;
  page.run(10000);
  assert.equal(page.requests.length, asked, "the list asks nothing");
  page.choose("ja");
  assert.equal(page.el("chosen").textContent, "日本語");
  assert.equal(page.cur().textContent, built.texts.waiting, "a new choice starts with the waiting note");
  assert.match(page.captions().at(-1).url, /&lang=ja&rev=-1$/);
  // A tap inside a button finds its language; one between the buttons chooses nothing.
  assert.deepEqual(inNode(Listener.listenerChoose(page.doc.querySelector('[data-lang="es"] .n'), page.el("langs"))), {
    lang: "es",
    name: "Español",
    speech: true,
  });
  assert.equal(Listener.listenerChoose(page.el("langs"), page.el("langs")), null);
});

test("an answer to an earlier choice is dropped", () => {
  const page = open((request) => {
    const lang = /&lang=(\w+)/.exec(request.url)[1];
    return lang === "ko" ? { ...ok({ rev: 1, lines: [{ id: 1, text: "안녕" }] }), after: 3000 } : ok({ rev: 1, lines: [] });
  });
  page.choose("ko");
  page.run(500);
  page.tap(page.el("change"));
  page.choose("ja");
  page.run(3000);
  assert.equal(page.cur().textContent, built.texts.waiting);
  const ko = page.captions().filter((r) => r.url.includes("lang=ko"));
  assert.equal(ko.length, 1, "the old chain polls no more");
});

test("a talk that stops answering ends the page 29 to 36 s after the stop, however requests fail", () => {
  const STOP = 10000;
  const ways = {
    "refused after 2.5 s": { status: 0, after: 2500 },
    "timed out": null,
    "failing at once": { status: 0, after: 0 },
    "503 at once": { status: 503, after: 0 },
  };
  for (const [name, failure] of Object.entries(ways)) {
    const page = open((req, now) => (now < STOP ? ok({ rev: 1, lines: [line(1, false)] }) : failure));
    page.choose("ko");
    page.run(STOP + 28000);
    assert.equal(page.cur().textContent, "línea 1", `${name}: still on`);
    assert.equal(page.dot(), "dot warn", `${name}: reconnecting`);
    let at = null;
    for (let t = 0; t < 9000 && at === null; t += 100) {
      page.run(100);
      if (page.cur().textContent === built.texts.ended) at = page.now() - STOP;
    }
    assert.ok(at !== null && at >= 29000 && at <= 36000, `${name}: ended ${at} ms after the stop`);
    assert.equal(page.dot(), "dot");
    const count = page.requests.length;
    page.run(60000);
    assert.equal(page.requests.length, count, `${name}: no poll after the end`);
  }
});

test("a 20 s outage does not end the page, a 404 ends it within 2 s, and 429s postpone giving up", () => {
  const outage = open((req, now) => (now >= 5000 && now < 25000 ? null : ok({ rev: 1, lines: [line(1, false)] })));
  outage.choose("ko");
  outage.run(60000);
  assert.equal(outage.cur().textContent, "línea 1");
  assert.equal(outage.dot(), "dot on");

  const gone = open((req, now) => (now < 5000 ? ok({ rev: 1, lines: [line(1, false)] }) : { status: 404 }));
  gone.choose("ko");
  gone.run(7000);
  assert.equal(gone.cur().textContent, built.texts.ended);
  assert.deepEqual([gone.el("tools").hidden, gone.el("change").hidden, gone.prev()], [true, true, []]);

  // Limited for a minute, then answered: never a failure, never the end.
  const limited = open((req, now) => (now >= 5000 && now < 65000 ? { status: 429 } : ok({ rev: 1, lines: [line(1, false)] })));
  limited.choose("ko");
  limited.run(64000);
  assert.notEqual(limited.cur().textContent, built.texts.ended);
  assert.notEqual(limited.dot(), "dot warn");
  assert.ok(limited.captions().every((r, i, all) => i === 0 || r.at - all[i - 1].at <= 2000 + 1000));
  // Failures after the 429s count from the last 429, not from the last 200.
  const mixed = open((req, now) => (now < 5000 ? ok({ rev: 1, lines: [] }) : now < 40000 ? { status: 429 } : { status: 503 }));
  mixed.choose("ko");
  mixed.run(40000 + 28000);
  assert.notEqual(mixed.cur().textContent, built.texts.ended);
  mixed.run(10000);
  assert.equal(mixed.cur().textContent, built.texts.ended);
});

test("a full talk shows the full note without tools and asks again after 5 s; not JSON is an answer of no data", () => {
  let full = true;
  const page = open(() => (full ? ok({ full: true, max: 3 }) : { status: 200, body: "<html>" }));
  page.choose("ko");
  page.run(0);
  assert.equal(page.cur().textContent, page.root.dataset.full);
  assert.equal(page.el("tools").hidden, true);
  page.run(4999);
  assert.equal(page.captions().length, 1);
  page.run(1);
  assert.equal(page.captions().length, 2);
  full = false;
  page.run(5000);
  assert.equal(page.el("tools").hidden, false);
  assert.equal(page.dot(), "dot on");
  assert.equal(page.cur().textContent, page.root.dataset.full, "the note stays until lines come");
});

test("drawing: three earlier lines, waiting lines and markup as text", () => {
  const view = Listener.listenerDraw(
    {
      lines: [line(1), line(2), { id: 3, text: "<b>3</b>", wait: true }, line(4), { bad: 1 }, line(5)],
      draft: null,
    },
    4,
  );
  assert.deepEqual(
    inNode(view.earlier.map((l) => [l.text, l.className])),
    [
      ["línea 2", ""],
      ["<b>3</b>", "wait"],
      ["línea 4", "speaking"],
    ],
  );
  assert.deepEqual(inNode(view.current), { text: "línea 5", lang: "es", className: "" });
  const drafted = Listener.listenerDraw({ lines: [line(1)], draft: { text: "…", wait: true } }, null);
  assert.deepEqual([drafted.earlier.length, drafted.current.className], [1, "draft wait"]);
  assert.equal(Listener.listenerDraw({ lines: [] }, null).current, null);

  const page = open(talk({ lines: [{ id: 1, text: "<img src=x onerror=alert(1)>", wait: true }] }));
  page.choose("es");
  page.run(0);
  assert.equal(page.cur().textContent, "<img src=x onerror=alert(1)>");
  assert.equal(page.cur().className, "wait");
  assert.equal(page.doc.querySelectorAll("main img").length, 0);
});

test("clips: what was there before Listen is not played; the next line once; speaking marks the line", async () => {
  const state = { lines: [line(1), line(2)] };
  const page = open(talk(state));
  page.choose("es");
  page.run(0);
  assert.equal(page.el("listen").hidden, false);
  assert.equal(page.el("listen").textContent, page.root.dataset.listen);
  page.tap(page.el("listen"));
  assert.equal(page.played.length, 1, "the silent clip plays in the tap");
  assert.match(page.played[0], /^blob:/);
  assert.deepEqual([page.el("listen").textContent, page.el("listen").className], [page.root.dataset.mute, "on"]);
  assert.equal(page.el("keep").hidden, false);
  await page.settle();
  page.ended();
  page.run(800);
  assert.match(page.captions().at(-1).url, /&rev=-1&audio=1$/, "drawn and heard in full, with audio");
  page.run(800);
  assert.deepEqual(page.clips(), [], "lines 1 and 2 were said before Listen");
  say(state, line(3));
  page.run(800);
  assert.deepEqual(page.clips(), [3]);
  page.run(0);
  await page.settle();
  assert.deepEqual(page.speaking(), ["línea 3"]);
  page.run(800 * 5);
  assert.deepEqual(page.clips(), [3], "not again on later answers");
  page.ended();
  await page.settle();
  assert.deepEqual(page.speaking(), []);
  assert.deepEqual(page.urls.revoked.sort(), page.urls.made.sort(), "every blob: address revoked");
  assert.equal(page.urls.made.length, 2);
});

test("clips: five new lines in one answer play the two newest, in order, one at a time", async () => {
  const state = { lines: [] };
  const page = open(talk(state));
  page.choose("es");
  page.run(0);
  page.tap(page.el("listen"));
  await page.settle();
  page.ended();
  page.run(800);
  say(state, line(1), line(2), line(3), line(4), line(5));
  page.run(800);
  page.run(0);
  await page.settle();
  assert.deepEqual(page.clips(), [4], "one at a time");
  assert.deepEqual(page.speaking(), ["línea 4"]);
  page.ended();
  page.run(0);
  await page.settle();
  assert.deepEqual(page.clips(), [4, 5]);
  assert.deepEqual(page.speaking(), ["línea 5"]);
  page.ended();
  await page.settle();
  page.run(5000);
  assert.deepEqual(page.clips(), [4, 5]);
  assert.deepEqual(page.played.slice(1), [page.urls.made[1], page.urls.made[2]]);
  assert.equal(page.urls.revoked.length, page.urls.made.length);

  // The queue as a rule: at most two wait, the newest; nothing joins while not listening.
  const clips = { listening: true, playing: null, queue: [], highest: 0 };
  assert.deepEqual(Listener.clipsHeard(clips, [line(1), line(2), line(3, false), line(4)]), [2, 4]);
  assert.equal(Listener.clipPlayNext(clips), 2);
  assert.equal(Listener.clipPlayNext(clips), null, "one clip at a time");
  const off = { listening: false, playing: null, queue: [], highest: 0 };
  assert.deepEqual(Listener.clipsHeard(off, [line(7)]), []);
  assert.equal(off.highest, 7);
});

test("clips that fail to fetch or play are skipped and their addresses revoked", async () => {
  const state = { lines: [], missing: [2] };
  const page = open(talk(state), { play: "refuse" });
  page.choose("es");
  page.run(0);
  page.tap(page.el("listen"));
  await page.settle();
  page.run(800);
  say(state, line(1), line(2));
  page.run(800);
  page.run(0);
  await page.settle();
  // Line 1 is refused by the player; line 2's clip is missing.
  assert.deepEqual(page.clips(), [1, 2]);
  assert.deepEqual(page.speaking(), []);
  say(state, line(3));
  page.run(800);
  page.run(0);
  await page.settle();
  assert.deepEqual(page.clips(), [1, 2, 3], "the chain goes on");
  assert.equal(page.urls.revoked.length, page.urls.made.length);
});

test("Listen on and off before a new line plays nothing; off stops the clip and revokes it", async () => {
  const state = { lines: [line(1)] };
  const page = open(talk(state));
  page.choose("es");
  page.run(0);
  page.tap(page.el("listen"));
  page.tap(page.el("listen"));
  assert.deepEqual([page.el("listen").textContent, page.el("listen").className, page.el("keep").hidden], [page.root.dataset.listen, "", true]);
  say(state, line(2));
  page.run(5000);
  assert.deepEqual(page.clips(), []);
  assert.ok(page.captions().slice(-2).every((r) => !r.url.includes("audio=1")));
  page.tap(page.el("listen"));
  say(state, line(3));
  page.run(1600);
  await page.settle();
  assert.deepEqual(page.speaking(), ["línea 3"]);
  page.tap(page.el("listen"));
  assert.equal(page.players[0].paused, true);
  assert.deepEqual(page.speaking(), []);
  assert.equal(page.urls.revoked.length, page.urls.made.length);
});

test("the hand: raised, lowered, taken, and a failed request changes nothing", () => {
  const state = { lines: [] };
  const page = open(talk(state));
  page.choose("ko");
  page.run(0);
  const button = page.el("hand");
  const note = page.el("hand-note");
  assert.deepEqual([button.textContent, button.className, note.hidden], [WORDS.hand, "", true]);
  page.tap(button);
  const posts = () => page.requests.filter((r) => r.method === "POST").map((r) => r.url.replace(/^.*\?/, ""));
  assert.match(posts()[0], /^v=[0-9a-z]+&up=1$/);
  assert.equal(button.textContent, WORDS.hand, "nothing changes before the answer");
  page.run(0);
  assert.deepEqual([button.textContent, button.className, note.hidden, note.textContent, note.className], [WORDS.lower, "on", false, WORDS.raised, ""]);
  state.hand = "taken";
  page.run(800);
  assert.deepEqual([note.textContent, note.className], [WORDS.taken, "taken"]);
  page.tap(button);
  assert.match(posts()[1], /&up=0$/);
  page.run(0);
  assert.deepEqual([button.textContent, button.className, note.hidden], [WORDS.hand, "", true]);
  state.handAnswer = () => ({ status: 503 });
  page.tap(button);
  page.run(0);
  assert.deepEqual([button.textContent, note.hidden], [WORDS.hand, true]);
  assert.deepEqual(Listener.handState("lifted", WORDS).state, "down");
});

test("the made line is whole until the first line, then folded; taps open and fold it", () => {
  const state = { lines: [] };
  const page = open(talk(state));
  const made = page.el("made");
  page.tap(made);
  assert.equal(made.className, "", "no tap before the first fold");
  assert.equal(made.textContent, page.root.dataset.madeLocal);
  page.choose("ko");
  page.run(2400);
  assert.equal(made.className, "");
  say(state, line(1, false));
  page.run(800);
  assert.equal(made.className, "folded");
  page.tap(made);
  assert.equal(made.className, "");
  page.tap(made);
  assert.equal(made.className, "folded");
  assert.equal(made.textContent, page.root.dataset.madeLocal, "the text is whole; only the class folds it");
});

const pack = (lang, name, words) => ({ lang, autonym: name, ...words });
const EN = pack("en", "English", { title: "Live captions", pick: "Pick a language", change: "Captions", waiting: "Waiting…", listen: "Listen", hand: "Raise hand", made: "Made here" });
const KO = pack("ko", "한국어", { title: "실시간 자막", pick: "언어 선택", change: "자막", waiting: "기다리는 중…", listen: "듣기", hand: "손 들기", made: "이 기기에서" });

test("the page speaks the phone's language and switches every word when another is picked", () => {
  const page = open(talk({ lines: [] }), { packs: [KO, EN], languages: ["fr-FR", "en-US"] });
  const shown = () => [page.doc.title, page.status(), page.doc.querySelector('[data-w="pick"]').textContent, page.el("made").textContent, page.cur().textContent, page.el("hand").textContent, page.el("words").value];
  assert.deepEqual(shown(), ["Live captions", "Live captions", "Pick a language", "Made here", "Waiting…", "Raise hand", "en"]);
  assert.deepEqual([...page.el("words").options].map((o) => o.textContent), ["한국어", "English"]);
  assert.equal(page.el("page-lang").hidden, false);
  page.choose("es");
  page.run(0);
  assert.equal(page.doc.querySelector('#change [data-w="change"]').textContent, "Captions");
  page.el("words").value = "ko";
  page.el("words").dispatchEvent(new page.window.Event("change"));
  assert.deepEqual(shown(), ["실시간 자막", "실시간 자막", "언어 선택", "이 기기에서", "기다리는 중…", "손 들기", "ko"]);
  assert.equal(page.el("listen").textContent, "듣기");
  assert.equal(page.root.lang, "ko");
  assert.equal(page.el("captions").hidden, false, "still on the captions");

  const broken = open(talk({}), { packs: "{broken" });
  assert.equal(broken.doc.querySelector('[data-w="pick"]').textContent, built.texts.pick, "no packs keep the host's words");
  assert.equal(broken.el("page-lang").hidden, true);
});

test("the silent clip is a 46-byte WAV of one silent sample at 16 kHz", () => {
  const bytes = Buffer.from(Listener.silentClip());
  assert.equal(bytes.length, 46);
  assert.equal(bytes.toString("latin1", 0, 4) + bytes.toString("latin1", 8, 16), "RIFFWAVEfmt ");
  assert.deepEqual([bytes.readUInt32LE(4), bytes.readUInt16LE(20), bytes.readUInt16LE(22), bytes.readUInt32LE(24), bytes.readUInt16LE(34)], [38, 1, 1, 16000, 16]);
  assert.deepEqual([bytes.toString("latin1", 36, 40), bytes.readUInt32LE(40), bytes.readInt16LE(44)], ["data", 2, 0]);
});
