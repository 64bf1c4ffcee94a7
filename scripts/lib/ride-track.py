#!/usr/bin/env python3
"""Writes the NMEA log of a ride along a cycling journey of the sample backend.

    ride-track.py BASE FROM TO OUT INTERVAL HOLD [tour]

BASE is the backend's plain HTTP address, FROM and TO are "lat,lng". The destination is taken
where the backend's address search puts the address of TO (a spot in a block or on the water
becomes the house on its street), so the ride ends where a traveller searching that address would
be led; its first line of output is "to: LAT,LNG". The journey is the one the app plans (cycling,
quiet streets); the log waits HOLD seconds at the start, then rides along it, a fix every 6 m and
INTERVAL seconds, each with the speed and the course it moves at (a standing fix has none). With
"tour", the ride goes 40 fixes' way at a third of the speed, turns back past the start, waits there
and then jumps to the destination, where it steps 6 m to and fro for ten minutes: each fix counts,
so the arrival is seen as soon as a new journey asked for meanwhile has come, however late."""
import datetime
import json
import math
import sys
import urllib.parse
import urllib.request

base, origin, target, out, interval, hold = sys.argv[1:7]
mode = sys.argv[7] if len(sys.argv) > 7 else ""
interval, hold = float(interval), float(hold)


def get(path, **query):
    return json.load(urllib.request.urlopen(f"{base}{path}?{urllib.parse.urlencode(query)}"))


name = get("/api/places/at", location=target)["features"][0]["properties"]["name"]
found = get("/api/places/search", location=target, query=name)["features"]
match = next((f for f in found if f["properties"]["name"] == name), None)
if match:
    lng, lat = match["geometry"]["coordinates"]
    target = f"{lat:.7f},{lng:.7f}"
print(f"to: {target}")

answer = get("/api/journeys", **{"from": origin, "to": target, "departAt": "2026-03-05T09:00:00Z",
                                "favourPaths": "paths", "profile": "maas_quietest",
                                "transportTypes": "bicycle"})
journey = next(j for j in answer["journeys"] if j.get("transportType") == "bicycle" and j.get("directions"))


def decode(text):
    points, index, lat, lng = [], 0, 0, 0
    while index < len(text):
        for which in (0, 1):
            shift = result = 0
            while True:
                b = ord(text[index]) - 63
                index += 1
                result |= (b & 0x1f) << shift
                shift += 5
                if b < 0x20:
                    break
            delta = ~(result >> 1) if result & 1 else result >> 1
            if which == 0:
                lat += delta
            else:
                lng += delta
        points.append((lat / 1e5, lng / 1e5))
    return points


def offsets(a, b):
    return ((b[1] - a[1]) * 111320.0 * math.cos(math.radians(a[0])), (b[0] - a[0]) * 111132.0)


def metres(a, b):
    return math.hypot(*offsets(a, b))


line = []
for leg in journey["legs"]:
    line += decode(leg.get("encodedPolyline") or leg.get("polyline", ""))
fixes = [line[0]] * max(1, int(hold / interval))
ride = []
for a, b in zip(line, line[1:]):
    n = max(1, int(metres(a, b) // 6))
    ride += [(a[0] + (b[0] - a[0]) * k / n, a[1] + (b[1] - a[1]) * k / n) for k in range(1, n + 1)]
if mode == "tour":
    # 40 fixes along the route (slowly, while the screens are taken), then back past the start to
    # 120 m behind it, a wait there while the new journey comes, then straight to the
    # destination. (Leaving the first stretch sideways would not do: the app takes the traveller
    # off the route only once they are farther from one end of the stretch than its length.)
    slow, previous = [], line[0]
    for p in ride[:40]:
        slow += [(previous[0] + (p[0] - previous[0]) * k / 3, previous[1] + (p[1] - previous[1]) * k / 3)
                 for k in (1, 2, 3)]
        previous = p
    fixes += slow
    last, start = ride[39], line[0]
    away = metres(last, start)
    behind = (start[0] + (start[0] - last[0]) * 120 / away, start[1] + (start[1] - last[1]) * 120 / away)
    n = max(1, int((away + 120) // 6))
    fixes += [(last[0] + (behind[0] - last[0]) * k / n, last[1] + (behind[1] - last[1]) * k / n)
              for k in range(1, n + 1)]
    fixes += [fixes[-1]] * int(14 / interval)
    ride = [line[-1]]
fixes += ride
# A little past the end, so the arrival is seen however the last fix falls.
if mode == "tour":
    aside = (line[-1][0] + 6 / 111132.0, line[-1][1])
    fixes += [aside if k % 2 else line[-1] for k in range(int(600 / interval))] + [line[-1]]
else:
    fixes += [line[-1]] * int(5 / interval)


def motion(i):
    """The speed (knots) and course (degrees, or None) at fix i: towards the next fix, or standing
    when the next one is at the same place."""
    if i + 1 < len(fixes) and metres(fixes[i], fixes[i + 1]) > 0.05:
        dx, dy = offsets(fixes[i], fixes[i + 1])
        return math.hypot(dx, dy) / interval / 0.514444, math.degrees(math.atan2(dx, dy)) % 360
    return 0.0, None


def nmea(body):
    checksum = 0
    for c in body:
        checksum ^= ord(c)
    return f"${body}*{checksum:02X}\r\n"


def deg(value, width):
    value = abs(value)
    d = int(value)
    m = (value - d) * 60
    return f"{d:0{width}d}{m:07.4f}"


start = datetime.datetime(2026, 3, 5, 9, 0, 0)
with open(out, "w") as f:
    for i, (lat, lng) in enumerate(fixes):
        moment = start + datetime.timedelta(seconds=i * interval)
        t = moment.strftime("%H%M%S.") + f"{moment.microsecond // 10000:02d}"
        ns, ew = ("S" if lat < 0 else "N"), ("W" if lng < 0 else "E")
        knots, course = motion(i)
        heading = "" if course is None else f"{course:.1f}"
        f.write(nmea(f"GPRMC,{t},A,{deg(lat, 2)},{ns},{deg(lng, 3)},{ew},{knots:.1f},{heading},050326,,,A"))
        f.write(nmea(f"GPGGA,{t},{deg(lat, 2)},{ns},{deg(lng, 3)},{ew},1,10,0.9,20.0,M,0.0,M,,"))
print(f"{len(fixes)} fixes along a journey of {len(journey['directions'])} steps")
