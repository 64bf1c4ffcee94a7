/*
 * Checks the text that print, textualRepresentation and NSLog produce, and that
 * installMessageRedaction masks positions and place names before passing a message on. Printed
 * lines are collected by ScopedPrintCapture; Qt messages go to handlers that append to file-level
 * variables, because a QtMessageHandler is a plain function pointer and cannot capture. Message
 * handlers are process-wide, so each test that installs one puts the former back before its
 * assertions can end the test.
 */
#include "app/common/DebugLog.h"
#include "app/common/SystemLog.h"
#include "app/common/User.h"

#include <gtest/gtest.h>

#include <QtGlobal>

#include <iterator>
#include <limits>
#include <vector>

using namespace orvel;

TEST(DebugLog, WritesValuesInTheirStandardFormsJoinedByBlanks) {
    ScopedPrintCapture capture;
    print(QStringLiteral("Speed"), 14.0, true);
    // Each call ends its own line; whole doubles keep ".0" while integers do not.
    print(3, -2.5f, false, std::numeric_limits<double>::infinity());
    EXPECT_EQ(capture.text(), QStringLiteral("Speed 14.0 true\n3 -2.5 false inf\n"));
}

TEST(DebugLog, NoValuesWriteALineFeedAlone) {
    ScopedPrintCapture capture;
    print();
    EXPECT_EQ(capture.text(), QStringLiteral("\n"));
}

TEST(DebugLog, CollectionsOptionalsAndDebugTextsTakeTheLogsForms) {
    // Inside a list, texts are quoted and their quotes escaped; a text printed on its own, like
    // "Speed" above, is bare.
    EXPECT_EQ(textualRepresentation(QStringList{QStringLiteral("Inter"), QStringLiteral("a \"b\"")}),
              QStringLiteral("[\"Inter\", \"a \\\"b\\\"\"]"));
    EXPECT_EQ(textualRepresentation(std::optional<int>()), QStringLiteral("nil"));
    EXPECT_EQ(textualRepresentation(std::optional<double>(1)), QStringLiteral("Optional(1.0)"));
    const User user{QStringLiteral("u1"), std::nullopt, QStringLiteral("a@b.c"), QStringLiteral("Al")};
    // A user logs as its masked description: never the whole address or name.
    EXPECT_EQ(textualRepresentation(user),
              QStringLiteral("\nUser Id         : u1\nPhone Number    : \nEmail Address   : a***@b.c\n"
                             "Display Name    : A***\n"));
    EXPECT_EQ(textualRepresentation(QDateTime(QDate(2023, 5, 1), QTime(8, 15, 30), Qt::UTC)),
              QStringLiteral("2023-05-01 08:15:30 +0000"));
}

namespace {

QStringList g_handled; // what the handler under the redaction was given

void recordingHandler(QtMsgType, const QMessageLogContext&, const QString& message) {
    g_handled.append(message);
}

} // namespace

// Every message the app's handler passes on, Qt's own warnings included, and every line the debug
// log prints hold no precise position and no place's name: a link nothing could open comes out
// masked, and the rest of a message as it was.
TEST(DebugLog, MessagesAndPrintedLinesLeaveOutPositionsAndPlaceNamesOfTheLinksTheyShow) {
    struct Case {
        const char* message;
        const char* shown;
    };
    // Coordinates keep three decimals, so 144.9671234 becomes 144.967, and names become "***". The
    // last row has no link, yet its number is shortened too, while its bracketed "MapView" stays.
    const Case cases[] = {
        {"Unable to detect a web browser to launch "
         "'geo:-37.8183471,144.9671234?q=-37.8183471,144.9671234(Flinders Street Station)'",
         "Unable to detect a web browser to launch 'geo:-37.818,144.967?q=-37.818,144.967(***)'"},
        {"Unable to detect a web browser to launch 'maps:?ll=-37.8183471,144.9671234&q=Central Station'",
         "Unable to detect a web browser to launch 'maps:?ll=-37.818,144.967&q=***'"},
        {"Launching \"https://maps.example/dir/?daddr=Queen Victoria Market&saddr=-37.8101234,144.9602\" now",
         "Launching \"https://maps.example/dir/?daddr=***&saddr=-37.810,144.960\" now"},
        {"Item (MapView) at -37.8183471 has no size", "Item (MapView) at -37.818 has no size"},
    };
    g_handled.clear();
    const QtMessageHandler before = qInstallMessageHandler(recordingHandler);
    // Must follow the line above: the redaction passes messages to the handler it finds installed,
    // which has to be the recording one.
    installMessageRedaction();
    for (const Case& c : cases)
        qWarning("%s", c.message);
    // Takes off both the redaction and the recorder before the ASSERT below, which may return.
    qInstallMessageHandler(before);
    ASSERT_EQ(g_handled.size(), static_cast<qsizetype>(std::size(cases)));
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(g_handled[static_cast<qsizetype>(i)], QString::fromUtf8(cases[i].shown))
            << cases[i].message;

    // The redaction handler is gone by now, so the masking seen here is print's own.
    ScopedPrintCapture capture;
    for (const Case& c : cases)
        print(QString::fromUtf8(c.message));
    const QStringList printed = capture.lines();
    ASSERT_EQ(printed.size(), static_cast<qsizetype>(std::size(cases)));
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(printed[static_cast<qsizetype>(i)].toStdString(), cases[i].shown);
}

namespace {

struct SystemLogLine {
    QtMsgType type;
    QString text;
};
std::vector<SystemLogLine> g_systemLog;

} // namespace

TEST(SystemLog, HandsTheFormatAndItsArgumentsToTheSystemLog) {
    g_systemLog.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            g_systemLog.push_back({type, text});
        });
    ScopedPrintCapture stdoutCapture;
    // "%.1f" gives 2.5 and "%%" one percent sign. The print capture above is there to show that
    // nothing lands in the debug log.
    NSLog("Speed %d %s %.1f%%", 14, "km", 2.5);
    qInstallMessageHandler(previous);

    ASSERT_EQ(g_systemLog.size(), 1u);
    EXPECT_EQ(g_systemLog[0].type, QtInfoMsg);
    EXPECT_EQ(g_systemLog[0].text, QStringLiteral("Speed 14 km 2.5%"));
    EXPECT_EQ(stdoutCapture.text(), QString()); // not the debug log
}
