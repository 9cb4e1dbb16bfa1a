// Usage counting in the real program: a scripted session with usage_counts on and an account service address
// (a stub: nothing is sent before the hourly run's first pass, 90 s after start) leaves the session's language
// pair in usage.json beside the settings file; with usage_counts off no file appears.
"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");
const harness = require("./harness");

// The stub's address: counting only needs one configured; the test ends long before a summary could go.
const kStub = { TAVRO_ACCOUNT_SERVER: "https://127.0.0.1:9" };

const usageFile = (run) => path.join(run.home, "config", "tavro", "usage.json");
test("a session counted leaves its pair in usage.json", async (t) => {
  const { run, page } = await harness.captionsMeeting(t, "usage-on", "usage.jsonl", () => ({ usage_counts: true }), kStub);
  const file = usageFile(run);
  await harness.eventually("the pair counted", () => {
    if (!fs.existsSync(file)) return false;
    const record = JSON.parse(fs.readFileSync(file, "utf8"));
    return Object.keys(record.seconds || {}).length > 0 && record;
  }, 30000);
  const record = JSON.parse(fs.readFileSync(file, "utf8"));
  assert.deepEqual(Object.keys(record), ["day", "seconds", "crashes", "waiting"]);
  const pairs = Object.keys(record.seconds);
  assert.equal(pairs.length, 1, JSON.stringify(record));
  assert.match(pairs[0], /^[a-z]{2,3}-[a-z]{2,3}$/);
  assert.ok(record.seconds[pairs[0]] >= 1 && record.seconds[pairs[0]] <= 60, JSON.stringify(record));
  assert.equal(record.day, Math.floor(Date.now() / 86400000));
  assert.equal(record.waiting, null);
  await harness.painted(page);
  await run.screenshot("-on");
  assert.equal(run.exited(), null, run.errors());
});

test("with usage_counts off no usage.json appears", async (t) => {
  const { run } = await harness.captionsMeeting(t, "usage-off", "usage.jsonl", () => ({}), kStub);
  await harness.sleep(3000); // past the script's pause, 1.5 s after its third line: where the pair would be added
  assert.equal(fs.existsSync(usageFile(run)), false);
  assert.equal(run.exited(), null, run.errors());
});
