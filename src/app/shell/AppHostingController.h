#pragma once

#include "app/common/ModalPresenter.h"
#include "app/common/OrvelAlert.h"
#include "platform/reactive/AnyCancellable.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace orvel {

class AppHostingStore;
namespace rx {
class Scheduler;
}

// The root controller's dialog duties: shows the alert queue's alerts one at a time as a dialog
// over the whole window, and the modal views sent on the modal channel. The view (AlertPresenter,
// ModalHost) binds to the properties and reports taps and closes back.
//
// The queue is released however an alert leaves the screen: by one of its buttons, or by any
// other close of its dialog. A released alert is never released twice.
class AppHostingController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the scene delegate")
    Q_PROPERTY(bool alertVisible READ alertVisible NOTIFY alertChanged)
    Q_PROPERTY(int alertSerial READ alertSerial NOTIFY alertChanged)
    Q_PROPERTY(QString alertTitle READ alertTitle NOTIFY alertChanged)
    Q_PROPERTY(QString alertMessage READ alertMessage NOTIFY alertChanged)
    Q_PROPERTY(bool alertIsActionSheet READ alertIsActionSheet NOTIFY alertChanged)
    Q_PROPERTY(QStringList alertButtonTitles READ alertButtonTitles NOTIFY alertChanged)
    // ButtonRole values, one per title.
    Q_PROPERTY(QList<int> alertButtonRoles READ alertButtonRoles NOTIFY alertChanged)
    Q_PROPERTY(bool modalVisible READ modalVisible NOTIFY modalChanged)
    Q_PROPERTY(QUrl modalView READ modalView NOTIFY modalChanged)
    Q_PROPERTY(QVariantMap modalProperties READ modalProperties NOTIFY modalChanged)

public:
    enum ButtonRole { DefaultRole = 0, CancelRole = 1, DestructiveRole = 2 };
    Q_ENUM(ButtonRole)

    // Creates the queue and subscribes it and this controller to their channels.
    explicit AppHostingController(rx::Scheduler& scheduler, QObject* parent = nullptr);
    ~AppHostingController() override;

    AppHostingStore& store() const { return *m_store; }

    bool alertVisible() const { return m_shown.has_value(); }
    int alertSerial() const { return m_serial; }
    QString alertTitle() const;
    QString alertMessage() const;
    bool alertIsActionSheet() const;
    QStringList alertButtonTitles() const;
    QList<int> alertButtonRoles() const;
    bool modalVisible() const { return m_modal.has_value(); }
    QUrl modalView() const { return m_modal ? m_modal->view : QUrl(); }
    QVariantMap modalProperties() const { return m_modal ? m_modal->properties : QVariantMap(); }

    // The width of the cards' column in a window `windowWidth` wide: an action sheet, which a card
    // asks for, keeps to that column.
    Q_INVOKABLE double cardColumnWidth(double windowWidth) const;
    // A button of the alert `serial` was tapped: the queue moves on, then the button's handler runs.
    Q_INVOKABLE void buttonTapped(int serial, int index);
    // The dialog of alert `serial` closed, whatever closed it.
    Q_INVOKABLE void alertClosed(int serial);

    void presentAlert(const OrvelAlert::Alert& alert);
    // Closes the modal view on screen, as its own close would (Escape that the view leaves alone).
    Q_INVOKABLE void dismissModal();

Q_SIGNALS:
    void alertChanged();
    void modalChanged();

private:
    struct Button {
        QString title;
        ButtonRole role;
        std::function<void()> handler;
    };
    static std::vector<Button> buttonsOf(const OrvelAlert::Alert& alert);
    void release();

    AppHostingStore* m_store;
    std::optional<OrvelAlert::Alert> m_shown;
    std::vector<Button> m_buttons;
    int m_serial = 0;
    std::optional<Modal> m_modal;
    rx::CancellableSet m_cancellables;
};

} // namespace orvel
