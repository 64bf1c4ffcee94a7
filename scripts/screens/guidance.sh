# Guidance on the live map, one short session per look, size and scale (pell, which asks for a
# rating): a step, the map zoomed out by the wheel with the traveller still drawn, the open step
# list, a reroute, the arrival, the rating, the reasons, a refused send and the thank-you. Light and dark,
# 1x and 2x, in a wide and a narrow window; sourced by scripts/screenshots.
for look in light dark; do
  for scale in 1 2; do
    for size in 1280x800 430x900; do
      wanted_look "$look-${scale}x-$size" || continue
      if ! "$top/scripts/replay-trip" --flavour pell --look "$look" --size "$size" --scale "$scale" \
        --tour "$out/guidance"; then
        failed=$((failed + 1))
        echo "screenshots: the guidance tour failed ($look-${scale}x-$size)" >&2
      fi
    done
  done
done
