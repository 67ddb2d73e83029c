#pragma once

#include <QLabel>

// A label that sizes itself to its caption and reports each caption change.
class Label : public QLabel {
    Q_OBJECT
public:
    explicit Label(const QString& caption = {}, QWidget* parent = nullptr);

    QString caption() const { return text(); }
    void setCaption(const QString& caption);
    void setFontSize(double points);

signals:
    void changed();

protected:
    void changeEvent(QEvent* event) override;
};
