// Motion of the windows that move: the edge glow and level marks that follow the voice, a line coming in once,
// older lines dimming by age, and the sweep of light over text still being translated. The setting "motion"
// and the system's reduced motion both stop all of it (the root class no-motion, and motion.css's media
// queries). Only opacity and transform change per frame, and a frame is asked for only while the level moves.
"use strict";

const GLOW_TAU_MS = 120; // the glow's smoothing time
const WAVE_WEIGHTS = [0.55, 1, 0.75, 0.9]; // one per wave bar, so the bars never move as one block
const AGE_OPACITY = [1, 0.72, 0.44, 0.25]; // a line's brightness by age, newest first
const SWEEP_MS = 1600;
const ENTER_MS = 500;

function motionClamp(v) {
  return typeof v === "number" && Number.isFinite(v) ? Math.min(1, Math.max(0, v)) : 0;
}

// smoothLevel: the level shown after `ms` of following `target` from `now`; within 0.005 it is the target, so
// drawing can stop.
function smoothLevel(now, target, ms, tau = GLOW_TAU_MS) {
  if (!(ms > 0)) return now;
  const next = target + (now - target) * Math.exp(-ms / tau);
  return Math.abs(next - target) <= 0.005 ? target : next;
}

// dotLevels: how far each of the three dots rises, 0 to 1: the first with any voice, the third only with a loud one.
function dotLevels(level) {
  const l = motionClamp(level);
  return [0, 1, 2].map((i) => Math.min(1, Math.max(0, l * 1.6 - i * 0.3)));
}

// waveLevels: the four wave bars' heights, 0.3 (silence) to 1.
function waveLevels(level) {
  const l = motionClamp(level);
  return WAVE_WEIGHTS.map((w) => 0.3 + 0.7 * Math.min(1, l * 1.5 * w));
}

// dotsHtml: the three level dots beside "Listening", hidden from assistive technology.
function dotsHtml() {
  return '<span class="p-dots" aria-hidden="true"><i></i><i></i><i></i></span>';
}

// ageOpacity: a line's brightness at `age` (0 the newest), the last step for anything older.
function ageOpacity(age) {
  const i = Math.max(0, Math.min(AGE_OPACITY.length - 1, Math.floor(Number(age) || 0)));
  return AGE_OPACITY[i];
}

// motionReduced: whether nothing should move: the root's no-motion, else the system's reduced motion; without
// media queries, or with one that throws, motion is allowed.
function motionReduced(match = matchMedia, doc = document) {
  if (doc && doc.documentElement && doc.documentElement.classList.contains("no-motion")) return true;
  try {
    return typeof match === "function" && !!match("(prefers-reduced-motion: reduce)").matches;
  } catch (e) {
    return false;
  }
}

// applyMotion: no-motion on the root exactly when the settings say motion: false; answers whether motion is on.
function applyMotion(settings, doc = document) {
  const on = !(settings && typeof settings === "object" && settings.motion === false);
  doc.documentElement.classList.toggle("no-motion", !on);
  return on;
}

// sweepDelay: the sweep's phase at `now` as an animation delay, so a draft drawn again keeps its light.
function sweepDelay(now) {
  return -Math.round(((now % SWEEP_MS) + SWEEP_MS) % SWEEP_MS) + "ms";
}

// enterDelay: an entrance's progress as an animation delay while it plays, else undefined (the line is in).
function enterDelay(since, now) {
  const age = now - since;
  if (!(age >= 0 && age < ENTER_MS)) return undefined;
  return -Math.round(age) + "ms";
}

// edgeGlow: the driver of a window's edge glow and its level marks. `glow` gives the glow layer, `dots` the
// sets of dots or wave bars (class "wave"), `frame` schedules the next frame; `reduced` says whether motion is
// off. Its level(value) and listening(on) take the level event and the engine's state.
function edgeGlow(options) {
  const glow = options.glow || function () {};
  const dots = options.dots || function () {};
  const frame =
    options.frame ||
    (typeof requestAnimationFrame === "function"
      ? function (fn) {
          return requestAnimationFrame(fn);
        }
      : null);
  const reduced = options.reduced || function () {
    return motionReduced();
  };
  const state = { shown: 0, target: 0, pending: false, last: null, listening: false };

  const draw = function () {
    const level = state.shown;
    const layer = glow();
    if (layer) layer.style.opacity = level.toFixed(3);
    const sets = dots();
    for (const set of sets ? Array.from(sets) : []) {
      if (!set) continue;
      const children = Array.from(set.children);
      if (set.classList.contains("wave")) {
        const heights = waveLevels(level);
        children.forEach((bar, i) => (bar.style.transform = "scaleY(" + heights[i % heights.length].toFixed(3) + ")"));
      } else {
        const rises = dotLevels(level);
        children.forEach((dot, i) => {
          const rise = rises[i] === undefined ? 0 : rises[i];
          dot.style.opacity = (0.3 + 0.7 * rise).toFixed(2);
          dot.style.transform = "translateY(" + (-2 * rise).toFixed(2) + "px)";
        });
      }
    }
  };

  const step = function (time) {
    state.pending = false;
    const ms = state.last === null || typeof time !== "number" ? 16 : Math.max(0, time - state.last);
    state.shown = smoothLevel(state.shown, state.target, ms);
    draw();
    if (state.shown !== state.target) {
      state.last = typeof time === "number" ? time : null;
      ask();
    } else {
      state.last = null;
    }
  };

  const ask = function () {
    if (state.pending || !frame) return;
    state.pending = true;
    frame(step);
  };

  return {
    level(value) {
      state.target = state.listening && !reduced() ? motionClamp(value) : 0;
      if (!state.pending && state.shown !== state.target) ask();
    },
    listening(on) {
      state.listening = !!on;
      if (!state.listening) {
        state.target = 0;
        state.shown = 0;
        draw();
      }
    },
  };
}

// lineEntered: plays the row's entrance once from its start; its end (not a word's, whose end events bubble up)
// takes the class off again.
function lineEntered(row, cls = "m-in", replaces) {
  if (!row) return;
  const doc = row.ownerDocument;
  const win = doc && doc.defaultView;
  if (motionReduced(win && win.matchMedia ? win.matchMedia.bind(win) : undefined, doc)) return;
  if (replaces) row.classList.remove(replaces);
  row.classList.remove(cls);
  void row.offsetWidth; // a reflow, so the animation starts over
  row.classList.add(cls);
  // One listener a row: an entrance started over before the last one ended (its animation cancelled, no end
  // event) would otherwise leave its listener on a row that lives as long as the window.
  if (row.tavroEntered) row.removeEventListener("animationend", row.tavroEntered);
  const ended = function (e) {
    if (e.target !== row) return;
    row.classList.remove(cls);
    row.removeEventListener("animationend", ended);
    row.tavroEntered = null;
  };
  row.tavroEntered = ended;
  row.addEventListener("animationend", ended);
}

// dimRows: --age on the newest rows of `flow`, one step each (the newest the first); older rows keep none and
// take the sheet's default.
function dimRows(flow, selector = ".row[data-id], .row[data-tail]", steps = AGE_OPACITY) {
  if (!flow) return;
  const rows = Array.from(flow.querySelectorAll(selector));
  rows.forEach((row, i) => {
    const age = rows.length - 1 - i;
    if (age < steps.length) row.style.setProperty("--age", String(steps[age]));
    else row.style.removeProperty("--age");
  });
}

// keepSweep: every matching element's sweep keeps the phase of now.
function keepSweep(root, selector, now = Date.now()) {
  if (!root) return;
  const delay = sweepDelay(now);
  for (const element of root.querySelectorAll(selector)) element.style.animationDelay = delay;
}
