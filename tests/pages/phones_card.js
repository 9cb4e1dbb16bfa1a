// What the phones tests share: a WAV of speech for a phone's fake microphone, the captions window's phones card
// started from the More menu, and what the card and a phone's microphone page show.
//
//   const url = await phonesStarted(page);            // the link the card shows
//   const { rows } = await card(page);                // [["Phone 1", "English"]]
"use strict";
const { execFileSync } = require("node:child_process");
const path = require("node:path");
const harness = require("./harness");

// speech: a WAV of espeak-ng saying `text` in English, which a fake microphone plays in a loop.
function speech(folder, text = "Good morning everyone, this is the phone by the window speaking to the meeting.") {
  const file = path.join(folder, "speech.wav");
  execFileSync("espeak-ng", ["-v", "en", "-s", "150", "-w", file, text]);
  return file;
}

// phonesStarted: the phones card opened from the More menu and started; resolves to the link it shows.
async function phonesStarted(page) {
  await page.evaluate(() => document.getElementById("more-tool").click());
  await harness.eventually("the menu open", () => page.evaluate(() => !document.getElementById("more-menu").hidden));
  await page.evaluate(() => document.querySelector('#more-menu [data-src="phones-tool"]').click());
  await harness.eventually("the phones card", () => page.evaluate(() => !document.getElementById("phones").hidden), 15000);
  await page.evaluate(() => document.getElementById("phones-start").click());
  await harness.eventually("the link", () => page.evaluate(() => !document.getElementById("phones-on").hidden), 20000);
  return page.evaluate(() => document.getElementById("phones-url").textContent);
}

// card: what the phones card shows now.
function card(page) {
  return page.evaluate(() => ({
    hidden: document.getElementById("phones").hidden,
    on: !document.getElementById("phones-on").hidden,
    pill: document.getElementById("phones-pill").hidden ? null : document.querySelector("#phones-pill span").textContent,
    rows: [...document.querySelectorAll("#phones-list .phone-row")].map((r) => [r.querySelector("b").textContent, r.querySelector("span").textContent]),
    speaking: [...document.querySelectorAll("#phones-list .phone-row small")].map((s) => s.textContent),
    trusted: document.getElementById("phones-trusted").textContent,
  }));
}

// mic: what the phone page shows now.
function mic(tab) {
  return tab.evaluate(() => ({
    join: !document.getElementById("join").hidden,
    room: !document.getElementById("room").hidden,
    status: document.getElementById("status").textContent,
    talk: document.getElementById("talk").className,
    note: document.getElementById("note").hidden ? null : document.getElementById("note").textContent,
    joinNote: document.getElementById("join-note").hidden ? null : document.getElementById("join-note").textContent,
    languages: [...document.querySelectorAll("#langs button")].map((b) => b.dataset.lang),
    lines: [...document.querySelectorAll("#lines .line")].map((l) => l.textContent),
    lang: document.documentElement.lang,
  }));
}

module.exports = { speech, phonesStarted, card, mic };
