// The fixed Python part of the exported inspection script: the embedded records, the summary
// printer, the replay through one program's agent session folder, and the command line.
// %1 to %4 are filled in one pass by TirvelAiChatScript::build; the text holds no other
// percent sign followed by a digit.

#include "AiChatScript.h"

namespace {

// Holds the Python text that follows the script's header. Four base64 placeholders decode into the
// request, response and tool-call records and the transcript, and main prints a summary of them on
// every run. With --replay, one program process is started on a temporary session folder, and each
// recorded tool call is sent as a request file that is renamed into place once written, and its
// response is polled for with bounded waits. Calls refused in the chat are skipped, the replay
// stops at the first response whose ok is not true, and the requests, responses and program output
// stay in the temporary folder.
const char kScriptBody[] = R"PY(

import argparse
import base64
import json
import pathlib
import shutil
import subprocess
import sys
import tempfile
import time

REQUEST_AUDIT = json.loads(base64.b64decode("%1").decode("utf-8"))
RESPONSE_AUDIT = json.loads(base64.b64decode("%2").decode("utf-8"))
TOOL_CALLS = json.loads(base64.b64decode("%3").decode("utf-8"))
TRANSCRIPT = base64.b64decode("%4").decode("utf-8")

# The replay runs every step in one program process, served through an agent session folder,
# so that a step can use what an earlier step made. Each wait is bounded.
SESSION_CLIENT_ID = "tirvel-ai-chat-replay"
STARTUP_TIMEOUT_SECONDS = 120
ACTION_TIMEOUT_SECONDS = 600
SHUTDOWN_TIMEOUT_SECONDS = 60
POLL_INTERVAL_SECONDS = 0.05


def _text(record, key):
    value = record.get(key) if isinstance(record, dict) else None
    return "" if value is None else str(value)


def print_summary():
    print("=== Tirvel AI Chat Export ===")
    print(f"Requests: {len(REQUEST_AUDIT)}")
    print(f"Responses: {len(RESPONSE_AUDIT)}")
    print(f"Tool calls: {len(TOOL_CALLS)}")
    if TOOL_CALLS:
        print("Tools:")
        for index, record in enumerate(TOOL_CALLS, start=1):
            print(f"  {index}. {_text(record, 'tool_name')} -> {_text(record, 'action')}")
    print()
    print("=== Transcript ===")
    print(TRANSCRIPT)


def _read_json_object(path):
    # None until the file is there whole; the program replaces its files in one step, but a
    # reader on another system may still meet a file being swapped.
    try:
        with open(path, "r", encoding="utf-8") as handle:
            value = json.load(handle)
    except (OSError, ValueError):
        return None
    return value if isinstance(value, dict) else None


def _write_json(path, value):
    with open(path, "w", encoding="utf-8") as handle:
        json.dump(value, handle, indent=2, ensure_ascii=False)


class _Session:
    """One running Tirvel serving a session folder, and the files its output goes to."""

    def __init__(self, tirvel_exe, temp_root, working_dir):
        self.root = temp_root / "session"
        self.session_id = ""
        self.stdout_path = temp_root / "tirvel_stdout.txt"
        self.stderr_path = temp_root / "tirvel_stderr.txt"
        # Files, not pipes: a chatty program can never block on a full pipe.
        with open(self.stdout_path, "wb") as out, open(self.stderr_path, "wb") as err:
            self.process = subprocess.Popen(
                [str(tirvel_exe), "--agent-session-root", str(self.root)],
                cwd=working_dir or None,
                stdin=subprocess.DEVNULL,
                stdout=out,
                stderr=err,
            )

    def _wait_for(self, read, timeout, what):
        deadline = time.monotonic() + timeout
        while True:
            value = read()
            if value is not None:
                return value
            code = self.process.poll()
            if code is not None:
                value = read()
                if value is not None:
                    return value
                raise RuntimeError(f"Tirvel exited with code {code} while waiting for {what}")
            if time.monotonic() >= deadline:
                raise TimeoutError(f"No {what} within {timeout} seconds")
            time.sleep(POLL_INTERVAL_SECONDS)

    def wait_until_running(self):
        manifest_path = self.root / "session_manifest.json"

        def read_session_id():
            manifest = _read_json_object(manifest_path)
            if manifest and manifest.get("state") == "running" and manifest.get("session_id"):
                return str(manifest["session_id"])
            return None

        self.session_id = self._wait_for(read_session_id, STARTUP_TIMEOUT_SECONDS,
                                         "session manifest")

    def request(self, request_id, action, args, timeout):
        """Sends one request and returns the path and the content of its response."""
        payload = {
            "request_id": request_id,
            "client_id": SESSION_CLIENT_ID,
            "expected_session_id": self.session_id,
            "action": action,
            "args": args,
        }
        requests_dir = self.root / "requests"
        # Written under a name the program does not read, then renamed: it never sees half a
        # request.
        staging = requests_dir / f".{request_id}.tmp"
        _write_json(staging, payload)
        staging.replace(requests_dir / f"{request_id}.json")
        response_path = self.root / "responses" / f"{request_id}.json"
        response = self._wait_for(lambda: _read_json_object(response_path), timeout,
                                  f"response to {action}")
        return response_path, response

    def stop(self):
        """Ends the program and returns its exit status; never raises."""
        if self.process.poll() is None and self.session_id:
            try:
                self.request("replay_shutdown", "agent.session.shutdown", {},
                             SHUTDOWN_TIMEOUT_SECONDS)
            except Exception as error:
                print(f"[Replay] Session shutdown was not confirmed: {error}", file=sys.stderr)
            try:
                return self.process.wait(timeout=SHUTDOWN_TIMEOUT_SECONDS)
            except subprocess.TimeoutExpired:
                print("[Replay] Tirvel did not end after the session shutdown; stopping it.",
                      file=sys.stderr)
        if self.process.poll() is None:
            self.process.kill()
        return self.process.wait()

    def print_output(self):
        for path, stream in ((self.stdout_path, sys.stdout), (self.stderr_path, sys.stderr)):
            text = path.read_text(encoding="utf-8", errors="replace")
            if text:
                print(text, end="" if text.endswith("\n") else "\n", file=stream, flush=True)


def _replay_steps(session, temp_root):
    total = len(TOOL_CALLS)
    for index, record in enumerate(TOOL_CALLS, start=1):
        action = _text(record, "action")
        args = (record.get("arguments") if isinstance(record, dict) else None) or {}
        result = record.get("result") if isinstance(record, dict) else None
        # A call the user refused in the chat is not run behind the user's back.
        if isinstance(result, dict) and result.get("code") == "USER_CANCELLED":
            print(f"[Replay] {index}/{total} skipped {action}: refused in the chat")
            continue
        _write_json(temp_root / f"request_{index:03d}.json", {"action": action, "args": args})
        print(f"[Replay] {index}/{total} {action}", flush=True)
        response_path, response = session.request(f"replay_{index:03d}", action, args,
                                                  ACTION_TIMEOUT_SECONDS)
        shutil.copyfile(response_path, temp_root / f"response_{index:03d}.json")
        print(json.dumps(response, indent=2, ensure_ascii=False))
        if response.get("ok") is not True:
            raise RuntimeError(f"Replay failed for action {action}: {_text(response, 'code')}")


def replay_actions(tirvel_exe, working_dir=None):
    program = pathlib.Path(tirvel_exe)
    if not program.exists():
        raise FileNotFoundError(f"Tirvel executable not found: {tirvel_exe}")
    # Absolute, so that a working directory given for the program does not change which
    # program starts.
    program = program.absolute()
    temp_root = pathlib.Path(tempfile.mkdtemp(prefix="tirvel_ai_chat_export_")).absolute()
    print(f"Replay temp root: {temp_root}")
    try:
        session = _Session(program, temp_root, working_dir)
        try:
            session.wait_until_running()
            _replay_steps(session, temp_root)
        finally:
            exit_code = session.stop()
            if exit_code != 0:
                session.print_output()
        if exit_code != 0:
            raise RuntimeError(f"Tirvel exited with code {exit_code} after the replay")
    finally:
        print(f"Replay artifacts kept at: {temp_root}", flush=True)


def main(argv=None):
    # A console that cannot show a character of the transcript gets an escape, not an error.
    for stream in (sys.stdout, sys.stderr):
        if hasattr(stream, "reconfigure"):
            stream.reconfigure(errors="backslashreplace")
    parser = argparse.ArgumentParser(description="Inspect or replay a Tirvel AI Chat export.")
    parser.add_argument("--replay", action="store_true",
                        help="Replay exported tool actions through Tirvel.exe")
    parser.add_argument("--tirvel-exe", help="Path to Tirvel.exe for replay")
    parser.add_argument("--working-dir",
                        help="Optional working directory for replay subprocesses")
    args = parser.parse_args(argv)
    print_summary()
    if args.replay:
        if not args.tirvel_exe:
            parser.error("--tirvel-exe is required when --replay is used")
        replay_actions(args.tirvel_exe, args.working_dir)
    return 0


if __name__ == "__main__":
    sys.exit(main())
)PY";

} // namespace

// The placeholders come back untouched, so the caller must fill all four before the script can
// run.
QString TirvelAiChatScript::body()
{
    // The literal's first line feed ends the header's last line; the second leaves an empty
    // line before the imports.
    return QString::fromUtf8(kScriptBody);
}
