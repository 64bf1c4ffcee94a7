import QtQuick
import QtTest
import Orvel
import Orvel.ShellTest

// The tab container: the bar stays below the screen, the page follows the chosen tab, and UI
// automation finds the container by its identifier.
Item {
    id: host
    width: 430
    height: 900

    Component {
        id: container
        TabBarContainer {
            anchors.fill: parent
            controller: ShellTestSupport.tabs
            plannerPage: Component { Rectangle { objectName: "plannerPage"; color: "teal" } }
            settingsPage: Component { Rectangle { objectName: "settingsPage"; color: "gold" } }
        }
    }

    TestCase {
        name: "TabBarContainer"
        when: windowShown

        function test_barBelowTheScreenAndPageFollowsTheTab() {
            const view = createTemporaryObject(container, host);
            compare(view.accessibilityIdentifier, "TabBarController");
            const bar = findChild(view, "tabBar");
            tryCompare(bar, "y", view.height);
            tryCompare(bar, "enabled", true);
            verify(findChild(view, "plannerPage").visible);
            ShellTestSupport.tabs.tabBarDidSelect(1);
            tryCompare(findChild(view, "settingsPage"), "visible", true);
            compare(findChild(view, "plannerPage").visible, false);
            ShellTestSupport.tabs.tabBarDidSelect(0);
            tryCompare(findChild(view, "plannerPage"), "visible", true);
            compare(bar.y, view.height);
        }
    }
}
