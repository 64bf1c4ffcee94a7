#include "ContrastRatio.h"
#include "OrvelColors.h"
#include "OrvelFonts.h"
#include "OrvelImages.h"
#include "Theme.h"
#include "app/common/HexColor.h"

#include "app/model/Direction.h"
#include "app/model/JourneyRoutes.h"
#include "app/model/POIParking.h"
#include "app/model/PointOfInterest.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>

#include <cmath>
#include <limits>
#include <memory>
#include <thread>
#include <utility>

using namespace orvel;
using namespace orvel::kit;

namespace {

bool hasInk(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
    return false;
}

TEST(Colours, EveryMemberComesFromTheCatalogueWithLightAndDarkValues) {
    // Optional members are empty only when their asset is missing, so every member must resolve.
    for (std::string_view path : OrvelColors::memberPaths()) {
        for (bool pell : {false, true}) {
            const auto color = OrvelColors::member(path, pell);
            ASSERT_TRUE(color.has_value()) << path;
            EXPECT_TRUE(color->light.isValid() && color->dark.isValid()) << path;
        }
    }
    EXPECT_FALSE(OrvelColors::member("noSuchColour", false).has_value());
    // The app text colour is its own: dark in light mode, light in dark mode.
    const ThemedColor text = *OrvelColors::member("appTextColor", false);
    EXPECT_TRUE(isDarkColor(text.light, 0.508));
    EXPECT_FALSE(isDarkColor(text.dark, 0.508));
}

TEST(Colours, FlavourFixedAndSharedMembers) {
    EXPECT_NE(OrvelColors::member("highlightLinkColor", false),
              OrvelColors::member("highlightLinkColor", true));
    EXPECT_EQ(OrvelColors::member("highlightLinkColor", true), OrvelColors::named(u"PellHighlightLinkColor"));
    // The parking link colour is the pell link colour in every flavour.
    EXPECT_EQ(OrvelColors::member("ParkingDetail.activeLinkColor", false),
              OrvelColors::named(u"PellHighlightLinkColor"));
    EXPECT_EQ(OrvelColors::member("appSystemBackground", false),
              OrvelColors::member("TurnByTurn.Feedback.backgroundColor", false));
    EXPECT_EQ(hexValue(OrvelColors::member("Favourite.favouritePillBorderColor", false)->light), "#B5B5B5");
    EXPECT_EQ(hexValue(OrvelColors::member("ZELVI.frenchPink", false)->dark), "#FF70A0");
    const QColor nickname = OrvelColors::member("Favourite.nickname", false)->light;
    EXPECT_EQ(hexValue(nickname), "#515E80");
    EXPECT_NEAR(nickname.alphaF(), 0.6, 0.01);
}

TEST(Colours, LookupsCoverEveryCaseFromTheCatalogue) {
    for (PointOfInterestType type : allPointOfInterestTypes())
        EXPECT_EQ(OrvelColors::transportColor(type), *OrvelColors::named(toRaw(type)))
            << toRaw(type).toStdString();
    const ThemedColor text = *OrvelColors::member("appTextColor", false);
    for (JourneyLegType leg :
         {JourneyLegType::walk, JourneyLegType::cycle, JourneyLegType::drive, JourneyLegType::train,
          JourneyLegType::tram, JourneyLegType::bus, JourneyLegType::ferry})
        EXPECT_EQ(OrvelColors::iconColor(leg), text);
    EXPECT_EQ(OrvelColors::routeColor(JourneyLegType::bus),
              OrvelColors::transportColor(PointOfInterestType::bus_stop));
    EXPECT_EQ(OrvelColors::routeColor(JourneyLegType::walk), *OrvelColors::named(u"RouteLine_Walk"));
    EXPECT_EQ(OrvelColors::routeColor(OnStreetParking::busy), *OrvelColors::named(u"busy"));
    EXPECT_NE(OrvelColors::routeColor(OnStreetParking::busy),
              OrvelColors::routeColor(OnStreetParking::availabilityLikely));
}

// The labels of the dark buttons (the trip card's start, the route buttons, the favourite card's
// save, the settings sign-in) are drawn in the white text colour on the app text colour, which is
// light in the dark look: the pair reads in both looks, in every flavour.
TEST(Colours, WhiteTextReadsOnTheAppTextColourInBothLooks) {
    const std::pair<std::string_view, std::string_view> labelsOnFills[] = {
        {"whiteTextColor", "appTextColor"},
        {"Map.ParkingDetail.routeBtnTitle", "Map.ParkingDetail.routeBtnBg"},
    };
    for (const auto& [label, fill] : labelsOnFills)
        for (bool pell : {false, true}) {
            const ThemedColor text = *OrvelColors::member(label, pell);
            const ThemedColor ground = *OrvelColors::member(fill, pell);
            for (bool dark : {false, true})
                EXPECT_GE(orvel::test::contrastRatio(text.resolved(dark), ground.resolved(dark)), 4.5)
                    << label << " on " << fill << (dark ? " (dark)" : " (light)") << (pell ? " in pell" : "");
        }
}

// A walking leg's dashed line must not read as the base map's railways, which are grey lines with
// ties: in both appearances it is a strong colour, far from any grey.
TEST(Colours, TheWalkLineIsAStrongColourInBothAppearances) {
    const ThemedColor walk = OrvelColors::routeColor(JourneyLegType::walk);
    for (const QColor& colour : {walk.light, walk.dark})
        EXPECT_GT(colour.hsvSaturationF(), 0.5) << colour.name().toStdString();
}

TEST(Images, EveryMemberAndLookupHasArt) {
    for (std::string_view path : OrvelImages::memberPaths())
        for (bool pell : {false, true}) {
            const auto asset = OrvelImages::member(path, pell);
            ASSERT_TRUE(asset.has_value()) << path;
            EXPECT_TRUE(OrvelImages::hasArt(*asset)) << path << " -> " << asset->toStdString();
        }
    for (PointOfInterestType type : allPointOfInterestTypes()) {
        EXPECT_TRUE(OrvelImages::hasArt(OrvelImages::transportIcon(type)));
        for (bool fav : {false, true}) {
            EXPECT_TRUE(OrvelImages::hasArt(OrvelImages::mapImage(type, fav)))
                << OrvelImages::mapImage(type, fav).toStdString();
            EXPECT_TRUE(OrvelImages::hasArt(OrvelImages::mapImageSelected(type, fav)));
        }
    }
    for (DirectionAction action : allDirectionActions())
        EXPECT_TRUE(OrvelImages::hasArt(OrvelImages::manoeuvreIcon(action, QStringLiteral("bus"))));
    for (OffStreetParking s : {OffStreetParking::rate, OffStreetParking::rateAndVacancies,
                               OffStreetParking::notprovided, OffStreetParking::closed}) {
        EXPECT_TRUE(OrvelImages::hasArt(OrvelImages::mapImage(s)));
        EXPECT_TRUE(OrvelImages::hasArt(OrvelImages::mapImageSelected(s)));
    }
    for (OnStreetParking s :
         {OnStreetParking::availabilityLikely, OnStreetParking::busy, OnStreetParking::notprovidedOnStreet}) {
        EXPECT_TRUE(OrvelImages::hasArt(OrvelImages::mapImageSelected(s)));
        EXPECT_TRUE(OrvelImages::hasArt(OrvelImages::parkingLegendIcon(s)));
    }
}

TEST(Images, NameComposition) {
    EXPECT_EQ(OrvelImages::mapImageSelected(PointOfInterestType::tram_stop, true),
              "POI_Map_Icon_Tram_Selected_Favourited");
    EXPECT_EQ(OrvelImages::mapImage(PointOfInterestType::night_bus_stop, false), "POI_Map_Night_Bus");
    EXPECT_EQ(OrvelImages::transportIcon(PointOfInterestType::night_bus_stop), "Bus_Icon");
    EXPECT_EQ(OrvelImages::transportIcon(PointOfInterestType::tarni_station), "Train_Icon");
    EXPECT_EQ(OrvelImages::manoeuvreIcon(DirectionAction::unknown, std::nullopt), "icnStart");
    EXPECT_EQ(OrvelImages::manoeuvreIcon(DirectionAction::switchmode, std::nullopt), "icnSwitch-");
    EXPECT_EQ(OrvelImages::manoeuvreIcon(DirectionAction::switchmode, QStringLiteral("tram")),
              "icnSwitch-tram");
    EXPECT_EQ(OrvelImages::mapImage(OffStreetParking::rateAndVacancies),
              OrvelImages::mapImageSelected(OffStreetParking::rateAndVacancies));
    EXPECT_EQ(OrvelImages::member("Journey.to_icon", true), QStringLiteral("Journey_To_Icon_pell"));
    EXPECT_EQ(OrvelImages::member("Journey.to_icon", false), QStringLiteral("Journey_To_Icon"));
    EXPECT_EQ(OrvelImages::member("Journey.destination_icon", false),
              OrvelImages::member("Map.FindingOnMap.pin_on_map", false));
}

TEST(Images, RendersEachKindAndNothingForAnUnknownAsset) {
    for (const char* asset : {"info_icon", "Walkthrough_Page_1", "POI_Map_Icon_Bus", "pin_on_map_pell",
                              "icn_user_location_tbt", "POI_Map_Icon_Tram_Selected_Favourited"}) {
        for (bool dark : {false, true}) {
            const QImage image = OrvelImages::render(QString::fromLatin1(asset), {}, QColor(), dark);
            ASSERT_FALSE(image.isNull()) << asset;
            EXPECT_EQ(image.size(), OrvelImages::naturalSize(QString::fromLatin1(asset))) << asset;
            EXPECT_TRUE(hasInk(image)) << asset; // the icon font and the SVGs are really there
        }
    }
    const QImage tinted = OrvelImages::render(u"close_icon", QSize(32, 32), QColor(Qt::red), false);
    ASSERT_EQ(tinted.size(), QSize(32, 32));
    bool red = false;
    for (int y = 0; y < 32 && !red; ++y)
        for (int x = 0; x < 32 && !red; ++x)
            red = qAlpha(tinted.pixel(x, y)) == 255 && qRed(tinted.pixel(x, y)) == 255 &&
                  qGreen(tinted.pixel(x, y)) == 0;
    EXPECT_TRUE(red);
    EXPECT_TRUE(OrvelImages::render(u"no such asset", {}, QColor(), false).isNull());
    EXPECT_TRUE(OrvelImages::render(u"info_icon", QSize(100000, 100000), QColor(), false).width() <= 4096);
}

// The walkthrough pictures sit on a light disc; in dark mode the disc takes a deep shade and the
// drawing on it stays as it is (nothing is laid over it).
TEST(Images, WalkthroughDiscsGoDeepInDarkModeAndTheirDrawingStays) {
    for (const char* asset : {"Walkthrough_Page_1", "Walkthrough_Page_2", "Walkthrough_Page_3"}) {
        SCOPED_TRACE(asset);
        const QImage light = OrvelImages::render(QString::fromLatin1(asset), {}, QColor(), false);
        const QImage dark = OrvelImages::render(QString::fromLatin1(asset), {}, QColor(), true);
        ASSERT_EQ(light.size(), QSize(320, 320));
        ASSERT_EQ(dark.size(), light.size());
        // A point of the disc outside the drawing: light, then deep.
        EXPECT_GT(QColor(light.pixel(160, 16)).lightness(), 200);
        EXPECT_LT(QColor(dark.pixel(160, 16)).lightness(), 80);
        // The drawing in the middle is the same in both.
        int same = 0;
        int drawn = 0;
        for (int y = 120; y < 200; y += 4)
            for (int x = 120; x < 200; x += 4) {
                if (light.pixel(x, y) == light.pixel(160, 16))
                    continue; // the disc shows through here
                ++drawn;
                same += light.pixel(x, y) == dark.pixel(x, y);
            }
        ASSERT_GT(drawn, 0);
        EXPECT_GT(same * 10, drawn * 9);
    }
}

TEST(Images, AddressesEncodeTheNameAndAppearance) {
    EXPECT_EQ(OrvelImages::url(u"Offers or discounts_Icon", QColor(), false),
              "image://orvel/Offers%20or%20discounts_Icon");
    EXPECT_EQ(OrvelImages::url(u"info_icon", QColor(0x12, 0x34, 0x56), true),
              "image://orvel/info_icon?dark=1&tint=ff123456");
}

// Brand art is each flavour's own: orvel's welcome screen shows orvel's logo under the shared
// asset name; a flavour without art of its own shows the shared one.
TEST(Images, AFlavoursOwnArtStandsInForTheSharedName) {
    Theme& theme = *Theme::shared();
    const QString before = theme.flavour();
    const std::unique_ptr<Images> images(Images::create(nullptr, nullptr));
    theme.setFlavour(QStringLiteral("orvel"));
    const QString orvel = images->url(QStringLiteral("ZELVI_userOnboardingLogo"), false);
    theme.setFlavour(QStringLiteral("zelvi"));
    const QString zelvi = images->url(QStringLiteral("ZELVI_userOnboardingLogo"), false);
    theme.setFlavour(before);
    EXPECT_EQ(zelvi, "image://orvel/ZELVI_userOnboardingLogo");
    EXPECT_EQ(orvel, "image://orvel/ZELVI_userOnboardingLogo%40orvel");
    const QImage own = OrvelImages::render(u"ZELVI_userOnboardingLogo@orvel", QSize(90, 90), QColor(), false);
    ASSERT_FALSE(own.isNull());
    EXPECT_NE(own, OrvelImages::render(u"ZELVI_userOnboardingLogo", QSize(90, 90), QColor(), false));
}

TEST(Fonts, CustomFamilyNamesAndInter) {
    EXPECT_EQ(OrvelFonts::customFontName(QFont::DemiBold), "Graphik-Semibold");
    EXPECT_EQ(OrvelFonts::customFontName(QFont::ExtraBold), "Graphik-Super");
    EXPECT_EQ(OrvelFonts::customFontName(QFont::Weight(350)), "Graphik-Regular");
    const QFont pell = OrvelFonts::customFont(16, QFont::DemiBold, true);
    EXPECT_EQ(pell.family(), "Graphik-Semibold");
    EXPECT_EQ(QFontInfo(pell).family(), "Inter");
    const QFont plain = OrvelFonts::customFont(15, QFont::Medium, false);
    EXPECT_EQ(QFontInfo(plain).family(), "Inter");
    EXPECT_EQ(plain.pixelSize(), 15);
    EXPECT_EQ(plain.weight(), QFont::Medium);
    EXPECT_EQ(
        OrvelFonts::customFont(std::numeric_limits<double>::quiet_NaN(), QFont::Normal, false).pixelSize(),
        1);
    EXPECT_EQ(OrvelFonts::customFont(1e300, QFont::Normal, false).pixelSize(), 1000);
    EXPECT_FALSE(OrvelFonts::iconFamily().isEmpty());
}

// Start-up loads the font files on a worker while the main thread goes on; the main thread's
// registration waits for that load (or finds it done) and still adds the custom family names.
// Runs in a process of its own under CTest, so nothing registered the fonts before it.
TEST(Fonts, FilesLoadedOnAWorkerServeTheRegistrationHere) {
    std::thread worker([] { OrvelFonts::loadFilesAhead(); });
    OrvelFonts::ensureRegistered();
    worker.join();
    const QString icons = OrvelFonts::iconFamily();
    ASSERT_FALSE(icons.isEmpty());
    EXPECT_TRUE(QFontDatabase::families().contains(icons));
    EXPECT_EQ(QFontInfo(OrvelFonts::customFont(16, QFont::Bold, true)).family(), "Inter");
    EXPECT_TRUE(QFont::substitutes(QStringLiteral("Graphik-Bold"))
                    .contains(OrvelFonts::family(), Qt::CaseInsensitive));
}

} // namespace

// The look: a pinned appearance first, then the desktop's stated colour-scheme preference, then
// the palette.
TEST(ThemeAppearance, OverrideThenDesktopPreferenceThenPalette) {
    using Scheme = orvel::kit::Theme::DesktopScheme;
    struct Case {
        const char* override;
        std::optional<Scheme> desktop;
        bool paletteDark;
        bool dark;
    };
    const Case cases[] = {
        {"dark", Scheme::preferLight, false, true},
        {"light", Scheme::preferDark, true, false},
        {"", Scheme::preferDark, false, true},
        {"", Scheme::preferLight, true, false},
        {"", Scheme::noPreference, true, true},
        {"", Scheme::noPreference, false, false},
        {"", std::nullopt, true, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(orvel::kit::Theme::resolveDark(QString::fromLatin1(c.override), c.desktop, c.paletteDark),
                  c.dark)
            << c.override << " " << (c.desktop ? int(*c.desktop) : -1) << " " << c.paletteDark;

    // The shared theme follows a preference the desktop states while nothing is pinned.
    orvel::kit::Theme* theme = orvel::kit::Theme::shared();
    const QString pinned = theme->appearanceOverride();
    theme->setAppearanceOverride(QString());
    theme->setDesktopScheme(Scheme::preferDark);
    EXPECT_TRUE(theme->dark());
    theme->setDesktopScheme(Scheme::preferLight);
    EXPECT_FALSE(theme->dark());
    theme->setDesktopScheme(std::nullopt);
    theme->setAppearanceOverride(pinned);
}
