import QtQuick
import QtTest
import "../../../support/LineSpacing.js" as LineSpacing
import Orvel.Kit
import Orvel.Stops
import Orvel.StopsTest

// The disruption sheet: default title, optional subtitle, entries with and without title and
// address, the height rule, the width cap, OK and Escape closing it, and its screen logged.
TestCase {
    id: test
    name: "DisruptionAlertsView"
    width: 1000
    height: 800
    visible: true
    when: windowShown

    Component {
        id: sheetComponent
        DisruptionAlertsView {
            width: test.width
            height: test.height
        }
    }

    function findNamed(item, objectName) {
        if (!item)
            return null;
        if (item.objectName === objectName)
            return item;
        const kids = item.children;
        for (let i = 0; i < kids.length; ++i) {
            const found = findNamed(kids[i], objectName);
            if (found)
                return found;
        }
        if (item.contentItem && item.contentItem !== item)
            return findNamed(item.contentItem, objectName);
        return null;
    }

    function test_empty_list_default_title_and_floor_height() {
        const states = StopsTestSupport.loggedStates.length;
        const sheet = createTemporaryObject(sheetComponent, test, { disruptions: [] });
        compare(findNamed(sheet, "disruptionTitle").text, DisruptionAlerts.defaultTitle());
        verify(!findNamed(sheet, "disruptionSubtitle").visible);
        const card = findNamed(sheet, "disruptionCard");
        compare(card.height, 200);
        // A wide window: the card is 500 wide and centred.
        compare(card.width, 500);
        compare(card.x, (test.width - 500) / 2);
        compare(StopsTestSupport.loggedStates.length, states + 1);
        compare(StopsTestSupport.loggedStates[states], "orvel:disruption:home");
    }

    function test_entries_and_learn_more() {
        const sheet = createTemporaryObject(sheetComponent, test, {
            title: "Station alerts (2)", subtitle: "Central",
            disruptions: [
                { id: "a", title: "Works", description: "Closed", url: "https://example.org/a" },
                { id: "b", description: "No title here" },
                // Addresses the desktop cannot open get no link, as the sheet draws them.
                { id: "c", description: "Relative", url: "alerts/c" },
                { id: "d", description: "Not the web", url: "ftp://example.org/d" }
            ] });
        compare(findNamed(sheet, "disruptionTitle").text, "Station alerts (2)");
        verify(findNamed(sheet, "disruptionSubtitle").visible);
        const first = findNamed(sheet, "disruptionEntry0");
        const second = findNamed(sheet, "disruptionEntry1");
        verify(first && second);
        verify(findNamed(first, "entryTitle").visible);
        verify(findNamed(first, "learnMoreButton").visible);
        // The link is as large as its label (the text, 2, the 12-point sign), the default padding
        // under the description.
        const link = findNamed(first, "learnMoreButton");
        const linkText = findNamed(link, "learnMoreLabel");
        waitForItemPolished(first);
        compare(link.width, linkText.width + 2 + 12);
        compare(link.height, linkText.height);
        const description = findNamed(first, "entryDescription");
        compare(link.mapToItem(first, 0, 0).y - description.mapToItem(first, 0, description.height).y, 16);
        verify(!findNamed(second, "entryTitle").visible);
        compare(findNamed(second, "entryDescription").text, "No title here");
        verify(!findNamed(second, "learnMoreButton").parent.visible);
        verify(!findNamed(findNamed(sheet, "disruptionEntry2"), "learnMoreRow").visible);
        verify(!findNamed(findNamed(sheet, "disruptionEntry3"), "learnMoreRow").visible);
    }

    // An entry's title and description keep 5 points between their lines and none under the
    // last; 8 lie under the title, and 8 between the entry and its divider.
    function test_an_entrys_texts_are_spaced_between_their_lines_data() {
        const many = "Buses replace trams between Flinders Street and the Arts Centre all weekend "
                     + "while the tracks are renewed; allow an extra twenty minutes for the trip.";
        return [
            { tag: "one-line title", field: "entryTitle", text: "Works", lines: 1 },
            { tag: "wrapped title", field: "entryTitle", text: many, lines: 2 },
            { tag: "one-line description", field: "entryDescription", text: "Closed", lines: 1 },
            { tag: "wrapped description", field: "entryDescription", text: many + " " + many, lines: 2 }
        ];
    }
    function test_an_entrys_texts_are_spaced_between_their_lines(data) {
        const disruption = { id: "a", title: "Works", description: "Closed" };
        disruption[data.field === "entryTitle" ? "title" : "description"] = data.text;
        const sheet = createTemporaryObject(sheetComponent, test, { width: 500, disruptions: [disruption] });
        const entry = findNamed(sheet, "disruptionEntry0");
        const text = findNamed(entry, data.field);
        waitForRendering(entry);
        verify(data.lines === 1 ? text.lineCount === 1 : text.lineCount >= 2, "lines: " + text.lineCount);
        compare(text.height, LineSpacing.wrappedHeight(text, 5));
        const title = findNamed(entry, "entryTitle"), description = findNamed(entry, "entryDescription");
        compare(description.mapToItem(entry, 0, 0).y, title.mapToItem(entry, 0, 0).y + title.height + 8);
        const content = findNamed(entry, "entryContent");
        const divider = entry.children[entry.children.length - 1];
        compare(divider.y, content.y + content.height + 8);
    }

    function test_many_entries_stop_at_the_margins_and_scroll() {
        const many = [];
        for (let i = 0; i < 40; ++i)
            many.push({ id: "d" + i, title: "Alert " + i,
                        description: "A longer description of the alert " + i });
        const sheet = createTemporaryObject(sheetComponent, test, { disruptions: many });
        const card = findNamed(sheet, "disruptionCard");
        compare(card.height, test.height - 80);
        const list = findNamed(sheet, "disruptionList");
        verify(list.contentHeight > list.height);
        // The list shows where it is scrolled to.
        const bar = findNamed(sheet, "disruptionScrollBar");
        verify(bar !== null);
        verify(bar.size < 1);
    }

    function test_ok_and_escape_close() {
        const sheet = createTemporaryObject(sheetComponent, test, { disruptions: [] });
        const before = StopsTestSupport.dismissCount;
        mouseClick(findNamed(sheet, "okButton"));
        compare(StopsTestSupport.dismissCount, before + 1);
        sheet.forceActiveFocus();
        keyClick(Qt.Key_Escape);
        compare(StopsTestSupport.dismissCount, before + 2);
        // Enter presses OK, the sheet's default button.
        sheet.forceActiveFocus();
        keyClick(Qt.Key_Return);
        compare(StopsTestSupport.dismissCount, before + 3);
        keyClick(Qt.Key_Enter);
        compare(StopsTestSupport.dismissCount, before + 4);
    }
}
