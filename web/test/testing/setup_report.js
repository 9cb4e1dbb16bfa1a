// The set-up window's tests' shared ground: English texts through the page's translation runtime, and models
// reports built from a few components.
//
//   const { words, report, part } = require("./testing/setup_report.js");
"use strict";
const fs = require("node:fs");
const path = require("node:path");
const i18n = require("../../shared/i18n.js");

const EN = JSON.parse(fs.readFileSync(path.join(__dirname, "..", "..", "i18n", "en.json"), "utf8"));
i18n.I18N.pack = EN;
i18n.I18N.fallback = EN;
i18n.I18N.lang = "en";
// The pages' scripts read texts through these globals.
global.t = i18n.t;
global.th = i18n.th;
global.has = i18n.has;

const words = i18n.t;

// part: a component entry of the report.
function part(id, role, size, extra = {}) {
  return Object.assign({ id, role, optional: false, standalone: false, size, disk: size, ready: false, files: [id + ".bin"], language: null }, extra);
}

// report: a models report over `components`, with a cpu server of 10 bytes unless `servers` are given.
function report(components, extra = {}) {
  return Object.assign(
    {
      dir: "/models",
      free: null,
      configured: false,
      components,
      servers: [{ id: "llama-linux-cpu", role: "server", build: "cpu", path: "/models/llama/llama-server", size: 10, ready: false, files: ["llama.tar.gz"] }],
      voice_model: "kokoro-82m",
      server: { build: "cpu", gpu: null, small_gpu: false },
    },
    extra,
  );
}

module.exports = { EN, words, part, report };
