# Guidance on the live map: a replayed cycling trip with every step, the arrival sheet, the rating,
# the reasons after Bad and the thank-you, light and dark, in a wide and a narrow window. Runs in
# the pell flavour, which asks for a rating after a finished trip; sourced by scripts/screenshots.
for look in light dark; do
  for size in 1280x800 430x900; do
    "$top/scripts/replay-trip" --flavour pell --look "$look" --size "$size" \
      --shots "$out/guidance/$look-$size" | grep -E '^(shot|screenshots)' || true
  done
done
