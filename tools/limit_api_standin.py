#!/usr/bin/env python3
"""A loopback stand-in for the agents' model APIs that answers every model request with a
usage limit, so the agents' limit screens can be recorded offline.

  limit_api_standin.py PORT claude five_hour|seven_day RESET_EPOCH
  limit_api_standin.py PORT codex RESET_EPOCH|none

`touch PORT.open` beside this process's working folder to let requests through with a short
reply instead (the limit has reset). Other paths get an empty JSON object.
"""
import json
import os
import sys
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

PORT, TOOL = int(sys.argv[1]), sys.argv[2]
ARGS = sys.argv[3:]


def opened():
    return os.path.exists(f"{PORT}.open")


def sse(events):
    return "".join(f"event: {name}\ndata: {json.dumps(data)}\n\n" for name, data in events).encode()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *args):
        sys.stderr.write("%s %s\n" % (self.command, self.path))

    def send(self, status, body, headers=(), ctype="application/json"):
        self.send_response(status)
        self.send_header("content-type", ctype)
        self.send_header("content-length", str(len(body)))
        for k, v in headers:
            self.send_header(k, v)
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        # Codex asks for a websocket on the same path first; without one it posts.
        if TOOL == "codex" and self.path.split("?")[0].endswith("/responses"):
            return self.send(426, b"{}")
        self.send(200, b"{}")

    def do_HEAD(self):
        self.send(200, b"")

    def do_POST(self):
        length = int(self.headers.get("content-length") or 0)
        self.rfile.read(length)
        path = self.path.split("?")[0]
        if TOOL == "claude" and path.endswith("/messages"):
            return self.claude()
        if TOOL == "codex" and path.endswith("/responses"):
            return self.codex()
        self.send(200, b"{}")

    def claude(self):
        claim, reset = ARGS[0], ARGS[1]
        if opened():
            msg = {"id": "msg_1", "type": "message", "role": "assistant", "model": "claude-sonnet-4-5",
                   "content": [], "stop_reason": None, "stop_sequence": None,
                   "usage": {"input_tokens": 1, "output_tokens": 1}}
            body = sse([("message_start", {"type": "message_start", "message": msg}),
                        ("content_block_start", {"type": "content_block_start", "index": 0,
                                                 "content_block": {"type": "text", "text": ""}}),
                        ("content_block_delta", {"type": "content_block_delta", "index": 0,
                                                 "delta": {"type": "text_delta", "text": "Carrying on."}}),
                        ("content_block_stop", {"type": "content_block_stop", "index": 0}),
                        ("message_delta", {"type": "message_delta", "delta": {"stop_reason": "end_turn"},
                                           "usage": {"output_tokens": 3}}),
                        ("message_stop", {"type": "message_stop"})])
            return self.send(200, body, ctype="text/event-stream")
        body = json.dumps({"type": "error", "error": {"type": "rate_limit_error",
                                                      "message": "Rate limited"}}).encode()
        self.send(429, body, [("anthropic-ratelimit-unified-status", "rejected"),
                              ("anthropic-ratelimit-unified-reset", reset),
                              ("anthropic-ratelimit-unified-representative-claim", claim)])

    def codex(self):
        err = {"type": "usage_limit_reached", "message": "usage limit"}
        if ARGS and ARGS[0] != "none":
            err["resets_at"] = int(ARGS[0])
        # Usage near its end on the window that resets first: the tool offers a cheaper model.
        near = [("x-codex-primary-used-percent", "96"), ("x-codex-primary-window-minutes", "300")]
        if "resets_at" in err:
            near.append(("x-codex-primary-reset-at", str(err["resets_at"])))
        self.send(429, json.dumps({"error": err}).encode(), near)


ThreadingHTTPServer(("127.0.0.1", PORT), Handler).serve_forever()
