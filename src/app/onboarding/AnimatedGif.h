#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace orvel {

// An animated GIF as one evenly timed frame list: each frame of the file is repeated so that every
// copy shows for the same time (the greatest common divisor of the frame delays), and the whole
// list plays over the sum of the delays, looping.
struct AnimatedGif {
    QList<QImage> frames; // in play order, each file frame repeated delay / frameMs times
    int frameMs = 0;      // how long each copy shows
    int durationMs = 0;   // one loop

    // How a list of frame delays (whole milliseconds) is played. A delay of 0 or less, which no
    // file can mean, is read as 100 ms, so the common divisor is never 0.
    struct Timing {
        std::vector<int> repeats; // per file frame
        int frameMs = 0;
        int durationMs = 0;
    };
    static Timing timing(std::vector<int> delaysMs);

    // Decodes GIF bytes. Frames that cannot be read are left out together with their delays.
    // No image (and a debug line) for bytes that are no GIF or hold no readable frame.
    static std::optional<AnimatedGif> fromData(const QByteArray& data);
    // The bundled GIF "<name>.gif" of the app's resources; none (and a debug line) when missing.
    static std::optional<AnimatedGif> named(const QString& name);
};

} // namespace orvel
