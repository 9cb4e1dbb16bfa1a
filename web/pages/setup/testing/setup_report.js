// The set-up window's tests' shared ground: a loaded page reading English, and models reports built from a few
// components.
//
//   const d = inEnglish(loadPage("setup.html", { through: "pages/setup/downloads.js" })).globals;
//   const { report, part } = require("./testing/setup_report.js");
"use strict";
const fs = require("node:fs");
const path = require("node:path");
const { WEB } = require("../../../testing/page.js");

const EN = JSON.parse(fs.readFileSync(path.join(WEB, "i18n", "en.json"), "utf8"));

// inEnglish: a loaded page (loadPage) whose translation runtime reads the English pack, as once the page read it.
function inEnglish(page) {
  Object.assign(page.global("I18N"), { pack: EN, fallback: EN, lang: "en" });
  return page;
}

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

module.exports = { EN, inEnglish, part, report };
