// The account file of the real program: its first start makes account.json (mode 0600, no session, a new device
// identifier) and the next start keeps that identifier. No account service is configured (TAVRO_ACCOUNT_SERVER
// unset), so nothing leaves the machine.
"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const harness = require("./harness");

// firstWindow: waits for the run's first page, or ends the test with the program's errors.
async function firstWindow(run) {
  return harness.eventually(
    "the first window",
    async () => {
      if (run.exited()) throw harness.hopeless("the program ended:\n" + run.errors());
      return run.browser.targets().find((candidate) => candidate.url().startsWith("tavro://app/"));
    },
    60000
  );
}

test("the first start makes account.json with a new device identifier and the second keeps it", async (t) => {
  // Both runs read one account file, named by TAVRO_ACCOUNT_FILE, in a folder that outlives each run's home.
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "tavro-account-"));
  t.after(() => fs.rmSync(folder, { recursive: true, force: true }));
  const file = path.join(folder, "account.json");
  const env = { TAVRO_ACCOUNT_FILE: file };

  const first = await harness.start({ name: "account-first", program: harness.programs.tavro, settings: {}, env });
  await firstWindow(first);
  await harness.eventually("account.json", () => fs.existsSync(file), 30000);
  const text = fs.readFileSync(file, "utf8");
  const record = JSON.parse(text);
  assert.deepEqual(Object.keys(record), ["credential", "vaulted", "device_id", "account"]);
  assert.match(record.device_id, /^[0-9a-f]{32}$/);
  assert.equal(record.credential, null);
  assert.equal(record.vaulted, false);
  assert.equal(record.account, null);
  assert.equal(text, JSON.stringify(record, null, 2));
  assert.equal(fs.statSync(file).mode & 0o777, 0o600);
  assert.equal(first.exited(), null, first.errors());
  await first.stop();

  const second = await harness.start({ name: "account-second", program: harness.programs.tavro, settings: {}, env });
  t.after(() => second.stop());
  await firstWindow(second);
  assert.equal(fs.readFileSync(file, "utf8"), text);
  assert.equal(second.exited(), null, second.errors());
});
