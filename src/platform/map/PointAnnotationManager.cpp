/*
 * Turns a list of annotations into point features of one GeoJSON source and draws them with one
 * symbol layer, whose icon properties are read from each feature through "get" expressions. Both
 * install and setAnnotations end in sync, which rebuilds the whole source from m_annotations, so
 * the list outlives the style it is shown in. Taps come back as ids and are matched against the
 * same list.
 */
#include "PointAnnotationManager.h"

#include <QJsonArray>
#include <QUuid>

namespace orvel::map {

namespace {
const QString kAnnotationId = QStringLiteral("annotation-id");
}

PointAnnotation::PointAnnotation()
    : id(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()) {}

PointAnnotation::PointAnnotation(LatLng p, QString givenId)
    : PointAnnotation() {
    // The delegated constructor has already made a UUID, so an empty givenId keeps that one.
    point = p;
    if (!givenId.isEmpty())
        id = std::move(givenId);
}

PointAnnotationManager::PointAnnotationManager(QString id, Style* style)
    : m_id(std::move(id)) {
    install(style);
}

void PointAnnotationManager::install(Style* style) {
    m_style = style;
    if (!m_style)
        return;
    // The source goes in before the layer, because Style::addLayer refuses a layer whose source
    // does not exist.
    if (!m_style->sourceExists(m_id))
        (void)m_style->addSource(m_id, FeatureList{});
    if (!m_style->layerExists(m_id)) {
        const QJsonObject layer{
            {QStringLiteral("id"), m_id},
            {QStringLiteral("type"), QStringLiteral("symbol")},
            {QStringLiteral("source"), m_id},
            {QStringLiteral("layout"),
             QJsonObject{{QStringLiteral("icon-image"),
                          QJsonArray{QStringLiteral("get"), QStringLiteral("icon-image")}},
                         {QStringLiteral("icon-anchor"),
                          QJsonArray{QStringLiteral("get"), QStringLiteral("icon-anchor")}},
                         {QStringLiteral("icon-offset"),
                          QJsonArray{QStringLiteral("get"), QStringLiteral("icon-offset")}},
                         {QStringLiteral("icon-allow-overlap"), true}}},
        };
        (void)m_style->addLayer(layer);
    }
    sync();
}

void PointAnnotationManager::setAnnotations(std::vector<PointAnnotation> annotations) {
    m_annotations = std::move(annotations);
    sync();
}

void PointAnnotationManager::sync() {
    if (!m_style)
        return;
    FeatureList features;
    features.reserve(m_annotations.size());
    for (const PointAnnotation& a : m_annotations) {
        QString icon = a.iconImage;
        // An image counts only together with a name to register it under; it then wins over
        // iconImage.
        if (a.image && !a.image->isNull() && !a.imageName.isEmpty()) {
            (void)m_style->addImage(a.imageName, *a.image);
            icon = a.imageName;
        }
        Feature f;
        f.identifier = a.id;
        f.geometry = Geometry::point(a.point);
        f.properties = a.userInfo;
        // Written after userInfo is copied in, so these four keys replace entries of the same name
        // there.
        f.properties.insert(kAnnotationId, a.id);
        f.properties.insert(QStringLiteral("icon-image"), icon);
        f.properties.insert(QStringLiteral("icon-anchor"), a.iconAnchor);
        f.properties.insert(QStringLiteral("icon-offset"), QJsonArray{a.iconOffset[0], a.iconOffset[1]});
        features.push_back(std::move(f));
    }
    if (!m_style->sourceExists(m_id))
        (void)m_style->addSource(m_id, std::move(features));
    else
        (void)m_style->updateGeoJsonSource(m_id, std::move(features));
}

void PointAnnotationManager::reportTap(const QStringList& annotationIds) {
    if (!m_delegate || annotationIds.isEmpty())
        return;
    std::vector<PointAnnotation> tapped;
    // The result follows the order of the ids, and ids no longer in the list are skipped. The
    // delegate gets copies, so it may call setAnnotations while handling them.
    for (const QString& id : annotationIds)
        for (const PointAnnotation& a : m_annotations)
            if (a.id == id)
                tapped.push_back(a);
    if (!tapped.empty())
        m_delegate->annotationManagerDidDetectTappedAnnotations(*this, tapped);
}

} // namespace orvel::map
