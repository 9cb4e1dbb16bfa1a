#!/usr/bin/python3
"""Tests of tools/tiny-store-server over the built tiny store (ctest -L setup): it answers the publishers'
questions of records.json as the publishers' APIs do, and nothing else, and records.json describes the store's
files.

    python3 tools/tiny_store_server_test.py BUILD/tiny-store
"""
import hashlib
import http.client
import json
import ssl
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

SERVER = Path(__file__).resolve().parent / "tiny-store-server"
TINY = None  # the tiny store's folder, from the command line


class TinyStoreServerTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        at = Path(cls.folder.name)
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                        "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", str(at / "key.pem"),
                        "-out", str(at / "cert.pem")], check=True, capture_output=True)
        port_file = at / "port"
        cls.server = subprocess.Popen([sys.executable, str(SERVER), str(TINY / "store"), str(TINY / "records.json"),
                                       str(at / "cert.pem"), str(at / "key.pem"), str(port_file)],
                                      stderr=subprocess.DEVNULL)
        for _ in range(100):
            if port_file.exists() and port_file.read_text():
                break
            time.sleep(0.05)
        cls.port = int(port_file.read_text())
        cls.context = ssl.create_default_context(cafile=str(at / "cert.pem"))
        cls.records = json.loads((TINY / "records.json").read_text(encoding="utf-8"))["files"]

    @classmethod
    def tearDownClass(cls):
        cls.server.terminate()
        cls.server.wait()
        cls.folder.cleanup()

    def ask(self, method, path, body=None):
        connection = http.client.HTTPSConnection("127.0.0.1", self.port, context=self.context, timeout=10)
        try:
            connection.request(method, path, body=body, headers={"Content-Type": "application/json"})
            response = connection.getresponse()
            return response.status, response.read()
        finally:
            connection.close()

    def record(self, publisher, **fields):
        return next(r for r in self.records if r["publisher"] == publisher and
                    all(r[k] == v for k, v in fields.items()))

    def test_records_describe_the_store_files(self):
        self.assertEqual({r["publisher"] for r in self.records}, {"hub", "release", "raw"})
        for r in self.records:
            data = (TINY / "store" / r["store"]).read_bytes()
            self.assertEqual(r["size"], len(data), r["store"])
            self.assertEqual(r["sha256"], hashlib.sha256(data).hexdigest(), r["store"])
            self.assertEqual(r["git_blob"], hashlib.sha1(b"blob %d\0" % len(data) + data).hexdigest(), r["store"])

    def test_the_catalogue_leaves_the_published_files_empty(self):
        catalogue = json.loads((TINY / "catalogue.json").read_text(encoding="utf-8"))
        published = {r["store"] for r in self.records}
        files = [f for c in catalogue["components"] for f in c["files"] if "store" in f and
                 (TINY / "store" / f["store"]).exists()]
        self.assertTrue(files)
        for f in files:
            empty = f["size"] == 0 and f["sha256"] == "0" * 64
            self.assertEqual(empty, f["store"] in published, f["store"])

    def test_a_hub_question_answers_the_paths_it_names(self):
        lfs = self.record("hub", lfs=True)
        in_git = self.record("hub", question=lfs["question"], lfs=False)
        status, body = self.ask("POST", lfs["question"],
                                json.dumps({"paths": [lfs["path"], in_git["path"], "nothing.bin"], "expand": False}))
        self.assertEqual(status, 200)
        self.assertEqual(json.loads(body), [
            {"type": "file", "path": lfs["path"], "size": lfs["size"], "oid": lfs["git_blob"],
             "lfs": {"oid": lfs["sha256"], "size": lfs["size"], "pointerSize": 134}},
            {"type": "file", "path": in_git["path"], "size": in_git["size"], "oid": in_git["git_blob"]},
        ])

    def test_a_release_and_a_raw_file_answer_their_records(self):
        asset = self.record("release")
        status, body = self.ask("GET", asset["question"])
        self.assertEqual(status, 200)
        answer = json.loads(body)
        self.assertEqual(answer["tag_name"], asset["revision"])
        self.assertIn({"name": asset["path"], "size": asset["size"], "digest": "sha256:" + asset["sha256"]},
                      answer["assets"])
        raw = self.record("raw")
        status, body = self.ask("GET", raw["question"])
        self.assertEqual(status, 200)
        self.assertEqual(json.loads(body), {"type": "file", "path": raw["path"], "size": raw["size"],
                                            "sha": raw["git_blob"]})

    def test_only_what_the_records_name_is_answered(self):
        hub = self.record("hub")
        raw = self.record("raw")
        cases = [
            ("POST", "/api/models/someone/else/paths-info/main", json.dumps({"paths": ["a"]}), 404),
            ("POST", hub["question"].replace("/main", "/other"), json.dumps({"paths": [hub["path"]]}), 404),
            ("POST", hub["question"], "not json", 400),
            ("POST", hub["question"], json.dumps({"paths": "a"}), 400),
            ("POST", "/" + hub["store"], "{}", 404),
            ("GET", raw["question"].replace("?ref=", "?ref=x"), None, 404),
            ("GET", "/repos/someone/else/releases/tags/v1", None, 404),
        ]
        for method, path, body, expected in cases:
            with self.subTest(method=method, path=path):
                self.assertEqual(self.ask(method, path, body)[0], expected)

    def test_the_store_files_are_served(self):
        hub = self.record("hub")
        status, body = self.ask("GET", "/" + hub["store"])
        self.assertEqual(status, 200)
        self.assertEqual(body, (TINY / "store" / hub["store"]).read_bytes())


if __name__ == "__main__":
    TINY = Path(sys.argv.pop(1)).resolve()
    unittest.main()
