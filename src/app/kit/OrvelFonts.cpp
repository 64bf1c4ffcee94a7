#include "OrvelFonts.h"

#include "app/common/DebugLog.h"

#include <QFontDatabase>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace orvel::kit {

namespace {

constexpr std::array<std::pair<QFont::Weight, const char*>, 9> kWeightNames = {{
    {QFont::Thin, "Thin"},
    {QFont::ExtraLight, "Extralight"},
    {QFont::Light, "Light"},
    {QFont::Normal, "Regular"},
    {QFont::Medium, "Medium"},
    {QFont::DemiBold, "Semibold"},
    {QFont::Bold, "Bold"},
    {QFont::ExtraBold, "Super"},
    {QFont::Black, "Black"},
}};

// The system's font list and the app's own font files. Loaded once, by the first thread that asks
// (the font database may be used from any thread), so start-up loads them on a worker meanwhile.
struct Files {
    QString iconFamily;
    Files() {
        // Inter is a system font (fonts-inter); load the files directly where fontconfig lacks it.
        if (!QFontDatabase::families().contains(QStringLiteral("Inter"))) {
            for (const char* file : {"Inter-Regular.otf", "Inter-Medium.otf", "Inter-SemiBold.otf",
                                     "Inter-Bold.otf", "Inter-Light.otf"})
                QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/opentype/inter/") +
                                                  QLatin1String(file));
        }
        const int id = QFontDatabase::addApplicationFont(
            QStringLiteral(":/orvel/kit/fonts/materialdesignicons-webfont.ttf"));
        const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList{};
        if (families.isEmpty())
            print("The icon font could not be loaded");
        else
            iconFamily = families.constFirst();
    }
};

const Files& files() {
    static const Files instance;
    return instance;
}

// The family names the custom weights stand for go in on the thread that registers first.
struct Registration {
    Registration() {
        (void)files();
        for (const auto& [weight, name] : kWeightNames)
            QFont::insertSubstitution(QStringLiteral("Graphik-") + QLatin1String(name), OrvelFonts::family());
    }
};

const Registration& registration() {
    static const Registration instance;
    return instance;
}

} // namespace

QString OrvelFonts::family() {
    return QStringLiteral("Inter");
}

QString OrvelFonts::customFontName(QFont::Weight weight) {
    for (const auto& [w, name] : kWeightNames)
        if (w == weight)
            return QStringLiteral("Graphik-") + QLatin1String(name);
    return QStringLiteral("Graphik-Regular");
}

QFont OrvelFonts::customFont(double size, QFont::Weight weight, bool pellFlavour) {
    ensureRegistered();
    // Sizes come from callers' arithmetic: keep them finite and in a sane range.
    const double pixels = std::isfinite(size) ? std::clamp(size, 1.0, 1000.0) : 1.0;
    QFont font(pellFlavour ? customFontName(weight) : family());
    font.setPixelSize(int(std::lround(pixels)));
    bool known = false;
    for (const auto& [w, name] : kWeightNames)
        known = known || w == weight;
    // The custom family has only the weights of its table; any other weight asks for Regular.
    font.setWeight(pellFlavour && !known ? QFont::Normal : weight);
    return font;
}

QString OrvelFonts::iconFamily() {
    ensureRegistered();
    return files().iconFamily;
}

void OrvelFonts::loadFilesAhead() {
    (void)files();
}

void OrvelFonts::ensureRegistered() {
    (void)registration();
}

} // namespace orvel::kit
