#pragma once

#include "Style.h"

#include <QPointF>
#include <QString>

#include <vector>

namespace orvel::map {

// Anchor: where the point sits on the box, as fractions of its width and height.
inline QPointF anchorFraction(const QString& anchor) {
    double fx = 0.5, fy = 0.5;
    if (anchor.contains(QLatin1String("left")))
        fx = 0;
    else if (anchor.contains(QLatin1String("right")))
        fx = 1;
    if (anchor.startsWith(QLatin1String("top")))
        fy = 0;
    else if (anchor.startsWith(QLatin1String("bottom")))
        fy = 1;
    return {fx, fy};
}

// One property of a layer, read for many features at one zoom: when its expression does not depend
// on the feature it is evaluated once, here, and every read answers that value.
template <class T>
class LayerProperty {
public:
    using Read = T (*)(const Layer&, const QString&, const Feature*, double);
    LayerProperty(const Layer& layer, const QString& name, double zoom, Read read)
        : m_layer(layer)
        , m_name(name)
        , m_zoom(zoom)
        , m_read(read) {
        const auto it = layer.properties.find(name);
        m_perFeature = it != layer.properties.end() && it->second.isFeatureDependent();
        if (!m_perFeature)
            m_value = read(layer, name, nullptr, zoom);
    }
    bool perFeature() const { return m_perFeature; }
    const T& value() const { return m_value; }
    T operator()(const Feature& f) const {
        return m_perFeature ? m_read(m_layer, m_name, &f, m_zoom) : m_value;
    }

private:
    const Layer& m_layer;
    QString m_name;
    double m_zoom;
    Read m_read;
    bool m_perFeature = false;
    T m_value{};
};

inline QString readString(const Layer& l, const QString& name, const Feature* f, double zoom) {
    return l.string(name, f, zoom);
}
inline double readNumber(const Layer& l, const QString& name, const Feature* f, double zoom) {
    return l.number(name, f, zoom);
}
inline bool readBoolean(const Layer& l, const QString& name, const Feature* f, double zoom) {
    return l.boolean(name, f, zoom);
}
inline QColor readColor(const Layer& l, const QString& name, const Feature* f, double zoom) {
    return l.color(name, f, zoom);
}
inline QPointF readAnchor(const Layer& l, const QString& name, const Feature* f, double zoom) {
    return anchorFraction(l.string(name, f, zoom));
}
// An offset of two numbers; anything else is no offset.
inline QPointF readOffset(const Layer& l, const QString& name, const Feature* f, double zoom) {
    const std::vector<double> v = l.numbers(name, f, zoom);
    return v.size() >= 2 ? QPointF(v[0], v[1]) : QPointF();
}

} // namespace orvel::map
