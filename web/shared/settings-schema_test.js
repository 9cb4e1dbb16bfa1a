// The settings schema as the pages read it: the program's defaults and slider ranges, and an empty schema when
// the asset cannot be read.
"use strict";
const test = require("node:test");
const assert = require("../testing/assert.js");
const { loadPage } = require("../testing/page.js");

test("the schema gives each key's default and a slider's range, nothing for a key it does not know", () => {
  const s = loadPage("index.html", { through: "shared/settings-schema.js" }).globals;
  assert.equal(s.settingDefault("caption_size"), 30);
  assert.equal(s.settingDefault("theme"), "system");
  assert.equal(s.settingDefault("no_such_key"), undefined);
  assert.deepEqual(s.settingRange("caption_size"), { min: 20, max: 44 });
  assert.deepEqual(s.settingRange("window_opacity"), { min: 0.3, max: 1 });
  assert.equal(s.settingRange("theme"), null);
});

test("an asset that cannot be read leaves the schema empty", () => {
  class Missing {
    open() {}
    send() {
      this.status = 404;
    }
  }
  const page = loadPage("index.html", { through: "shared/settings-schema.js", prepare: (w) => (w.XMLHttpRequest = Missing) });
  assert.deepEqual(Object.keys(page.global("SETTINGS_SCHEMA")), []);
  assert.equal(page.global("settingRange")("caption_size"), null);
});
