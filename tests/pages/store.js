// The tiny model store served over HTTPS on 127.0.0.1 for the page and program tests: a CA made here (the program
// trusts it through SSL_CERT_FILE), the store's files with ranges at a rate the test sets, and a fault a test sets
// for the requests of some files until it clears it: their bytes changed (a wrong digest) or their connection
// cut half-way.
//
//   const keys = store.certificates();
//   const served = await store.serve(keys, STORE_FOLDER, 0).ready;    // served.address: "https://127.0.0.1:<port>"
//   served.fault = { file: /\.gguf$/, kind: "corrupt" };             // or "cut"; served.faulted counts them
//   served.hold();  ...  served.release();                          // answers wait in between
//   await served.stop();
"use strict";
const { execFileSync } = require("node:child_process");
const fs = require("node:fs");
const https = require("node:https");
const os = require("node:os");
const path = require("node:path");

// certificates: a CA and a server certificate for 127.0.0.1 signed by it, in a folder of their own (`dir`).
function certificates() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "tavro-store-ca-"));
  const at = (name) => path.join(dir, name);
  const ssl = (...args) => execFileSync("openssl", args, { stdio: "ignore" });
  ssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=Tavro test store CA", "-keyout", at("ca.key"), "-out", at("ca.pem"));
  ssl("req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1", "-keyout", at("server.key"), "-out", at("server.csr"));
  fs.writeFileSync(at("server.ext"), "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
  ssl("x509", "-req", "-in", at("server.csr"), "-CA", at("ca.pem"), "-CAkey", at("ca.key"), "-CAcreateserial", "-days", "2", "-extfile", at("server.ext"), "-out", at("server.pem"));
  return { dir, ca: at("ca.pem"), key: fs.readFileSync(at("server.key")), cert: fs.readFileSync(at("server.pem")) };
}

function withResolvers() {
  let resolve;
  const promise = new Promise((r) => (resolve = r));
  return { promise, resolve };
}

// serve: the files of `folder` with ranges, `rate` bytes a second (0: as fast as it goes). `requests` lists the
// paths asked for, in order.
function serve(keys, folder, rate) {
  const root = path.resolve(folder);
  const sockets = new Set();
  const store = { rate, address: "", fault: null, faulted: 0, requests: [] };
  let held = null;
  store.hold = () => {
    if (!held) held = withResolvers();
  };
  store.release = () => {
    if (held) held.resolve();
    held = null;
  };
  const server = https.createServer({ key: keys.key, cert: keys.cert }, async (request, response) => {
    if (held) await held.promise;
    const name = decodeURIComponent(new URL(request.url, "https://127.0.0.1").pathname);
    store.requests.push(name);
    const file = path.resolve(root, "." + name);
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    let data = fs.readFileSync(file);
    const fault = store.fault && store.fault.file.test(name) ? store.fault : null;
    if (fault) store.faulted += 1;
    if (fault && fault.kind === "corrupt") {
      data = Buffer.from(data);
      data[data.length >> 1] ^= 0xff; // same size, other bytes
    }
    const range = /^bytes=(\d+)-(\d*)$/.exec(request.headers.range || "");
    let from = 0;
    let to = data.length;
    if (range) {
      from = Number(range[1]);
      to = range[2] ? Number(range[2]) + 1 : data.length;
      response.writeHead(206, { "Content-Length": to - from, "Content-Range": "bytes " + from + "-" + (to - 1) + "/" + data.length });
    } else response.writeHead(200, { "Content-Length": data.length });
    const part = data.subarray(from, to);
    const cutAt = fault && fault.kind === "cut" ? part.length >> 1 : Infinity;
    let at = 0;
    const step = 65536;
    const more = () => {
      if (response.destroyed) return;
      if (at >= cutAt) return response.socket && response.socket.destroy();
      if (at >= part.length) return response.end();
      const end = Math.min(at + step, part.length, cutAt);
      response.write(part.subarray(at, end));
      at = end;
      if (store.rate > 0) setTimeout(more, (step / store.rate) * 1000);
      else setImmediate(more);
    };
    more();
  });
  server.on("connection", (socket) => {
    sockets.add(socket);
    socket.on("close", () => sockets.delete(socket));
  });
  store.ready = new Promise((resolve) =>
    server.listen(0, "127.0.0.1", () => {
      store.address = "https://127.0.0.1:" + server.address().port;
      resolve(store);
    })
  );
  store.stop = () =>
    new Promise((resolve) => {
      for (const socket of sockets) socket.destroy();
      server.close(() => resolve());
    });
  return store;
}

module.exports = { certificates, serve };
