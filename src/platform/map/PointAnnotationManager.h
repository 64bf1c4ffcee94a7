#pragma once

#include "Geo.h"
#include "Style.h"

#include <QImage>
#include <QJsonObject>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace orvel::map {

struct PointAnnotation {
    QString id; // a fresh UUID unless given
    LatLng point;
    QJsonObject userInfo;
    QString iconImage;           // a style image name
    std::optional<QImage> image; // registered in the style under `imageName`
    QString imageName;
    QString iconAnchor = QStringLiteral("center");
    std::array<double, 2> iconOffset{0, 0};

    PointAnnotation();
    explicit PointAnnotation(LatLng point, QString id = {});
};

class PointAnnotationManager;

class PointAnnotationInteractionDelegate {
public:
    virtual ~PointAnnotationInteractionDelegate() = default;
    virtual void
    annotationManagerDidDetectTappedAnnotations(PointAnnotationManager& manager,
                                                const std::vector<PointAnnotation>& annotations) = 0;
};

// Point annotations drawn by their own GeoJSON source and symbol layer, both named after the manager,
// so the layer can be placed relative to others and queried like any layer. The map view owns it.
class PointAnnotationManager {
public:
    PointAnnotationManager(QString id, Style* style);

    const QString& id() const { return m_id; }
    const QString& layerId() const { return m_id; }
    const QString& sourceId() const { return m_id; }

    const std::vector<PointAnnotation>& annotations() const { return m_annotations; }
    void setAnnotations(std::vector<PointAnnotation> annotations);

    // Not owned; cleared with nullptr.
    void setDelegate(PointAnnotationInteractionDelegate* delegate) { m_delegate = delegate; }
    PointAnnotationInteractionDelegate* delegate() const { return m_delegate; }

    // Adds the source, layer and images to a (new) style; the layer goes on top.
    void install(Style* style);
    // Reports a tap on the given annotation ids to the delegate.
    void reportTap(const QStringList& annotationIds);

private:
    void sync();

    QString m_id;
    Style* m_style = nullptr;
    std::vector<PointAnnotation> m_annotations;
    PointAnnotationInteractionDelegate* m_delegate = nullptr;
};

} // namespace orvel::map
