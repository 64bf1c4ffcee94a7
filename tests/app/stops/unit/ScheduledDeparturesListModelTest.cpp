/*
 * Checks how the list model takes over a new set of rows and who owns them. Each call to setRows
 * is compared by departure id with what is shown and turned into inserts, removals, moves or
 * changes, never a reset in the cases tested, so a view can keep its state. Rows are shared
 * pointers, and the model's hold on them also has to survive a script engine that reads a row
 * through get.
 */
#include "StopsFixtures.h"

#include "app/stops/ScheduledDepartureListItem.h"
#include "app/stops/ScheduledDeparturesListModel.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QJSEngine>
#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace orvel::test {
namespace {

// Rows made at one moment; `late` moves a departure's expected time.
struct Rows {
    // Rows tick on this scheduler, so a Rows object has to be declared before the model that
    // shares its rows and thus be destroyed after it.
    VirtualTime time;
    std::shared_ptr<ScheduledDepartureListItem> make(const QString& id, qint64 late = 0) {
        return std::make_shared<ScheduledDepartureListItem>(departure(id, "A", 600, late), route("A"),
                                                            std::vector<Disruption>{}, time.clock.now(),
                                                            time.scheduler, time.clock);
    }
    // Makes a separate object for each entry, so a repeated id gives two different rows with the
    // same id.
    std::vector<std::shared_ptr<ScheduledDepartureListItem>> make(const QStringList& ids) {
        std::vector<std::shared_ptr<ScheduledDepartureListItem>> rows;
        for (const QString& id : ids)
            rows.push_back(make(id));
        return rows;
    }
};

QStringList idsOf(const ScheduledDeparturesListModel& model) {
    QStringList ids;
    for (int i = 0; i < model.rowCount(); ++i)
        ids << model.data(model.index(i), ScheduledDeparturesListModel::DepartureIdRole).toString();
    return ids;
}

TEST(ScheduledDeparturesListModel, MergesAnswersRowByRowWithoutReset) {
    struct Case {
        const char* label;
        QStringList before, after;
    };
    const Case cases[] = {
        {"first answer", {}, {"a", "b", "c"}},
        {"departed from the front", {"a", "b", "c"}, {"b", "c", "d"}},
        {"inserted in the middle", {"a", "c"}, {"a", "b", "c"}},
        {"reordered", {"a", "b", "c", "d"}, {"c", "a", "d", "b"}},
        {"emptied", {"a", "b"}, {}},
        {"all replaced", {"a", "b"}, {"x", "y", "z"}},
        {"repeated id keeps the first", {"a"}, {"a", "b", "a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Rows rows;
        ScheduledDeparturesListModel model;
        // The tester watches the model's signals and aborts the test when they disagree with its
        // contents, which catches a wrong index in a move that a comparison of the final ids would
        // miss.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        model.setRows(rows.make(c.before));
        // The spy starts after the first setRows, so it counts resets of the merge under test
        // alone.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        model.setRows(rows.make(c.after));
        // Of repeated ids the first stays: a, b, a is expected to show as a, b.
        QStringList expected;
        for (const QString& id : c.after)
            if (!expected.contains(id))
                expected << id;
        EXPECT_EQ(idsOf(model), expected);
        EXPECT_EQ(resets.count(), 0);
    }
}

TEST(ScheduledDeparturesListModel, OnlyChangedRowObjectsAreReplaced) {
    Rows rows;
    ScheduledDeparturesListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setRows({rows.make("a"), rows.make("b"), rows.make("c")});
    auto* keptB = model.get(1);

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    // The next poll as the store hands it: "a" and "b" keep their objects, "c" is a new one.
    auto polled = std::vector{model.rows()[0], model.rows()[1], rows.make("c", 120)};
    model.setRows(polled);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.first().at(0).toModelIndex().row(), 2);
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_EQ(removed.count(), 0);
    EXPECT_EQ(model.get(1), keptB) << "an unchanged departure keeps its row object";
    EXPECT_EQ(model.get(2), polled[2].get());
}

// A QObject without a parent that an invokable method returns to a script becomes the engine's
// property unless its ownership was set to C++. The model shares the row, so deletion by the
// engine would leave the shared pointer dangling; the QPointer turns null if that happens.
TEST(ScheduledDeparturesListModel, ARowAScriptGotAndDroppedStaysTheModels) {
    Rows rows;
    ScheduledDeparturesListModel model;
    model.setRows({rows.make("a"), rows.make("b")});
    QPointer<ScheduledDepartureListItem> row = model.get(1);
    {
        QJSEngine engine;
        // The model lives on the stack and has no parent, so newQObject would otherwise hand it to
        // the engine for deletion.
        QJSEngine::setObjectOwnership(&model, QJSEngine::CppOwnership);
        engine.globalObject().setProperty("departures", engine.newQObject(&model));
        // The script reads the row and keeps no reference to it.
        EXPECT_EQ(engine.evaluate("departures.get(1).departureId").toString(), "b");
        engine.collectGarbage();
        // Objects released with deleteLater go only when their posted event is handled. No event
        // loop runs here, so these events are sent by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(row.isNull()) << "the engine deleted a row it does not own";
        EXPECT_EQ(row->departureId, "b");
    }
    ASSERT_FALSE(row.isNull()) << "the engine's end deleted a row it does not own";
    EXPECT_EQ(model.get(1), row.data());
}

} // namespace
} // namespace orvel::test
