// Small UI packs for the node tests of the translation runtime and the scripts that read texts through it,
// and a fetch over them that records what was asked and can go offline.
//
//   const net = fakePackFetch();           // window.fetch = net.fetch
//   net.offline = true;                    // every fetch fails
"use strict";

const INDEX = [
  { code: "en", name: "English" },
  { code: "ko", name: "한국어" },
  { code: "ja", name: "日本語" },
  { code: "zh", name: "中文" },
  { code: "es", name: "Español" },
];

const PACKS = {
  en: {
    saved: { window: "Saved meetings", bold: "Saved to <b>{path}</b>" },
    time: { minutes_left: { one: "about {count} minute left", other: "about {count} minutes left" } },
    captions: {
      close_tray: "Close to the tray",
      close_tray_mac: "Close to the menu bar",
      whisper: { no_voice_tip: "No voice yet", no_voice_tip_mac: "No voice yet (Mac)", get_voice: "Get a voice" },
      reverse_unheard: { "on-cpu": "Runs on the CPU", "on-cpu_mac": "Runs on the Mac's CPU", "no-room": "No room" },
    },
    modes: {
      online: { name: "Online meeting", hint: "Calls and meetings in an app" },
      in_person: { name: "In person", hint: "Same room; captions fill the screen" },
      watching: { name: "Watching", hint: "Videos and shows this computer plays" },
      talk: { name: "Presenting", hint: "Listeners follow on their phones" },
      tip: "Mode: {mode}. Switch mode ({keys})",
      tip_phone: "Mode: {mode}. Switch mode",
      keys: "Shortcut: {keys}",
      switched: "Switched to {mode}",
      same_language: "Same-language captions",
      failed: "Couldn't switch the mode. Try again.",
    },
    speak: { mic_denied: "Allow it in System Settings", mic_denied_linux: "Unmute it in the sound settings" },
    only_en: "English only",
    empty: "",
  },
  ko: {
    saved: { window: "저장된 회의" },
    time: { minutes_left: { other: "약 {count}분 남음" } },
    captions: { close_tray: "트레이로 닫기", close_tray_mac: "메뉴 막대로 닫기" },
  },
  ja: { saved: { window: "保存した会議" } },
  zh: { saved: { window: "已保存的会议" } },
  es: { saved: { window: "Reuniones guardadas" } },
};

function fakePackFetch(packs = PACKS, index = INDEX) {
  const net = {
    asked: [],
    offline: false,
    fetch(path) {
      net.asked.push(String(path));
      if (net.offline) return Promise.reject(new TypeError("offline"));
      const name = String(path).replace(/^.*i18n\//, "");
      let body;
      if (name === "index.json") body = index;
      else if (name.endsWith(".json") && packs[name.slice(0, -5)]) body = packs[name.slice(0, -5)];
      if (body === undefined) return Promise.resolve({ ok: false, status: 404, json: () => Promise.reject(new Error("404")) });
      const copy = JSON.parse(JSON.stringify(body));
      return Promise.resolve({ ok: true, status: 200, json: () => Promise.resolve(copy) });
    },
  };
  return net;
}

module.exports = { INDEX, PACKS, fakePackFetch };
