#pragma once

#include <QAccessible>

// Makes every widget of class Widget answer assistive tools with Interface (constructed from the widget),
// once per program: the factory is installed the first time a widget of the class is made.
template <typename Interface, typename Widget>
void installAccessibleFactory() {
    static const bool installed = [] {
        QAccessible::installFactory([](const QString& key, QObject* object) -> QAccessibleInterface* {
            if (object && object->isWidgetType() &&
                key == QLatin1String(Widget::staticMetaObject.className()))
                return new Interface(static_cast<Widget*>(object));
            return nullptr;
        });
        return true;
    }();
    (void)installed;
}
