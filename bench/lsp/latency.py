#!/usr/bin/env python3
"""How long vornkit lsp takes from a change of a 10,000-line document to its
diagnostics: the target is 100 ms.

Starts the server as an editor does, opens a generated script of LINES lines
(procedures stored in variables, loops, a misspelt keyword every hundred
lines, so that there are diagnostics to send), then makes ROUNDS changes of
each kind and times, for each, from the moment the change is written to the
moment the server's publishDiagnostics for that version has been read whole:
  incremental  one word of a middle line replaced, as editors send a keystroke
  full         the whole text sent again, as a client without incremental
               changes does
Prints the minimum, median and maximum of each, and exits 1 when a median
misses the target.

Usage: bench/lsp/latency.py [--vornkit build/vornkit] [--lines 10000]
                            [--rounds 50] [--target-ms 100]
"""
import argparse
import json
import os
import pathlib
import statistics
import subprocess
import sys
import time

REPO = pathlib.Path(__file__).resolve().parents[2]


def script(lines):
    """A script of `lines` lines in chunks of ten: a procedure, its call in
    a loop, reads and stores, and in every tenth chunk a misspelt keyword."""
    out = []
    chunk = 0
    while len(out) < lines:
        i = chunk
        out += [
            f"total{i} 0 = ;",
            f"step{i} {{",
            f"  total{i} total{i} $ n{i} $ + = ;",
            f"  n{i} n{i} $ 1 - = ;",
            "} = ;",
            f"n{i} {i % 97} = ;",
            f"{{ step{i} $ ! }} {{ n{i} $ 0 > }} while",
            f"\"chunk {i}: \" total{i} $ . " + ("prinln" if i % 10 == 0 else "println"),
            f"{{ a comment about chunk {i} }} 0 if",
            f"x{i} {{ 1 2 + }} = ; x{i} $ ! int println",
        ]
        chunk += 1
    return "\n".join(out[:lines]) + "\n"


class Server:
    def __init__(self, vornkit):
        self.process = subprocess.Popen([vornkit, "lsp"], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, bufsize=0)

    def send(self, message):
        body = json.dumps(message).encode()
        self.process.stdin.write(b"Content-Length: %d\r\n\r\n" % len(body) + body)

    def receive(self):
        length = None
        while True:
            line = self.process.stdout.readline()
            if not line:
                raise RuntimeError("the server ended")
            if line in (b"\r\n", b"\n"):
                break
            name, _, value = line.decode().partition(":")
            if name.lower() == "content-length":
                length = int(value)
        body = b""
        while len(body) < length:
            body += self.process.stdout.read(length - len(body))
        return json.loads(body)

    def diagnostics_of(self, version):
        while True:
            message = self.receive()
            if (message.get("method") == "textDocument/publishDiagnostics" and
                    message["params"].get("version") == version):
                return message["params"]["diagnostics"]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--vornkit", default=str(REPO / "build" / "vornkit"))
    parser.add_argument("--lines", type=int, default=10000)
    parser.add_argument("--rounds", type=int, default=50)
    parser.add_argument("--target-ms", type=float, default=100.0)
    options = parser.parse_args()
    if not os.access(options.vornkit, os.X_OK):
        sys.exit(f"latency.py: no vornkit at {options.vornkit} (build it, or give --vornkit)")

    text = script(options.lines)
    lines = text.split("\n")
    uri = "file:///bench/latency.vorn"
    server = Server(options.vornkit)
    server.send({"jsonrpc": "2.0", "id": 1, "method": "initialize",
                 "params": {"processId": os.getpid(), "capabilities": {}}})
    server.receive()
    server.send({"jsonrpc": "2.0", "method": "initialized", "params": {}})
    start = time.perf_counter()
    server.send({"jsonrpc": "2.0", "method": "textDocument/didOpen", "params": {"textDocument": {
        "uri": uri, "languageId": "vorn", "version": 1, "text": text}}})
    found = len(server.diagnostics_of(1))
    opened = (time.perf_counter() - start) * 1000
    print(f"{options.lines} lines, {len(text)} bytes, {found} diagnostics; "
          f"open to diagnostics: {opened:.1f} ms")

    version = 1
    results = {}
    middle = options.lines // 2
    # A line whose misspelt keyword each change mends or brings back, so
    # that the diagnostics change every time.
    misspelt = next(n for n in range(middle, len(lines)) if lines[n].endswith("prinln"))
    column = len(lines[misspelt]) - len("prinln")
    for kind in ("incremental", "full"):
        times = []
        word = "prinln"
        for _ in range(options.rounds):
            version += 1
            new = "println" if word == "prinln" else "prinln"
            if kind == "incremental":
                changes = [{"range": {"start": {"line": misspelt, "character": column},
                                      "end": {"line": misspelt, "character": column + len(word)}},
                            "text": new}]
            else:
                lines[misspelt] = lines[misspelt][:column] + new
                changes = [{"text": "\n".join(lines)}]
            word = new
            start = time.perf_counter()
            server.send({"jsonrpc": "2.0", "method": "textDocument/didChange", "params": {
                "textDocument": {"uri": uri, "version": version}, "contentChanges": changes}})
            server.diagnostics_of(version)
            times.append((time.perf_counter() - start) * 1000)
        results[kind] = times
        print(f"{kind:>12}: min {min(times):6.1f} ms, median {statistics.median(times):6.1f} ms, "
              f"max {max(times):6.1f} ms over {len(times)} changes")

    server.send({"jsonrpc": "2.0", "id": 2, "method": "shutdown"})
    server.receive()
    server.send({"jsonrpc": "2.0", "method": "exit"})
    server.process.wait(timeout=10)
    missed = [kind for kind, times in results.items()
              if statistics.median(times) > options.target_ms]
    if missed:
        print(f"missed the target of {options.target_ms:.0f} ms: {', '.join(missed)}")
        return 1
    print(f"within the target of {options.target_ms:.0f} ms")
    return 0


if __name__ == "__main__":
    sys.exit(main())
