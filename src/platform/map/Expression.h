#pragma once

#include "platform/foundation/Result.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <memory>
#include <vector>

namespace orvel::map {

// What an expression is evaluated against: one feature's properties at one zoom.
struct EvaluationContext {
    const QJsonObject* properties = nullptr;
    double zoom = 0;
};

// A style expression in the JSON-array form ("get", "match", "interpolate", ...), parsed once and
// evaluated per feature and zoom. Plain JSON values are constants. Type errors are evaluation
// results, never exceptions: the caller falls back to the property's default.
class Expression {
public:
    enum class Op {
        Literal,
        Get,
        Has,
        Zoom,
        Match,
        Case,
        Step,
        Interpolate,
        Equal,
        NotEqual,
        Less,
        LessEqual,
        Greater,
        GreaterEqual,
        All,
        Any,
        Not,
        Min,
        Max,
        ToString,
        ToNumber,
        Coalesce
    };
    enum class Curve { Linear, Exponential };

    Expression() = default; // the constant null
    static Expression constant(QJsonValue value);
    // Parses a JSON value; arrays whose first element is an operator name are expressions, other
    // arrays are constants (as in "text-offset": [0, 1]).
    static Result<Expression, QString> parse(const QJsonValue& json);

    Result<QJsonValue, QString> evaluate(const EvaluationContext& context) const;

    bool isConstant() const;
    // True when the value depends on the feature (so it cannot be evaluated once per layer).
    bool isFeatureDependent() const;
    bool isZoomDependent() const;
    // The property read by a plain ["get", name], which a caller reading many features may read
    // directly; null for any other expression.
    const QString* readProperty() const;
    const QJsonValue& constantValue() const;

    struct Node; // the parsed tree, private to the evaluator

private:
    explicit Expression(std::shared_ptr<const Node> root)
        : m_root(std::move(root)) {}
    std::shared_ptr<const Node> m_root;
};

// Colour strings of the style format: #rgb, #rrggbb, #rrggbbaa, rgb(), rgba(), and a few names.
// Returns the colour as non-premultiplied ARGB; nullopt when the text is not a colour.
std::optional<unsigned int> parseColor(const QString& text);

} // namespace orvel::map
