import QtQuick
import QtTest
import Orvel.Kit
import Orvel.AppMap
import Orvel.Parking
import Orvel.ParkingTest

// The filter side menu edits a copy made when it opens: types toggle in pick order, Apply needs
// a type, Default keeps the sort key, the slider works with the keyboard, and closing drops
// what was not applied.
TestCase {
    id: test
    name: "ParkingFilterMenu"
    when: windowShown
    width: 430
    height: 800
    visible: true

    Component {
        id: screen
        Item {
            width: 430
            height: 800
            property alias menu: menu
            property alias side: side
            ParkingFilterMenu { id: menu }
            SideMenuView {
                id: side
                anchors.fill: parent
                menu: menu
                parkingFilterPresenter: ParkingTestSupport.presenter
            }
            Component.onCompleted: ParkingTestSupport.clearApplied()
        }
    }

    // Activates a control the way a keyboard user does: focus, then Space.
    function press(item) {
        verify(item !== null);
        item.forceActiveFocus();
        keyClick(Qt.Key_Space);
    }

    function shot(item, name) {
        if (ParkingTestSupport.shotDir === "")
            return;
        waitForRendering(item);
        grabImage(item).save(ParkingTestSupport.shotDir + "/" + name + ".png");
    }

    // The dimming waits a quarter of a second before it fades in or out: while the panel slides
    // in the backdrop stays clear, while it slides out the backdrop stays fully dim, and the menu
    // stays shown until the backdrop has faded.
    function test_theDimmingWaitsBeforeItFadesBothWays() {
        const s = createTemporaryObject(screen, test);
        const backdrop = findChild(s, "parkingSideMenuBackdrop");
        const panel = findChild(s, "parkingFilterPanel");
        const width = s.side.panelWidth;
        let waited = false;
        let hiddenWhileDim = false;
        // From a tenth to four fifths of the way: well inside the wait, whatever the frame rate.
        const onMove = () => {
            const out = -panel.x / width;
            if (out > 0.1 && out < 0.8 && backdrop.opacity === (s.menu.isOpen ? 0 : 1))
                waited = true;
        };
        const onShown = () => {
            if (!s.side.visible && backdrop.opacity > 0)
                hiddenWhileDim = true;
        };
        panel.xChanged.connect(onMove);
        s.side.visibleChanged.connect(onShown);

        s.menu.open();
        tryCompare(panel, "x", 0);
        tryCompare(backdrop, "opacity", 1);
        verify(waited, "opening: the backdrop waits before it fades in");

        waited = false;
        s.menu.close();
        tryCompare(panel, "x", -width);
        tryCompare(backdrop, "opacity", 0);
        tryVerify(() => !s.side.visible);
        verify(waited, "closing: the backdrop waits before it fades out");
        verify(!hiddenWhileDim, "the menu stays shown while the backdrop fades");
        panel.xChanged.disconnect(onMove);
        s.side.visibleChanged.disconnect(onShown);
    }

    // Each type row stands 11 above and below the taller of its label and its radio mark; the mark
    // keeps the art's own size and colours (a tint would paint the art over), ticked or not.
    function test_typeRowsArePaddedAroundTheirMarks() {
        const s = createTemporaryObject(screen, test);
        s.menu.open();
        waitForRendering(s);
        const row = findChild(s, "parkingTypeRow_0");
        for (let round = 0; round < 2; ++round) {
            const mark = findChild(row, "multiChoiceMark");
            const title = findChild(row, "multiChoiceTitle");
            const natural = Images.naturalSize(mark.name);
            compare(mark.name, row.isSelected ? "radio_button_selected" : "radio_button_unselected");
            compare(mark.width, natural.width);
            compare(mark.height, natural.height);
            compare(mark.source, Images.url(mark.name, Theme.dark, undefined));
            compare(row.height, Math.max(title.implicitHeight, natural.height) + 22);
            press(row);
        }
    }

    function test_typesToggleAndApplyNeedsAType() {
        const s = createTemporaryObject(screen, test);
        s.menu.open();
        waitForRendering(s);
        const copy = s.menu.workingCopy;
        press(findChild(s, "parkingTypeRow_0"));
        compare(copy.parkingTypeSelect, [1]);
        press(findChild(s, "parkingTypeRow_1"));
        compare(copy.parkingTypeSelect, []);
        const apply = findChild(s, "parkingFilterApply");
        verify(!apply.enabled);
        press(findChild(s, "parkingTypeRow_1"));
        press(findChild(s, "parkingTypeRow_0"));
        compare(copy.parkingTypeSelect, [1, 0]);
        verify(copy.isdifferenceWithDefault);
        verify(apply.enabled);
        press(apply);
        compare(ParkingTestSupport.appliedTypes, ["parking"]);
        // Apply only sends the copy: closing is the listener's part.
        verify(s.menu.isOpen);
    }

    function test_sliderKeysAndDefault() {
        const s = createTemporaryObject(screen, test);
        s.menu.open();
        waitForRendering(s);
        const copy = s.menu.workingCopy;
        const slider = findChild(s, "heightSlider");
        const label = findChild(s, "heightValueText");
        compare(label.text, Strings.text("parking_filter_any"));
        slider.forceActiveFocus();
        keyClick(Qt.Key_Right); // "any" to 0.9, still any height
        fuzzyCompare(copy.heightValue, 0.9, 1e-9);
        verify(!copy.isdifferenceWithDefault);
        compare(label.text, Strings.text("parking_filter_any"));
        for (let i = 0; i < 16; ++i)
            keyClick(Qt.Key_Right);
        fuzzyCompare(copy.heightValue, 2.5, 1e-9);
        verify(label.text.startsWith("2.5"));
        verify(findChild(s, "sliderThumb").x > 0);
        shot(s, "parking-filter-menu-light");
        press(findChild(s, "parkingFilterDefault"));
        compare(copy.heightValue, 0);
        compare(findChild(s, "sliderThumb").x, 0);
        compare(label.text, Strings.text("parking_filter_any"));
    }

    // The height slider's fill is the standard blue, in either look; the thumb casts a wide soft
    // shadow, black at 0.33: darker than the track well beyond the thumb's edge, gone past 30.
    function test_sliderFillAndThumbShadow_data() {
        return [{ tag: "light", look: "light" }, { tag: "dark", look: "dark" }];
    }
    // The pixel of `image` dx past 15 right of `centre`. A named function rather than a closure in
    // the test: Qt 6.4's engine can crash collecting garbage in a compiled function that writes a
    // property whose change runs bindings (the look) and then enters a block whose constants a
    // closure captures.
    function pixelRightOf(image, centre, dx) {
        return image.pixel(Math.round(centre.x + 15 + dx), Math.round(centre.y));
    }
    function test_sliderFillAndThumbShadow(data) {
        Theme.appearanceOverride = data.look;
        try {
            const s = createTemporaryObject(screen, test);
            s.menu.open();
            const panel = findChild(s, "parkingFilterPanel");
            tryCompare(panel, "x", 0);
            // Half way along: 0.9, then 41 steps of 0.1.
            findChild(s, "heightSlider").forceActiveFocus();
            for (let i = 0; i < 42; ++i)
                keyClick(Qt.Key_Right);
            fuzzyCompare(s.menu.workingCopy.heightValue, 5, 1e-9);
            waitForRendering(s);
            const image = grabImage(s);
            const track = findChild(s, "sliderTrack");
            const thumb = findChild(s, "sliderThumb");
            verify(thumb.x > 100, "the thumb stands far along the track: " + thumb.x);
            const same = (a, b) => Math.abs(a.r - b.r) <= 1 / 255 && Math.abs(a.g - b.g) <= 1 / 255
                                   && Math.abs(a.b - b.b) <= 1 / 255;
            // The fill, well left of the thumb's shadow.
            const fillAt = track.mapToItem(s, 8, track.height / 2);
            const fill = image.pixel(Math.round(fillAt.x), Math.round(fillAt.y));
            verify(same(fill, Theme.colors.systemBlue), fill + " is not the standard blue " + Theme.colors.systemBlue);
            // The track beyond the thumb: shadowed 12 past the thumb's circle, its own colour 40 past.
            const centre = thumb.mapToItem(s, thumb.width / 2, thumb.height / 2);
            const trackAt = pixelRightOf.bind(null, image, centre);
            const plain = trackAt(40);
            verify(same(plain, Qt.rgba(0.9, 0.9, 0.9, 1)), "the track past the shadow: " + plain);
            verify(trackAt(12).r < plain.r - 10 / 255, "the track in the shadow: " + trackAt(12));
        } finally {
            Theme.appearanceOverride = "light";
        }
    }

    // A click on the track moves the thumb there and takes the keyboard, so the arrow keys step on
    // from the clicked height.
    function test_clickingTheTrackMovesTheThumbAndTakesTheKeyboard() {
        const s = createTemporaryObject(screen, test);
        s.menu.open();
        waitForRendering(s);
        const copy = s.menu.workingCopy;
        const slider = findChild(s, "heightSlider");
        tryCompare(findChild(s, "parkingFilterPanel"), "x", 0);
        verify(!slider.activeFocus);
        mouseClick(slider, slider.width / 2, slider.height / 2);
        verify(slider.activeFocus);
        // Halfway along the thumb's travel: about halfway between 0.9 and 10 metres.
        verify(Math.abs(copy.heightValue - 5.45) < 0.3, copy.heightValue);
        const clicked = copy.heightValue;
        keyClick(Qt.Key_Right);
        fuzzyCompare(copy.heightValue, clicked + 0.1, 1e-9);
        mouseClick(slider, 1, slider.height / 2);
        compare(copy.heightValue, 0.9, "the start of the track is the lowest height");
    }

    Component {
        id: labelledSlider
        CustomSlider {
            width: 300
            from: 0.9
            to: 10.0
            stepSize: 0.1
        }
    }

    // The labels stand before and after the slider area, which takes the width between them;
    // without labels the area takes the whole row. A drag reports editing from press to release.
    function test_sliderLabelsAndEditing() {
        const cases = [
            { min: "", max: "" },
            { min: "0.9 m", max: "10 m" },
            { min: "Low", max: "" },
        ];
        for (const c of cases) {
            const slider = createTemporaryObject(labelledSlider, test,
                                                 { minimumValueLabel: c.min, maximumValueLabel: c.max });
            waitForRendering(slider);
            const area = findChild(slider, "sliderArea");
            const minLabel = findChild(slider, "sliderMinimumLabel");
            const maxLabel = findChild(slider, "sliderMaximumLabel");
            compare(minLabel.visible, c.min !== "", c.min);
            compare(maxLabel.visible, c.max !== "", c.max);
            if (c.min !== "") {
                compare(minLabel.text, c.min);
                verify(area.x >= minLabel.x + minLabel.width, c.min);
            } else {
                compare(area.x, 0);
            }
            if (c.max !== "") {
                compare(maxLabel.text, c.max);
                verify(area.x + area.width <= maxLabel.x, c.max);
            } else {
                compare(area.x + area.width, slider.width);
            }
            compare(findChild(slider, "sliderTrack").width, area.width);
        }

        const slider = createTemporaryObject(labelledSlider, test,
                                             { minimumValueLabel: "0.9 m", maximumValueLabel: "10 m" });
        const editing = createTemporaryObject(signalSpy, test,
                                              { target: slider, signalName: "editingChanged" });
        waitForRendering(slider);
        const thumb = findChild(slider, "sliderThumb");
        mousePress(thumb, thumb.width / 2, thumb.height / 2);
        for (let dx = 10; dx <= 60; dx += 10)
            mouseMove(thumb, thumb.width / 2 + dx, thumb.height / 2);
        tryVerify(() => editing.count >= 1);
        compare(editing.signalArguments[0][0], true);
        mouseRelease(thumb, thumb.width / 2, thumb.height / 2);
        tryVerify(() => editing.count >= 2);
        compare(editing.signalArguments[editing.count - 1][0], false);
    }

    Component {
        id: signalSpy
        SignalSpy {}
    }

    function test_closingDropsUnappliedEdits() {
        const s = createTemporaryObject(screen, test);
        s.menu.open();
        waitForRendering(s);
        s.menu.workingCopy.heightValue = 3.0;
        s.side.forceActiveFocus();
        keyClick(Qt.Key_Escape);
        verify(!s.menu.isOpen);
        compare(ParkingTestSupport.appliedTypes, []);
        s.menu.open();
        compare(s.menu.workingCopy.heightValue, 0);
        Theme.appearanceOverride = "dark";
        tryCompare(findChild(s, "parkingFilterPanel"), "x", 0);
        shot(s, "parking-filter-menu-dark");
        Theme.appearanceOverride = "light";
    }
}
