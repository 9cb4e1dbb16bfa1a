// The program's settings schema: each settings key's type, default and, for a slider, its range, as the core's
// settings table describes them (the page asset shared/settings-schema.json, written at build time). Read once,
// when the script loads, before the scripts that take their defaults and ranges from it (look.js, the settings
// catalogue); an asset that cannot be read leaves the schema empty.
"use strict";

// settingsSchemaRead: the parsed asset, or {}. A synchronous read: the scripts after this one use it as they load.
function settingsSchemaRead() {
  try {
    const request = new XMLHttpRequest();
    request.open("GET", "shared/settings-schema.json", false);
    request.send();
    const schema = request.status === 200 ? JSON.parse(request.responseText) : null;
    return schema && typeof schema === "object" ? schema : {};
  } catch (e) {
    return {};
  }
}

const SETTINGS_SCHEMA = settingsSchemaRead();

// settingDefault: the key's default, or undefined for a key the schema does not know.
function settingDefault(key) {
  const entry = SETTINGS_SCHEMA[key];
  return entry ? entry.default : undefined;
}

// settingRange: {min, max} of a key with a range, or null.
function settingRange(key) {
  const entry = SETTINGS_SCHEMA[key];
  return entry && typeof entry.min === "number" && typeof entry.max === "number" ? { min: entry.min, max: entry.max } : null;
}
