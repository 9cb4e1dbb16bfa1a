// My speech's window: the user's own lines translated, in large type, as the program's "my-speech" records
// arrive; the listening state above them with Read aloud, the camera button (speak-camera.js) and Pause and
// Resume. The page starts my speech when it opens and stops it on Pause. Loaded after the kit, the translation
// runtime and the camera button.
//
//   speakPage({ invoke, listen });   // what speak.html runs
"use strict";

// The failure codes with a text of their own; any other code reads as speak.failed.other.
const SPEAK_FAILED_OWN = ["korean_missing", "models_missing", "no_room", "meeting_first", "preview"];
// How many lines the window keeps.
const SPEAK_KEPT_LINES = 20;

// speakStatus: the status line of a "state" record (or null before any), through `tr(key, values)`:
// {text, listening, warn}.
function speakStatus(record, tr) {
  const r = record && typeof record === "object" && !Array.isArray(record) ? record : {};
  switch (r.state) {
    case "loading":
      return { text: tr(r.what === "translation model" ? "speak.warming" : "speak.loading"), listening: false, warn: false };
    case "listening":
      return { text: tr("speak.listening"), listening: true, warn: false };
    case "waiting":
      return { text: tr("speak.waiting"), listening: false, warn: false };
    case "paused":
      return { text: tr("speak.paused"), listening: false, warn: false };
    case "failed": {
      const code = String(typeof r.code === "string" ? r.code : "").replace(/-/g, "_");
      const error = typeof r.error === "string" ? r.error : typeof r.code === "string" ? r.code : "";
      const key = SPEAK_FAILED_OWN.includes(code) ? "speak.failed." + code : "speak.failed.other";
      return { text: tr(key, { error }), listening: false, warn: true };
    }
    default:
      return { text: tr("speak.starting"), listening: false, warn: false };
  }
}

// speakSaid: the user's words of a caption record: "source" and "tail" trimmed, joined by one space.
function speakSaid(record) {
  const part = (x) => (typeof x === "string" ? x.trim() : "");
  return [part(record.source), part(record.tail)].filter((p) => p !== "").join(" ");
}

// speakLines: `lines` (an array of {id, target, said, final}) with the caption record applied: a partial,
// draft or line updates its id's entry (added at the end when new), a discard drops it; the newest
// SPEAK_KEPT_LINES are kept. Other records leave the lines as they are.
function speakLines(lines, record) {
  const r = record && typeof record === "object" ? record : {};
  if (!Number.isInteger(r.id) || r.id < 0) return lines;
  if (r.kind === "discard") return lines.filter((l) => l.id !== r.id);
  if (r.kind !== "partial" && r.kind !== "draft" && r.kind !== "line") return lines;
  const at = lines.findIndex((l) => l.id === r.id);
  const before = at >= 0 ? lines[at] : { id: r.id, target: "", said: "", final: false };
  const entry = {
    id: r.id,
    target: typeof r.target === "string" ? r.target : before.target,
    said: speakSaid(r) || before.said,
    final: r.kind === "line",
  };
  const next = at >= 0 ? lines.map((l, i) => (i === at ? entry : l)) : [...lines, entry];
  return next.slice(-SPEAK_KEPT_LINES);
}

// speakPaint: the page for its state {status, lines, running, readAloud}, every text through textContent.
function speakPaint(doc, shown, tr) {
  doc.body.classList.toggle("listening", shown.status.listening);
  doc.body.classList.toggle("warn", shown.status.warn);
  doc.getElementById("speak-status-text").textContent = shown.status.text;
  doc.getElementById("speak-toggle").textContent = tr(shown.running ? "speak.pause" : "speak.resume");
  const read = doc.getElementById("speak-read");
  read.textContent = tr("speak.read_aloud");
  read.title = tr("speak.read_aloud_title");
  read.setAttribute("aria-pressed", shown.readAloud ? "true" : "false");
  read.classList.toggle("on", shown.readAloud);
  const box = doc.getElementById("speak-lines");
  const empty = doc.getElementById("speak-empty");
  empty.textContent = tr("speak.empty");
  empty.hidden = shown.lines.length > 0;
  for (const old of [...box.querySelectorAll(".speak-line")]) old.remove();
  for (const line of shown.lines) {
    const p = doc.createElement("p");
    p.className = "speak-line" + (line.final ? "" : " draft");
    p.dataset.id = String(line.id);
    const target = doc.createElement("span");
    target.className = "speak-target";
    target.textContent = line.target || line.said;
    const said = doc.createElement("span");
    said.className = "speak-said";
    said.textContent = line.target ? line.said : "";
    p.append(target, said);
    box.append(p);
  }
}

// speakPage: the page's start: the settings' language and Read aloud, the title, the records as they come, my
// speech started, Pause and Resume, Read aloud switched, the camera button, and the language and Read aloud
// following "settings".
function speakPage({ invoke, listen }) {
  let state = null;
  let lines = [];
  let running = true;
  let readAloud = false;
  let switching = false; // a Read aloud switch is on its way: "settings" events do not undo it meanwhile
  let camera = null;
  const paint = () => speakPaint(document, { status: speakStatus(state, t), lines, running, readAloud }, t);
  const start = () => {
    running = true;
    state = null;
    paint();
    return Promise.resolve().then(() => invoke("my_speech_start")).catch(() => {});
  };
  document.getElementById("speak-toggle").addEventListener("click", () => {
    if (!running) return void start();
    running = false;
    state = { kind: "state", state: "paused" };
    paint();
    Promise.resolve().then(() => invoke("my_speech_stop")).catch(() => {});
  });
  document.getElementById("speak-read").addEventListener("click", () => {
    if (switching) return;
    switching = true;
    readAloud = !readAloud;
    paint();
    Promise.resolve()
      .then(() => invoke("my_speech_speak", { on: readAloud }))
      .catch(() => {
        readAloud = !readAloud; // not saved: the switch shows what holds
      })
      .then(() => {
        switching = false;
        paint();
      });
  });
  return invoke("get_settings")
    .catch(() => ({}))
    .then(async (answer) => {
      const got = answer && typeof answer === "object" ? answer : {};
      readAloud = !!(got.settings && got.settings.my_speech_speak === true);
      try {
        await initI18nFrom(got);
      } catch (e) {
        // the keys' English stays
      }
      document.title = t("speak.window");
      listen("my-speech", (event) => {
        const record = event ? event.payload : null;
        if (!record || typeof record !== "object") return;
        if (record.kind === "state") {
          state = record;
          if (record.state === "failed") running = false;
        } else {
          lines = speakLines(lines, record);
        }
        paint();
      }).catch(() => {});
      const language = followUiLanguage(
        () => {
          document.title = t("speak.window");
          paint();
          camera.paint();
        },
        () => invoke("get_settings")
      );
      listen("settings", (event) => {
        const saved = event && event.payload && typeof event.payload === "object" ? event.payload : {};
        if (!switching && typeof saved.my_speech_speak === "boolean" && saved.my_speech_speak !== readAloud) {
          readAloud = saved.my_speech_speak;
          paint();
        }
        return language(event);
      }).catch(() => {});
      camera = mountSpeakCamera({ invoke, doc: document, timers: window });
      await start();
      document.documentElement.dataset.ready = "1";
    });
}

if (document.documentElement.dataset.page === "speak") {
  speakPage({ invoke, listen });
}
