#pragma once

#include <dlfcn.h>

#include <QAccessible>
#include <QList>
#include <QString>

// What the accessibility bus would carry to a screen reader: accessibility turned on, as when one runs, and
// every event the program tells recorded in place of the platform's bridge, with the texts a screen reader
// would read for it at that moment. Accessibility is turned back off when the recorder goes, so the tests
// after it run as without a screen reader.
class AccessibleEvents {
public:
    struct Event {
        QAccessible::Event type;
        QObject* object;
        int child;
        QString name;         // of the object, or of its child when the event names one
        QString description;  // the same
        int firstRow = -1;    // of a table's rows added or removed
        int lastRow = -1;
        QAccessibleTableModelChangeEvent::ModelChangeType change = {};
    };

    AccessibleEvents()
        : m_wasActive(QAccessible::isActive()), m_previous(QAccessible::installUpdateHandler(&record)) {
        s_current = this;
        setActive(true);
    }
    ~AccessibleEvents() {
        setActive(m_wasActive);
        QAccessible::installUpdateHandler(m_previous);
        s_current = nullptr;
    }
    AccessibleEvents(const AccessibleEvents&) = delete;
    AccessibleEvents& operator=(const AccessibleEvents&) = delete;

    // The events of one kind told of an object, in order.
    QList<Event> of(const QObject* object, QAccessible::Event type) const {
        QList<Event> found;
        for (const Event& event : events)
            if (event.object == object && event.type == type) found << event;
        return found;
    }

    QList<Event> events;

    // Whether accessibility could be turned on: a test fails at once where it could not.
    static bool isActive() { return QAccessible::isActive(); }

private:
    // QAccessible::setActive only tells observers: what QAccessible::isActive reports is the platform's
    // switch, which a platform's bridge turns on when a screen reader asks, and the offscreen platform has
    // none to ask. The switch is in Qt's private API, exported but without installed headers: reached by its
    // symbols, on the platform's own accessibility (offscreen keeps Qt's default one).
    static void setActive(bool on) {
        using Accessibility = void* (*)(const void* integration);
        using SetActive = void (*)(void* accessibility, bool on);
        auto* const* integration = static_cast<void* const*>(
            dlsym(RTLD_DEFAULT, "_ZN22QGuiApplicationPrivate20platform_integrationE"));
        const auto accessibility = reinterpret_cast<Accessibility>(
            dlsym(RTLD_DEFAULT, "_ZNK20QPlatformIntegration13accessibilityEv"));
        const auto setActive =
            reinterpret_cast<SetActive>(dlsym(RTLD_DEFAULT, "_ZN22QPlatformAccessibility9setActiveEb"));
        if (!integration || !*integration || !accessibility || !setActive) return;
        if (void* platform = accessibility(*integration)) setActive(platform, on);
    }

    static void record(QAccessibleEvent* event) {
        if (!s_current) return;
        Event seen{event->type(), event->object(), event->child(), {}, {}};
        if (QAccessibleInterface* told = event->accessibleInterface()) {
            seen.name = told->text(QAccessible::Name);
            seen.description = told->text(QAccessible::Description);
        }
        if (event->type() == QAccessible::TableModelChanged) {
            const auto* change = static_cast<const QAccessibleTableModelChangeEvent*>(event);
            seen.change = change->modelChangeType();
            seen.firstRow = change->firstRow();
            seen.lastRow = change->lastRow();
        }
        s_current->events << seen;
    }

    inline static AccessibleEvents* s_current = nullptr;
    bool m_wasActive;
    QAccessible::UpdateHandler m_previous;
};
