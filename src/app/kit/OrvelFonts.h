#pragma once

#include <QFont>
#include <QString>

namespace orvel::kit {

// The app's type family is Inter. The pell flavour asks for its custom family by the names
// "Graphik-<weight name>", which are registered as substitutes of Inter at that weight.
class OrvelFonts {
public:
    static QString family(); // "Inter"

    // The app font of `size` logical pixels and `weight`.
    static QFont customFont(double size, QFont::Weight weight, bool pellFlavour);

    // "Graphik-" and the weight's name: Thin, Extralight, Light, Regular, Medium, Semibold, Bold,
    // Super (heavy), Black; any other weight is Regular.
    static QString customFontName(QFont::Weight weight);

    // The family of the icon font the image catalogue draws glyphs with (loaded on first use).
    static QString iconFamily();

    // Loads the icon font and registers the custom family names. Idempotent; needs the GUI app.
    static void ensureRegistered();
    // Loads the font files now, on the calling thread (any thread, once the GUI app is made); a
    // later ensureRegistered() waits for a load in progress instead of starting its own.
    static void loadFilesAhead();
};

} // namespace orvel::kit
