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


def ipv4(src, dst, payload, ident=0):
    header = struct.pack("!BBHHHBBH4s4s", 0x45, 0, 20 + len(payload), ident & 0xFFFF, 0, 64, 1, 0,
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
            elif kind == ETH_P_IP and len(body) >= 28 and body[9] == 1:
                header = (body[0] & 0x0F) * 4
                total = struct.unpack("!H", body[2:4])[0]
                icmp = body[header:total]
                if len(icmp) >= 8 and icmp[0] == 8:
                    self.on_echo_request(socket.inet_ntoa(body[12:16]), socket.inet_ntoa(body[16:20]),
                                         body[:header], icmp)

    def plant_rows(self):
        for address, mac in self.c.get("plant", []):
            fake = bytes.fromhex(mac.replace(":", ""))
            arp = struct.pack("!HHBBH6s4s6s4s", 1, ETH_P_IP, 6, 4, 1, fake, socket.inet_aton(address),
                              b"\0" * 6, socket.inet_aton(self.scanner))
            frame = b"\xff" * 6 + fake + struct.pack("!H", ETH_P_ARP) + arp
            self.tap.send(frame)

    def serve_names(self):
        dns = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        dns.bind((self.own, 53))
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


def main():
    if len(sys.argv) != 2:
        print("usage: hostile.py CONFIG.json", file=sys.stderr)
        return 2
    with open(sys.argv[1]) as f:
        device = Device(json.load(f))
    device.plant_rows()
    threading.Thread(target=device.serve_names, daemon=True).start()
    print("ready", flush=True)
    device.listen()
    return 0


if __name__ == "__main__":
    sys.exit(main())
