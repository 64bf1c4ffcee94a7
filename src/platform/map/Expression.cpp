/*
 * Turns JSON style expressions into a tree of nodes and evaluates that tree against a feature's
 * properties and a zoom. parseNode() recurses through the arguments and checks operator names,
 * argument counts, labels, stops and curves once, so evaluateNode() can index a node's operands
 * without checking again. Operand types are known only at evaluation, where a mismatch becomes a
 * failure that travels up to the caller unless a coalesce absorbs it. The finished tree is only
 * read, and the queries at the end inspect it so that callers can skip evaluation where the answer
 * is simpler. parseColor() serves colour interpolation and stands on its own as well.
 */
#include "Expression.h"

#include <QColor>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <unordered_map>

namespace orvel::map {

// One operator or constant with its operands. Which fields carry meaning depends on op, and
// parseNode() sets up the sizes that evaluateNode() relies on.
struct Expression::Node {
    Op op = Op::Literal;
    QJsonValue value;       // the literal, or the key of get / has
    QString key;            // get / has: the key as text, made once rather than per evaluation
    std::vector<Node> args; // operands; for match / step / interpolate the outputs follow the input
    // labels[i] selects args[i + 1], since args[0] is the input; the default is the last entry of
    // args.
    std::vector<std::vector<QJsonValue>> labels; // match labels, one list per output
    // Strictly ascending, which the binary searches during evaluation depend on and which keeps
    // the gap between two neighbours above zero.
    std::vector<double> stops;                   // step / interpolate stop inputs
    Curve curve = Curve::Linear;
    // Read only for the exponential curve, where parsing guarantees a value above zero.
    double base = 1;
};

namespace {
using Node = Expression::Node;
using Op = Expression::Op;
using Value = Result<QJsonValue, QString>;

Value ok(QJsonValue v) {
    return Value::success(std::move(v));
}
Value fail(QString message) {
    return Value::failure(std::move(message));
}

const std::unordered_map<QString, Op>& operators() {
    // Built on the first call and shared from then on. A name missing here is either an error or
    // the first string of a constant array, as parseNode() decides.
    static const std::unordered_map<QString, Op> table = {
        {QStringLiteral("literal"), Op::Literal},
        {QStringLiteral("get"), Op::Get},
        {QStringLiteral("has"), Op::Has},
        {QStringLiteral("zoom"), Op::Zoom},
        {QStringLiteral("match"), Op::Match},
        {QStringLiteral("case"), Op::Case},
        {QStringLiteral("step"), Op::Step},
        {QStringLiteral("interpolate"), Op::Interpolate},
        {QStringLiteral("=="), Op::Equal},
        {QStringLiteral("!="), Op::NotEqual},
        {QStringLiteral("<"), Op::Less},
        {QStringLiteral("<="), Op::LessEqual},
        {QStringLiteral(">"), Op::Greater},
        {QStringLiteral(">="), Op::GreaterEqual},
        {QStringLiteral("all"), Op::All},
        {QStringLiteral("any"), Op::Any},
        {QStringLiteral("!"), Op::Not},
        {QStringLiteral("min"), Op::Min},
        {QStringLiteral("max"), Op::Max},
        {QStringLiteral("to-string"), Op::ToString},
        {QStringLiteral("to-number"), Op::ToNumber},
        {QStringLiteral("coalesce"), Op::Coalesce},
    };
    return table;
}

// Names types for error messages. Undefined is reported as null because expressions treat the two
// alike.
QString typeName(const QJsonValue& v) {
    switch (v.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("boolean");
    case QJsonValue::Double:
        return QStringLiteral("number");
    case QJsonValue::String:
        return QStringLiteral("string");
    case QJsonValue::Array:
        return QStringLiteral("array");
    case QJsonValue::Object:
        return QStringLiteral("object");
    }
    return QStringLiteral("value");
}

// Declared ahead because parsing is mutually recursive: parseNode() reads its operands through the
// two helpers below, which call it again for each one.
Result<Node, QString> parseNode(const QJsonValue& json);

// Parses `json` onto the end of `args`; the error, if it is no expression.
std::optional<QString> appendParsed(std::vector<Node>& args, const QJsonValue& json) {
    auto n = parseNode(json);
    if (!n)
        return n.error();
    args.push_back(std::move(n).value());
    return std::nullopt;
}

// Parses the elements from `from` up to but not including `to`, and stops at the first error, so a
// caller gets either the whole list or one message.
Result<std::vector<Node>, QString> parseArgs(const QJsonArray& array, qsizetype from, qsizetype to) {
    std::vector<Node> out;
    // The lower bound of zero keeps a reversed range from becoming a huge unsigned size in the
    // cast.
    out.reserve(static_cast<std::size_t>(std::max<qsizetype>(0, to - from)));
    for (qsizetype i = from; i < to; ++i)
        if (auto error = appendParsed(out, array.at(i)))
            return Result<std::vector<Node>, QString>::failure(*error);
    return Result<std::vector<Node>, QString>::success(std::move(out));
}

Result<Node, QString> parseFailure(QString message) {
    return Result<Node, QString>::failure(std::move(message));
}

Result<Node, QString> parseNode(const QJsonValue& json) {
    Node node;
    // Numbers, strings, booleans and null stand for themselves. A bare object is refused, so a
    // mistyped expression is reported at parse time and not carried along as data.
    if (!json.isArray()) {
        if (json.isObject())
            return parseFailure(
                QStringLiteral("Bare objects are not expressions; wrap them in [\"literal\", ...]"));
        node.value = json;
        return Result<Node, QString>::success(std::move(node));
    }
    const QJsonArray array = json.toArray();
    // Nested arrays and objects are refused here, so [1, 2] is a constant but [[1, 2], 3] has to
    // be wrapped in "literal".
    if (array.isEmpty() || !array.first().isString()) {
        // A plain array of values is a constant (offsets, font stacks, dash patterns).
        for (const QJsonValue& v : array)
            if (v.isArray() || v.isObject())
                return parseFailure(QStringLiteral("Expected an operator name as the first array element"));
        node.value = json;
        return Result<Node, QString>::success(std::move(node));
    }
    const QString name = array.first().toString();
    const auto found = operators().find(name);
    // With only plain values inside, ["a", "b"] is taken as data; with a nested array, as in
    // ["foo", ["zoom"]], it must have been meant as a call and fails. A constant list whose first
    // string is an operator name is read as that operator, so such a list needs "literal".
    if (found == operators().end()) {
        for (const QJsonValue& v : array)
            if (v.isArray() || v.isObject())
                return parseFailure(QStringLiteral("Unknown expression operator \"%1\"").arg(name));
        node.value = json; // a constant array of strings, such as a font stack
        return Result<Node, QString>::success(std::move(node));
    }
    node.op = found->second;
    const qsizetype n = array.size();
    // The array size n includes the operator name, hence n - 1 arguments. A negative max means no
    // upper limit and prints as "n": ["min"] reports that it expects 1..n arguments and got 0.
    auto arity = [&](qsizetype min, qsizetype max) -> std::optional<QString> {
        if (n - 1 < min || (max >= 0 && n - 1 > max))
            return QStringLiteral("\"%1\" expects %2 argument(s), got %3")
                .arg(name, max == min ? QString::number(min)
                                      : QStringLiteral("%1..%2").arg(min).arg(max < 0 ? QStringLiteral("n")
                                                                                      : QString::number(max)))
                .arg(n - 1);
        return std::nullopt;
    };
    // Fills node.args only when every operand parsed, and otherwise returns the message for the
    // common exit below the switch.
    auto takeArgs = [&](qsizetype from, qsizetype to) -> std::optional<QString> {
        auto args = parseArgs(array, from, to);
        if (!args)
            return args.error();
        node.args = std::move(args).value();
        return std::nullopt;
    };
    std::optional<QString> error;
    switch (node.op) {
    case Op::Literal:
        if ((error = arity(1, 1)))
            break;
        // Stored without parsing, so arrays and objects inside a literal stay data even when they
        // look like expressions.
        node.value = array.at(1);
        break;
    case Op::Get:
    case Op::Has:
        if ((error = arity(1, 1)))
            break;
        // The name must be a plain string: a computed name such as ["get", ["get", "x"]] is
        // rejected, which is what allows the key to be fixed at parse time.
        if (!array.at(1).isString())
            error = QStringLiteral("\"%1\" expects a property name string").arg(name);
        node.value = array.at(1);
        node.key = node.value.toString();
        break;
    case Op::Zoom:
        error = arity(0, 0);
        break;
    case Op::Match: {
        // ["match", input, label, output, ..., default]
        if (n < 5 || (n - 3) % 2 != 0) {
            error = QStringLiteral("\"match\" expects an input, label/output pairs and a default");
            break;
        }
        std::vector<Node> args;
        if ((error = appendParsed(args, array.at(1))))
            break;
        // The bound i + 1 < n leaves the default for the step after the loop. With n = 7 the pairs
        // start at 2 and 4, and index 6 is the default.
        for (qsizetype i = 2; i + 1 < n && !error; i += 2) {
            const QJsonValue label = array.at(i);
            std::vector<QJsonValue> labels;
            // A label array lists alternatives for one output: ["a", "b"] gives the same result
            // for either. A single label becomes a list of one, so evaluation has one form to
            // handle.
            if (label.isArray()) {
                for (const QJsonValue& l : label.toArray())
                    labels.push_back(l);
            } else {
                labels.push_back(label);
            }
            for (const QJsonValue& l : labels)
                if (!l.isString() && !l.isDouble())
                    error = QStringLiteral("\"match\" labels must be strings or numbers");
            node.labels.push_back(std::move(labels));
            if (auto outError = appendParsed(args, array.at(i + 1)))
                error = std::move(outError);
        }
        if (error)
            break;
        if ((error = appendParsed(args, array.at(n - 1))))
            break;
        node.args = std::move(args);
        break;
    }
    case Op::Case:
        // Operator and default take two places and each condition/output pair two more. The
        // operands therefore number an odd count of at least three, with the default last.
        if (n < 4 || (n - 2) % 2 != 0) {
            error = QStringLiteral("\"case\" expects condition/output pairs and a default");
            break;
        }
        error = takeArgs(1, n);
        break;
    case Op::Step: {
        // ["step", input, output0, stop1, output1, ...]
        if (n < 3 || (n - 3) % 2 != 0) {
            error = QStringLiteral("\"step\" expects an input, a first output and stop/output pairs");
            break;
        }
        std::vector<Node> args;
        for (qsizetype i = 1; i < n && !error; ++i) {
            // Counting from the operator at 0, the input is at 1 and the first output at 2, so
            // stops sit at 3, 5, 7 and the outputs between them go to args.
            const bool isStop = i >= 3 && (i - 3) % 2 == 0;
            if (isStop) {
                if (!array.at(i).isDouble())
                    error = QStringLiteral("\"step\" stops must be numeric literals");
                else if (!node.stops.empty() && array.at(i).toDouble() <= node.stops.back())
                    error = QStringLiteral("\"step\" stops must be strictly ascending");
                else
                    node.stops.push_back(array.at(i).toDouble());
                continue;
            }
            error = appendParsed(args, array.at(i));
        }
        node.args = std::move(args);
        break;
    }
    case Op::Interpolate: {
        // ["interpolate", ["linear"] | ["exponential", base], input, stop, output, ...]
        if (n < 5 || (n - 3) % 2 != 0) {
            error = QStringLiteral("\"interpolate\" expects a curve, an input and stop/output pairs");
            break;
        }
        // Anything but an array turns into an empty one here, and its empty name then falls
        // through to the curve error.
        const QJsonArray curve = array.at(1).toArray();
        const QString curveName = curve.isEmpty() ? QString() : curve.first().toString();
        if (curveName == QLatin1String("linear") && curve.size() == 1) {
            node.curve = Expression::Curve::Linear;
        } else if (curveName == QLatin1String("exponential") && curve.size() == 2 && curve.at(1).isDouble() &&
                   curve.at(1).toDouble() > 0) {
            node.curve = Expression::Curve::Exponential;
            node.base = curve.at(1).toDouble();
        } else {
            error =
                QStringLiteral("\"interpolate\" curve must be [\"linear\"] or [\"exponential\", base > 0]");
            break;
        }
        std::vector<Node> args;
        if ((error = appendParsed(args, array.at(2))))
            break;
        // Each pass adds one stop and one output, which keeps stops[k] paired with args[k + 1];
        // args[0] is the input.
        for (qsizetype i = 3; i + 1 < n && !error; i += 2) {
            if (!array.at(i).isDouble()) {
                error = QStringLiteral("\"interpolate\" stops must be numeric literals");
                break;
            }
            const double stop = array.at(i).toDouble();
            if (!node.stops.empty() && stop <= node.stops.back()) {
                error = QStringLiteral("\"interpolate\" stops must be strictly ascending");
                break;
            }
            node.stops.push_back(stop);
            if (auto outError = appendParsed(args, array.at(i + 1)))
                error = std::move(outError);
        }
        node.args = std::move(args);
        break;
    }
    case Op::Equal:
    case Op::NotEqual:
    case Op::Less:
    case Op::LessEqual:
    case Op::Greater:
    case Op::GreaterEqual:
        if (!(error = arity(2, 2)))
            error = takeArgs(1, n);
        break;
    case Op::All:
    case Op::Any:
        // No minimum count applies: an empty "all" evaluates to true and an empty "any" to false.
        error = takeArgs(1, n);
        break;
    case Op::Not:
        if (!(error = arity(1, 1)))
            error = takeArgs(1, n);
        break;
    case Op::Min:
    case Op::Max:
    case Op::ToNumber:
    case Op::Coalesce:
        // At least one operand is needed, since min and max dereference their best value after the
        // loop.
        if (!(error = arity(1, -1)))
            error = takeArgs(1, n);
        break;
    case Op::ToString:
        if (!(error = arity(1, 1)))
            error = takeArgs(1, n);
        break;
    }
    // The cases above only record an error and break, so a half-filled node is dropped here and
    // never gets out.
    if (error)
        return parseFailure(*error);
    return Result<Node, QString>::success(std::move(node));
}

// Gives the shortest text that reads back as the same number, whatever the locale: 5.0 becomes "5"
// and 0.1 stays "0.1".
QString numberToString(double v) {
    if (std::isnan(v))
        return QStringLiteral("NaN");
    if (std::isinf(v))
        return v > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    char buffer[64];
    const auto res = std::to_chars(buffer, buffer + sizeof buffer, v);
    return QString::fromLatin1(buffer, static_cast<qsizetype>(res.ptr - buffer));
}

// Null becomes empty text and not the word "null", so a missing property leaves a label blank.
// Arrays and objects become compact JSON.
QString valueToString(const QJsonValue& v) {
    switch (v.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return QString();
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        return numberToString(v.toDouble());
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    }
    return QString();
}

// Compares without converting: the number 1 and the string "1" differ. Null and undefined equal
// each other and nothing else.
bool strictlyEqual(const QJsonValue& a, const QJsonValue& b) {
    const bool aNull = a.isNull() || a.isUndefined(), bNull = b.isNull() || b.isUndefined();
    if (aNull || bNull)
        return aNull && bNull;
    if (a.type() != b.type())
        return false;
    return a == b;
}

// Ignores surrounding white space, and gives nothing for blank text or text that is not wholly a
// number, such as "12px".
std::optional<double> parseNumber(const QString& text) {
    bool good = false;
    const double v = text.trimmed().toDouble(&good);
    if (!good || text.trimmed().isEmpty())
        return std::nullopt;
    return v;
}

Value evaluateNode(const Node& node, const EvaluationContext& ctx);

// Only real booleans pass. There is no notion of a truthy value, so a condition that reads a
// missing property gets null and fails with a message naming the operator in op.
Value evaluateBoolean(const Node& node, const EvaluationContext& ctx, const char* op) {
    auto v = evaluateNode(node, ctx);
    if (!v)
        return v;
    if (!v.value().isBool())
        return fail(
            QStringLiteral("\"%1\" expects booleans, got %2").arg(QLatin1String(op), typeName(v.value())));
    return v;
}

// The input of step / interpolate, which must be a number.
Value evaluateNumberInput(const Node& node, const EvaluationContext& ctx, const char* op) {
    // An operand's own failure is passed on unchanged. A missing property arrives as null and
    // fails, so expressions that may meet one need a coalesce or to-number around the input.
    auto input = evaluateNode(node.args[0], ctx);
    if (!input || input.value().isDouble())
        return input;
    return fail(QStringLiteral("\"%1\" expects a number input, got %2")
                    .arg(QLatin1String(op), typeName(input.value())));
}

// Returns how far the input lies between two stops, from 0 to 1 when it is inside them. With base
// 2, stops 10 and 12 and input 11 this is (2 - 1) / (4 - 1), a third, where linear gives a half.
double interpolationFactor(double input, double lower, double upper, Expression::Curve curve, double base) {
    const double range = upper - lower;
    if (range <= 0)
        return 0;
    const double progress = input - lower;
    // Base 1 would make the formula below 0 / 0; its limit is the linear result, which is returned
    // instead.
    if (curve == Expression::Curve::Linear || base == 1)
        return progress / range;
    return (std::pow(base, progress) - 1) / (std::pow(base, range) - 1);
}

// Writes a form that parseColor() reads, so a mixed colour can be used wherever a colour string is
// accepted. Alpha is a fraction from 0 to 1, unlike the other channels.
QString colorToString(QColor c) {
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(numberToString(c.alphaF()));
}

// Mixes two outputs of the same kind: numbers directly, colours channel by channel including
// alpha, and arrays element by element. Arrays must have equal lengths, and mixed kinds or strings
// that are not colours end in the failure at the bottom.
Value interpolateValues(const QJsonValue& a, const QJsonValue& b, double t) {
    if (a.isDouble() && b.isDouble())
        return ok(a.toDouble() + (b.toDouble() - a.toDouble()) * t);
    if (a.isString() && b.isString()) {
        const auto ca = parseColor(a.toString()), cb = parseColor(b.toString());
        if (ca && cb) {
            const QColor x = QColor::fromRgba(*ca), y = QColor::fromRgba(*cb);
            QColor mixed;
            mixed.setRgbF(x.redF() + (y.redF() - x.redF()) * static_cast<float>(t),
                          x.greenF() + (y.greenF() - x.greenF()) * static_cast<float>(t),
                          x.blueF() + (y.blueF() - x.blueF()) * static_cast<float>(t),
                          x.alphaF() + (y.alphaF() - x.alphaF()) * static_cast<float>(t));
            return ok(colorToString(mixed));
        }
    }
    if (a.isArray() && b.isArray() && a.toArray().size() == b.toArray().size()) {
        const QJsonArray x = a.toArray(), y = b.toArray();
        QJsonArray out;
        for (qsizetype i = 0; i < x.size(); ++i) {
            if (!x.at(i).isDouble() || !y.at(i).isDouble())
                return fail(QStringLiteral("\"interpolate\" arrays must hold numbers"));
            out.append(x.at(i).toDouble() + (y.at(i).toDouble() - x.at(i).toDouble()) * t);
        }
        return ok(out);
    }
    return fail(
        QStringLiteral("\"interpolate\" outputs must be numbers, colours or number arrays; got %1 and %2")
            .arg(typeName(a), typeName(b)));
}

// Evaluates both operands before looking at the operator, so a failure on either side fails the
// comparison; the left one is reported first.
Value compare(const Node& node, const EvaluationContext& ctx) {
    auto a = evaluateNode(node.args[0], ctx);
    if (!a)
        return a;
    auto b = evaluateNode(node.args[1], ctx);
    if (!b)
        return b;
    const QJsonValue& x = a.value();
    const QJsonValue& y = b.value();
    // Equality accepts any pair of types and so has to be settled before the ordering below, which
    // fails for null, booleans and mixed types.
    if (node.op == Op::Equal)
        return ok(strictlyEqual(x, y));
    if (node.op == Op::NotEqual)
        return ok(!strictlyEqual(x, y));
    int order = 0;
    if (x.isDouble() && y.isDouble()) {
        // A NaN has no order, so all four ordering operators answer false for it.
        const double p = x.toDouble(), q = y.toDouble();
        if (std::isnan(p) || std::isnan(q))
            return ok(false);
        order = p < q ? -1 : (p > q ? 1 : 0);
    } else if (x.isString() && y.isString()) {
        // Text is ordered by character codes and not by locale or numeric value, so "10" comes
        // before "9".
        const int c = QString::compare(x.toString(), y.toString(), Qt::CaseSensitive);
        order = c < 0 ? -1 : (c > 0 ? 1 : 0);
    } else {
        return fail(QStringLiteral("Comparison expects two numbers or two strings, got %1 and %2")
                        .arg(typeName(x), typeName(y)));
    }
    switch (node.op) {
    case Op::Less:
        return ok(order < 0);
    case Op::LessEqual:
        return ok(order <= 0);
    case Op::Greater:
        return ok(order > 0);
    case Op::GreaterEqual:
        return ok(order >= 0);
    default:
        return ok(false);
    }
}

Value evaluateNode(const Node& node, const EvaluationContext& ctx) {
    switch (node.op) {
    case Op::Literal:
        return ok(node.value);
    case Op::Get: {
        // Without properties, or without the key, the result is null and not a failure. Undefined
        // is turned into null so that later steps see a single form of absence.
        if (!ctx.properties)
            return ok(QJsonValue::Null);
        const QJsonValue v = ctx.properties->value(node.key);
        return ok(v.isUndefined() ? QJsonValue(QJsonValue::Null) : v);
    }
    case Op::Has:
        // Tells whether the key exists, so a property stored as null counts as present although
        // get returns null for it too.
        return ok(ctx.properties && ctx.properties->contains(node.key));
    case Op::Zoom:
        return ok(ctx.zoom);
    case Op::Match: {
        auto input = evaluateNode(node.args[0], ctx);
        if (!input)
            return input;
        const QJsonValue& v = input.value();
        // The first matching label wins and only its output is evaluated, so an output that would
        // fail does no harm unless chosen. Labels are strings or numbers, so a null or boolean
        // input ends at the default.
        for (std::size_t i = 0; i < node.labels.size(); ++i)
            for (const QJsonValue& label : node.labels[i])
                if (strictlyEqual(v, label))
                    return evaluateNode(node.args[i + 1], ctx);
        return evaluateNode(node.args.back(), ctx);
    }
    case Op::Case:
        // Conditions are tried in order and evaluation stops at the first true one. A condition
        // that fails, or is no boolean, fails the whole case and does not move on to the next
        // pair.
        for (std::size_t i = 0; i + 1 < node.args.size(); i += 2) {
            auto cond = evaluateBoolean(node.args[i], ctx, "case");
            if (!cond)
                return cond;
            if (cond.value().toBool())
                return evaluateNode(node.args[i + 1], ctx);
        }
        return evaluateNode(node.args.back(), ctx);
    case Op::Step: {
        auto input = evaluateNumberInput(node, ctx, "step");
        if (!input)
            return input;
        const double x = input.value().toDouble();
        // Outputs: args[1] below the first stop, args[i + 2] from stop i on.
        const auto it = std::upper_bound(node.stops.begin(), node.stops.end(), x);
        // This counts the stops at or below the input. For stops 5 and 10, input 4 gives 0 and the
        // first output, 5 gives 1 and 12 gives 2, so a stop belongs to the output after it.
        const auto index = static_cast<std::size_t>(it - node.stops.begin());
        return evaluateNode(node.args[1 + index], ctx);
    }
    case Op::Interpolate: {
        auto input = evaluateNumberInput(node, ctx, "interpolate");
        if (!input)
            return input;
        const double x = input.value().toDouble();
        // NaN would pass both clamping tests below, and the search would then run off the end of
        // the stops.
        if (std::isnan(x))
            return fail(QStringLiteral("\"interpolate\" input is not a number"));
        // Clamped outside the stops.
        if (x <= node.stops.front())
            return evaluateNode(node.args[1], ctx);
        if (x >= node.stops.back())
            return evaluateNode(node.args.back(), ctx);
        // The input now lies strictly between the first and last stop, so upper is at least 1 and
        // below the stop count. For stops 0, 10, 20 and input 10, upper is 2, lower is 1 and the
        // factor is 0.
        const auto it = std::upper_bound(node.stops.begin(), node.stops.end(), x);
        const auto upper = static_cast<std::size_t>(it - node.stops.begin());
        const std::size_t lower = upper - 1;
        // Only the two outputs around the input are evaluated; they may be expressions themselves,
        // and their types are checked when they are mixed.
        auto a = evaluateNode(node.args[1 + lower], ctx);
        if (!a)
            return a;
        auto b = evaluateNode(node.args[1 + upper], ctx);
        if (!b)
            return b;
        const double t = interpolationFactor(x, node.stops[lower], node.stops[upper], node.curve, node.base);
        return interpolateValues(a.value(), b.value(), t);
    }
    case Op::Equal:
    case Op::NotEqual:
    case Op::Less:
    case Op::LessEqual:
    case Op::Greater:
    case Op::GreaterEqual:
        return compare(node, ctx);
    case Op::All:
        // Stops at the first false or failing operand and returns it as it is, so operands after a
        // false one are never evaluated and cannot fail.
        for (const Node& arg : node.args) {
            auto v = evaluateBoolean(arg, ctx, "all");
            if (!v || !v.value().toBool())
                return v;
        }
        return ok(true);
    case Op::Any:
        for (const Node& arg : node.args) {
            auto v = evaluateBoolean(arg, ctx, "any");
            if (!v || v.value().toBool())
                return v;
        }
        return ok(false);
    case Op::Not: {
        auto v = evaluateBoolean(node.args[0], ctx, "!");
        if (!v)
            return v;
        return ok(!v.value().toBool());
    }
    case Op::Min:
    case Op::Max: {
        // Starts empty instead of at some extreme number, so the first operand sets it. A null
        // operand is an error here and is not skipped.
        std::optional<double> best;
        for (const Node& arg : node.args) {
            auto v = evaluateNode(arg, ctx);
            if (!v)
                return v;
            if (!v.value().isDouble())
                return fail(QStringLiteral("\"%1\" expects numbers, got %2")
                                .arg(node.op == Op::Min ? QStringLiteral("min") : QStringLiteral("max"),
                                     typeName(v.value())));
            const double x = v.value().toDouble();
            if (!best || (node.op == Op::Min ? x < *best : x > *best))
                best = x;
        }
        return ok(*best);
    }
    case Op::ToString: {
        auto v = evaluateNode(node.args[0], ctx);
        if (!v)
            return v;
        return ok(valueToString(v.value()));
    }
    // Returns the first operand that converts. Null converts to 0, so a missing property ends the
    // search there and later operands are not tried; text that is no number, arrays and objects
    // move on to the next. For example, "abc" followed by 7 gives 7.
    case Op::ToNumber: {
        QString lastType;
        for (const Node& arg : node.args) {
            auto v = evaluateNode(arg, ctx);
            if (!v)
                return v;
            const QJsonValue& x = v.value();
            if (x.isDouble())
                return ok(x.toDouble());
            if (x.isNull() || x.isUndefined())
                return ok(0.0);
            if (x.isBool())
                return ok(x.toBool() ? 1.0 : 0.0);
            if (x.isString()) {
                if (auto n = parseNumber(x.toString()))
                    return ok(*n);
            }
            // Kept for the message if no operand converts: text is quoted in full, anything else
            // is named by its type.
            lastType = x.isString() ? QStringLiteral("\"%1\"").arg(x.toString()) : typeName(x);
        }
        return fail(QStringLiteral("Could not convert %1 to a number").arg(lastType));
    }
    case Op::Coalesce:
        for (const Node& arg : node.args) {
            auto v = evaluateNode(arg, ctx);
            // Failures are skipped just like nulls, which makes this the one operator that
            // recovers from an error in an operand. If nothing is left the result is null, not a
            // failure.
            if (v && !v.value().isNull() && !v.value().isUndefined())
                return v;
        }
        return ok(QJsonValue::Null);
    }
    return ok(QJsonValue::Null);
}

// Searches the tree for property reads when feature is true and for zoom when it is false. Looking
// through args is enough, because labels and stops hold only literals.
bool dependsOn(const Node& node, bool feature) {
    if (feature && (node.op == Op::Get || node.op == Op::Has))
        return true;
    if (!feature && node.op == Op::Zoom)
        return true;
    return std::any_of(node.args.begin(), node.args.end(),
                       [&](const Node& n) { return dependsOn(n, feature); });
}
} // namespace

// Wraps the value without parsing it, so objects are accepted and an array such as ["get", "x"]
// remains plain data.
Expression Expression::constant(QJsonValue value) {
    auto node = std::make_shared<Node>();
    node->value = std::move(value);
    return Expression(std::move(node));
}

Result<Expression, QString> Expression::parse(const QJsonValue& json) {
    auto node = parseNode(json);
    if (!node)
        return Result<Expression, QString>::failure(node.error());
    return Result<Expression, QString>::success(
        Expression(std::make_shared<const Node>(std::move(node).value())));
}

Result<QJsonValue, QString> Expression::evaluate(const EvaluationContext& context) const {
    // An expression without a tree, one that was never parsed or set, evaluates to null.
    if (!m_root)
        return ok(QJsonValue::Null);
    return evaluateNode(*m_root, context);
}

bool Expression::isConstant() const {
    // Looks at the root only and folds nothing: ["min", 1, 2] is not constant by this test
    // although it always gives 1.
    return !m_root || (m_root->op == Op::Literal);
}
const QString* Expression::readProperty() const {
    // Points into the tree, so the result must not outlive it. ClusterIndex uses it to read a
    // property directly and to share one read between aggregates; anything more than a bare get
    // returns null.
    return m_root && m_root->op == Op::Get ? &m_root->key : nullptr;
}
bool Expression::isFeatureDependent() const {
    return m_root && dependsOn(*m_root, true);
}
bool Expression::isZoomDependent() const {
    return m_root && dependsOn(*m_root, false);
}

const QJsonValue& Expression::constantValue() const {
    static const QJsonValue null;
    // Meaningful only when isConstant() holds: for a get or has at the root this would be the
    // property name. The reference lives as long as the tree.
    return m_root ? m_root->value : null;
}

// Accepts rgb(), rgba(), # with 3, 6 or 8 hex digits, and a few names. Other text gives nothing,
// which callers must tell apart from transparent, a valid colour whose value is 0.
std::optional<unsigned int> parseColor(const QString& input) {
    const QString text = input.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // Rounds before limiting, so rgb(300, -5, 127.6) becomes 255, 0, 128.
    auto clampByte = [](double v) { return static_cast<int>(std::clamp(std::round(v), 0.0, 255.0)); };
    if (text.startsWith(QLatin1String("rgb"))) {
        const qsizetype open = text.indexOf(QLatin1Char('(')), close = text.lastIndexOf(QLatin1Char(')'));
        if (open < 0 || close < open)
            return std::nullopt;
        const bool hasAlpha = text.startsWith(QLatin1String("rgba("));
        if (!hasAlpha && !text.startsWith(QLatin1String("rgb(")))
            return std::nullopt;
        const QStringList parts = text.mid(open + 1, close - open - 1).split(QLatin1Char(','));
        if (parts.size() != (hasAlpha ? 4 : 3))
            return std::nullopt;
        // Alpha starts at 1, so the three-part form is opaque. The part count was checked above,
        // which keeps the loop inside these four slots.
        double v[4] = {0, 0, 0, 1};
        for (qsizetype i = 0; i < parts.size(); ++i) {
            bool good = false;
            v[i] = parts[i].trimmed().toDouble(&good);
            if (!good || !std::isfinite(v[i]))
                return std::nullopt;
        }
        // Alpha is given as a fraction: 0.5 becomes 127.5 and rounds to 128.
        const int alpha = clampByte(std::clamp(v[3], 0.0, 1.0) * 255.0);
        return qRgba(clampByte(v[0]), clampByte(v[1]), clampByte(v[2]), alpha);
    }
    if (text.startsWith(QLatin1Char('#'))) {
        const QString hex = text.mid(1);
        bool good = false;
        const unsigned long value = hex.toULong(&good, 16);
        if (!good)
            return std::nullopt;
        // Repeats a hex digit, as 0x8 * 17 = 0x88, so "#f80" means the same as "#ff8800".
        auto expand = [](unsigned long nibble) { return static_cast<int>(nibble * 17); };
        switch (hex.size()) {
        case 3:
            return qRgb(expand((value >> 8) & 0xF), expand((value >> 4) & 0xF), expand(value & 0xF));
        case 6:
            return qRgb((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
        case 8:
            // Alpha is the last pair, as in CSS, whereas QColor's own eight-digit names put it
            // first. "#ff000080" is red at alpha 128.
            return qRgba((value >> 24) & 0xFF, (value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
        default:
            return std::nullopt;
        }
    }
    static const std::unordered_map<QString, unsigned int> names = {
        {QStringLiteral("black"), qRgb(0, 0, 0)},      {QStringLiteral("white"), qRgb(255, 255, 255)},
        {QStringLiteral("red"), qRgb(255, 0, 0)},      {QStringLiteral("green"), qRgb(0, 128, 0)},
        {QStringLiteral("blue"), qRgb(0, 0, 255)},     {QStringLiteral("gray"), qRgb(128, 128, 128)},
        {QStringLiteral("grey"), qRgb(128, 128, 128)}, {QStringLiteral("yellow"), qRgb(255, 255, 0)},
        {QStringLiteral("orange"), qRgb(255, 165, 0)}, {QStringLiteral("transparent"), qRgba(0, 0, 0, 0)},
    };
    // Names match in any letter case because the text is lowered to the form of the table's keys.
    const auto it = names.find(text.toLower());
    if (it == names.end())
        return std::nullopt;
    return it->second;
}

} // namespace orvel::map
