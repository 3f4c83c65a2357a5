"""vesk-sim started on free ports, and a client of its control API.

The simulator is a native program; its output goes to a file like everything
else here, and it is ended by its process id.
"""
import json
import re
import ssl
import subprocess
import time
import urllib.parse
import urllib.request
from pathlib import Path

from .wine_desktop import ROOT, STATE

SIM_EXE = ROOT / "build" / "native" / "sim" / "vesk-sim"
CERTS = STATE / "certs"


class SimError(RuntimeError):
    pass


class Sim:
    def __init__(self, contacts=12, hold_ms=1500, name="sim", host="localhost", latency_ms=0,
                 account="classic", page_size=0, groups=None, group_members=None):
        """account: "classic" (the shapes the program's first version reads) or
        "real" (Uin 0, new user names at every login, groups); page_size: the
        directory in pages of that many entries (0: one answer); groups and
        group_members: a real account's (vesk-sim's defaults when None)."""
        if not SIM_EXE.exists():
            raise SimError(f"{SIM_EXE} is missing: run scripts/build")
        self.log_path = STATE / f"{name}-{int(time.time() * 1000)}.log"
        self.log = open(self.log_path, "w")
        account_args = ["--account", account, "--page-size", str(page_size)]
        if groups is not None:
            account_args += ["--groups", str(groups)]
        if group_members is not None:
            account_args += ["--group-members", str(group_members)]
        self.process = subprocess.Popen(
            [str(SIM_EXE), "--free-ports", "--hold-ms", str(hold_ms), "--contacts", str(contacts), "--host", host,
             "--latency-ms", str(latency_ms), *account_args,
             "--cert", str(CERTS / "server.pem"), "--key", str(CERTS / "server.key")],
            stdout=self.log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        self.ports = self._read_ports()
        self.control = f"http://127.0.0.1:{self.ports['control']}"
        self._tls = ssl.create_default_context(cafile=str(CERTS / "ca.pem"))

    def _read_ports(self):
        deadline = time.time() + 10
        while time.time() < deadline:
            first = self.log_path.read_text(errors="replace").split("\n", 1)[0]
            found = dict(re.findall(r"(\w+)=(\d+)", first)) if first.startswith("vesk-sim ports") else {}
            if {"control", "login", "web", "push"} <= found.keys():
                return {k: int(v) for k, v in found.items()}
            if self.process.poll() is not None:
                break
            time.sleep(0.05)
        self.close()
        raise SimError("vesk-sim did not start: " + self.log_path.read_text(errors="replace")[-500:])

    def endpoints(self):
        """The program's endpoint settings for this simulator (environment)."""
        p = self.ports
        return {"VESK_LOGIN_ORIGIN": f"https://localhost:{p['login']}",
                "VESK_WEB_ORIGIN": f"https://localhost:{p['web']}",
                "VESK_WEB_HOST": f"localhost:{p['web']}",
                "VESK_PUSH_ORIGIN": f"https://localhost:{p['push']}",
                "VESK_PUSH_HOST": f"localhost:{p['push']}",
                "VESK_SERVICE_DOMAIN": "localhost"}

    # --- control API -------------------------------------------------------

    def _call(self, method, path, body=None):
        data = json.dumps(body).encode() if body is not None else (b"" if method == "POST" else None)
        request = urllib.request.Request(self.control + path, data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=10) as answer:
                return json.loads(answer.read().decode("utf-8"))
        except urllib.error.HTTPError as e:
            return json.loads(e.read().decode("utf-8") or "{}")

    def state(self):
        return self._call("GET", "/api/state")

    def account(self):
        return self._call("GET", "/api/contacts")

    def set_account(self, contacts, shared_uin=()):
        """A fresh account; the contacts at the indices of shared_uin carry one Uin."""
        return self._call("POST", "/api/account", {"contacts": contacts, "sharedUin": list(shared_uin)})

    def scan(self):
        return self._call("POST", "/api/scan")

    def confirm(self):
        return self._call("POST", "/api/confirm")

    def queue(self, *messages):
        """Each message a dict {"from"|"fromUin", "content"}; all in one batch."""
        return self._call("POST", "/api/messages", {"messages": list(messages)})

    def sent(self):
        return self._call("GET", "/api/sent")["sent"]

    def requests(self, since=0):
        return self._call("GET", f"/api/requests?since={since}")["requests"]

    def fault(self, kind, match="", endpoint="", count=1, ms=0, cut_at=0):
        return self._call("POST", "/api/faults", {"kind": kind, "match": match, "endpoint": endpoint,
                                                  "count": count, "ms": ms, "cutAt": cut_at})

    def schedule_faults(self, seed, rate, kinds, match, limit=-1, stall_ms=3000, refuse_ms=2000):
        """Schedules faults, drawn from `seed`, for every request whose path contains one of the strings in `match`."""
        return self._call("POST", "/api/faults/schedule", {"seed": seed, "rate": rate, "kinds": list(kinds),
                                                           "match": list(match), "limit": limit,
                                                           "stallMs": stall_ms, "refuseMs": refuse_ms})

    def faults_injected(self):
        return self._call("GET", "/api/faults")["injected"]

    def connections_dropped(self):
        """{"all": n, "atTheirFirstRequest": n}: the connections closed under a request."""
        return self._call("GET", "/api/faults")["connectionsDropped"]

    def clear_faults(self):
        return self._call("POST", "/api/faults/clear")

    def refuse_sends(self, count):
        return self._call("POST", "/api/refuse-sends", {"count": count})

    def head_delay(self, ms):
        return self._call("POST", "/api/head-delay", {"ms": ms})

    def expire_qr(self):
        """The login's QR code expires now, as the phone page's button does."""
        return self._call("POST", "/api/qr/expire")

    def latency(self, ms):
        return self._call("POST", "/api/latency", {"ms": ms})

    def protocol_faults(self):
        """Requests that brought back a value the service never handed out."""
        return self._call("GET", "/api/protocol-faults")["faults"]

    def hold_heads(self, hold=True, user_name=""):
        """Holds back every head image, or only this contact's (released the same way)."""
        return self._call("POST", "/api/hold-heads", {"hold": hold, "userName": user_name})

    def hold_sends(self, hold=True):
        return self._call("POST", "/api/hold-sends", {"hold": hold})

    def hold_loading(self, part, hold=True):
        """Holds back the contact directory ("contacts") or the profile ("profile")."""
        return self._call("POST", "/api/hold-loading", {"part": part, "hold": hold})

    def logout(self):
        return self._call("POST", "/api/logout")

    # --- what the service serves, fetched as the logged-in client would -----

    def served(self, endpoint, path):
        """The bytes the service answers to a GET with the live session's cookie."""
        state = self.state()
        cookies = f"wxuin={state['uin']}; wxsid={state['sid']}; webwx_data_ticket={state['dataTicket']}"
        request = urllib.request.Request(f"https://localhost:{self.ports[endpoint]}{path}",
                                         headers={"Cookie": cookies})
        with urllib.request.urlopen(request, timeout=10, context=self._tls) as answer:
            return answer.read()

    def head_image(self, user_name):
        """The head image the service serves for this user (asked on the
        control port: not in the request record, never held)."""
        with urllib.request.urlopen(f"{self.control}/api/head-image?userName={urllib.parse.quote(user_name)}",
                                    timeout=10) as answer:
            return answer.read()

    def qr_code(self, uuid):
        return self.served("login", f"/qrcode/{uuid}?t=webwx")

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
        self.log.close()


def request_path(record):
    """The path of a recorded request, without its query."""
    parts = record["requestLine"].split(" ")
    return parts[1].split("?", 1)[0] if len(parts) > 1 else ""


def api_name(record):
    return request_path(record).rsplit("/", 1)[-1]
