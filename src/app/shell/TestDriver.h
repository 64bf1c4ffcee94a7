#pragma once

#include "platform/reactive/AnyCancellable.h"

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QQuickItem;
class QQuickWindow;

namespace orvel {

// The window as it is seen: the on-screen keyboard, a window of its own that never takes the
// focus, drawn over the part of the window it covers. In device pixels.
QImage grabAsSeen(QQuickWindow& window);

class AppContainer;
class AppHostingController;
class TurnByTurnNavigationStore;

// Plays a scripted session on the running app, for end-to-end tests and screenshots (test mode
// only). The script is a list of steps separated by ";":
//   screen:NAME        wait until the root container shows NAME (splash, animated-splash,
//                      walkthrough, welcome, map, placeholder); NAME|NAME... any one of them
//   alert              wait until an alert is on screen
//   tap:OBJECTNAME     click the centre of the visible item with that object name (or that
//                      accessibility identifier: "sign-in-with-mobile-button") once a press there
//                      would reach it: the item is enabled, its centre lies inside the window and
//                      has not moved since the last frame, and nothing over it takes the press
//                      (a sheet still sliding away); taptext, type and dragitem wait the same way
//   tapfirst:PREFIX    click the first of the visible items PREFIX0, PREFIX1, ... that takes a left
//                      press at its centre (an enabled mouse area it holds lies there: a departed
//                      departure's row takes none), scrolled to the top of its list when its centre
//                      lies outside the window, waiting as tap does; rows that turn inert meanwhile
//                      are passed by
//   visible:OBJECTNAME wait until an item with that object name is visible
//   hidden:OBJECTNAME  wait until no item with that object name is visible
//   value:OBJ:PROP:TEXT wait until the visible item OBJ's property PROP reads TEXT ("true")
//   focusin:OBJECTNAME wait until the item that has the keyboard is the visible item with that
//                      object name or lies within it
//   tabto:OBJECTNAME   press Tab until the item that has the keyboard is the visible item with
//                      that object name or lies within it (60 presses at most)
//   ring               wait until the keyboard's focus shows once, where it is: one focus ring
//                      shows, laid round the item that has the keyboard and cut by neither the
//                      window's edge nor a clipping view, or none while a text field has it and
//                      shows its caret; then print "ring: ITEM at L,T,R,B", the
//                      item and where its ring (or the field) lies in the window
//   noring             wait until no focus ring shows (a mouse press takes a ring away)
//   text:TEXT          wait until a visible item shows exactly TEXT (its text property)
//   notext:TEXT        wait until no visible item shows exactly TEXT
//   taptext:TEXT       click the centre of the first visible item showing exactly TEXT (a chip
//                      named by what it shows)
//   gate:PATH          print "gate: PATH" and wait until the file PATH exists (the test that
//                      runs the app acts, then makes the file)
//   key:KEY            press and release a key (a key sequence name: Escape, Tab, Space, ...)
//   click:X,Y          click the window at (X, Y)
//   longpress:X,Y      a right-click at (X, Y): the map's long press
//   type:OBJ:TEXT      click the text field OBJ (or the first one OBJ holds) and, once it has the
//                      keyboard, type TEXT key by key
//   reveal:OBJECTNAME  scroll the rows and lists holding that visible item until it shows whole
//   texts:OBJECTNAME   wait until the visible item with that object name shows a text, then print
//                      "texts: OBJECTNAME: T1 | T2 ..." with every text it shows
//   marker:KIND        wait until a marker of KIND (as tapmarker) stands still on the open map
//                      and the map does not move
//   tapmarker:KIND     click the map's first shown stop (stop) or car park (carpark) that lies in
//                      the open part of the map (above the cards, right of a card column);
//                      street: the middle of a street parking segment; once the map has its style,
//                      no camera animation or gesture is under way and the place has stood still
//                      on screen for 0.4 s and some frames; stop:PREFIX takes only a stop whose id
//                      starts with PREFIX. The step ends when the map selects a place other than
//                      the one selected before; a tap that selected nothing within 1.5 s is made
//                      again where the place then stands, three taps at most
//   webpage:PATH       show the backend's page PATH (/pages/terms) in the web sheet
//   webloaded          wait until the web sheet's page has loaded (or cannot be drawn here)
//   webaddress:TEXT    wait until a shown web sheet's page address ends with TEXT
//   appearance:MODE    light or dark; system: the desktop's look, followed while the session
//                      runs (its settings portal on the session bus, else the palette)
//   settle             let a few frames pass (entry animations end)
//   shot:PATH          once every map on screen has drawn all its tiles, save a screenshot of the
//                      window (with the on-screen keyboard over it, when one shows); with
//                      ORVEL_SWEEP=1 in the environment, then sweep the
//                      state as sweep:NAME does, NAME being the file's name
//   sweep[:NAME]       right-press and turn the wheel a little at every point of a 24-point grid
//                      and check that the map receives them exactly where nothing is drawn over
//                      it (see PointerSweep.h); print "sweep: NAME: clean", or each fault and fail
//   offline            tell the app the network has gone (its no-network banner shows)
//   minimise           minimise the window
//   shown              wait until the window is shown, not minimised
//   activate           give the window the focus, as a desktop's window manager does (Xvfb has
//                      none), and wait until it has it
//   quit               exit with status 0
//   routes:N           wait until the live map draws at least N route lines of a trip (printed
//                      as "routes: COUNT")
//   endpins            wait until the live map shows a trip's two end pins, then print
//                      "endpins: START END", the names their pictures are registered under
//   onmap:KIND         once the map stands still, print "onmap: KIND: L,T,R,B | PINS | LINE |
//                      CONTROLS": the open part of the map (clear of the cards), the window points
//                      ("X,Y", blank-separated) of the trip's end pins and route line (trip) or of
//                      the dropped pins (pins), and the map's round controls ("L,T,R,B" each)
//   dragitem:OBJ,DY    once a press on the visible item OBJ would reach it, drag its centre
//                      vertically by DY (a card by its header)
//   prop:OBJ:PATH      print "prop: OBJ:PATH: VALUE", a property of the visible item OBJ or of an
//                      object it holds (mapRepresentable:mapView.zoom)
//   geometry:X,Y,W,H   move and resize the window
//   close              close the window as its close button does (the app ends)
//   signin:NUMBER      sign a test number of the sample backend in (code 123456) and give the
//                      account a name and an e-mail; each request goes once and is answered before
//                      the next, a request that changed nothing is tried again 2 s later, and an
//                      error answer fails the step with its reason
// Every screen the container shows is printed as "screen: NAME", every alert as "alert: TITLE".
// A step that cannot complete within 20 s ends the process with status 3, saying what it waited
// for (an item covered by another, or lying outside the window).
class TestDriver : public QObject {
    Q_OBJECT
public:
    TestDriver(QQuickWindow& window, AppContainer& container, AppHostingController& hosting);

    // False (with a message) when the script has an unknown step.
    bool start(const QString& script);

private:
    void next();
    void fail(const QString& message);
    // Sweeps the window (the sweep step); false, after failing the session, on a fault.
    bool sweep(const QString& state);
    // The first visible item of some size, in the window's visual tree, that `matches`.
    QQuickItem* findVisible(const std::function<bool(const QQuickItem&)>& matches) const;
    QQuickItem* findVisibleItem(const QString& objectName) const;
    // The first visible item whose text property is `text`.
    QQuickItem* findVisibleText(const QString& text) const;
    // True when a left press at the centre of `item`, whatever lies over it, reaches a mouse area
    // `item` holds, or the item itself when it takes the left button.
    bool takesPress(QQuickItem& item) const;
    // Where a press on `item` lands once the item can take it (see tap), or nothing yet, with
    // the reason kept for the step's timeout.
    std::optional<QPoint> pressPoint(QQuickItem& item);
    // True once `at` is where it was at the last poll and a frame has been shown since.
    bool stillSinceLastFrame(QPoint at);
    // Clicks `item` through the window system once it can take the press; false until then.
    bool click(QQuickItem& item);
    // Types `text` key by key into whatever has the keyboard focus.
    void typeText(const QString& text);
    // The window point of a stop or car park drawn on the open part of the map, if any.
    // With `idPrefix`, only a stop whose id starts with it.
    std::optional<QPointF> markerPoint(const QString& kind, const QString& idPrefix = {}) const;
    // True once the map stands still: no camera animation or gesture, and `at` (a marker's window
    // point) unchanged for a while and some frames.
    bool markerStill(QPoint at);
    // Where the tapmarker step stands: to tap (the first time, or again after a tap that selected
    // nothing for a while), waiting for its tap's selection, or done (a place other than the one
    // selected before was selected, or the third tap was made).
    enum class MarkerTapState { tap, waiting, done };
    MarkerTapState markerTapState(const QString& kind);
    // The signin step: true once `number` is signed in with its details; false while it waits
    // (failing the session on an error answer).
    bool signIn(const QString& number);

    QQuickWindow& m_window;
    AppContainer& m_container;
    AppHostingController& m_hosting;
    QStringList m_steps;
    QString m_lastScreen;
    // What the current step still waits for, for its timeout's message.
    QString m_waiting;
    // Frames the window has shown, and where the item a step is about to press was last seen.
    quint64 m_frames = 0;
    // When the last wheel step turned, in milliseconds: each turn is stamped later than the one
    // before, as a real wheel's are (a list reads the time between turns and takes a turn with
    // none as no turn at all).
    quint64 m_lastWheelAt = 0;
    QPoint m_seenAt;
    // Tabs the tabto step has pressed so far.
    int m_tabs = 0;
    quint64 m_seenInFrame = 0;
    QTimer m_guard;
    QTimer m_poll;
    // Where a marker was seen, since when and at which frame count.
    struct MarkerStill {
        QPoint at;
        QElapsedTimer since;
        quint64 frames = 0;
    };
    MarkerStill m_markerStill;
    // The tapmarker step under way: its taps so far, since when the last was made, and the
    // place selected before the first.
    struct MarkerTap {
        int taps = 0;
        QElapsedTimer sinceTap;
        std::shared_ptr<const void> before;
    };
    MarkerTap m_markerTap;
    // The signin step under way: its requests, when the last was sent, and the first error answer.
    struct SignIn {
        bool started = false;
        bool codeAsked = false;
        int requests = 0;
        QElapsedTimer lastRequest;
        std::optional<QString> refused;
        rx::AnyCancellable errors;
    };
    SignIn m_signIn;
    // The guide step under way: its planning, the trip on screen when it began (its own trip is
    // the next one), the step last shot and since when the guidance map has its style.
    struct Guide {
        enum class State { toPlan, planning, guiding };
        State state = State::toPlan;
        rx::AnyCancellable planning;
        std::weak_ptr<TurnByTurnNavigationStore> earlier;
        QString lastStep;
        QElapsedTimer mapReady;
    };
    Guide m_guide;
    // Screenshots the guide steps wrote, numbering them across trips.
    int m_guideShots = 0;
};

} // namespace orvel
