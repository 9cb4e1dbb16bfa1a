// Global shortcuts as the pages handle them: a key press to its stored form ("CommandOrControl+Shift+KeyK"),
// and a stored form to the caps the screens show ("Ctrl+Shift+K"). On this system pages pass `mac` false.
//
//   input.value = keyLabel(keysFromEvent(event, false), false);
"use strict";

// Codes that are never the key of a shortcut.
const SHORTCUT_MODIFIERS = new Set([
  "ControlLeft", "ControlRight", "ShiftLeft", "ShiftRight", "AltLeft", "AltRight",
  "MetaLeft", "MetaRight", "OSLeft", "OSRight",
  "CapsLock", "NumLock", "ScrollLock", "Fn", "FnLock",
]);

// What a key's cap reads, by key-event code.
const SHORTCUT_KEY_NAMES = {
  Space: "Space", Period: ".", Comma: ",", Slash: "/", Backslash: "\\", Semicolon: ";", Quote: "'",
  BracketLeft: "[", BracketRight: "]", Minus: "-", Equal: "=", Backquote: "`",
  ArrowUp: "↑", ArrowDown: "↓", ArrowLeft: "←", ArrowRight: "→",
  Escape: "Esc", Enter: "Enter", Tab: "Tab", Backspace: "Backspace", Delete: "Delete", Insert: "Insert",
  Home: "Home", End: "End", PageUp: "Page Up", PageDown: "Page Down", PrintScreen: "Print Screen", Pause: "Pause",
  NumpadAdd: "Num +", NumpadSubtract: "Num -", NumpadMultiply: "Num *", NumpadDivide: "Num /",
  NumpadDecimal: "Num .", NumpadEnter: "Num Enter",
};

// isMacPlatform: whether the page runs on macOS.
function isMacPlatform() {
  if (typeof navigator !== "object" || !navigator) return false;
  return /Mac/.test(navigator.platform || navigator.userAgent || "");
}

// modifiersFromEvent: the modifiers held, in the stored order.
function modifiersFromEvent(event, mac) {
  const held = [];
  if (mac ? event.metaKey : event.ctrlKey) held.push("CommandOrControl");
  if (mac && event.ctrlKey) held.push("Control");
  if (event.altKey) held.push("Alt");
  if (event.shiftKey) held.push("Shift");
  if (!mac && event.metaKey) held.push("Super");
  return held;
}

// keysFromEvent: the stored form of a key press, or "" while only modifiers are down.
function keysFromEvent(event, mac) {
  const code = event && event.code;
  if (!code || code === "Unidentified" || SHORTCUT_MODIFIERS.has(code)) return "";
  return modifiersFromEvent(event, mac).concat(code).join("+");
}

// keyName: what one key's cap reads.
function keyName(code) {
  const name = String(code == null ? "" : code);
  if (Object.prototype.hasOwnProperty.call(SHORTCUT_KEY_NAMES, name)) return SHORTCUT_KEY_NAMES[name];
  let m = /^Key([A-Za-z])$/.exec(name);
  if (m) return m[1].toUpperCase();
  m = /^Digit([0-9])$/.exec(name);
  if (m) return m[1];
  m = /^Numpad([0-9])$/.exec(name);
  if (m) return "Num " + m[1];
  if (/^[Ff][0-9]{1,2}$/.test(name)) return name.toUpperCase();
  if ([...name].length === 1) return name.toUpperCase();
  return name;
}

const SHORTCUT_CAPS = {
  windows: [
    ["Ctrl", ["control", "ctrl", "commandorcontrol", "commandorctrl", "cmdorctrl", "cmdorcontrol"]],
    ["Win", ["super", "command", "cmd"]],
    ["Alt", ["alt", "option"]],
    ["Shift", ["shift"]],
  ],
  mac: [
    ["⌃", ["control", "ctrl"]],
    ["⌥", ["alt", "option"]],
    ["⇧", ["shift"]],
    ["⌘", ["commandorcontrol", "commandorctrl", "cmdorctrl", "cmdorcontrol", "super", "command", "cmd"]],
  ],
};

// keyParts: the caps of a stored shortcut, modifiers in the platform's order, then the key.
function keyParts(keys, mac) {
  const pieces = String(keys == null ? "" : keys)
    .split("+")
    .map((p) => p.trim())
    .filter((p) => p !== "");
  if (pieces.length === 0) return [];
  const key = pieces.pop();
  const held = new Set(pieces.map((p) => p.toLowerCase()));
  const caps = [];
  for (const [cap, names] of SHORTCUT_CAPS[mac ? "mac" : "windows"]) {
    if (names.some((n) => held.has(n))) caps.push(cap);
  }
  caps.push(keyName(key));
  return caps;
}

// keyLabel: the shortcut as one line of text.
function keyLabel(keys, mac) {
  return keyParts(keys, mac).join(mac ? "" : "+");
}
