#!/usr/bin/env python3
"""A loopback stand-in for the agents' model APIs, so the agents' screens can be recorded offline.

  model_api_standin.py PORT claude tool|question|slow
  model_api_standin.py PORT claude lead
  model_api_standin.py PORT claude five_hour|seven_day RESET_EPOCH [daily]
  model_api_standin.py PORT codex RESET_EPOCH|none [daily]

With tool|question|slow every streamed request of Claude's main conversation (the one that offers
many tools) gets a fixed answer: `tool` asks to run a Bash command that needs permission
(`rm -f old.log`, or the command in STANDIN_BASH_COMMAND when that is set), `question` asks a
question with the question tool, `slow` answers after FIRST_DELAY seconds word by word,
WORD_DELAY apart. A request carrying a tool's result, and the side requests (titles and
the like), get "Done.".

With `lead` the main conversation is a lead that directs one worker through Quillmesh's workers
tools: it loads them with the tool search (claude defers MCP tools behind it), calls start_worker
with LEAD_TASK, waits until the worker's first request has been answered, reads the worker's reply
with read_worker and says what it was. The conversation whose first message holds LEAD_TASK is the
worker: it answers LEAD_REPLY. Each step is written to standard error.

Otherwise every model request gets a usage limit until RESET_EPOCH has passed (Claude), or until
`touch PORT.open` beside this process's working folder; then requests go through with a short
reply instead (the limit has reset). With `daily` the limit never lifts: once its reset has passed,
the next request gets the same limit a day later (the same time of day in the message). Other
paths get an empty JSON object.
"""
import json
import os
import re
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

PORT, TOOL = int(sys.argv[1]), sys.argv[2]
ARGS = sys.argv[3:]


ANSWERS = ("tool", "question", "slow", "lead")

LEAD_TASK = os.environ.get("LEAD_TASK", "Reply with the one word pineapple.")
LEAD_REPLY = os.environ.get("LEAD_REPLY", "pineapple")
worker_answered = threading.Event()


def log(text):
    sys.stderr.write("%s %s\n" % (time.strftime("%H:%M:%S"), text))
    sys.stderr.flush()


def blocks_of(messages, kind):
    for m in messages:
        content = m.get("content")
        if isinstance(content, list):
            yield from (c for c in content if isinstance(c, dict) and c.get("type") == kind)


def result_text(block):
    content = block.get("content")
    if isinstance(content, list):
        return "".join(c.get("text", "") for c in content if isinstance(c, dict))
    return str(content or "")


def lead_blocks(request):
    """The next step of the lead, or of the worker when the conversation began with the task."""
    messages = request.get("messages") or []
    if messages and LEAD_TASK in json.dumps(messages[0].get("content")):
        log("worker: its first request holds the task; it answers %r" % LEAD_REPLY)
        worker_answered.set()
        return [("text", LEAD_REPLY)]
    uses = list(blocks_of(messages, "tool_use"))
    results = {b.get("tool_use_id"): result_text(b) for b in blocks_of(messages, "tool_result")}
    names = [u.get("name") for u in uses]
    tools = [t.get("name") for t in request.get("tools") or []]
    start, read = "mcp__quillmesh__start_worker", "mcp__quillmesh__read_worker"
    if start not in names:
        if "ToolSearch" in tools and "ToolSearch" not in names:
            log("lead: loads the workers tools with the tool search")
            return [("tool_use", "ToolSearch", {"query": "select:%s,%s" % (start, read)})]
        log("lead: calls start_worker")
        return [("text", "I will hand this to a worker."),
                ("tool_use", start, {"title": "Fruit", "task": LEAD_TASK, "role": "Helper"})]
    started = results.get(next(u for u in uses if u.get("name") == start).get("id"), "")
    found = re.search(r'"worker_id":\s*(\d+)', started)
    if not found:
        log("lead: start_worker answered without a worker: %s" % started)
        return [("text", "No worker: " + started)]
    reads = [results.get(u.get("id"), "") for u in uses if u.get("name") == read]
    if reads:
        log("lead: read_worker answered: %s" % reads[-1])
    if not reads or ('"latest_reply":""' in reads[-1].replace(" ", "") and len(reads) < 20):
        if not reads:
            log("lead: start_worker answered: %s" % started)
            worker_answered.wait(180)
        time.sleep(2)
        return [("tool_use", read, {"worker_id": int(found.group(1))})]
    return [("text", "The worker replied: " + reads[-1])]


def answer_blocks(request):
    messages = request.get("messages") or [{}]
    content = messages[-1].get("content")
    result = isinstance(content, list) and any(isinstance(c, dict) and c.get("type") == "tool_result" for c in content)
    if len(request.get("tools") or []) <= 3 or (result and ARGS[0] not in ("slow", "lead")):
        return [("text", "Done.")]
    if ARGS[0] == "lead":
        return lead_blocks(request)
    if ARGS[0] == "tool":
        command = os.environ.get("STANDIN_BASH_COMMAND")
        if command:
            return [("text", "I will run `%s`." % command),
                    ("tool_use", "Bash", {"command": command, "description": "Run " + command})]
        return [("text", "I will remove the old log."),
                ("tool_use", "Bash", {"command": "rm -f old.log", "description": "Remove the old log"})]
    if ARGS[0] == "question":
        return [("tool_use", "AskUserQuestion", {"questions": [{
            "question": "Which colour should the button be?", "header": "Colour", "multiSelect": False,
            "options": [{"label": "Red", "description": "A red button"},
                        {"label": "Blue", "description": "A blue button"}]}]})]
    return [("slow", ("Here is a longer answer that streams slowly so the spinner and the text keep changing " * 3).split())]


def daily(reset, rest):
    """The reset as a string; with `daily`, the next one at that time of day still ahead."""
    reset = int(reset)
    while rest[:1] == ["daily"] and time.time() >= reset:
        reset += 86400
    return str(reset)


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
                # Ids unique within the conversation: claude keeps one result per id.
                use_id = "toolu_%d_%d" % (len(request.get("messages") or []), i)
                self.event("content_block_start", {"type": "content_block_start", "index": i, "content_block": {
                    "type": "tool_use", "id": use_id, "name": name, "input": {}}})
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
        claim, reset = ARGS[0], daily(ARGS[1], ARGS[2:])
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
        if opened():
            rid = "resp_%d" % int(time.time() * 1000)
            body = sse([("response.created", {"type": "response.created", "response": {"id": rid}}),
                        ("response.output_item.done", {"type": "response.output_item.done", "item": {
                            "type": "message", "role": "assistant", "id": "msg_" + rid,
                            "content": [{"type": "output_text", "text": "Carrying on."}]}}),
                        ("response.completed", {"type": "response.completed", "response": {"id": rid, "usage": {
                            "input_tokens": 1, "input_tokens_details": None, "output_tokens": 1,
                            "output_tokens_details": None, "total_tokens": 2}}})])
            return self.send(200, body, ctype="text/event-stream")
        err = {"type": "usage_limit_reached", "message": "usage limit"}
        if ARGS and ARGS[0] != "none":
            err["resets_at"] = int(daily(ARGS[0], ARGS[1:]))
        # Usage near its end on the window that resets first: the tool offers a cheaper model.
        near = [("x-codex-primary-used-percent", "96"), ("x-codex-primary-window-minutes", "300")]
        if "resets_at" in err:
            near.append(("x-codex-primary-reset-at", str(err["resets_at"])))
        self.send(429, json.dumps({"error": err}).encode(), near)


ThreadingHTTPServer(("127.0.0.1", PORT), Handler).serve_forever()
