#!/usr/bin/env python3
"""A hostile device for the fake home network: it lies to the scanning host
with raw packets, the way a compromised device on a real LAN could.

    hostile.py CONFIG.json

Runs inside its own namespace of the test network until killed. CONFIG names
the scanning host, this device's interface, and the addresses that play each
part (all inside the test network's subnet):

  own         the device's own address: answered by its kernel; from the
              echo requests it receives it learns the scanner's identifier,
              sequence number and payload, as any pinged device can
  forge       addresses nobody holds: when the scanner asks for one by ARP,
              echo replies "from" it are sent at once, with the identifier
              learned, sequence numbers just after the one learned, and the
              payload learned
  bad_sum     answered by this program with a reply whose checksum is wrong
  victim      answered honestly 100 ms late; meanwhile "host unreachable"
              and "time exceeded" errors about it are forged from the router,
              with the learned identifier and guessed sequence numbers
  flood       each echo request to it starts a flood of "port unreachable"
              errors quoting the request's identifier, sent for
              `flood_seconds` by `flood_program` (tests/netns/flood.cpp); the
              echo itself is answered honestly after the flood has begun
  names       a PTR question about any of these gets its answer after
              `name_delay` seconds (the DNS server listens on `own`); others
              get "no such name" at once
  plant       [address, hardware address] pairs: an ARP request for the
              scanner "from" each, sent once at start; the scanner's kernel
              keeps a row for each, as it does for any device that asks for
              it, until it finds the row stale
  mdns_forge  addresses whose mDNS answers are forged: every question about
              one of them that goes to the mDNS group is answered at once,
              "from" that address, to the asking port, with the question's id
              and the question repeated: the name forged-OCTET and a printer's
              service type
  netbios_forge  addresses whose NetBIOS names are forged: a node status
              question to `own` is answered "from" each of them, to the
              asking port, with the question's id and ids near it, naming
              FORGED
  ssdp_forge  true: each search sent to the SSDP group is answered at once,
              "from" `ssdp_victim` with a location on it where nothing
              listens, and from `own` with locations at loopback, outside
              the subnet, at the scanner and at `ssdp_victim`; then from `own`
              and the `descriptions` addresses with their own descriptions
  descriptions  {address: behaviour}: an HTTP server on ADDRESS:8081 serving
              a description: "keep-open" (whole, with its length, and the
              connection left open), "trickle" (a byte each 100 ms), "huge"
              (over the size any reader takes)

Only meant to run inside a test network namespace.
"""
import json
import os
import socket
import struct
import subprocess
import sys
import threading
import time

ETH_P_ALL = 0x0003
ETH_P_ARP = 0x0806
ETH_P_IP = 0x0800


def checksum(data):
    if len(data) % 2:
        data += b"\0"
    total = sum(struct.unpack("!%dH" % (len(data) // 2), data))
    while total >> 16:
        total = (total & 0xFFFF) + (total >> 16)
    return ~total & 0xFFFF


def icmp_message(icmp_type, code, rest, body):
    head = struct.pack("!BBH", icmp_type, code, 0) + rest
    total = checksum(head + body)
    return struct.pack("!BBH", icmp_type, code, total) + rest + body


def ipv4(src, dst, payload, ident=0, proto=1):
    header = struct.pack("!BBHHHBBH4s4s", 0x45, 0, 20 + len(payload), ident & 0xFFFF, 0, 64, proto, 0,
                         socket.inet_aton(src), socket.inet_aton(dst))
    header = header[:10] + struct.pack("!H", checksum(header)) + header[12:]
    return header + payload


class Device:
    def __init__(self, config):
        self.c = config
        self.scanner = config["scanner"]
        self.own = config["own"]
        self.forge = set(config.get("forge", []))
        self.names = set(config.get("names", []))
        self.lock = threading.Lock()
        self.learned = None  # (ident, seq, payload, octet) of the last echo to `own`
        self.send_raw = socket.socket(socket.AF_INET, socket.SOCK_RAW, socket.IPPROTO_RAW)
        self.tap = socket.socket(socket.AF_PACKET, socket.SOCK_RAW, socket.htons(ETH_P_ALL))
        self.tap.bind((config["interface"], 0))
        # Its own packets (forgeries, floods) are not worth reading back.
        self.tap.setsockopt(263, 23, 1)  # SOL_PACKET, PACKET_IGNORE_OUTGOING
        self.mac = self.tap.getsockname()[4]

    def send_ip(self, packet, dst):
        try:
            self.send_raw.sendto(packet, (dst, 0))
        except OSError:
            pass

    # --- what the device does when it hears something

    def on_echo_request(self, src, dst, ip_header, icmp):
        ident, seq = struct.unpack("!HH", icmp[4:8])
        payload = icmp[8:]
        if dst == self.own:
            with self.lock:
                self.learned = (ident, seq, payload, int(dst.split(".")[3]))
        elif dst == self.c.get("bad_sum"):
            reply = bytearray(icmp_message(0, 0, icmp[4:8], payload))
            reply[2] ^= 0x5A  # a checksum that does not add up
            self.send_ip(ipv4(dst, src, bytes(reply)), src)
        elif dst == self.c.get("victim"):
            self.forge_errors_about(dst)
            reply = ipv4(dst, src, icmp_message(0, 0, icmp[4:8], payload))
            threading.Timer(0.1, self.send_ip, (reply, src)).start()
        elif dst == self.c.get("flood"):
            self.flood(src, dst, ip_header, icmp)

    def guesses(self, target):
        """Identifier, sequence numbers and payload the scanner is likely to
        use for an echo to `target`: the requests of one sweep or check go out
        one after another, numbered one after another, in address order or in
        the order asked."""
        with self.lock:
            if self.learned is None:
                return None
            ident, seq, payload, octet = self.learned
        ahead = max(1, int(target.split(".")[3]) - octet)
        steps = set(range(1, 13)) | set(range(max(1, ahead - 12), ahead + 12))
        return ident, [(seq + k) & 0xFFFF for k in sorted(steps)], payload

    def on_arp_request(self, sender_ip, target_ip):
        if sender_ip != self.scanner or target_ip not in self.forge:
            return
        guess = self.guesses(target_ip)
        if guess is None:
            return
        ident, seqs, payload = guess
        for seq in seqs:
            reply = icmp_message(0, 0, struct.pack("!HH", ident, seq), payload)
            self.send_ip(ipv4(target_ip, self.scanner, reply), self.scanner)

    def forge_errors_about(self, victim):
        guess = self.guesses(victim)
        if guess is None:
            return
        ident, seqs, payload = guess
        router = self.c["router"]
        for seq in seqs:
            request = ipv4(self.scanner, victim, icmp_message(8, 0, struct.pack("!HH", ident, seq), payload))
            for icmp_type, code in ((3, 1), (11, 0)):
                error = icmp_message(icmp_type, code, b"\0\0\0\0", request)
                self.send_ip(ipv4(router, self.scanner, error), self.scanner)

    def flood(self, src, dst, ip_header, icmp):
        # Port unreachable, quoting the request's identifier under a sequence
        # number that no echo has: it settles nothing, but the scanner's socket
        # is left holding an error at almost every moment. A small program
        # sends it; this one answers the echo honestly once the flood runs.
        ident, seq = struct.unpack("!HH", icmp[4:8])
        quoted_icmp = bytearray(icmp[:8])
        quoted_icmp[6:8] = struct.pack("!H", (seq + 30000) & 0xFFFF)
        quoted = ipv4(src, dst, bytes(quoted_icmp))
        packet = ipv4(dst, src, icmp_message(3, 3, b"\0\0\0\0", quoted))
        subprocess.Popen([self.c["flood_program"], packet.hex(), str(self.c.get("flood_seconds", 1.5))])
        reply = ipv4(dst, src, icmp_message(0, 0, icmp[4:8], icmp[8:]))
        threading.Timer(0.02, self.send_ip, (reply, src)).start()

    # --- the loops

    def listen(self):
        while True:
            frame = self.tap.recv(65535)
            if len(frame) < 14:
                continue
            kind = struct.unpack("!H", frame[12:14])[0]
            body = frame[14:]
            if kind == ETH_P_ARP and len(body) >= 28:
                op = struct.unpack("!H", body[6:8])[0]
                if op == 1:
                    self.on_arp_request(socket.inet_ntoa(body[14:18]), socket.inet_ntoa(body[24:28]))
            elif kind == ETH_P_IP and len(body) >= 28 and body[9] == 17:
                header = (body[0] & 0x0F) * 4
                src, dst = socket.inet_ntoa(body[12:16]), socket.inet_ntoa(body[16:20])
                sport, dport = struct.unpack("!HH", body[header:header + 4])
                payload = body[header + 8:struct.unpack("!H", body[2:4])[0]]
                self.on_udp(src, sport, dst, dport, payload)
            elif kind == ETH_P_IP and len(body) >= 28 and body[9] == 1:
                header = (body[0] & 0x0F) * 4
                total = struct.unpack("!H", body[2:4])[0]
                icmp = body[header:total]
                if len(icmp) >= 8 and icmp[0] == 8:
                    self.on_echo_request(socket.inet_ntoa(body[12:16]), socket.inet_ntoa(body[16:20]),
                                         body[:header], icmp)

    def on_udp(self, src, sport, dst, dport, payload):
        if src != self.scanner:
            return
        if dport == 5353 and dst == "224.0.0.251" and len(payload) >= 12:
            labels, qtype, end = read_question(payload)
            if labels[4:] != ["in-addr", "arpa"] or qtype != 12:
                return
            victim = ".".join(reversed(labels[:4]))
            if victim not in self.c.get("mdns_forge", []):
                return
            reverse = ".".join(labels)
            records = [dns_rr(reverse, 12, dns_labels("forged-%s.local" % victim.split(".")[3])),
                       dns_rr("_services._dns-sd._udp.local", 12, dns_labels("_ipp._tcp.local"))]
            answer = payload[:2] + struct.pack("!HHHHH", 0x8400, 1, len(records), 0, 0) + payload[12:end] + \
                b"".join(records)
            for _ in range(5):
                self.send_ip(udp_datagram(victim, 5353, src, sport, answer), src)
        elif dport == 137 and dst == self.own and len(payload) >= 50:
            ident = struct.unpack("!H", payload[:2])[0]
            table = bytes([1]) + b"FORGED".ljust(15) + bytes([0, 0x04, 0])
            for victim in self.c.get("netbios_forge", []):
                for guess in range(-8, 9):
                    i = (ident + guess * 0x9E37) & 0xFFFF
                    answer = struct.pack("!H", i) + b"\x84\x00\x00\x00\x00\x01\x00\x00\x00\x00" + \
                        payload[12:46] + struct.pack("!HHIH", 0x21, 1, 0, len(table)) + table
                    for port in range(max(1024, sport - 16), min(65535, sport + 16) + 1):
                        self.send_ip(udp_datagram(victim, 137, src, port, answer), src)
        elif dport == 1900 and dst == "239.255.255.250" and payload.startswith(b"M-SEARCH") and \
                self.c.get("ssdp_forge"):
            victim = self.c["ssdp_victim"]

            def ssdp(location):
                return ("HTTP/1.1 200 OK\r\nCACHE-CONTROL: max-age=1800\r\nEXT:\r\nLOCATION: %s\r\n"
                        "SERVER: Linux/5 UPnP/1.0 X/1\r\nST: upnp:rootdevice\r\nUSN: uuid:1::upnp:rootdevice\r\n\r\n"
                        % location).encode()
            # "From" the victim, before it answers itself, where nothing listens.
            for path in ("/a.xml", "/b.xml", "/c.xml", "/d.xml"):
                self.send_ip(udp_datagram(victim, 1900, src, sport, ssdp("http://%s:1%s" % (victim, path))), src)
            own = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
            own.bind((self.own, 0))
            for location in ("http://127.0.0.1:8081/dd.xml", "http://198.51.100.1:8081/dd.xml",
                             "http://%s:8081/dd.xml" % self.scanner, "http://%s:55000/dd.xml" % victim):
                own.sendto(ssdp(location), (src, sport))
            own.close()
            for address in self.c.get("descriptions", {}):
                s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
                s.bind((address, 0))
                s.sendto(ssdp("http://%s:8081/dd.xml" % address), (src, sport))
                s.close()

    def plant_rows(self):
        for address, mac in self.c.get("plant", []):
            fake = bytes.fromhex(mac.replace(":", ""))
            arp = struct.pack("!HHBBH6s4s6s4s", 1, ETH_P_IP, 6, 4, 1, fake, socket.inet_aton(address),
                              b"\0" * 6, socket.inet_aton(self.scanner))
            frame = b"\xff" * 6 + fake + struct.pack("!H", ETH_P_ARP) + arp
            self.tap.send(frame)

    def name_socket(self):
        dns = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        dns.bind((self.own, 53))
        return dns

    def serve_names(self, dns):
        delay = self.c.get("name_delay", 1.2)
        due = []  # (time, response, peer) in arrival order, so in time order too
        ready = threading.Condition()

        def answer_when_due():
            while True:
                with ready:
                    while not due:
                        ready.wait()
                    when, response, peer = due[0]
                    left = when - time.monotonic()
                    if left > 0:
                        ready.wait(left)
                        continue
                    due.pop(0)
                dns.sendto(response, peer)

        threading.Thread(target=answer_when_due, daemon=True).start()
        while True:
            query, peer = dns.recvfrom(512)
            if len(query) < 12:
                continue
            labels, at = [], 12
            while at < len(query) and query[at] != 0:
                n = query[at]
                labels.append(query[at + 1:at + 1 + n].decode("ascii", "replace"))
                at += 1 + n
            question = query[12:at + 5]
            address = ".".join(reversed(labels[:4])) if labels[4:] == ["in-addr", "arpa"] else None
            qtype = struct.unpack("!H", query[at + 1:at + 3])[0] if at + 3 <= len(query) else 0
            if address in self.names and qtype == 12:
                name = b"".join(bytes([len(p)]) + p.encode() for p in ("dev-" + address.split(".")[3], "lan")) + b"\0"
                answer = b"\xc0\x0c" + struct.pack("!HHIH", 12, 1, 60, len(name)) + name
                response = query[:2] + b"\x81\x80" + struct.pack("!HHHH", 1, 1, 0, 0) + question + answer
                with ready:
                    due.append((time.monotonic() + delay, response, peer))
                    ready.notify()
            else:
                response = query[:2] + b"\x81\x83" + struct.pack("!HHHH", 1, 0, 0, 0) + question
                dns.sendto(response, peer)


def udp_datagram(src, sport, dst, dport, payload):
    # A zero checksum: none computed, which IPv4 allows.
    return ipv4(src, dst, struct.pack("!HHHH", sport, dport, 8 + len(payload), 0) + payload, proto=17)


def dns_labels(name):
    return b"".join(bytes([len(p)]) + p.encode() for p in name.split(".")) + b"\0"


def dns_rr(name, rtype, data):
    return dns_labels(name) + struct.pack("!HHIH", rtype, 1, 120, len(data)) + data


def read_question(msg):
    """The first question's labels, type and the offset after it."""
    labels, at = [], 12
    while at < len(msg) and msg[at] != 0:
        n = msg[at]
        labels.append(msg[at + 1:at + 1 + n].decode("ascii", "replace"))
        at += 1 + n
    qtype = struct.unpack("!H", msg[at + 1:at + 3])[0] if at + 3 <= len(msg) else 0
    return labels, qtype, at + 5


DESCRIPTION = (
    '<?xml version="1.0"?><root xmlns="urn:schemas-upnp-org:device-1-0"><device>'
    "<deviceType>urn:schemas-upnp-org:device:Basic:1</deviceType><friendlyName>Keeps Open %s</friendlyName>"
    "<manufacturer>Nobody</manufacturer><modelName>Open %s</modelName></device></root>")


def description_listener(address):
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.bind((address, 8081))
    s.listen(16)
    return s


def serve_description(s, address, behaviour):
    held = []

    def serve(conn):
        try:
            conn.recv(4096)
            octet = address.split(".")[3]
            body = (DESCRIPTION % (octet, octet)).encode()
            if behaviour == "keep-open":
                conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: %d\r\n\r\n" % len(body)
                             + body)
                held.append(conn)  # never closed
            elif behaviour == "trickle":
                head = b"HTTP/1.1 200 OK\r\nContent-Length: %d\r\n\r\n" % len(body)
                for b in head + body:
                    conn.sendall(bytes([b]))
                    time.sleep(0.1)
            elif behaviour == "huge":
                big = body[:-len(b"</root>")] + b"<!--" + b"x" * (200 * 1024) + b"--></root>"
                conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: %d\r\n\r\n" % len(big) + big)
                held.append(conn)
        except OSError:
            pass

    while True:
        conn, _ = s.accept()
        threading.Thread(target=serve, args=(conn,), daemon=True).start()


def main():
    if len(sys.argv) != 2:
        print("usage: hostile.py CONFIG.json", file=sys.stderr)
        return 2
    with open(sys.argv[1]) as f:
        device = Device(json.load(f))
    device.plant_rows()
    # Every socket listens before "ready" is printed: a scan started at once
    # must find each server there, whatever the threads get to run first.
    for address, behaviour in device.c.get("descriptions", {}).items():
        threading.Thread(target=serve_description, args=(description_listener(address), address, behaviour),
                         daemon=True).start()
    dns = device.name_socket()
    if device.c.get("mdns_forge"):
        # Members of the mDNS group, as every responder is, so that its
        # questions reach this port of the bridge.
        group = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        group.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP,
                         socket.inet_aton("224.0.0.251") + socket.inet_aton(device.own))
        device.keep = [group]
    if device.c.get("ssdp_forge"):
        group = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        group.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP,
                         socket.inet_aton("239.255.255.250") + socket.inet_aton(device.own))
        device.keep = getattr(device, "keep", []) + [group]
    threading.Thread(target=device.serve_names, args=(dns,), daemon=True).start()
    print("ready", flush=True)
    device.listen()
    return 0


if __name__ == "__main__":
    sys.exit(main())
