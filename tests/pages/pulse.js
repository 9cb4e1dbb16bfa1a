// A PulseAudio daemon of a page test's own, on a socket in a private folder, with null sinks: the program reaches
// it through PULSE_SERVER. A sink's monitor can stand as the default microphone, so what is played into the sink
// is what the program hears.
"use strict";
const fs = require("node:fs");
const path = require("node:path");
const { spawn, execFileSync } = require("node:child_process");
const harness = require("./harness");

function onPath(name) {
  return (process.env.PATH || "/usr/bin:/bin").split(":").some((dir) => dir && fs.existsSync(path.join(dir, name)));
}

// pulseDaemon: the daemon in `folder` (mode 0700) with `sinks` ({name, description}); `microphone` names the sink
// whose monitor is the default source. stop() ends it.
async function pulseDaemon(folder, sinks, microphone = null) {
  const script = path.join(folder, "daemon.pa");
  const socket = path.join(folder, "native");
  let text = "load-module module-native-protocol-unix auth-anonymous=1 socket=" + socket + "\n";
  for (const sink of sinks) {
    text += `load-module module-null-sink sink_name=${sink.name} rate=48000 channels=2 sink_properties="device.description=${sink.description}"\n`;
  }
  if (microphone) text += `set-default-source ${microphone}.monitor\n`;
  fs.writeFileSync(script, text);
  const env = { ...process.env, HOME: folder, XDG_RUNTIME_DIR: folder, PULSE_RUNTIME_PATH: folder };
  const daemon = spawn("pulseaudio", ["-n", "-F", script, "--exit-idle-time=-1", "--daemonize=no", "--log-target=file:" + path.join(folder, "log")], {
    env, stdio: "ignore",
  });
  await harness.eventually("the PulseAudio socket", () => fs.existsSync(socket), 30000);
  const server = "unix:" + socket;
  return {
    server,
    // play: a paplay stream of a long tone into the sink, as an application playing sound, named as a player
    // names itself to the sound server (paplay's own name is its program's).
    play(sink) {
      const wav = path.join(folder, "tone.wav");
      if (!fs.existsSync(wav)) execFileSync("sox", ["-n", "-r", "48000", "-c", "2", "-b", "16", wav, "synth", "120", "sine", "440", "vol", "0.2"]);
      return spawn("paplay", ["--server=" + server, "--device=" + sink, "--client-name=Music Player", wav], { env, stdio: "ignore" });
    },
    // playFile: a paplay stream of the sound file `wav` into the sink.
    playFile(sink, wav) {
      return spawn("paplay", ["--server=" + server, "--device=" + sink, wav], { env, stdio: "ignore" });
    },
    stop: () => daemon.kill("SIGTERM"),
  };
}

module.exports = { onPath, pulseDaemon };
