# The fake home network, shared by `up` and `down` (sourced, not run).
#
# Everything lives in network namespaces named zemvo-ID-ROLE, linked only to
# each other through a bridge in zemvo-ID-lan: nothing reaches the machine's
# own network. The subnet is 192.0.2.0/24 (TEST-NET-1), which no real network
# uses, so even a mistaken probe outside the namespaces finds nothing.
#
#   host     192.0.2.23   the scanning computer: default route via .1 metric
#                         100 and via .254 metric 600; a second interface on
#                         198.51.100.0/24 with a permanent neighbour; reverse
#                         names from its own hosts file; a resolver at .1 that
#                         refuses (so unnamed addresses fail at once);
#                         ICMP datagram sockets open to every group; echoes
#                         to the absent .99 refused with "host unreachable"
#   offline  (lo only)    a computer without any network
#   devices  one namespace each (octet, role, hardware address, behaviour;
#            reject-echo answers every echo request with an ICMP "host
#            unreachable", as a host firewall set to reject does; tells-ROLE
#            runs responder.py ROLE, a device that answers what a scan asks
#            about it: mDNS, SSDP and its description, NetBIOS, open ports):
NET=192.0.2
DEVICES=(
  "1   router  3c:52:82:00:00:01  router"
  "2   pi      b8:27:eb:12:34:56  -"
  "5   printer 00:1b:a9:00:00:05  tells-printer"
  "10  plug    24:0a:c4:00:11:22  -"
  "17  laptop  02:5e:10:00:00:17  -"
  "30  winpc   00:15:5d:00:00:30  tells-pc"
  "37  camera  dc:a6:32:00:00:37  drop-echo"
  "42  slow    2c:cf:67:00:00:42  slow-echo"
  "77  guarded 00:1b:a9:00:00:77  reject-echo"
  "64  sensor  a4:cf:12:00:00:64  -"
  "100 phone   da:a1:19:00:11:22  -"
  "150 tv      00:09:df:00:01:50  tells-tv"
  "200 nas     00:11:32:00:02:00  -"
  "254 ap      3c:52:82:00:00:fe  -"
)
# Three more that tell what they are only as such devices do (a speaker's
# UPnP answer, a camera's and an access point's own web pages), for the
# recognition table (bench/recognition-table.sh). Only with ZEMVO_NETNS_MORE=1,
# so that the network the tests count stays as it is.
MORE_DEVICES=(
  "160 speaker 94:9f:3e:00:01:60  tells-speaker"
  "170 ipcam   00:e0:4c:00:01:70  tells-ipcam"
  "250 wap     74:da:88:00:02:50  tells-wap"
)
if [[ ${ZEMVO_NETNS_MORE:-} == 1 ]]; then DEVICES+=("${MORE_DEVICES[@]}"); fi
HOST_OCTET=23
HOST_MAC=00:1e:06:00:00:23
SLOW_ECHO_MS=700

# Reverse names the scanning host knows (its /etc/hosts inside the namespace).
# .64 is named by its own address, as some resolvers answer.
HOSTS_FILE="127.0.0.1 localhost
$NET.1 router.lan
$NET.2 pi.lan
$NET.10 plug.lan
$NET.23 scanner.lan
$NET.64 $NET.64
$NET.100 phone.lan
$NET.200 nas.lan"

check_id() {
  [[ $1 =~ ^[a-z0-9]{1,20}$ ]] || { echo "netns: ID must be 1-20 of a-z0-9, not '$1'" >&2; exit 2; }
}
ns() { echo "zemvo-$ID-$1"; }
