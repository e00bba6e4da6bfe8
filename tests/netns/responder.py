#!/usr/bin/env python3
"""A device of the fake home network that tells about itself, started by `up`
inside the device's own namespace:

  responder.py printer ADDRESS   mDNS (reverse name and DNS-SD) on UDP 5353;
                                 TCP 80, 631 and 9100 accept connections
  responder.py tv ADDRESS        SSDP on UDP 1900; its description over HTTP
                                 on TCP 55000
  responder.py pc ADDRESS        NetBIOS node status on UDP 137; TCP 139, 445
                                 and 3389 accept connections
  responder.py speaker ADDRESS   SSDP, and its description on TCP 1400
  responder.py ipcam ADDRESS     its login page on TCP 80; TCP 554 accepts
  responder.py wap ADDRESS       its login page on TCP 80; TCP 443 accepts

Nothing here leaves the namespace: it only ever answers the sender."""
import socket
import random
import struct
import sys
import threading

ROLE, ADDRESS = sys.argv[1], sys.argv[2]


def listen_tcp(port, serve=None):
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.bind((ADDRESS, port))
    s.listen(64)

    def loop():
        while True:
            conn, _ = s.accept()
            if serve:
                threading.Thread(target=serve, args=(conn,), daemon=True).start()
            else:
                conn.close()

    threading.Thread(target=loop, daemon=True).start()


def udp(port, group=None):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.bind(("0.0.0.0" if group else ADDRESS, port))
    if group:
        s.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP,
                     socket.inet_aton(group) + socket.inet_aton(ADDRESS))
    return s


# ---- DNS, as much as the printer needs
def labels(name):
    return b"".join(bytes([len(p)]) + p.encode() for p in name.split(".")) + b"\0"


def read_name(msg, at):
    parts = []
    while msg[at]:
        n = msg[at]
        parts.append(msg[at + 1:at + 1 + n].decode())
        at += 1 + n
    return ".".join(parts), at + 1


def rr(name, rtype, data, ttl=120):
    return labels(name) + struct.pack(">HHIH", rtype, 1, ttl, len(data)) + data


def txt(*strings):
    return b"".join(bytes([len(s)]) + s.encode() for s in strings)


def printer():
    reverse = ".".join(reversed(ADDRESS.split("."))) + ".in-addr.arpa"
    instance = "Office Printer._ipp._tcp.local"
    records = {
        (reverse.lower(), 12): [rr(reverse, 12, labels("office-printer.local"))],
        ("_services._dns-sd._udp.local", 12): [
            rr("_services._dns-sd._udp.local", 12, labels("_ipp._tcp.local")),
            rr("_services._dns-sd._udp.local", 12, labels("_pdl-datastream._tcp.local")),
        ],
        ("_ipp._tcp.local", 12): [rr("_ipp._tcp.local", 12, labels(instance))],
        ("_pdl-datastream._tcp.local", 12): [
            rr("_pdl-datastream._tcp.local", 12, labels("Office Printer._pdl-datastream._tcp.local"))],
        (instance.lower(), 16): [rr(instance, 16, txt("txtvers=1", "ty=Brother HL-L2350DW", "product=(HL-L2350DW)"))],
    }
    for port in (80, 631, 9100):
        listen_tcp(port)
    # The group, as a real responder listens, and the device's own address.
    s = udp(5353, group="224.0.0.251")
    while True:
        msg, sender = s.recvfrom(9000)
        if len(msg) < 12 or msg[2] & 0x80:
            continue
        ident, _, qd = struct.unpack(">HHH", msg[:6])
        at, answers = 12, []
        try:
            for _ in range(qd):
                name, at = read_name(msg, at)
                qtype = struct.unpack(">H", msg[at:at + 2])[0]
                at += 4
                answers += records.get((name.lower(), qtype), [])
        except (IndexError, UnicodeDecodeError):
            continue
        if answers:
            # A one-shot query from an ordinary port: the answer goes straight
            # back to it, with its id and questions.
            s.sendto(struct.pack(">HHHHHH", ident, 0x8400, qd, len(answers), 0, 0) + msg[12:at] + b"".join(answers),
                     sender)


def upnp_device(port, path, description, server, usn):
    """Answers M-SEARCH as a real UPnP device does, at a random moment within
    the search's MX second (never at once, so that others may answer first),
    and serves its description over HTTP/1.0 with its length."""
    def serve(conn):
        conn.settimeout(2)
        try:
            request = conn.recv(4096)
            if request.startswith(b"GET " + path.encode() + b" "):
                conn.sendall(b"HTTP/1.0 200 OK\r\nContent-Type: text/xml\r\nContent-Length: %d\r\n\r\n"
                             % len(description) + description)
            else:
                conn.sendall(b"HTTP/1.0 404 Not Found\r\n\r\n")
        except OSError:
            pass
        conn.close()

    listen_tcp(port, serve)
    s = udp(1900, group="239.255.255.250")

    def answer(sender):
        s.sendto(("HTTP/1.1 200 OK\r\nCACHE-CONTROL: max-age=1800\r\nEXT:\r\n"
                 f"LOCATION: http://{ADDRESS}:{port}{path}\r\nSERVER: {server}\r\n"
                 f"ST: upnp:rootdevice\r\nUSN: {usn}::upnp:rootdevice\r\n\r\n").encode(), sender)

    while True:
        msg, sender = s.recvfrom(4096)
        if msg.startswith(b"M-SEARCH "):
            threading.Timer(random.uniform(0.2, 0.9), answer, (sender,)).start()


def tv():
    upnp_device(55000, "/dd.xml", (
        '<?xml version="1.0"?>\n<root xmlns="urn:schemas-upnp-org:device-1-0">'
        "<specVersion><major>1</major><minor>0</minor></specVersion><device>"
        "<deviceType>urn:schemas-upnp-org:device:MediaRenderer:1</deviceType>"
        "<friendlyName>Living Room TV</friendlyName><manufacturer>Vestel</manufacturer>"
        "<modelName>Smart TV 43FA7000</modelName><UDN>uuid:0b1c7e00-0000-4000-8000-000000000150</UDN>"
        "</device></root>").encode(), "Linux/5 UPnP/1.0 TV/1", "uuid:0b1c7e00-0000-4000-8000-000000000150")


def speaker():
    # A multi-room speaker: its app names it after its address and room, and
    # its description says only that it plays zones.
    upnp_device(1400, "/xml/device_description.xml", (
        '<?xml version="1.0" encoding="utf-8" ?>\n<root xmlns="urn:schemas-upnp-org:device-1-0">'
        "<specVersion><major>1</major><minor>0</minor></specVersion><device>"
        "<deviceType>urn:schemas-upnp-org:device:ZonePlayer:1</deviceType>"
        f"<friendlyName>{ADDRESS} - Sonos One</friendlyName><manufacturer>Sonos, Inc.</manufacturer>"
        "<modelNumber>S18</modelNumber><modelName>Sonos One</modelName>"
        "<UDN>uuid:RINCON_949F3E000160001400</UDN></device></root>").encode(),
        "Linux UPnP/1.0 Sonos/70.3-35220 (ZPS13)", "uuid:RINCON_949F3E000160001400")


def web_device(server, page, ports=()):
    """A device whose only word is its own web page on port 80."""
    def serve(conn):
        conn.settimeout(2)
        try:
            conn.recv(4096)
            conn.sendall(b"HTTP/1.1 200 OK\r\nServer: %s\r\nContent-Type: text/html\r\n"
                         b"Content-Length: %d\r\nConnection: close\r\n\r\n" % (server, len(page)) + page)
        except OSError:
            pass
        conn.close()

    listen_tcp(80, serve)
    for port in ports:
        listen_tcp(port)
    threading.Event().wait()


def ipcam():
    # A low-cost Wi-Fi camera on a generic chip: its login page and RTSP.
    web_device(b"thttpd/2.25b 29dec2003",
               b"<html><head><meta charset=\"utf-8\"><title>Network Camera</title></head>"
               b"<body><form action=\"/login.cgi\"></form></body></html>", ports=(554,))


def wap():
    # A ceiling access point of a maker of many kinds of network gear.
    web_device(b"lighttpd", b"<!DOCTYPE html><html><head><title>EAP225</title></head><body></body></html>",
               ports=(443,))


def pc():
    for port in (139, 445, 3389):
        listen_tcp(port)
    s = udp(137)
    entries = [("WORKGROUP", 0x00, True), ("DESKTOP-7QX2", 0x00, False), ("DESKTOP-7QX2", 0x20, False)]
    table = bytes([len(entries)]) + b"".join(
        n.ljust(15).encode() + bytes([suffix, 0x84 if group else 0x04, 0]) for n, suffix, group in entries)
    while True:
        msg, sender = s.recvfrom(2048)
        if len(msg) < 50 or msg[2] & 0x80:
            continue
        s.sendto(msg[:2] + b"\x84\x00\x00\x00\x00\x01\x00\x00\x00\x00" + msg[12:46] +
                 struct.pack(">HHIH", 0x21, 1, 0, len(table)) + table, sender)


{"printer": printer, "tv": tv, "pc": pc, "speaker": speaker, "ipcam": ipcam, "wap": wap}[ROLE]()
