# The wide fake network, shared by `up-wide` and its users (sourced, not run).
#
# A /22 LAN on 198.18.4.0/22 (inside 198.18.0.0/15, which is set aside for
# benchmarks: no real network uses it), with devices in each of its four
# /24s, the router at the block's first host address, and devices at
# 198.18.5.0 and 198.18.6.255, which the block holds. Everything lives in
# namespaces zemvo-ID-ROLE as in layout.sh, and `down` takes it away.
#
#   host   198.18.5.23/22, default route via 198.18.4.1; a second interface,
#          wide0, on 10.99.0.1/16 with nothing behind it (a network wider
#          than a /22)
WIDE_NET=198.18
WIDE_PREFIX=22
WIDE_HOST=5.23
WIDE_HOST_MAC=00:1e:06:00:05:23
# Third and fourth octet of each device; the first is the router.
WIDE_DEVICES=(4.1 4.2 4.9 4.17 4.30 4.64 4.100 4.150 4.200 4.254 4.255
  5.0 5.1 5.7 5.42 5.77 5.128 5.200 5.254
  6.0 6.3 6.50 6.99 6.101 6.180 6.220 6.254 6.255
  7.1 7.8 7.33 7.64 7.90 7.120 7.160 7.199 7.230 7.250 7.253)
# A device's hardware address from its octets: 02:18:00:00:THIRD:FOURTH.
wide_mac() { printf '02:18:00:00:%02x:%02x' "${1%.*}" "${1#*.}"; }
