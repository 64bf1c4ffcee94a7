import QtQuick
import QtTest
import Orvel
import Orvel.Kit

// The splash screens: zelvi and pell play their own animated logo (fitted, or filling the screen)
// over their launch picture, zelvi with its "by" mark; any other flavour shows the static splash,
// which says each time it comes on screen.
Item {
    id: host
    width: 430
    height: 900

    Component {
        id: animated
        AnimatedSplashScreen { anchors.fill: parent }
    }
    Component {
        id: still
        StaticSplashScreen {
            property int seen: 0
            anchors.fill: parent
            onAppeared: ++seen
        }
    }
    Component {
        id: animatedCounting
        AnimatedSplashScreen {
            property int seen: 0
            anchors.fill: parent
            onStaticSplashAppeared: ++seen
        }
    }

    TestCase {
        name: "Splash"
        when: windowShown

        function test_staticSplashSaysEachTimeItShows() {
            for (let i = 0; i < 2; ++i) {
                const view = createTemporaryObject(still, host);
                compare(view.seen, 1);
            }
        }

        function test_otherFlavoursShowTheStaticSplash_data() {
            return [{ tag: "orvel", flavour: "orvel" }, { tag: "unknown", flavour: "Zelvi" },
                    { tag: "empty", flavour: "" }];
        }
        function test_otherFlavoursShowTheStaticSplash(row) {
            const view = createTemporaryObject(animatedCounting, host, { flavour: row.flavour });
            tryVerify(() => findChild(view, "staticSplash") !== null);
            compare(view.seen, 1, "the static splash inside says it showed");
            verify(findChild(view, "splashAnimation") === null);
        }

        function test_flavoursPlayTheirOwnLogo_data() {
            return [
                { tag: "zelvi", flavour: "zelvi", gif: "zelvi_animation_logo", duration: 1500,
                  mode: AnimatedGIFView.ScaleAspectFit, byMark: true },
                { tag: "pell", flavour: "pell", gif: "splash-wayloom-transparent", duration: 1100,
                  mode: AnimatedGIFView.ScaleAspectFill, byMark: false },
            ];
        }
        function test_flavoursPlayTheirOwnLogo(row) {
            const view = createTemporaryObject(animated, host, { flavour: row.flavour });
            tryVerify(() => findChild(view, "splashAnimation") !== null);
            const player = findChild(view, "splashAnimation");
            compare(player.gifName, row.gif);
            compare(player.contentMode, row.mode);
            verify(player.hasImage);
            compare(player.durationMs, row.duration);
            compare(player.frameMs, 50);
            // A phone-wide column, not the whole of a wide window.
            verify(player.width <= 430);
            const byMark = findChild(view, "splashByMark");
            compare(byMark !== null && byMark.visible, row.byMark);
            if (row.byMark)
                compare(byMark.logo, "by-corvanta-logo");
            // The picture is 16 taller than the window and centred on it; the "by" mark stands
            // 64 and 16 above the picture's foot, 72 above the window's.
            const picture = findChild(view, "splashPicture");
            compare(picture.mapToItem(view, 0, 0).y, -8);
            compare(picture.height, view.height + 16);
            if (row.byMark)
                compare(view.height - byMark.mapToItem(view, 0, byMark.height).y, 72);
            verify(findChild(view, "staticSplash") === null);

            // It plays: the picture moves on with the clock, and later changes of the name are
            // left alone.
            const first = player.currentFrame;
            tryVerify(() => player.currentFrame !== first, 1000);
            player.gifName = "something-else";
            compare(player.gifName, row.gif);
        }
    }
}
