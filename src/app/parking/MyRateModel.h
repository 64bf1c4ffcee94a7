#pragma once

#include "MyRateTexts.h"
#include "POIParkingDetailsStore.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

Q_MOC_INCLUDE("app/parking/POIParkingDetailsStore.h")

namespace orvel {

// The your-rate box's texts for the open parking card: they follow the loaded record and the
// window's working copy (tmpStartDate, tmpEndDate), so an edited window reads at once.
class MyRateModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvel::POIParkingDetailsStore* detailsStore READ detailsStore WRITE setDetailsStore NOTIFY
                   detailsStoreChanged)
    // The price that came with the car park's marker, -1 when unknown.
    Q_PROPERTY(double etaCost READ etaCost WRITE setEtaCost NOTIFY textsChanged)
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    Q_PROPERTY(bool canEditTime READ canEditTime NOTIFY textsChanged)
    Q_PROPERTY(bool isOffStreet READ isOffStreet NOTIFY textsChanged)
    Q_PROPERTY(QString line1 READ line1 NOTIFY textsChanged)
    Q_PROPERTY(QString line2 READ line2 NOTIFY textsChanged)
    Q_PROPERTY(QString rangeText READ rangeText NOTIFY textsChanged)
    Q_PROPERTY(bool showsNote READ showsNote NOTIFY textsChanged)
    Q_PROPERTY(QString bookingUrl READ bookingUrl NOTIFY textsChanged)
    Q_PROPERTY(QString debugInfo READ debugInfo NOTIFY textsChanged)

public:
    explicit MyRateModel(QObject* parent = nullptr);

    POIParkingDetailsStore* detailsStore() const { return m_store; }
    void setDetailsStore(POIParkingDetailsStore* store);
    double etaCost() const { return m_etaCost; }
    void setEtaCost(double cost);

    QString title() const { return m_texts.title; }
    bool canEditTime() const { return m_texts.canEditTime; }
    bool isOffStreet() const { return m_offStreet; }
    QString line1() const { return m_texts.line1; }
    QString line2() const { return m_texts.line2; }
    QString rangeText() const { return m_texts.rangeText; }
    bool showsNote() const { return m_texts.showsNote; }
    QString bookingUrl() const { return m_bookingUrl; }
    QString debugInfo() const { return m_debugInfo; }

    // Book now: the booking address handed to the desktop through the app's link opener; an
    // address that is no link opens nothing.
    Q_INVOKABLE void bookNow() const;

Q_SIGNALS:
    void detailsStoreChanged();
    void textsChanged();

private:
    void refresh();

    QPointer<POIParkingDetailsStore> m_store;
    QList<QMetaObject::Connection> m_connections;
    double m_etaCost = -1;
    MyRateTexts m_texts;
    bool m_offStreet = true;
    QString m_bookingUrl;
    QString m_debugInfo;
};

} // namespace orvel
