#!/usr/bin/env python3
"""A loopback stand-in for the agents' model APIs, so the agents' screens can be recorded offline.

  model_api_standin.py PORT claude tool|question|slow
  model_api_standin.py PORT claude five_hour|seven_day RESET_EPOCH
  model_api_standin.py PORT codex RESET_EPOCH|none

With tool|question|slow every streamed request of Claude's main conversation (the one that offers
many tools) gets a fixed answer: `tool` asks to run a Bash command that needs permission,
`question` asks a question with the question tool, `slow` answers after FIRST_DELAY seconds word
by word, WORD_DELAY apart. A request carrying a tool's result, and the side requests (titles and
the like), get "Done.".

Otherwise every model request gets a usage limit until RESET_EPOCH has passed (Claude), or until
`touch PORT.open` beside this process's working folder; then requests go through with a short
reply instead (the limit has reset). Other paths get an empty JSON object.
"""
import json
import os
import sys
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

PORT, TOOL = int(sys.argv[1]), sys.argv[2]
ARGS = sys.argv[3:]


ANSWERS = ("tool", "question", "slow")


def answer_blocks(request):
    messages = request.get("messages") or [{}]
    content = messages[-1].get("content")
    result = isinstance(content, list) and any(isinstance(c, dict) and c.get("type") == "tool_result" for c in content)
    if len(request.get("tools") or []) <= 3 or (result and ARGS[0] != "slow"):
        return [("text", "Done.")]
    if ARGS[0] == "tool":
        return [("text", "I will remove the old log."),
                ("tool_use", "Bash", {"command": "rm -f old.log", "description": "Remove the old log"})]
    if ARGS[0] == "question":
        return [("tool_use", "AskUserQuestion", {"questions": [{
            "question": "Which colour should the button be?", "header": "Colour", "multiSelect": False,
            "options": [{"label": "Red", "description": "A red button"},
                        {"label": "Blue", "description": "A blue button"}]}]})]
    return [("slow", ("Here is a longer answer that streams slowly so the spinner and the text keep changing " * 3).split())]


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
        body = self.rfile.read(length)
        path = self.path.split("?")[0]
        if TOOL == "claude" and ARGS[0] in ANSWERS:
            if "count_tokens" in path:
                return self.send(200, b'{"input_tokens": 10}')
            if path.endswith("/messages"):
                return self.answer(json.loads(body or b"{}"))
        if TOOL == "claude" and path.endswith("/messages"):
            return self.claude()
        if TOOL == "codex" and path.endswith("/responses"):
            return self.codex()
        self.send(200, b"{}")

    def event(self, name, data):
        self.wfile.write(f"event: {name}\ndata: {json.dumps(data)}\n\n".encode())
        self.wfile.flush()

    def answer(self, request):
        model = request.get("model", "model")
        if not request.get("stream"):
            return self.send(200, json.dumps({
                "id": "msg_1", "type": "message", "role": "assistant", "model": model,
                "content": [{"type": "text", "text": "Title"}], "stop_reason": "end_turn",
                "stop_sequence": None, "usage": {"input_tokens": 5, "output_tokens": 1}}).encode())
        self.send_response(200)
        self.send_header("content-type", "text/event-stream")
        self.send_header("connection", "close")
        self.end_headers()
        self.event("message_start", {"type": "message_start", "message": {
            "id": "msg_1", "type": "message", "role": "assistant", "model": model, "content": [],
            "stop_reason": None, "stop_sequence": None, "usage": {"input_tokens": 20, "output_tokens": 1}}})
        stop = "end_turn"
        for i, (kind, *rest) in enumerate(answer_blocks(request)):
            if kind == "tool_use":
                stop = "tool_use"
                name, args = rest
                self.event("content_block_start", {"type": "content_block_start", "index": i, "content_block": {
                    "type": "tool_use", "id": f"toolu_0{i}", "name": name, "input": {}}})
                self.event("content_block_delta", {"type": "content_block_delta", "index": i, "delta": {
                    "type": "input_json_delta", "partial_json": json.dumps(args)}})
            else:
                words = rest[0].split() if kind == "text" else rest[0]
                if kind == "slow":
                    time.sleep(float(os.environ.get("FIRST_DELAY", "4")))
                self.event("content_block_start", {"type": "content_block_start", "index": i,
                                                   "content_block": {"type": "text", "text": ""}})
                for word in words:
                    self.event("content_block_delta", {"type": "content_block_delta", "index": i,
                                                       "delta": {"type": "text_delta", "text": word + " "}})
                    if kind == "slow":
                        time.sleep(float(os.environ.get("WORD_DELAY", "0.2")))
            self.event("content_block_stop", {"type": "content_block_stop", "index": i})
        self.event("message_delta", {"type": "message_delta", "delta": {"stop_reason": stop, "stop_sequence": None},
                                     "usage": {"output_tokens": 30}})
        self.event("message_stop", {"type": "message_stop"})
        self.close_connection = True

    def claude(self):
        claim, reset = ARGS[0], ARGS[1]
        if opened() or time.time() >= int(reset):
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
