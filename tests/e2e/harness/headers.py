"""The header lines the program writes for its POST requests, in their order."""
ACCEPT = ("Accept", "application/json, text/javascript, */*; q=0.01")
CONTENT_TYPE = ("Content-Type", "application/json; charset=utf-8")
REQUESTED_WITH = ("X-Requested-With", "XMLHttpRequest")
TAIL = [("Accept-Language", "zh-cn"),
        ("User-Agent", "Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; Trident/5.0)"),
        ("Connection", "Keep-Alive"),
        ("Cache-Control", "no-cache")]
TEMPLATE = "/cgi-bin/mmwebwx-bin/webwxreadtemplate?t="
NAMES = {name.lower() for name, _ in [ACCEPT, CONTENT_TYPE, REQUESTED_WITH, ("Referer", ""), *TAIL]}


def header_set(kind, endpoints, recipient=""):
    web, push = endpoints["VESK_WEB_ORIGIN"], endpoints["VESK_PUSH_ORIGIN"]
    referer, requested_with = {
        "send": (web + TEMPLATE + "chat#chat?userName=" + recipient, True),
        "sync": (web + TEMPLATE + "chat#chat", False),
        "first-sync": (web + TEMPLATE + "chat", True),
        "sync-check": (push + TEMPLATE + "domain&d=" + endpoints["VESK_SERVICE_DOMAIN"], False),
    }[kind]
    return [ACCEPT, CONTENT_TYPE, *([REQUESTED_WITH] if requested_with else []), ("Referer", referer), *TAIL]


def own_lines(record):
    """The recorded request's lines of the header sets' names, in wire order
    (WinInet adds Host, Content-Length and Cookie around them)."""
    return [(name, value) for name, value in record["headers"] if name.lower() in NAMES]
