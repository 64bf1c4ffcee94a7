#!/usr/bin/env python3
"""The rider's track of scripts/replay-trip, against the sample backend of each flavour: it ends
where address search puts the destination's address (on land, where the app's journey to that
address ends too), and each fix carries the course it moves at, standing fixes none.

    ride-track-test.py BACKEND_PROGRAM"""
import json
import math
import os
import re
import subprocess
import sys
import tempfile
import time
import urllib.parse
import urllib.request

program = sys.argv[1]
root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
track_script = os.path.join(root, "scripts", "lib", "ride-track.py")
# The trips replay-trip rides.
trips = {"orvel": ("-37.83000,144.94400", "-37.79500,144.97900"),
         "pell": ("-37.83000,144.94400", "-37.79500,144.97900"),
         "zelvi": ("-33.88000,151.19000", "-33.85500,151.22000")}
failures = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message, file=sys.stderr)


def metres(a, b):
    dx = (b[1] - a[1]) * 111320.0 * math.cos(math.radians(a[0]))
    dy = (b[0] - a[0]) * 111132.0
    return math.hypot(dx, dy), math.degrees(math.atan2(dx, dy)) % 360


def inside(point, ring):
    x, y = point
    crossed = False
    for i in range(len(ring)):
        (x1, y1), (x2, y2) = ring[i], ring[i - 1]
        if (y1 > y) != (y2 > y) and x < (x2 - x1) * (y - y1) / (y2 - y1) + x1:
            crossed = not crossed
    return crossed


def fixes_of(path):
    """(lat, lng, knots, course or None) of every RMC sentence."""
    out = []
    for line in open(path):
        f = line.split("*")[0].split(",")
        if f[0] != "$GPRMC":
            continue
        lat = (int(f[3][:2]) + float(f[3][2:]) / 60) * (-1 if f[4] == "S" else 1)
        lng = (int(f[5][:3]) + float(f[5][3:]) / 60) * (-1 if f[6] == "W" else 1)
        out.append((lat, lng, float(f[7]), float(f[8]) if f[8] else None))
    return out


with tempfile.TemporaryDirectory() as work:
    for flavour, (origin, target) in trips.items():
        log = open(os.path.join(work, flavour + ".log"), "w+")
        backend = subprocess.Popen([program, "--flavour", flavour, "--port", "0", "--http-port", "0",
                                    "--quiet", "--data-dir", os.path.join(work, flavour)],
                                   stdout=log, stderr=subprocess.STDOUT)
        try:
            base = None
            for _ in range(600):
                log.seek(0)
                found = re.search(r"plain HTTP for tools on (http://[0-9.:]+)", log.read())
                if found or backend.poll() is not None:
                    base = found and found.group(1)
                    break
                time.sleep(0.1)
            if not base:
                fail(f"{flavour}: the backend did not start")
                continue

            def get(path, **query):
                return json.load(urllib.request.urlopen(f"{base}{path}?{urllib.parse.urlencode(query)}"))

            track = os.path.join(work, flavour + ".nmea")
            said = subprocess.run([sys.executable, track_script, base, origin, target, track, "1.0", "3"],
                                  capture_output=True, text=True, check=True).stdout
            name = get("/api/places/at", location=target)["features"][0]["properties"]["name"]
            house = next(f for f in get("/api/places/search", location=target, query=name)["features"]
                         if f["properties"]["name"] == name)["geometry"]["coordinates"]
            fixes = fixes_of(track)
            end = (fixes[-1][0], fixes[-1][1])
            if metres(end, (house[1], house[0]))[0] > 1.0:
                fail(f"{flavour}: the ride ends {metres(end, (house[1], house[0]))[0]:.0f} m from {name}")
            if "to: " not in said:
                fail(f"{flavour}: the destination sent to the app is not said")
            for water in (f for f in get("/map/data/region.geojson")["features"]
                          if f["properties"].get("kind") == "water"):
                rings = water["geometry"]["coordinates"]
                spot = (end[1], end[0])
                if inside(spot, rings[0]) and not any(inside(spot, r) for r in rings[1:]):
                    fail(f"{flavour}: the ride ends on the water")
            courses = set()
            for here, there in zip(fixes, fixes[1:]):
                distance, bearing = metres(here, there)
                if distance < 0.05:
                    if here[2] != 0 or here[3] is not None:
                        fail(f"{flavour}: a standing fix moves at {here[2]} knots, course {here[3]}")
                    continue
                if here[3] is None or abs((here[3] - bearing + 180) % 360 - 180) > 2:
                    fail(f"{flavour}: a fix heading {bearing:.0f} says course {here[3]}")
                    break
                courses.add(round(here[3]))
            if len(courses) < 4:
                fail(f"{flavour}: the ride's fixes head only {sorted(courses)}")
        finally:
            backend.terminate()
            backend.wait()
if failures:
    sys.exit(1)
print("ride tracks: every flavour's ride ends at its address, on land, heading its way")
