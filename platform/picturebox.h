#pragma once

#include <QImage>
#include <QWidget>

// A box that shows a picture loaded from a file, sizing itself to it, over a background colour. What is drawn
// on its surface stays through repaints only while persistent drawing is on.
class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);

    // Loads a picture file by drive path through Qt's image readers; false, and the old picture stays, when it
    // cannot be read.
    bool loadPicture(const QString& drivePath);
    const QImage& picture() const { return m_picture; }

    void setAutoSize(bool on);
    // Colour as 0x00BBGGRR; setting it repaints the box.
    void setBackColor(quint32 bgr);
    quint32 backColor() const { return m_backColor; }
    void setAutoRedraw(bool on) { m_autoRedraw = on; }
    bool autoRedraw() const { return m_autoRedraw; }

    // The drawing surface, in pixels, the size of the box. Draw on it, then update() to show it.
    QImage& surface();
    void refresh() { repaint(); }

signals:
    void click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QImage m_picture;
    QImage m_surface;
    quint32 m_backColor = 0xFFFFFF;
    bool m_autoSize = false;
    bool m_autoRedraw = false;
    bool m_surfaceShown = false;
};
